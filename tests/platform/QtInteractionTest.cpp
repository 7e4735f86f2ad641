// The production interaction service as the operator meets it: message boxes
// that show their whole title, and documents the desktop could not open.
#include "platform/QtInteraction.h"

#include "platform/Settings.h"
#include "support/ProgramFixture.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include "support/KeyAnswers.h"
#include <optional>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

namespace lv {
namespace {

// Shows a message box through the service and measures it while it is open.
int shownWidth(const QString& title, const QString& text)
{
    QtInteraction qt;
    int width = 0;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            width = box->width();
            box->accept();
        }
    });
    qt.Message(text, MsgIcon::Information, MsgButtons::Ok, title, nullptr);
    return width;
}

struct TitleCase {
    const char* name;
    const char* title;
};

void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }

class MessageTitle : public ::testing::TestWithParam<TitleCase> {};

// A short message under a long title: the box is as wide as a title bar
// needs, its text drawn bold between the window's icon and its three buttons.
TEST_P(MessageTitle, FitsInTheTitleBarOfTheBox)
{
    const QString title = QString::fromLatin1(GetParam().title);
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int needed = metrics.horizontalAdvance(title) + 4 * metrics.height();
    EXPECT_GE(shownWidth(title, QStringLiteral("Saved.")), needed);
}

INSTANTIATE_TEST_SUITE_P(Titles, MessageTitle,
                         ::testing::Values(TitleCase{"PrintingWindow", "Recharge Cards Printing Window"},
                                           TitleCase{"CompanyDetails", "Add/Edit Company Details"},
                                           TitleCase{"FlushingWindow", "Vouchers Flushing Window"},
                                           TitleCase{"LoadingWindow", "PIN Loading Window - All MTN Digits"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MessageBoxWidth, ATitleLongerThanTheScreenKeepsTheBoxOnIt)
{
    const QString title = QStringLiteral("Recharge Cards Printing Window ").repeated(20);
    EXPECT_LE(shownWidth(title, QStringLiteral("Saved.")),
              QGuiApplication::primaryScreen()->availableGeometry().width());
}

// Enter on a question answers its default button, as the operator meets it.
MsgResult answeredByEnter(std::optional<MsgResult> byDefault)
{
    QtInteraction qt;
    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            QTest::keyClick(box, Qt::Key_Return);
    });
    const QString text = QStringLiteral("Delete every voucher?");
    const QString title = QStringLiteral("Larkvane");
    return byDefault ? qt.Ask(text, MsgIcon::Question, MsgButtons::YesNo, *byDefault, title, nullptr)
                     : qt.Message(text, MsgIcon::Question, MsgButtons::YesNo, title, nullptr);
}

TEST(MessageDefault, EnterOnAQuestionThatCannotBeTakenBackAnswersNo)
{
    EXPECT_EQ(answeredByEnter(MsgResult::No), MsgResult::No);
    // The plain question keeps the platform's default, Yes: the same Enter
    // shows the test reaches the box.
    EXPECT_EQ(answeredByEnter(std::nullopt), MsgResult::Yes);
}

// The desktop's opener stood in for by a script that ends as `status`.
class Opener : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        path_ = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(dir_.path()));
    }
    void TearDown() override { qputenv("PATH", path_); }
    void useOpener(const QByteArray& script)
    {
        QFile f(dir_.filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + script);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Opens the target and waits for the opener to end; whether it failed.
    bool fails(const QString& target)
    {
        bool failed = false;
        QtInteraction().OpenInShell(target, [&] { failed = true; });
        // The service lets go of the opener once it has ended.
        EXPECT_TRUE(QTest::qWaitFor([] { return qApp->findChildren<QProcess*>().isEmpty(); }, 10000));
        return failed;
    }
    QString target() const { return dir_.filePath(QStringLiteral("manual.pdf")); }

    QTemporaryDir dir_;
    QByteArray path_;
};

