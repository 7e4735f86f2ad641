#pragma once
// What core code hands back when it cannot go on with what the operator gave
// it: the message and the field to put right. Each area names its fields in an
// enum of its own, with a `None`; its window maps a field to the control that
// shows it (ShowRefusal in ui/WindowSupport.h).
#include "platform/Interaction.h"

#include <QString>

namespace lv {

template <class Field>
struct Refusal {
    QString text;
    MsgIcon icon = MsgIcon::Exclamation;
    // The field that gets the focus once the message is answered.
    Field focus = Field::None;
    // Its text is selected, to be typed over.
    bool selectAll = false;
    // The message's title; empty: the caption of the window that shows it.
    QString title = {};
};

}  // namespace lv
