#include "app/FirstWindow.h"

#include <QLabel>

namespace lv {

// Until the splash and main window exist, a plain window stands in for them.
void ShowFirstWindow()
{
    auto* w = new QLabel(QStringLiteral("Larkvane"));
    w->setObjectName(QStringLiteral("MainPlaceholder"));
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->resize(400, 200);
    w->show();
}

}  // namespace lv
