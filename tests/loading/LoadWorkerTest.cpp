// The load runs on a worker thread: the window is locked while it runs and
// given back on every ending, its progress shows, the database engine it
// works on is out of the window thread's reach, and closing waits for it.
#include "LoadingSupport.h"
#include "controls/kvbutton/KvButton.h"
#include "loading/LoadChecks.h"
#include "loading/Mtn17LoadingWindow.h"
#include "loading/LoadingWindow.h"
#include "platform/Settings.h"
#include "support/ProgramFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace lv;
using lv::test::AirtelLine;
using lv::test::Lines;

namespace {

enum class Window { Main, SeventeenDigit };

const QString kNewIndex = QStringLiteral("NEW1");

// The test-name prefix for each window kind.
std::string windowName(Window kind) { return kind == Window::Main ? "frmcreate" : "frmNewPin"; }

// Two lines per stored row: 6 give 3, 20000 give 10000, 30000 give 15000.
QByteArray airtelFile(int count)
{
    return Lines(1, count, [](int n) { return AirtelLine(n); });
}

// Runs `beforeYes` when the load question is asked, then answers as scripted.
class HookedInteraction : public lv::test::ScriptedInteraction {
public:
    std::function<void()> beforeYes;
    MsgResult Message(const QString& text, MsgIcon icon, MsgButtons buttons, const QString& title,
                      QWidget* parent) override
    {
        // Only the load question triggers the hook, so it runs after the window's checks and
        // before the worker starts.
        if (text == kLoadConfirmText && beforeYes) beforeYes();
        return ScriptedInteraction::Message(text, icon, buttons, title, parent);
    }
};

class LoadWorkerFixture : public lv::test::OwnSessionFixture {
protected:
    void SetUp() override
    {
        OwnSessionFixture::SetUp();
        // Every message box in these tests goes to hooked; TearDown routes them back to ui.
        SetInteraction(&hooked);
    }
    void TearDown() override
    {
        // A test may leave a load running, so it is waited for before the window and the other
        // copy are destroyed.
        if (window) window->waitForLoad();
        window.reset();
        other.reset();
        hooked.ExpectScriptUsed();
        SetInteraction(&ui);
        ProgramFixture::TearDown();
    }

    // Takes the database to count through, so a test can look from a connection other than the
    // window's.
    qint64 newBatchRows(Database& db)
    {
        return db.query(QStringLiteral("SELECT count(*) AS n FROM LoadedPin WHERE indexrt = ?"), {kNewIndex})
            .integer(0, QStringLiteral("n"));
    }

    // Opens the window, fills it for an AIRTEL load of `path` and clicks
    // "&Load PINs", the question answered Yes. Returns with the load running.
    void start(Window kind, const QString& path)
    {
        if (kind == Window::Main)
            window = std::make_unique<LoadingWindow>(session(QStringLiteral("Ko-Vren")));
        else
            window = std::make_unique<Mtn17LoadingWindow>(session(QStringLiteral("Ko-Vren")));
        window->Text1->setText(path);
        window->OptAir->setChecked(true);
        window->Text2->setText(kNewIndex);
        hooked.AnswerNext(MsgResult::Yes);
        // Unlike loadThrough, there is no wait here: the tests inspect the window while the worker
        // is still running.
        Q_EMIT window->kvbutton1->Click();
    }

    // The wait cursor counts only when an override cursor is set and it has the wait shape.
    bool waitCursorShown() const
    {
        return QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    }

