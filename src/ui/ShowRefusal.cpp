/*
 * Focuses a refused control, first selecting a line edit's whole text when selectAll is set.
 */
#include "ui/ShowRefusal.h"

#include <QLineEdit>

namespace lv {

void FocusRefusedControl(QWidget* control, bool selectAll)
{
    if (!control) return;
    if (auto* box = qobject_cast<QLineEdit*>(control); box && selectAll) box->selectAll();
    control->setFocus(Qt::OtherFocusReason);
}

}  // namespace lv
