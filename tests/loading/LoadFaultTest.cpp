// Loads that fail under real faults, through both loading windows: the disk
// fills, the engine gives up the transaction, another copy holds the
// database, the file is not plain text, cannot be read or is no file at all.
// Each must leave every table exactly as it was and tell the operator why.
#include "LoadingSupport.h"
#include "controls/kvbutton/KvButton.h"
#include "loading/LoadChecks.h"
#include "loading/Mtn17LoadingWindow.h"
#include "loading/LoadingWindow.h"
#include "platform/Animation.h"
#include "platform/Settings.h"
#include "support/ProgramFixture.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStringEncoder>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <sys/stat.h>
#include <thread>

using namespace lv;
using lv::test::AirtelLine;
using lv::test::Lines;
using lv::test::MtnRecord;
using lv::test::TablesChecksum;

namespace {

enum class Window { Main, SeventeenDigit };

// The index every load in this file is entered under; rowsOfNewBatch counts rows carrying it, so a
// failed load must leave that count at zero.
const QString kNewIndex = QStringLiteral("NEW1");

class LoadFaultFixture : public lv::test::OwnSessionFixture {
protected:
    // Seeds one AIRTEL batch into LoadedPin and LoadedPin_Suppl, so the tables already hold rows
    // that a failed load must leave exactly as they are when the checksums are compared.
    void SetUp() override
    {
        OwnSessionFixture::SetUp();
        // An earlier AIRTEL batch, printed: a new load would mark it "Older".
        db().execScript(QStringLiteral(
            "INSERT INTO LoadedPin (tnetwork, indexrt, indexno, RPin, serial, counta, pstatus, RPin1, serial1, "
            "counta1, pstatus1, lstatus, printedby, rprintedby) VALUES ('AIRTEL', 'OLD', 'OLD-1', 'P1', 'S1', 1, "
            "'Printed', 'P2', 'S2', 2, 'Printed', 'Latest', 'ZAV', 'Nil');"
            "INSERT INTO LoadedPin_Suppl (tnetwork, indexrt, RPin, serial, counta, pstatus, lstatus) "
            "VALUES ('AIRTEL', 'OLD', 'P1', 'S1', 1, 'Printed', 'Latest');"));
    }
    // The window goes first, then the other copy's connection, and only then the base teardown.
    void TearDown() override
    {
        window.reset();
        other.reset();
        ProgramFixture::TearDown();
    }

    // Opens the window, fills it for an AIRTEL (or MTN) load of `path` under
    // kNewIndex and clicks "&Load PINs"; the confirmation is answered Yes.
    // Returns once the load has ended.
    void loadThrough(Window kind, const QString& path, bool mtn = false,
                     lv::test::ScriptedInteraction* answering = nullptr)
    {
        // Main builds LoadingWindow and SeventeenDigit builds Mtn17LoadingWindow, both on the same
        // named session, so each case runs unchanged through either window.
        if (kind == Window::Main)
            window = std::make_unique<LoadingWindow>(session(QStringLiteral("Ko-Vren")));
        else
            window = std::make_unique<Mtn17LoadingWindow>(session(QStringLiteral("Ko-Vren")));
        window->Text1->setText(path);
        (mtn ? window->OptMtn : window->OptAir)->setChecked(true);
        window->Text2->setText(kNewIndex);
        (answering ? *answering : ui).AnswerNext(MsgResult::Yes);
        // The answer is queued before this click because the confirmation is asked during the
        // click's handling.
        Q_EMIT window->kvbutton1->Click();
        // The load runs on a worker thread, so this blocks until it has ended and the checks that
        // follow see its final state.
        window->waitForLoad();
    }
    // Sums the rows under kNewIndex across all three tables, so a load that left anything in
    // LoadedPin_Suppl_2 alone still fails the test.
    qint64 rowsOfNewBatch()
    {
        qint64 n = 0;
        for (const char* t : {"LoadedPin", "LoadedPin_Suppl", "LoadedPin_Suppl_2"})
            n += data()
                     .query(QStringLiteral("SELECT count(*) AS n FROM %1 WHERE indexrt = ?").arg(QLatin1String(t)),
                            {kNewIndex})
                     .integer(0, QStringLiteral("n"));
        return n;
    }

