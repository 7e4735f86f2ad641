#include "platform/KeyFilter.h"

#include <QKeyEvent>

namespace lv {

bool IsFocusOrDialogKey(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        break;
    }
    // Alt with a letter or digit is a button's or a label's access key; AltGr
    // (Ctrl+Alt here) types characters and is judged like any other key.
    const Qt::KeyboardModifiers mods = key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    const bool letterOrDigit =
        (key.key() >= Qt::Key_A && key.key() <= Qt::Key_Z) || (key.key() >= Qt::Key_0 && key.key() <= Qt::Key_9);
    return mods == Qt::AltModifier && letterOrDigit;
}

bool PassesEveryKeyFilter(const QKeyEvent& key)
{
    return IsFocusOrDialogKey(key) || key.matches(QKeySequence::SelectAll);
}

}  // namespace lv
