#include "app/Startup.h"

#include "app/FirstWindow.h"
#include "session/Shared.h"
#include "app/SkinHolder.h"
#include "platform/ProgramFolder.h"
#include "printing/PendingRuns.h"
#include "ui/WindowSupport.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>

namespace lv {

namespace {
QPointer<SkinHolder>& skin()
{
    static QPointer<SkinHolder> w;
    return w;
}
}  // namespace

QWidget* SkinWindow() { return skin(); }

QString ShellWord(const QString& word)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+:=@%-]+$"));
    if (plain.match(word).hasMatch()) return word;
    return QLatin1Char('\'') + QString(word).replace(QStringLiteral("'"), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

QString StartupFailureText(const QString& description)
{
    const QString path = DatabaseFilePath();
    if (QFileInfo::exists(path)) return description;
    // The command on lines joined by the shell: a box wraps long lines
    // wherever they break, the folder's path as well. The company and its
    // town are printed on every card: the command asks for the shop's own.
    return description + QStringLiteral("\r\n\r\nNo database was found at:\r\n") + path +
           QStringLiteral(
               "\r\n\r\nOn a new install, make one with this command, with your company's name and town "
               "(printed on the cards) in place of YOUR COMPANY and YOUR TOWN, and start Larkvane "
               "again:\r\n") +
           ShellWord(BesideProgram(QStringLiteral("larkvane-newdb"))) + QStringLiteral(" \\\r\n    --folder ") +
           ShellWord(ShopFolder()) + QStringLiteral(" \\\r\n    --company 'YOUR COMPANY' --location 'YOUR TOWN'");
}

bool Main()
{
    // Closing the last visible window never ends the program: only the
    // windows that end it explicitly do.
    QApplication::setQuitOnLastWindowClosed(false);
    WatchProgramWindows();
    // A print job's document a killed copy left behind holds PINs in clear.
    printing::RemoveJobFileLeftovers();
    try {
        DbConnection = std::make_shared<Connection>();
        DbConnection->open();
        if (!skin()) skin() = new SkinHolder();
        skin()->Form_Load();
        ShowFirstWindow();
    } catch (const DbError& e) {
        ShowStartupException(StartupFailureText(e.description()));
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