    // Held through the common base so one fixture drives both window classes.
    std::unique_ptr<LoadingWindowBase> window;
};

// ---------------------------------------------------------------------------
// Faults that end a load with nothing stored.

class LoadFaultTest;

// One way a load can fail: name becomes part of the test name, arrange builds the fault, and
// message is the exact text the last critical box must show.
struct FaultCase {
    const char* name;
    // Sets the fault up and returns the path to load.
    std::function<QString(LoadFaultTest&)> arrange;
    QString message;
};

// Each stored LoadedPin row takes two of these lines: 4 lines give 2 rows in
// ABrieflyLockedDatabaseIsWaitedFor.
QByteArray airtelFile(int count)
{
    return Lines(1, count, [](int n) { return AirtelLine(n); });
}

// Overwrites byte 20 of line `at` with a NUL; for (3000, 2000) it sits two thirds of the way in,
// so a check that looks only at the file's start would miss it.
QByteArray withNulAtLine(int count, int at)
{
    return Lines(1, count,
                 [at](int n) { return n == at ? AirtelLine(n).replace(20, 1, QByteArray(1, '\0')) : AirtelLine(n); });
}

// The Latin-1 lines are re-encoded with a byte order mark written ahead of them.
QByteArray encoded(QStringConverter::Encoding encoding, const QByteArray& text)
{
    QStringEncoder enc(encoding, QStringConverter::Flag::WriteBom);
    return enc.encode(QString::fromLatin1(text));
}

// Re-exports the fixture's protected helpers as public so the arrange lambdas in kFaults, which
// receive the test by reference from outside the class, can call them.
class LoadFaultTest : public LoadFaultFixture, public ::testing::WithParamInterface<std::tuple<Window, FaultCase>> {
public:
    // What the arrange functions of the cases use.
    using LoadFaultFixture::data;
    using LoadFaultFixture::file;
    using LoadFaultFixture::otherCopy;
    using LoadFaultFixture::writeFile;
};

// The system's own wording for EIO is appended, read in the local 8-bit encoding, so the
// expectation follows the platform's text instead of fixing it.
const QString kReadErrorText =
    QStringLiteral("The file could not be read to its end: nothing of it was stored.\r\n\r\n") +
    QString::fromLocal8Bit(std::strerror(EIO));
// The named pipe and device cases both expect this ENOENT text, so a path that is not a regular
// file is reported in the same words as a missing one.
const QString kMissingText = QString::fromLocal8Bit(std::strerror(ENOENT));

const FaultCase kFaults[] = {
    {"DiskFillsDuringTheLoad",
     [](LoadFaultTest& t) {
         // The cap is set relative to the current size: with N pages now, SQLite's max_page_count
         // lets the file grow by only 3 pages, far too few for 3000 lines.
         const qint64 pages =
             t.data().query(QStringLiteral("PRAGMA page_count")).integer(0, QStringLiteral("page_count"));
         t.data().execScript(QStringLiteral("PRAGMA max_page_count = %1;").arg(pages + 3));
         return t.writeFile(QStringLiteral("pins.txt"), airtelFile(3000));
     },
     QStringLiteral("The disk is full: nothing of this file was stored.")},
    {"DiskFillsOnceTheRowsAreWritten",
     [](LoadFaultTest& t) {
         // Room for the load's keys, not for its rows.
         const qint64 pages =
             t.data().query(QStringLiteral("PRAGMA page_count")).integer(0, QStringLiteral("page_count"));
         // A wider margin of 120 pages lets the load get further before the cap is hit, yet the
         // message must be the same as when it fails at once.
         t.data().execScript(QStringLiteral("PRAGMA max_page_count = %1;").arg(pages + 120));
         return t.writeFile(QStringLiteral("pins.txt"), airtelFile(3000));
     },
     QStringLiteral("The disk is full: nothing of this file was stored.")},
    {"EngineGivesUpTheTransaction",
     [](LoadFaultTest& t) {
         // RAISE(ROLLBACK) in a trigger ends the whole transaction, not just the statement, and
         // its text must appear after the fixed lead of the message.
         t.data().execScript(
             QStringLiteral("CREATE TRIGGER give_up BEFORE INSERT ON LoadedPin WHEN NEW.counta = 7 "
                            "BEGIN SELECT RAISE(ROLLBACK, 'voucher 7 refused'); END;"));
         return t.writeFile(QStringLiteral("pins.txt"), airtelFile(20));
     },
     QStringLiteral("The load stopped: nothing of this file was stored.\r\n\r\nvoucher 7 refused")},
    {"AnotherCopyHoldsTheDatabase",
     [](LoadFaultTest& t) {
         // The engine the window's load borrows gives up waiting for the lock
         // sooner than the program's five seconds.
         t.data().setBusyTimeout(250);
         // The other connection's transaction stays open through the load; the test body rolls it
         // back before the tables are read back.
         t.otherCopy().begin();
         return t.writeFile(QStringLiteral("pins.txt"), airtelFile(4));
     },
     QStringLiteral("The database is in use by another copy of the program: nothing of this file was stored.\r\n\r\n"
                    "database is locked")},
    {"NulByteDeepInTheFile",
     [](LoadFaultTest& t) { return t.writeFile(QStringLiteral("pins.txt"), withNulAtLine(3000, 2000)); },
     kNotPlainTextPinFile},
    {"Utf16LittleEndian",
     [](LoadFaultTest& t) {
         // A byte order mark at the start does not make the file loadable: UTF-16 in either byte
         // order and UTF-32 must all be refused as not plain text.
         return t.writeFile(QStringLiteral("pins.txt"), encoded(QStringConverter::Utf16LE, airtelFile(4)));
     },
     kNotPlainTextPinFile},
    {"Utf16BigEndian",
     [](LoadFaultTest& t) {
         return t.writeFile(QStringLiteral("pins.txt"), encoded(QStringConverter::Utf16BE, airtelFile(4)));
     },
     kNotPlainTextPinFile},
    {"Utf32",
     [](LoadFaultTest& t) {
         return t.writeFile(QStringLiteral("pins.txt"), encoded(QStringConverter::Utf32LE, airtelFile(4)));
     },
     kNotPlainTextPinFile},
    {"ReadFailsAtTheSystem",
     [](LoadFaultTest& t) {
         // Reading /proc/self/mem at its start fails with an I/O error.
         const QString path = t.file(QStringLiteral("mem.txt"));
         // A symbolic link with a .txt name points at /proc/self/mem; a failed link is reported
         // here, but the path is still returned.
         EXPECT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), path));
         return path;
     },
     kReadErrorText},
    {"NamedPipe",
     [](LoadFaultTest& t) {
         const QString path = t.file(QStringLiteral("pipe.txt"));
         // A FIFO that no one writes to: a blocking open of it for reading would wait for a writer
         // that never comes, so the load must turn it away before reading.
         EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
         return path;
     },
     kMissingText},
    {"Device",
     [](LoadFaultTest& t) {
         const QString path = t.file(QStringLiteral("zero.txt"));
         // Reading /dev/zero never reaches an end, so it too must be refused up front.
         EXPECT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
         return path;
     },
     kMissingText},
};

