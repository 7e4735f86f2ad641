#pragma once
// How a window shows what core refused: the message, then the control of the
// refused field takes the focus.
#include "platform/Interaction.h"
#include "platform/Refusal.h"

#include <QString>

class QWidget;

namespace lv {

// Gives `control` the focus (nothing when it is null or cannot take it),
// first selecting its text when it is a box and `selectAll` is set.
void FocusRefusedControl(QWidget* control, bool selectAll);

// Shows `refusal` over `window`, titled `caption` unless it names a title of
// its own, then focuses `control`: the window's control for refusal.focus.
template <class Field>
void ShowRefusal(QWidget* window, const QString& caption, const Refusal<Field>& refusal, QWidget* control)
{
    Msg(refusal.text, refusal.icon, refusal.title.isEmpty() ? caption : refusal.title, MsgButtons::Ok, window);
    FocusRefusedControl(control, refusal.selectAll);
}

}  // namespace lv
