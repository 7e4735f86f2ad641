#pragma once
// What the extractor's core gives back when it cannot go on.
#include "platform/Interaction.h"

#include <QString>

namespace lv::extract {

// A check the operator can fix (exclamation icon) or a failure (critical
// icon); `focus` names the control that gets the focus, if any.
struct Refusal {
    QString text;
    MsgIcon icon = MsgIcon::Exclamation;
    QString focus;
};

inline Refusal Failure(const QString& text) { return Refusal{text, MsgIcon::Critical, {}}; }

}  // namespace lv::extract
