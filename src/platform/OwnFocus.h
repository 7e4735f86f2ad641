#pragma once
#include <QFocusEvent>

namespace lv {

// A "got focus" the window's own handlers answer: focus that comes back from
// a popup or from another window is none.
inline bool IsOwnFocusIn(const QEvent* e)
{
    if (e->type() != QEvent::FocusIn) return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(e)->reason();
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}

}  // namespace lv