TEST_F(Opener, AnOpenerThatFindsNoProgramIsAFailure)
{
    useOpener("echo \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
    EXPECT_TRUE(fails(target()));
}

TEST_F(Opener, AnOpenerThatShowsTheTargetIsNoFailure)
{
    // It is handed the target it was given.
    useOpener("[ \"$1\" = \"" + QFile::encodeName(target()) + "\" ] || exit 4\nexit 0\n");
    QFile(target()).open(QIODevice::WriteOnly);
    EXPECT_FALSE(fails(target()));
}

TEST_F(Opener, NoOpenerAtAllIsAFailure) { EXPECT_TRUE(fails(QStringLiteral("https://shop.example.ng/bulkpins"))); }

// The progress window of long work: the steps in words with the numbers
// grouped, the wait cursor while it is open and only then, and Cancel that
// the work hears at its next step.
TEST(ProgressWindow, CountsInWordsHoldsTheWaitCursorAndHearsCancel)
{
    QtInteraction qt;
    const auto window = []() -> QProgressDialog* {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("Progress")) return qobject_cast<QProgressDialog*>(w);
        return nullptr;
    };
    {
        const std::unique_ptr<Progress> progress =
            qt.ShowProgress(QStringLiteral("AIRTEL Vouchers"), QStringLiteral("Page %1 of %2"), 3847, nullptr);
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        QProgressDialog* shown = window();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->windowTitle(), QStringLiteral("AIRTEL Vouchers"));
        EXPECT_TRUE(progress->advance(1200));
        QTest::qWait(400);  // long work: by now it shows, and paints again
        EXPECT_TRUE(progress->advance(1201));
        EXPECT_EQ(shown->labelText(), QStringLiteral("Page 1,201 of 3,847"));
        EXPECT_EQ(shown->value(), 1201);
        EXPECT_TRUE(shown->isVisible());
        auto* cancel = shown->findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        cancel->click();
        EXPECT_FALSE(progress->advance(1202));
        EXPECT_FALSE(progress->advance(3847));
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(window(), nullptr);
}

// What cannot be taken back is waited for on a worker thread, without
// Cancel, while this thread's events still run.
TEST(ProgressWindow, WaitsForWorkOnAnotherThreadWhileEventsRun)
{
    QtInteraction qt;
    const std::unique_ptr<Progress> progress = qt.ShowProgress(QStringLiteral("Run"), QString(), 0, nullptr);
    bool timerRan = false;
    QTimer::singleShot(0, [&] { timerRan = true; });
    QThread* worker = nullptr;
    progress->waitFor(QStringLiteral("Handing the cards to the printer ShopLaser..."), [&] {
        worker = QThread::currentThread();
        QThread::msleep(200);
    });
    EXPECT_NE(worker, nullptr);
    EXPECT_NE(worker, QThread::currentThread());
    EXPECT_TRUE(timerRan);
}

// The end of the program while another program keeps the settings lock: a
// window says which settings wait, for which lock and held by whom, and
// where they go when the operator stops waiting; any of the keys stops it.
struct StopKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

void PrintTo(const StopKey& c, std::ostream* os) { *os << c.name; }

class EndingWait : public test::ProgramFixture, public ::testing::WithParamInterface<StopKey> {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        ini_ = writeFile(QStringLiteral("larkvane.ini"), "DatabasePassword=k\nLastPrinter=Old\n");
        lock_ =
            ::open(QFile::encodeName(ini_ + QStringLiteral(".lock")).constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(lock_, 0);
        ASSERT_EQ(::flock(lock_, LOCK_EX), 0);
        beforeAsking();
        const Settings::WrittenTogether together;
        Settings::SetLastPrinter(QStringLiteral("Office Laser"));
        Settings::SetLastPaper(QPageSize(QPageSize::Letter));
    }
    void TearDown() override
    {
        release();
        EXPECT_TRUE(Settings::WaitForLaterWrites(std::chrono::seconds(10)));
        ProgramFixture::TearDown();
    }
    void release()
    {
        if (lock_ >= 0) ::close(lock_);
        lock_ = -1;
    }
    virtual void beforeAsking() {}
    static QProgressDialog* window()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("SettingsWait") && w->isVisible())
                return qobject_cast<QProgressDialog*>(w);
        return nullptr;
    }

    QString ini_;
    int lock_ = -1;
};