TEST_P(LoadFaultTest, LeavesEveryTableAsItWasAndSaysWhy)
{
    const auto& [kind, fault] = GetParam();
    // The fault is arranged before the checksum, so the trigger, the page cap or the other
    // transaction are part of the "before" state and only the load's own effect is compared.
    const QString path = fault.arrange(*this);
    const QByteArray before = TablesChecksum(data());

    loadThrough(kind, path);

    // ASSERT, so last() is never read from an empty list.
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_EQ(ui.last().text, fault.message);
    EXPECT_EQ(ui.last().icon, MsgIcon::Critical);
    EXPECT_EQ(ui.last().title, QStringLiteral("Larkvane"));
    // Nothing is reported as loaded and the window may be tried again.
    EXPECT_FALSE(window->Timer1->isActive());
    EXPECT_FALSE(window->fl->isHidden());
    // Only the locked-database case created the other copy; its transaction is ended before the
    // tables are read back.
    if (other) other->rollback();
    EXPECT_EQ(TablesChecksum(data()), before);
    EXPECT_EQ(rowsOfNewBatch(), 0);
}

// The window's form name is prefixed, so each of the 22 instances (2 windows by 11 faults) gets a
// unique name.
std::string faultName(const ::testing::TestParamInfo<std::tuple<Window, FaultCase>>& info)
{
    const auto& [kind, fault] = info.param;
    return std::string(kind == Window::Main ? "frmcreate_" : "frmNewPin_") + fault.name;
}

