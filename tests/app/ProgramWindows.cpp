/*
 * Gives the keyboard, contrast and screen tests one list of the program's windows, each opened the
 * way the program opens it. Each entry's `open` either schedules a timer before calling a blocking
 * opener, or builds and shows a non-blocking window itself; both then wait for the window to be
 * active, hand it to the caller's `drive`, and close or delete it. The fixture resets the openers,
 * watches new windows and inserts stock before any entry is opened.
 */
#include "ProgramWindows.h"

#include "app/LoginWindow.h"
#include "app/MainWindow.h"
#include "app/MainWindowOpeners.h"
#include "app/AgreementWindow.h"
#include "app/FirstRunWindow.h"
#include "app/AboutBox.h"
#include "app/SplashScreen.h"
#include "extract/Extraction.h"
#include "extract/ExtractorWindow.h"
#include "session/Shared.h"
#include "ui/WindowSupport.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace lv::test {

namespace {

// Waits until `w` is the active window and the work it queues on showing
// (the printing window's first activation) has run.
void settleShown(QWidget* w)
{
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w)) << w->objectName().toStdString();
    // The first pass runs what activation posted; the second runs anything that work posted in
    // turn.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// A window the program opens with a blocking (modal) call.
ProgramWindow modal(const char* name, std::function<void()> opener)
{
    // The timer must be queued before `opener` runs, because the opener blocks in the window's own
    // event loop and the zero-delay timer only fires from inside it.
    return {name, [opener = std::move(opener), name](const std::function<void(QWidget*)>& drive) {
                bool driven = false;
                QTimer::singleShot(0, [&] {
                    QPointer<QWidget> w = QApplication::activeModalWidget();
                    // No modal widget means nothing opened; `driven` stays false and the check
                    // after the opener reports it.
                    if (!w) return;
                    settleShown(w);
                    drive(w);
                    driven = true;
                    // `drive` may have closed or deleted the window itself, which nulls the
                    // guarded pointer.
                    if (!w) return;
                    // A dialog is ended with `done` so its blocking call returns; a plain widget
                    // is closed instead.
                    if (auto* d = qobject_cast<QDialog*>(w.data()))
                        d->done(QDialog::Rejected);
                    else
                        w->close();
                });
                opener();
                EXPECT_TRUE(driven) << name << " did not open";
            }};
}

// A window the program shows without waiting for it.
template <class W>
ProgramWindow shown(const char* name, std::function<W*()> make, std::function<void(W*)> show = {})
{
    return {name, [make = std::move(make), show = std::move(show)](const std::function<void(QWidget*)>& drive) {
                QPointer<W> w = make();
                // A custom `show` lets an entry set state first, or show it maximised.
                if (show)
                    show(w);
                else
                    w->show();
                settleShown(w);
                drive(w);
                // Deleting through the guarded pointer is harmless when `drive` already destroyed
                // the window, since it is then null.
                delete w.data();
            }};
}

}  // namespace

const std::vector<ProgramWindow>& ProgramWindows()
{
    // Built once on first call and kept for the whole test run.
    static const std::vector<ProgramWindow> all = {
        shown<AgreementWindow>("Agreement", [] { return new AgreementWindow(); }),
        // With "I Agree" chosen, so Agree takes the focus too.
        shown<AgreementWindow>(
            "AgreementChosen", [] { return new AgreementWindow(); },
            [](AgreementWindow* w) {
                w->Option4->setChecked(true);
                w->show();
            }),
        shown<SplashScreen>("Splash",
                            [] {
                                auto* s = new SplashScreen();
                                // The splash timer is stopped so the splash stays up while it is
                                // driven.
                                s->Timer4->stop();
                                return s;
                            }),
        shown<LoginWindow>("Login", [] { return new LoginWindow(); }),
        shown<MainWindow>(
            "MainWindow", [] { return new MainWindow(); },
            [](MainWindow* w) {
                w->showMaximized();
                w->Form_Activate();
            }),
        // As a desktop that does not maximise (or none at all) leaves it.
        shown<MainWindow>(
            "MainWindowRestored", [] { return new MainWindow(); },
            [](MainWindow* w) {
                w->show();
                w->Form_Activate();
            }),
        modal("Loading", [] { OpenLoadingWindow(nullptr); }),
        modal("Loading17", [] { OpenLoading17Window(nullptr); }),
        modal("Printing", [] { OpenPrintWindow(nullptr, QStringLiteral("MTN")); }),
        modal("Reprinting", [] { OpenReprintWindow(nullptr, QStringLiteral("AIRTEL")); }),
        modal("CompanySettings", [] { OpenCompanyWindow(nullptr); }),
        modal("FlushPrinted",
              [] { OpenFlushWindow(nullptr, QStringLiteral("Printed"), QStringLiteral("Flush Printed Vouchers")); }),
        modal("NewStaff", [] { OpenStaffWindow(nullptr, QString()); }),
        modal("ChangePassword",
              [] {
                  // A member of staff changes his own password (an administrator may not).
                  const QString user = LoggedInUser, desig = LoggedInDesig;
                  // A non-administrator is logged in only for this call; the old user and
                  // designation come back once the blocking window has closed.
                  LoggedInUser = QStringLiteral("Ko-Vren");
                  LoggedInDesig = QStringLiteral("User");
                  OpenStaffWindow(nullptr, LoggedInUser);
                  LoggedInUser = user;
                  LoggedInDesig = desig;
              }),
        modal("StaffList", [] { OpenUsersWindow(nullptr); }),
        modal("BatchList", [] { OpenBatchListWindow(nullptr); }),
        shown<AboutBox>("About", [] { return new AboutBox(nullptr); }),
        shown<ExtractorWindow>("Extractor", [] { return new ExtractorWindow(extract::Stock::Default()); }),
    };
    return all;
}

const ProgramWindow& WindowNamed(const std::string& name)
{
    // Linear search by exact name; the first match wins.
    for (const ProgramWindow& w : ProgramWindows())
        if (name == w.name) return w;
    // An unknown name throws, so a misspelt test parameter fails rather than opening nothing.
    throw std::invalid_argument("no window " + name);
}

void ProgramWindowsFixture::SetUp()
{
    ShellFixture::SetUp();
    // Puts back the program's own openers, undoing any a test replaced.
    Openers() = ProgramOpeners();
    WatchProgramWindows();
    // An administrator is logged in for every window, matching the fixture's promise.
    LoggedInUser = QStringLiteral("ZAV");
    LoggedInDesig = QStringLiteral("Admin");
    // MTN: 40 vouchers, 10 printed; Airtel: a printed batch to re-print.
    InsertBatch(db(), QStringLiteral("MTN"), QStringLiteral("M100"), QStringLiteral("Latest"), 40, 10);
    InsertBatch(db(), QStringLiteral("AIRTEL"), QStringLiteral("A100"), QStringLiteral("Latest"), 20, 20);
}

QWidget* Control(QWidget* window, const QString& name)
{
    // An empty name means the window itself.
    if (name.isEmpty()) return window;
    // Searches all descendants; returns null when no control has that name.
    return window->findChild<QWidget*>(name);
}

}  // namespace lv::test
