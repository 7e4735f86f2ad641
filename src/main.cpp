/*
 * Sets up the process and the Qt application, installs the Qt interaction, then runs lv::Main and
 * the event loop; exits with 1 when Main fails.
 */
#include "app/Startup.h"
#include "platform/HeapTuning.h"
#include "platform/QtInteraction.h"
#include "platform/report/Fonts.h"
#include "ui/ProgramIcon.h"

#include <QApplication>

int main(int argc, char** argv)
{
    lv::KeepLargeBuffersInHeap();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Larkvane"));
    lv::SetProgramIcon();
    lv::report::InstallFontSubstitutes();
    lv::QtInteraction ui;
    lv::SetInteraction(&ui);
    if (!lv::Main()) return 1;
    return app.exec();
}