INSTANTIATE_TEST_SUITE_P(BothWindows, LoadFaultTest,
                         ::testing::Combine(::testing::Values(Window::Main, Window::SeventeenDigit),
                                            ::testing::ValuesIn(kFaults)),
                         faultName);

// ---------------------------------------------------------------------------
// Two copies of the program at the same moment.

// Answers the confirmation like the operator, while another copy stores a
// batch between the window's checks and the load.
class RacingInteraction : public lv::test::ScriptedInteraction {
public:
    // Runs on the other copy once the window's own checks have passed and it asks for
    // confirmation.
    std::function<void()> onConfirmation;
    MsgResult Message(const QString& text, MsgIcon icon, MsgButtons buttons, const QString& title,
                      QWidget* parent) override
    {
        // The hook runs only for the load question, before the scripted answer is handed back;
        // every other message passes straight through.
        if (text == kLoadConfirmText && onConfirmation) onConfirmation();
        return ScriptedInteraction::Message(text, icon, buttons, title, parent);
    }
};

struct RaceCase {
    const char* name;
    const char* otherIndex;  // the index the other copy loads under
    QString message;
};

class LoadRaceTest : public LoadFaultFixture, public ::testing::WithParamInterface<std::tuple<Window, RaceCase>> {};

TEST_P(LoadRaceTest, OnlyOneOfTwoCopiesStoresItsBatch)
{
    const auto& kind = std::get<0>(GetParam());
    const auto& race = std::get<1>(GetParam());  // a lambda below captures it
    RacingInteraction racing;
    // Message boxes go to racing for this test and back to ui at its end.
    SetInteraction(&racing);
    QByteArray afterOther;
    racing.onConfirmation = [&] {
        // The other copy commits one unprinted ('Unused') AIRTEL row under race.otherIndex on its
        // own connection.
        otherCopy().exec(
            QStringLiteral("INSERT INTO LoadedPin (tnetwork, indexrt, indexno, RPin, serial, counta, "
                           "pstatus, lstatus) VALUES ('AIRTEL', ?, 'X-1', 'P', 'S', 1, 'Unused', 'Latest')"),
            {QString::fromLatin1(race.otherIndex)});
        // This snapshot is what the tables must still equal after the window's load is refused.
        afterOther = TablesChecksum(otherCopy());
    };
    loadThrough(kind, writeFile(QStringLiteral("pins.txt"), airtelFile(6)), false, &racing);

    ASSERT_FALSE(racing.shown.empty());
    EXPECT_EQ(racing.last().text, race.message);
    // A race is reported as a refusal with an exclamation icon, unlike the faults above, which are
    // critical.
    EXPECT_EQ(racing.last().icon, MsgIcon::Exclamation);
    EXPECT_FALSE(window->Timer1->isActive());
    EXPECT_EQ(TablesChecksum(data()), afterOther);
    SetInteraction(&ui);
}

// "new1" is refused as IndexInUseText(kNewIndex), so the index check ignores letter case; OTHER7
// is a free index, but the other copy's unprinted AIRTEL row alone blocks the load.
const RaceCase kRaces[] = {
    {"SameIndex", "new1", IndexInUseText(kNewIndex)},
    {"SameNetwork", "OTHER7", UnprintedStockText(QStringLiteral("AIRTEL"))},
};

std::string raceName(const ::testing::TestParamInfo<std::tuple<Window, RaceCase>>& info)
{
    const auto& [kind, race] = info.param;
    return std::string(kind == Window::Main ? "frmcreate_" : "frmNewPin_") + race.name;
}

INSTANTIATE_TEST_SUITE_P(BothWindows, LoadRaceTest,
                         ::testing::Combine(::testing::Values(Window::Main, Window::SeventeenDigit),
                                            ::testing::ValuesIn(kRaces)),
                         raceName);

