#include "app/Startup.h"
#include "platform/QtInteraction.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Larkvane"));
    lv::QtInteraction ui;
    lv::SetInteraction(&ui);
    if (!lv::Main()) return 1;
    return app.exec();
}
