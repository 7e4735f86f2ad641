#include "app/Startup.h"

#include "app/FirstWindow.h"
#include "session/Shared.h"
#include "app/frmLd.h"
#include "ui/WindowSupport.h"

#include <QApplication>
#include <QPointer>

namespace lv {

namespace {
QPointer<frmLd>& skin()
{
    static QPointer<frmLd> w;
    return w;
}
}  // namespace

QWidget* SkinWindow() { return skin(); }

bool Main()
{
    // Closing the last visible window never ends the program: only the
    // windows that end it explicitly do.
    QApplication::setQuitOnLastWindowClosed(false);
    WatchProgramWindows();
    try {
        DbConnection = std::make_shared<Connection>();
        DbConnection->open();
        if (!skin()) skin() = new frmLd();
        skin()->Form_Load();
        ShowFirstWindow();
    } catch (const DbError& e) {
        ShowStartupException(e.description());
        return false;
    } catch (const std::exception& e) {
        ShowStartupException(QString::fromLocal8Bit(e.what()));
        return false;
    }
    return true;
}

void ShowOnTop(QWidget* window, bool topmost)
{
    if (!window) return;
    const QRect frame = window->geometry();
    window->setAttribute(Qt::WA_ShowWithoutActivating, true);
    window->setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
    window->setGeometry(frame);
    window->show();
}

}  // namespace lv