// ---------------------------------------------------------------------------
// What must still load.

class LoadStillWorksTest : public LoadFaultFixture, public ::testing::WithParamInterface<Window> {};

TEST_P(LoadStillWorksTest, ABrieflyLockedDatabaseIsWaitedFor)
{
    // The other copy lets go once the load has found the file locked and waits.
    std::atomic<bool> waiting{false};
    // The handler flags that the load met the lock, then sleeps 2 ms per call and retries while
    // calls is below 5000, about 10 seconds in all before the engine gives up.
    data().setBusyHandler([&waiting](int calls) {
        waiting = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return calls < 5000;
    });
    // The other copy holds the database, so the load's first write must wait.
    otherCopy().begin();
    std::thread release([this, &waiting] {
        // Bounded, so a load that never waits fails the test rather than hangs it.
        for (int i = 0; i < 10000 && !waiting; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Releases the lock once the load is waiting, or after about 10 seconds (10000 by 1 ms).
        other->rollback();
    });
    loadThrough(GetParam(), writeFile(QStringLiteral("pins.txt"), airtelFile(4)));
    // Joined before the checks, so the thread never outlives the flag it reads.
    release.join();
    EXPECT_TRUE(waiting);
    // An active Timer1 means the load completed; otherwise the last message is printed to show
    // why.
    EXPECT_TRUE(window->Timer1->isActive()) << ui.last().text.toStdString();
    EXPECT_EQ(data()
                  .query(QStringLiteral("SELECT count(*) AS n FROM LoadedPin WHERE indexrt = ?"), {kNewIndex})
                  .integer(0, QStringLiteral("n")),
              2);
}

TEST_P(LoadStillWorksTest, AUtf8ByteOrderMarkIsNotPartOfTheFirstVoucher)
{
    const char* bom = "\xEF\xBB\xBF";
    // Both networks run in one test on the same window kind, each load through a fresh window.
    for (const bool mtn : {false, true}) {
        const QString index = mtn ? QStringLiteral("BOM-MTN") : QStringLiteral("BOM-AIR");
        const QByteArray lines = mtn ? Lines(1, 3, [](int n) { return MtnRecord(n); }) : airtelFile(3);
        // The mark is put in front of the file's first line.
        loadThrough(GetParam(), writeFile(QStringLiteral("pins.txt"), QByteArray(bom) + lines), mtn);
        // Set aside (and printed) so the next load may use kNewIndex again.
        data().exec(QStringLiteral("UPDATE LoadedPin SET indexrt = ?, pstatus = 'Printed', pstatus1 = 'Printed' "
                                   "WHERE indexrt = ?"),
                    {index, kNewIndex});
        // The used-index table is renamed as well, or kNewIndex would still count as taken on the
        // second pass.
        data().exec(QStringLiteral("UPDATE %1 SET indexrt = ? WHERE indexrt = ?").arg(UsedIndexTable()),
                    {index, kNewIndex});
        // The lowest id is the first voucher stored from the file.
        const ResultSet first = data().query(
            QStringLiteral("SELECT RPin, serial, counta FROM LoadedPin WHERE indexrt = ? ORDER BY id LIMIT 1"),
            {index});
        ASSERT_EQ(first.size(), 1) << (mtn ? "MTN" : "AIRTEL");
        // Counter 1 and the exact PIN and serial show that the mark's bytes were neither kept in
        // the first voucher's fields nor cost it its place.
        EXPECT_EQ(first.integer(0, QStringLiteral("counta")), 1);
        if (mtn) {
            EXPECT_EQ(first.text(0, QStringLiteral("serial")), QStringLiteral("0000000000000001"));
            EXPECT_EQ(first.text(0, QStringLiteral("RPin")), QStringLiteral("5000-0000-0000-00001"));
        } else {
            EXPECT_EQ(first.text(0, QStringLiteral("RPin")), QStringLiteral("7000-0000-0000-0001"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothWindows, LoadStillWorksTest, ::testing::Values(Window::Main, Window::SeventeenDigit),
                         [](const ::testing::TestParamInfo<Window>& info) {
                             return std::string(info.param == Window::Main ? "frmcreate" : "frmNewPin");
                         });

}  // namespace