    HookedInteraction hooked;
    std::unique_ptr<LoadingWindowBase> window;
};

// ---------------------------------------------------------------------------
// Locked while it runs, given back however it ends.

struct Ending {
    const char* name;
    // Sets the load up to end this way; returns the file to load.
    std::function<QString(LoadWorkerFixture&, HookedInteraction&)> arrange;
    bool completes;       // the completion timer runs afterwards
    QString lastMessage;  // else the message it ends with
};

// Re-exports the fixture helpers so the arrange lambdas in kEndings can call them.
class LoadLockTest : public LoadWorkerFixture, public ::testing::WithParamInterface<std::tuple<Window, Ending>> {
public:
    using LoadWorkerFixture::otherCopy;
    using LoadWorkerFixture::writeFile;
};

TEST_P(LoadLockTest, TheWindowIsLockedWhileItRunsAndGivenBackAfter)
{
    const auto& [kind, ending] = GetParam();
    // The ending is arranged before the click, since some endings hook the confirmation itself.
    start(kind, ending.arrange(*this, hooked));

    EXPECT_TRUE(window->loading());
    EXPECT_FALSE(window->isEnabled());
    EXPECT_TRUE(waitCursorShown());
    EXPECT_TRUE(window->ProgressBar1->isVisibleTo(window.get()));
    // Counts the messages so far, the confirmation included, so the checks after the load see only
    // what its ending showed.
    const auto shownBefore = hooked.shown.size();

    window->waitForLoad();

    EXPECT_FALSE(window->loading());
    EXPECT_TRUE(window->isEnabled());
    EXPECT_FALSE(waitCursorShown());
    EXPECT_FALSE(window->ProgressBar1->isVisibleTo(window.get()));
    // The completion timer runs exactly when the load stored its file.
    EXPECT_EQ(window->Timer1->isActive(), ending.completes);
    if (ending.completes) {
        // A successful load shows no further message.
        EXPECT_EQ(hooked.shown.size(), shownBefore);
    } else {
        ASSERT_GT(hooked.shown.size(), shownBefore);
        EXPECT_EQ(hooked.last().text, ending.lastMessage);
    }
}

const Ending kEndings[] = {
    {"Success",
     [](LoadWorkerFixture& t, HookedInteraction&) {
         // The cast is needed because writeFile is public only on LoadLockTest, which is the
         // fixture every instance passes in.
         return static_cast<LoadLockTest&>(t).writeFile(QStringLiteral("pins.txt"), airtelFile(9000));
     },
     true,
     {}},
    {"RefusedInsideTheTransaction",
     [](LoadWorkerFixture& t, HookedInteraction& hooked) {
         auto& test = static_cast<LoadLockTest&>(t);
         // Another copy takes the index between the window's check and the load.
         hooked.beforeYes = [&test] {
             // A GLO row under "new1" still blocks NEW1: the index is refused whatever its network
             // and letter case.
             test.otherCopy().exec(
                 QStringLiteral("INSERT INTO LoadedPin (tnetwork, indexrt, indexno, RPin, serial, "
                                "counta, pstatus, lstatus) VALUES ('GLO', 'new1', 'X-1', 'P', 'S', "
                                "1, 'Unused', 'Latest')"));
         };
         return test.writeFile(QStringLiteral("pins.txt"), airtelFile(20));
     },
     false, IndexInUseText(kNewIndex)},
    {"Failed",
     [](LoadWorkerFixture& t, HookedInteraction&) {
         auto& test = static_cast<LoadLockTest&>(t);
         // The trigger is created through the other copy's connection; it acts on the window's
         // inserts because both share the database.
         test.otherCopy().execScript(
             QStringLiteral("CREATE TRIGGER give_up BEFORE INSERT ON LoadedPin WHEN NEW.counta = 7 "
                            "BEGIN SELECT RAISE(ROLLBACK, 'voucher 7 refused'); END;"));
         return test.writeFile(QStringLiteral("pins.txt"), airtelFile(20));
     },
     false, QStringLiteral("The load stopped: nothing of this file was stored.\r\n\r\nvoucher 7 refused")},
};

INSTANTIATE_TEST_SUITE_P(BothWindows, LoadLockTest,
                         ::testing::Combine(::testing::Values(Window::Main, Window::SeventeenDigit),
                                            ::testing::ValuesIn(kEndings)),
                         [](const ::testing::TestParamInfo<std::tuple<Window, Ending>>& info) {
                             return windowName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

// ---------------------------------------------------------------------------
// The engine, the progress, closing.

class LoadWorkerTest : public LoadWorkerFixture, public ::testing::WithParamInterface<Window> {};

// The engine is lent by the window's session, the shared connection the main
// window's openers hand over or a session of the test's own with nothing
// program-wide set: the same rules hold for both.
enum class Holder { SharedConnection, OwnSession };

class LoadLendingTest : public LoadWorkerFixture,
                        public ::testing::WithParamInterface<std::tuple<Window, Holder>> {
protected:
    // Chooses whether the fixture hands the window a session of its own or the shared connection.
    bool ownSessions() const override { return std::get<1>(GetParam()) == Holder::OwnSession; }
};

TEST_P(LoadLendingTest, TheEngineTheLoadWorksOnIsOutOfTheWindowThreadsReach)
{
    // Taken before the load, which lends this engine to its worker.
    Database* const lent = &data();  // the session's engine: the window's load gets it
    // Another copy holds the write lock: the worker waits for it inside the load.
    otherCopy().begin();
    start(std::get<0>(GetParam()), writeFile(QStringLiteral("pins.txt"), airtelFile(6)));
    // The lock keeps the worker waiting, so the checks below run in the middle of the load.
    ASSERT_TRUE(window->loading());

    // While the engine is lent, the window thread's session shows no open connection, and opening
    // one yields a different engine.
    EXPECT_FALSE(connectionOpen());
    const std::shared_ptr<Database> fresh = session().openDatabase();
    ASSERT_TRUE(connectionOpen());
    EXPECT_NE(fresh.get(), lent);
    if (!ownSessions()) {
        // The program-wide connection exists only in the shared-connection case, so only there
        // must it differ from the lent engine.
        EXPECT_NE(ConnectDatabase().get(), lent);
    }
    // The load's transaction has not committed, so a fresh connection sees none of its rows.
    EXPECT_EQ(newBatchRows(*fresh), 0);

    // Ending the other copy's transaction lets the waiting worker finish; 6 lines give 3 rows.
    otherCopy().rollback();
    window->waitForLoad();
    EXPECT_TRUE(window->Timer1->isActive()) << hooked.last().text.toStdString();
    EXPECT_EQ(newBatchRows(data()), 3);
    // The window's thread opened another meanwhile: that one stays.
    EXPECT_EQ(&data(), fresh.get());
}

// Once the load ends, the lent engine is again what db(), the session and, where it exists, the
// shared connection all return.
TEST_P(LoadLendingTest, TheEngineComesBackToTheSessionsConnectionAfterTheLoad)
{
    Database* const lent = &data();
    start(std::get<0>(GetParam()), writeFile(QStringLiteral("pins.txt"), airtelFile(6)));
    window->waitForLoad();
    ASSERT_TRUE(connectionOpen());
    EXPECT_EQ(&db(), lent);
    EXPECT_EQ(session().openDatabase().get(), lent);
    if (!ownSessions()) {
        EXPECT_EQ(ConnectDatabase().get(), lent);
    }
    EXPECT_EQ(newBatchRows(db()), 3);
}

INSTANTIATE_TEST_SUITE_P(BothWindowsBothConnections, LoadLendingTest,
                         ::testing::Combine(::testing::Values(Window::Main, Window::SeventeenDigit),
                                            ::testing::Values(Holder::SharedConnection, Holder::OwnSession)),
                         [](const ::testing::TestParamInfo<std::tuple<Window, Holder>>& info) {
                             return windowName(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) == Holder::OwnSession ? "_OwnSession" : "_SharedConnection");
                         });

TEST_P(LoadWorkerTest, ShowsTheShareOfTheFileReadWhileItRuns)
{
    const int lines = 30000;
    start(GetParam(), writeFile(QStringLiteral("pins.txt"), airtelFile(lines)));
    std::vector<std::pair<int, QString>> shown;
    // Records each value and label as the bar changes; the connection is owned by the window, so
    // it goes away with it.
    QObject::connect(window->ProgressBar1, &QProgressBar::valueChanged, window.get(),
                     [&](int value) { shown.emplace_back(value, window->ProgressBar1->text()); });
    window->waitForLoad();

    ASSERT_FALSE(shown.empty());
    int last = 0;
    for (const auto& [value, text] : shown) {
        // Each value must be above the one before and at most 1000, with a label of the form
        // "Loading: … read)".
        EXPECT_GT(value, last) << text.toStdString();
        EXPECT_LE(value, 1000) << text.toStdString();
        EXPECT_TRUE(text.startsWith(QStringLiteral("Loading: "))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral(" read)"))) << text.toStdString();
        last = value;
    }
    EXPECT_EQ(newBatchRows(data()), lines / 2);
}

TEST_P(LoadWorkerTest, ClosingIsRefusedWhileItRuns)
{
    start(GetParam(), writeFile(QStringLiteral("pins.txt"), airtelFile(20000)));
    window->show();
    // close() returns false while the load runs, and the window stays visible and loading.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->loading());
    window->waitForLoad();
    EXPECT_EQ(newBatchRows(data()), 10000);
}

TEST_P(LoadWorkerTest, AWindowDestroyedWhileItRunsWaitsAndStoresTheFileWhole)
{
    start(GetParam(), writeFile(QStringLiteral("pins.txt"), airtelFile(20000)));
    ASSERT_TRUE(window->loading());
    // Destroying the window mid-load waits for the worker, so right afterwards all 10000 rows are
    // there, not a part of them.
    window.reset();
    EXPECT_EQ(newBatchRows(data()), 10000);
}

TEST_P(LoadWorkerTest, DoneWaitsForTheLoadAndShowsHowItEnded)
{
    start(GetParam(), writeFile(QStringLiteral("pins.txt"), airtelFile(20000)));
    // done() returns only once the load has ended, so loading() is already false and every row is
    // stored.
    window->done(QDialog::Rejected);
    EXPECT_FALSE(window->loading());
    EXPECT_EQ(newBatchRows(data()), 10000);
}

INSTANTIATE_TEST_SUITE_P(BothWindows, LoadWorkerTest, ::testing::Values(Window::Main, Window::SeventeenDigit),
                         [](const ::testing::TestParamInfo<Window>& info) { return windowName(info.param); });

}  // namespace