TEST_P(EndingWait, SaysWhatItWaitsForAndAKeyStopsIt)
{
    QString text;
    QTimer::singleShot(0, [&] {
        QProgressDialog* shown = window();
        ASSERT_NE(shown, nullptr);
        text = shown->findChild<QLabel*>(QStringLiteral("text"))->text();
        shown->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(shown));
        QTest::keyClick(shown, GetParam().key, GetParam().modifiers);
    });
    EXPECT_FALSE(FinishRememberingSettings(nullptr));
    EXPECT_EQ(window(), nullptr);
    for (const QString& said :
         {QStringLiteral("LastPrinter and LastPaper"), ini_, ini_ + QStringLiteral(".lock"),
          QStringLiteral("(process %1)").arg(QCoreApplication::applicationPid()), QStringLiteral("Stop Waiting"),
          QStringLiteral("kept in %1.waiting, and the next start writes them").arg(ini_)})
        EXPECT_TRUE(text.contains(said)) << text.toStdString() << "\n  lacks: " << said.toStdString();
    // Kept for the next start, and still read back as remembered; the file waits for the lock.
    QFile kept(ini_ + QStringLiteral(".waiting"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("LastPrinter=Office Laser\nLastPaper=Letter\n"));
    EXPECT_EQ(Settings::LastPrinter(), QStringLiteral("Office Laser"));
    QFile file(ini_);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("DatabasePassword=k\nLastPrinter=Old\n"));
}

INSTANTIATE_TEST_SUITE_P(Keys, EndingWait,
                         ::testing::Values(StopKey{"Escape", Qt::Key_Escape, Qt::NoModifier},
                                           StopKey{"Enter", Qt::Key_Return, Qt::NoModifier},
                                           StopKey{"AltS", Qt::Key_S, Qt::AltModifier}),
                         [](const auto& info) { return std::string(info.param.name); });

// The lock let go while the window shows: the values are written, nothing
// is left kept, and the window goes by itself.
TEST_F(EndingWait, EndsByItselfOnceTheLockIsFree)
{
    QTimer::singleShot(300, [&] {
        EXPECT_NE(window(), nullptr);
        release();
    });
    EXPECT_TRUE(FinishRememberingSettings(nullptr));
    EXPECT_EQ(window(), nullptr);
    QFile file(ini_);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("DatabasePassword=k\nLastPrinter=Office Laser\nLastPaper=Letter\n"));
    EXPECT_FALSE(QFile::exists(ini_ + QStringLiteral(".waiting")));
}

// Values that cannot be kept either (here a folder stands where they would
// go; a full disk does the same): the window says they will not be remembered.
class EndingWaitNothingKept : public EndingWait {
protected:
    void beforeAsking() override { ASSERT_TRUE(QDir().mkdir(ini_ + QStringLiteral(".waiting"))); }
};

TEST_F(EndingWaitNothingKept, SaysWhenTheValuesCannotBeKeptEither)
{
    QString text;
    QTimer::singleShot(0, [&] {
        QProgressDialog* shown = window();
        ASSERT_NE(shown, nullptr);
        text = shown->findChild<QLabel*>(QStringLiteral("text"))->text();
        shown->findChild<QPushButton*>()->click();
    });
    EXPECT_FALSE(FinishRememberingSettings(nullptr));
    EXPECT_TRUE(text.contains(QStringLiteral("Stop Waiting ends Larkvane now, and LastPrinter and LastPaper are not "
                                             "remembered: they could not be kept for the next start either (%1")
                                  .arg(ini_ + QStringLiteral(".waiting"))))
        << text.toStdString();
    ASSERT_TRUE(QDir().rmdir(ini_ + QStringLiteral(".waiting")));
}

// Nothing waiting: no window, at once.
TEST(EndingWithoutWaiting, ShowsNoWindow)
{
    EXPECT_TRUE(FinishRememberingSettings(nullptr));
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
}

// A message is placed over the window the operator sees: its own window, or,
// when that is not shown (a window asking before it opens), the window
// beneath it; never at the screen's top-left corner.
struct PlaceCase {
    const char* name;
    bool ownShown;  // the message's own window is on the screen
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class MessagePlace : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(MessagePlace, IsOverTheWindowTheOperatorSees)
{
    QWidget main;
    main.setGeometry(40, 40, 700, 500);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QDialog own(&main);
    own.resize(625, 360);
    if (GetParam().ownShown) {
        own.move(90, 120);
        own.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&own));
    }
    QRect box;
    QTimer::singleShot(200, [&] {
        if (auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            box = shown->frameGeometry();
            shown->accept();
        }
    });
    QtInteraction qt;
    qt.Message(QStringLiteral("No previously printed ETISALAT PINs available for re-printing!"), MsgIcon::Exclamation,
               MsgButtons::Ok, QStringLiteral("Recharge Cards Re-Print Window"), &own);
    const QRect under = GetParam().ownShown ? own.frameGeometry() : main.frameGeometry();
    ASSERT_FALSE(box.isEmpty());
    EXPECT_LE(qAbs(box.center().x() - under.center().x()), 2) << box.x() << "," << box.y();
    EXPECT_LE(qAbs(box.center().y() - under.center().y()), 40) << box.x() << "," << box.y();
}

INSTANTIATE_TEST_SUITE_P(Windows, MessagePlace,
                         ::testing::Values(PlaceCase{"OverItsWindow", true}, PlaceCase{"OverTheWindowBeneath", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A question asked while long work's window is open (or about to open, its
// own timer running) is never under it: the progress window steps aside, the
// operator's keys reach the question, and the progress window comes back.
struct AsideCase {
    const char* name;
    bool progressUp;  // shown before the question came
    test::Keystroke key;
    MsgResult answer;
};

void PrintTo(const AsideCase& c, std::ostream* os) { *os << c.name; }

class QuestionOverProgress : public ::testing::TestWithParam<AsideCase> {};

TEST_P(QuestionOverProgress, IsAnsweredByKeysAndTheProgressComesBack)
{
    const AsideCase& c = GetParam();
    QtInteraction qt;
    QWidget owner;
    owner.setWindowTitle(QStringLiteral("Preview"));
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    const std::unique_ptr<Progress> progress =
        qt.ShowProgress(QStringLiteral("MTN Vouchers"), QStringLiteral("Page %1 of %2"), 10, &owner);
    auto* window = owner.findChild<QProgressDialog*>(QStringLiteral("Progress"));
    ASSERT_NE(window, nullptr);
    if (c.progressUp) {
        QTest::qWait(400);
        ASSERT_TRUE(progress->advance(1));
        ASSERT_TRUE(window->isVisible());
    }
    test::KeyAnswers keys({c.key});
    const MsgResult answer =
        qt.Message(QStringLiteral("The printer Shop is stopped: Paused. Print anyway?"), MsgIcon::Question,
                   MsgButtons::YesNo, QStringLiteral("Preview"), &owner);
    ASSERT_EQ(keys.boxes().size(), 1u);
    EXPECT_FALSE(keys.boxes().front().progressShown);
    EXPECT_TRUE(keys.boxes().front().onTop);
    EXPECT_TRUE(keys.boxes().front().answered);
    EXPECT_EQ(answer, c.answer);
    // The work goes on under its window, and the wait cursor with it.
    EXPECT_TRUE(window->isVisible());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, QuestionOverProgress,
    ::testing::Values(AsideCase{"EnterWhileUp", true, {Qt::Key_Return}, MsgResult::Yes},
                      AsideCase{"EscapeWhileUp", true, {Qt::Key_Escape}, MsgResult::Cancel},
                      AsideCase{"AltYWhileUp", true, {Qt::Key_Y, Qt::AltModifier}, MsgResult::Yes},
                      AsideCase{"AltNWhileUp", true, {Qt::Key_N, Qt::AltModifier}, MsgResult::No},
                      AsideCase{"EnterBeforeItShows", false, {Qt::Key_Return}, MsgResult::Yes},
                      AsideCase{"EscapeBeforeItShows", false, {Qt::Key_Escape}, MsgResult::Cancel},
                      AsideCase{"AltYBeforeItShows", false, {Qt::Key_Y, Qt::AltModifier}, MsgResult::Yes}),
    [](const ::testing::TestParamInfo<AsideCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lv
