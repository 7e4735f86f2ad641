// The notes runs leave while they go out: what an open note holds back from
// printing, how a file run is settled, and that nothing leaves when the run
// cannot be written down first. No print server here: a print run's note
// stays open, as it does while the print system cannot be asked.
#include "support/ProgramFixture.h"

#include "VoucherFixture.h"
#include "admin/VoucherFlush.h"
#include "loading/PinLoad.h"
#include "printing/RunPreview.h"
#include "printing/OutputWindow.h"
#include "printing/PendingRuns.h"
#include "printing/PrintModes.h"
#include "printing/PrintSelection.h"
#include "printing/RunSettling.h"
#include "platform/ProcessIdentity.h"
#include "printing/VoucherMarking.h"
#include "support/VoucherRows.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <cups/cups.h>
#include <functional>
#include <set>
#include <sys/file.h>

namespace lv::test {
namespace {

using namespace printing;

std::vector<VoucherKey> Vouchers(qint64 from, qint64 to, const QString& batch = QStringLiteral("B1"))
{
    std::vector<VoucherKey> v;
    for (qint64 n = from; n <= to; ++n) v.push_back({QStringLiteral("MTN"), batch, n});
    return v;
}

std::set<qint64> Numbers(qint64 from, qint64 to)
{
    std::set<qint64> n;
    for (qint64 i = from; i <= to; ++i) n.insert(i);
    return n;
}

class PendingRunsTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // No print system to ask: a print run's note stays open.
        socket_ = QFile::encodeName(file(QStringLiteral("no-cups.sock")));
        cupsSetServer(socket_.constData());
        LoadBatch(db(), QStringLiteral("MTN"), QStringLiteral("B1"), 1, 30);
    }
    void TearDown() override
    {
        cupsSetServer(nullptr);
        ProgramFixture::TearDown();
    }
    // A run written down by a copy of the program that has ended since (it
    // gave its lease up as it ended).
    WrittenRun note(qint64 from, qint64 to, const RunExit& exit = {})
    {
        RunExit e = exit;
        if (e.target.isEmpty()) e.target = QStringLiteral("Shop");
        const WrittenRun run =
            WriteDownRun(db(), RunKind::Print, AsShown(db(), Vouchers(from, to)), QStringLiteral("Ko-Vren"),
                         UniqueJobName(QStringLiteral("MTN Vouchers")), e);
        EndLeases(db(), {run.id});
        return run;
    }
    // An export of the run's cards: its private file in out/, written
    // whole, to take the name out/cards.pdf.
    static QByteArray ExportedCards() { return "%PDF- the run's cards"; }
    RunExit exportExit()
    {
        QDir().mkpath(file(QStringLiteral("out")));
        RunExit exit;
        exit.how = PreviewOutcome::Exported;
        exit.target = file(QStringLiteral("out/cards.pdf"));
        exit.staging = file(QStringLiteral("out/.larkvane-AbCdEf.part"));
        writeFile(QStringLiteral("out/.larkvane-AbCdEf.part"), ExportedCards());
        return exit;
    }
    // The export's file is noted whole (its size and digest), as just before its rename.
    void noteFileWhole(qint64 id)
    {
        NoteRunFile(db(), id, ExportedCards().size(),
                    QCryptographicHash::hash(ExportedCards(), QCryptographicHash::Sha256));
    }
    std::set<qint64> offered(bool all = true, double from = 0, double to = 0)
    {
        SelectionRequest request;
        request.table = MainVoucherTable();
        request.network = QStringLiteral("MTN");
        request.all = all;
        request.batch = QStringLiteral("B1");
        request.from = from;
        request.to = to;
        std::set<qint64> numbers;
        for (const VoucherKey& v : RunVouchers(SelectRunRows(db(), request))) numbers.insert(v.number);
        return numbers;
    }
    std::set<qint64> printed(const QString& table = QStringLiteral("LoadedPin"))
    {
        const QList<qint64> p = PrintedNumbers(db(), table, QStringLiteral("B1"));
        return {p.begin(), p.end()};
    }
    int notes() { return int(db().query(QStringLiteral("SELECT count(*) AS n FROM PendingRun")).integer(0, "n")); }

    QByteArray socket_;
};

// An open print run's vouchers are neither offered nor counted as left, in
// every table, and a range over them is refused as printed.
TEST_F(PendingRunsTest, AnOpenPrintRunsVouchersAreNotOffered)
{
    note(5, 12);
    EXPECT_EQ(SettleOpenRuns(db()).open, 1);

    std::set<qint64> left = Numbers(1, 30);
    for (qint64 n = 5; n <= 12; ++n) left.erase(n);
    EXPECT_EQ(offered(), left);
    EXPECT_EQ(offered(false, 1, 20), [] {
        std::set<qint64> s = Numbers(1, 4);
        for (qint64 n = 13; n <= 20; ++n) s.insert(n);
        return s;
    }());
    const PrintStock stock = CountPrintStock(db(), QStringLiteral("MTN"));
    EXPECT_EQ(stock.unprinted, 22);
    EXPECT_EQ(stock.firstUnprinted, 1);
    for (const VoucherTable& t : VoucherTables())
        EXPECT_EQ(CountUnprinted(db(), t, QStringLiteral("MTN"), QStringLiteral("B1")), 22) << t.name.toStdString();
    EXPECT_TRUE(RangeHasPrinted(db(), MainVoucherTable(), QStringLiteral("MTN"), QStringLiteral("B1"), 12, 14));
    EXPECT_FALSE(RangeHasPrinted(db(), MainVoucherTable(), QStringLiteral("MTN"), QStringLiteral("B1"), 13, 20));
    // The vouchers themselves are untouched.
    EXPECT_TRUE(printed().empty());
}

// The first voucher to print skips what is held back, however the held and
// printed stretches follow each other.
TEST_F(PendingRunsTest, TheFirstVoucherToPrintSkipsHeldStretches)
{
    note(1, 6);
    MarkVouchersPrinted(db(), Vouchers(7, 9), QStringLiteral("ZAV"));
    note(10, 11);
    PrintStock stock = CountPrintStock(db(), QStringLiteral("MTN"));
    EXPECT_EQ(stock.firstUnprinted, 12);
    EXPECT_EQ(stock.lastPrinted(), 11);
    EXPECT_EQ(stock.unprinted, 19);

    note(12, 30);
    stock = CountPrintStock(db(), QStringLiteral("MTN"));
    EXPECT_EQ(stock.firstUnprinted, 0);
    EXPECT_EQ(stock.unprinted, 0);
    EXPECT_TRUE(offered().empty());
}

// Releasing a note offers its vouchers again; closing it marks them in every
// table, and only them.
TEST_F(PendingRunsTest, ClosingMarksAndReleasingOffersAgain)
{
    const WrittenRun first = note(1, 10);
    const WrittenRun second = note(11, 20);
    const Recorded recorded = CloseRun(db(), first);
    EXPECT_EQ(recorded.slots, 30);  // ten vouchers in each of three tables
    EXPECT_EQ(recorded.vouchers, 10);
    EXPECT_TRUE(recorded.whole());
    ReleaseRun(db(), second.id);
    EXPECT_EQ(notes(), 0);
    for (const VoucherTable& t : VoucherTables()) EXPECT_EQ(printed(t.name), Numbers(1, 10)) << t.name.toStdString();
    EXPECT_EQ(offered(), Numbers(11, 30));
}

// What became of an export's file when its note is settled.
enum class FileAfter {
    PrivateLeft,  // the private file still has its own name
    NotWhole,     // the private file is gone before the run noted its file whole
    Published,    // the run's file under the chosen name
    Gone,         // noted whole, but nothing under the chosen name
    Replaced,     // noted whole, but another file under the chosen name
    FolderAway,   // the folder cannot be reached
};

struct FileCase {
    const char* name;
    FileAfter after;
    bool recorded;
    bool asked;  // the program cannot know, and asks (answered Later here)
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class FileRunSettling : public PendingRunsTest, public ::testing::WithParamInterface<FileCase> {};

// A file run is recorded only when the file under the chosen name is the one
// it wrote (its size and digest noted before the rename); it is released
// when its private file never took that name; anything else is asked.
TEST_P(FileRunSettling, RecordsOnlyTheRunsOwnFile)
{
    const FileCase& c = GetParam();
    const RunExit exit = exportExit();
    const WrittenRun run = note(1, 10, exit);
    if (c.after != FileAfter::NotWhole) noteFileWhole(run.id);
    if (c.after != FileAfter::PrivateLeft) {
        if (c.after == FileAfter::NotWhole || c.after == FileAfter::Gone)
            QFile::remove(exit.staging);
        else
            QFile::rename(exit.staging, exit.target);
    }
    if (c.after == FileAfter::Replaced) writeFile(QStringLiteral("out/cards.pdf"), "%PDF- another run's cards");
    if (c.after == FileAfter::FolderAway) {
        ASSERT_TRUE(QDir().rename(file(QStringLiteral("out")), file(QStringLiteral("away"))));
    }

    QStringList asked;
    const Settled settled = SettleOpenRuns(db(), [&](const OpenNote& n, const Finding& f) {
        asked << FindingText(n, f);
        return Answer::Later;
    });
    EXPECT_EQ(asked.size(), c.asked ? 1 : 0) << asked.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(settled.recorded, c.recorded ? 1 : 0);
    EXPECT_EQ(settled.released, !c.recorded && !c.asked ? 1 : 0);
    EXPECT_EQ(settled.open, c.asked ? 1 : 0);
    EXPECT_EQ(settled.told.size(), c.asked ? 0 : 1);
    EXPECT_EQ(printed(), c.recorded ? Numbers(1, 10) : std::set<qint64>());
    // Held while the operator is still to say.
    EXPECT_EQ(offered(), c.recorded || c.asked ? Numbers(11, 30) : Numbers(1, 30));
    EXPECT_EQ(notes(), c.asked ? 1 : 0);
    // A private file that never took its name goes with its note.
    if (c.after == FileAfter::PrivateLeft) {
        EXPECT_FALSE(QFile::exists(exit.staging));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, FileRunSettling,
                         ::testing::Values(FileCase{"PrivateFileLeft", FileAfter::PrivateLeft, false, false},
                                           FileCase{"PrivateFileGoneBeforeItWasWhole", FileAfter::NotWhole, false,
                                                    false},
                                           FileCase{"Published", FileAfter::Published, true, false},
                                           FileCase{"PublishedThenGone", FileAfter::Gone, false, true},
                                           FileCase{"PublishedThenReplaced", FileAfter::Replaced, false, true},
                                           FileCase{"FolderNotThere", FileAfter::FolderAway, false, true}),
                         [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

struct ReleasedFileCase {
    const char* name;
    bool renamedSinceTheLook;  // the writer went on and gave its file the chosen name after it was seen
};

void PrintTo(const ReleasedFileCase& c, std::ostream* os) { *os << c.name; }

class ReleasedExport : public PendingRunsTest, public ::testing::WithParamInterface<ReleasedFileCase> {};

// Another copy releases an export whose writer stopped between noting its
// file whole and giving it the chosen name. Its private file goes before the
// release counts, so a writer that goes on afterwards cannot publish the
// vouchers offered again; one that went on since the look has published
// them, and the run is kept, to be recorded.
TEST_P(ReleasedExport, NeverPublishesVouchersOfferedAgain)
{
    const ReleasedFileCase& c = GetParam();
    const RunExit exit = exportExit();
    noteFileWhole(note(1, 10, exit).id);
    const OpenNote seen = OpenNotes(db()).front();
    if (c.renamedSinceTheLook) {
        ASSERT_TRUE(QFile::rename(exit.staging, exit.target));
    }

    const Release released = ReleaseSeenRun(db(), seen);
    // The writer goes on now: its private file takes the chosen name, if it is still there.
    const bool published = c.renamedSinceTheLook || QFile::rename(exit.staging, exit.target);
    if (c.renamedSinceTheLook) {
        EXPECT_EQ(released, Release::ClaimedMeanwhile);
        EXPECT_EQ(notes(), 1);
        EXPECT_EQ(offered(), Numbers(11, 30));
        EXPECT_EQ(SettleOpenRuns(db()).recorded, 1);
        EXPECT_EQ(printed(), Numbers(1, 10));
    } else {
        EXPECT_EQ(released, Release::Released);
        EXPECT_FALSE(published);
        EXPECT_FALSE(QFile::exists(exit.target));
        EXPECT_EQ(notes(), 0);
        EXPECT_EQ(offered(), Numbers(1, 30));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ReleasedExport,
                         ::testing::Values(ReleasedFileCase{"WriterStillStopped", false},
                                           ReleasedFileCase{"WriterRenamedSinceTheLook", true}),
                         [](const ::testing::TestParamInfo<ReleasedFileCase>& info) {
                             return std::string(info.param.name);
                         });

// A database made before the notes existed: nothing to settle or hold back,
// and the first run written down makes their tables.
TEST_F(PendingRunsTest, ADatabaseWithoutTheNotesGetsThemWithItsFirstRun)
{
    EXPECT_EQ(db().query(QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'PendingRun'")).size(), 1);
    db().execScript(QStringLiteral("DROP TABLE PendingRunVouchers; DROP TABLE PendingRun;"));
    EXPECT_EQ(SettleOpenRuns(db()).open, 0);
    EXPECT_EQ(offered(), Numbers(1, 30));
    EXPECT_EQ(CountPrintStock(db(), QStringLiteral("MTN")).unprinted, 30);

    report::ReportRun run;
    run.rows = db().query(QStringLiteral("SELECT * FROM LoadedPin WHERE counta <= 10 ORDER BY counta"));
    OutputWindow out(run, kPrintModeRange, db(), QStringLiteral("Ko-Vren"));
    ui.PreviewThen(PreviewOutcome::Printed);
    out.Proceed();
    EXPECT_EQ(out.outcome(), OutputWindow::Outcome::Recorded);
    EXPECT_EQ(printed(), Numbers(1, 10));
    EXPECT_EQ(notes(), 0);
}

// The note tables as the first program that kept them made them.
const char* const kFirstNoteTables =
    "DROP TABLE PendingRunVouchers; DROP TABLE PendingRun; DROP TABLE SettledRun;"
    "CREATE TABLE SettledRun (run INTEGER PRIMARY KEY, decision TEXT NOT NULL, settled TEXT NOT NULL);"
    "CREATE TABLE PendingRun (id INTEGER PRIMARY KEY AUTOINCREMENT, jobname TEXT NOT NULL UNIQUE, runkind TEXT NOT "
    "NULL, username TEXT NOT NULL, outlet TEXT NOT NULL, target TEXT NOT NULL, staging TEXT NOT NULL, owner TEXT NOT "
    "NULL, written TEXT NOT NULL);"
    "CREATE TABLE PendingRunVouchers (run INTEGER NOT NULL, tnetwork TEXT COLLATE NOCASE NOT NULL, indexrt TEXT "
    "COLLATE "
    "NOCASE NOT NULL, fromno INTEGER NOT NULL, tono INTEGER NOT NULL);"
    "CREATE INDEX PendingRunVouchers_run ON PendingRunVouchers (run);";

QStringList ColumnsOf(Database& db, const QString& table)
{
    QStringList names;
    const ResultSet rs = db.query(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    for (int r = 0; r < rs.size(); ++r) names << rs.text(r, QStringLiteral("name"));
    return names;
}

// A database whose note tables an older program made: a note it left (of an
// export whose private file is gone) cannot be told to be published, so it is
// asked about; the tables get the new columns with the first run written
// down, in its transaction: all of them, or none when the run is refused.
TEST_F(PendingRunsTest, OlderNoteTablesGetTheirNewColumnsWithTheFirstRun)
{
    db().execScript(QString::fromLatin1(kFirstNoteTables));
    db().exec(QStringLiteral("INSERT INTO PendingRun (jobname, runkind, username, outlet, target, staging, owner, "
                             "written) VALUES ('MTN run #1', 'print', 'Ko-Vren', 'file', ?, ?, '', "
                             "'2026-01-05T10:00:00Z')"),
              {file(QStringLiteral("cards.pdf")), file(QStringLiteral(".larkvane-AbCdEf.part"))});
    db().exec(QStringLiteral("INSERT INTO PendingRunVouchers VALUES (last_insert_rowid(), 'MTN', 'B1', 1, 4)"));
    EXPECT_EQ(offered(), Numbers(5, 30));
    QStringList asked;
    Settled settled = SettleOpenRuns(db(), [&](const OpenNote& n, const Finding& f) {
        asked << QuestionText(n, f);
        return Answer::CameOut;
    });
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.front().contains(QStringLiteral("MTN batch B1, vouchers 1 to 4 (4 cards), printed by Ko-Vren")))
        << asked.front().toStdString();
    EXPECT_EQ(settled.recorded, 1);
    EXPECT_EQ(printed(), Numbers(1, 4));

    const QStringList before = ColumnsOf(db(), QStringLiteral("PendingRun"));
    db().execScript(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON PendingRun BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;"));
    EXPECT_THROW(note(5, 10), DbError);
    EXPECT_EQ(ColumnsOf(db(), QStringLiteral("PendingRun")), before);
    db().execScript(QStringLiteral("DROP TRIGGER refuse"));
    const WrittenRun run = note(5, 10);
    for (const char* column : {"filedigest", "claimed", "lease", "printsystem", "computer", "computername", "heldjob",
                               "sentjob"})
        EXPECT_TRUE(ColumnsOf(db(), QStringLiteral("PendingRun")).contains(QString::fromLatin1(column))) << column;
    EXPECT_TRUE(ColumnsOf(db(), QStringLiteral("PendingRunVouchers")).contains(QStringLiteral("digest")));
    for (const char* column : {"machine", "afterwards"})
        EXPECT_TRUE(ColumnsOf(db(), QStringLiteral("SettledRun")).contains(QString::fromLatin1(column))) << column;
    // A note written now carries this computer and a lease.
    const std::vector<OpenNote> open = OpenNotes(db());
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open.front().computer, ThisComputer());
    EXPECT_EQ(open.front().lease, kLeaseEnded);
    EXPECT_TRUE(CloseRun(db(), run).whole());
    EXPECT_EQ(printed(), Numbers(1, 10));
}

struct WriteDownFault {
    const char* name;
    const char* inject;  // run on the test's own connection; empty: another copy holds the write lock
    const char* engine;  // the engine's words for it
};

void PrintTo(const WriteDownFault& f, std::ostream* os) { *os << f.name; }

class RunNotWrittenDown : public PendingRunsTest, public ::testing::WithParamInterface<WriteDownFault> {
protected:
    void inject()
    {
        const WriteDownFault& f = GetParam();
        if (*f.inject) {
            db().execScript(QString::fromUtf8(f.inject));
        } else {
            otherCopy().execScript(QStringLiteral("BEGIN IMMEDIATE"));
            db().setBusyTimeout(100);  // instead of the copy's five seconds
        }
    }
};

// An export that cannot be written down first writes no file at all, and
// says why with the engine's words.
TEST_P(RunNotWrittenDown, ExportsNothing)
{
    report::ReportRun run;
    run.rows = db().query(QStringLiteral("SELECT * FROM LoadedPin WHERE counta <= 10 ORDER BY counta"));
    OutputWindow out(run, kPrintModeRange, db(), QStringLiteral("Ko-Vren"));
    inject();
    QDir().mkpath(file(QStringLiteral("out")));
    const QString target = file(QStringLiteral("out/cards.pdf"));
    bool exported = true;
    printing::RunPreview* seen = nullptr;
    class ExportInPreview : public ScriptedInteraction {
    public:
        std::function<void(printing::RunPreview&)> inside;
        PreviewOutcome PreviewReport(const report::ReportRun& r, const RunExitRecord& h, QWidget* parent) override
        {
            printing::RunPreview preview(r, parent, h);
            inside(preview);
            return preview.outcome();
        }
    } preview;
    preview.inside = [&](printing::RunPreview& p) {
        seen = &p;
        exported = p.exportPdf(target);
    };
    SetInteraction(&preview);
    out.Proceed();
    SetInteraction(&ui);
    ASSERT_NE(seen, nullptr);
    EXPECT_FALSE(exported);
    EXPECT_EQ(out.outcome(), OutputWindow::Outcome::NotPrinted);
    ASSERT_EQ(preview.shown.size(), 1u);
    EXPECT_EQ(preview.last().text,
              QStringLiteral("The run could not be recorded before exporting, so nothing was exported:\r\n") +
                  QString::fromUtf8(GetParam().engine));
    EXPECT_EQ(preview.last().icon, MsgIcon::Critical);
    EXPECT_EQ(preview.last().title, QStringLiteral("Output Option"));
    EXPECT_TRUE(QDir(file(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden).isEmpty());
    if (other) other->execScript(QStringLiteral("ROLLBACK"));
    db().execScript(QStringLiteral("PRAGMA query_only = OFF"));
    EXPECT_TRUE(printed().empty());
    EXPECT_EQ(notes(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RunNotWrittenDown,
    ::testing::Values(WriteDownFault{"AnotherCopyWriting", "", "database is locked"},
                      WriteDownFault{"ReadOnly", "PRAGMA query_only = ON", "attempt to write a readonly database"},
                      WriteDownFault{"Refused",
                                     "CREATE TRIGGER refuse BEFORE INSERT ON PendingRun BEGIN "
                                     "SELECT RAISE(ABORT, 'disk I/O error'); END;",
                                     "disk I/O error"}),
    [](const ::testing::TestParamInfo<WriteDownFault>& info) { return std::string(info.param.name); });

// What a run shows that is no longer as shown, or not free, is not written
// down, and says why: printed or held by another copy, or no longer the same
// voucher under its number.
struct TakenCase {
    const char* name;
    std::function<void(PendingRunsTest&)> meanwhile;  // between the showing and the writing down
    qint64 printed, held, changed;
    const char* says;
};

void PrintTo(const TakenCase& c, std::ostream* os) { *os << c.name; }

class TakenVouchers : public PendingRunsTest, public ::testing::WithParamInterface<TakenCase> {
public:
    using PendingRunsTest::note;
    Database& second() { return otherCopy(); }
};

TEST_P(TakenVouchers, AreNotWrittenDown)
{
    const TakenCase& c = GetParam();
    const std::vector<ShownVoucher> shown = AsShown(db(), Vouchers(1, 10));
    c.meanwhile(*this);
    const int before = notes();
    try {
        WriteDownRun(db(), RunKind::Print, shown, QStringLiteral("Ko-Vren"), UniqueJobName(QStringLiteral("MTN")),
                     RunExit{PreviewOutcome::Printed, QStringLiteral("Shop"), {}, {}, {}, false});
        ADD_FAILURE() << "written down";
    } catch (const VouchersTaken& taken) {
        EXPECT_EQ(taken.of, 10);
        EXPECT_EQ(taken.printed, c.printed);
        EXPECT_EQ(taken.held, c.held);
        EXPECT_EQ(taken.changed, c.changed);
        EXPECT_TRUE(taken.message().contains(QString::fromUtf8(c.says))) << taken.message().toStdString();
        EXPECT_TRUE(taken.message().endsWith(
            QStringLiteral("The preview closes; the printing window shows what is left to print.")))
            << taken.message().toStdString();
    }
    EXPECT_EQ(notes(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Meanwhile, TakenVouchers,
    ::testing::Values(TakenCase{"PrintedByAnotherCopy",
                                [](PendingRunsTest& t) {
                                    auto& s = static_cast<TakenVouchers&>(t);
                                    MarkVouchersPrinted(s.second(), Vouchers(7, 12), QStringLiteral("ZAV"));
                                },
                                4, 0, 0, "4 have been printed since these cards were shown"},
                      TakenCase{"HeldByAnotherCopysRun",
                                [](PendingRunsTest& t) { static_cast<TakenVouchers&>(t).note(9, 20); }, 0, 2, 0,
                                "2 are being printed by another copy of the program"},
                      TakenCase{"FlushedAndLoadedAgain",
                                [](PendingRunsTest& t) {
                                    auto& s = static_cast<TakenVouchers&>(t);
                                    for (const VoucherTable& table : VoucherTables())
                                        s.second().exec(QStringLiteral("DELETE FROM %1").arg(table.name));
                                    WriteVoucherBatch(s.second(),
                                                      NumberedBatch(QStringLiteral("MTN"), QStringLiteral("B1"), 1, 30,
                                                                    QStringLiteral("NEW-")));
                                },
                                0, 0, 10, "10 are no longer in the database as these cards show them"}),
    [](const ::testing::TestParamInfo<TakenCase>& info) { return std::string(info.param.name); });

struct RefusedRecordCase {
    const char* name;
    RunKind kind;
    const char* offeredFor;
};

void PrintTo(const RefusedRecordCase& c, std::ostream* os) { *os << c.name; }

class RefusedRecord : public PendingRunsTest, public ::testing::WithParamInterface<RefusedRecordCase> {};

// A run that left but whose record the database refused says its vouchers
// are held from the window of its own kind, and is recorded once it can be.
TEST_P(RefusedRecord, SaysWhatItsVouchersAreHeldFrom)
{
    const RefusedRecordCase& c = GetParam();
    if (c.kind == RunKind::Reprint) MarkVouchersPrinted(db(), Vouchers(1, 10), QStringLiteral("ZAV"));
    RunRecording recording(db(), c.kind, AsShown(db(), Vouchers(1, 10)), QStringLiteral("Ko-Vren"),
                           QStringLiteral("MTN Vouchers"), nullptr);
    const RunExitRecord handoff = recording.handoff();
    ASSERT_TRUE(handoff.writeDown(
        RunExit{PreviewOutcome::Printed, QStringLiteral("Shop"), {}, QStringLiteral("MTN"), {}, false}));
    db().execScript(
        QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON LoadedPin "
                       "BEGIN SELECT RAISE(ABORT, 'database is locked'); END;"));
    handoff.left(PreviewOutcome::Printed, 7);
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_TRUE(ui.last().text.endsWith(QStringLiteral("until then its vouchers are not offered for %1.")
                                            .arg(QString::fromLatin1(c.offeredFor))))
        << ui.last().text.toStdString();
    EXPECT_EQ(notes(), 1);
    db().execScript(QStringLiteral("DROP TRIGGER refuse"));
    EXPECT_EQ(FinishOwnRuns(LeasePlaceOf(db())).size(), 1u);
    EXPECT_EQ(notes(), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RefusedRecord,
                         ::testing::Values(RefusedRecordCase{"Print", RunKind::Print, "printing"},
                                           RefusedRecordCase{"Reprint", RunKind::Reprint, "re-printing"}),
                         [](const ::testing::TestParamInfo<RefusedRecordCase>& info) {
                             return std::string(info.param.name);
                         });

// A run some of whose vouchers another program recorded while it left is
// not reported as recorded in full.
TEST_F(PendingRunsTest, ARunRecordingFewerThanItShowedSaysSo)
{
    class MarkedMeanwhile : public ScriptedInteraction {
    public:
        std::function<void()> meanwhile;
        PreviewOutcome PreviewReport(const report::ReportRun&, const RunExitRecord& h, QWidget*) override
        {
            if (!h.writeDown(
                    RunExit{PreviewOutcome::Printed, QStringLiteral("Shop"), {}, QStringLiteral("MTN"), {}, false}))
                return PreviewOutcome::Closed;
            meanwhile();
            h.left(PreviewOutcome::Printed, 7);
            return PreviewOutcome::Printed;
        }
    } preview;
    preview.meanwhile = [&] { MarkVouchersPrinted(otherCopy(), Vouchers(9, 10), QStringLiteral("ZAV")); };
    report::ReportRun run;
    run.rows = db().query(QStringLiteral("SELECT * FROM LoadedPin WHERE counta <= 10 ORDER BY counta"));
    OutputWindow out(run, kPrintModeRange, db(), QStringLiteral("Ko-Vren"));
    SetInteraction(&preview);
    out.Proceed();
    SetInteraction(&ui);
    EXPECT_EQ(out.outcome(), OutputWindow::Outcome::RecordedInPart);
    ASSERT_EQ(preview.shown.size(), 1u);
    EXPECT_TRUE(preview.last().text.startsWith(
        QStringLiteral("The run left the program, but only 8 of its 10 vouchers were recorded now")))
        << preview.last().text.toStdString();
    EXPECT_EQ(printed(), Numbers(1, 10));
    EXPECT_EQ(notes(), 0);
}

// A flush waits for an open run that holds its stock; a batch flushed and
// loaded again under the same index and numbers (by a program that did not
// wait) never matches the run: settling records none of the new vouchers,
// and says so. A new batch under the index waits for the run too.
TEST_F(PendingRunsTest, AFlushedAndReloadedBatchNeverMatchesAnOpenRun)
{
    note(1, 10);
    using namespace admin;
    const FlushResult refused =
        FlushVouchers(db(), {FlushMode::Loaded, false, QStringLiteral("MTN"), QStringLiteral("B1")});
    ASSERT_EQ(refused.openRuns.size(), 1);
    EXPECT_TRUE(refused.openRuns.front().startsWith(QStringLiteral("MTN batch B1, vouchers 1 to 10 (10 cards)")));
    EXPECT_EQ(refused.total(), 0);
    EXPECT_EQ(CountPrintStock(db(), QStringLiteral("MTN")).allLoaded, 30);
    // Printed stock is not what the run holds: it may go.
    MarkVouchersPrinted(db(), Vouchers(21, 30), QStringLiteral("ZAV"));
    EXPECT_GT(FlushVouchers(db(), {FlushMode::Printed, false, QStringLiteral("MTN"), QStringLiteral("B1")}).total(), 0);

    for (const VoucherTable& table : VoucherTables()) db().exec(QStringLiteral("DELETE FROM %1").arg(table.name));
    EXPECT_EQ(FindLoadConflict(db(), QStringLiteral(" b1 "), QStringLiteral("MTN")), LoadConflict::IndexOfOpenRun);
    WriteVoucherBatch(db(), NumberedBatch(QStringLiteral("MTN"), QStringLiteral("B1"), 1, 30, QStringLiteral("NEW-")));

    const Settled settled = SettleOpenRuns(db(), [](const OpenNote&, const Finding&) { return Answer::CameOut; });
    EXPECT_EQ(settled.recorded, 1);
    ASSERT_EQ(settled.told.size(), 1);
    EXPECT_TRUE(settled.told.front().startsWith(QStringLiteral("Nothing recorded: MTN batch B1, vouchers 1 to 10")))
        << settled.told.front().toStdString();
    EXPECT_TRUE(printed().empty());
    EXPECT_EQ(notes(), 0);
    EXPECT_EQ(FindLoadConflict(db(), QStringLiteral("B2"), QStringLiteral("AIRTEL")), LoadConflict::None);
}

// A note as a computer made from the same disk image wrote it: this
// machine id, another computer, and the print system of that computer.
void FromAnotherComputer(Database& db)
{
    const QString machine = ThisComputer().section(QLatin1Char('/'), 0, 0);
    db.exec(QStringLiteral("UPDATE PendingRun SET computer = ?, computername = 'till-2', printsystem = "
                           "'/run/cups/cups.sock', owner = ?"),
            {machine + QStringLiteral("/0123456789abcdef0123456789abcdef"),
             machine + QStringLiteral("/another-boot/4242/99")});
}

// A run sent to the print system of another computer (one made from the
// same disk image, sharing this machine id) cannot be looked up from here:
// it is never taken for this computer's own, "did not come out" keeps it
// held, and only the step of its own releases it, naming the computer and
// the printer to look at.
struct ElsewhereCase {
    const char* name;
    Answer answer;
    bool recorded;
    bool released;
};

void PrintTo(const ElsewhereCase& c, std::ostream* os) { *os << c.name; }

class ARunOfAnotherComputer : public PendingRunsTest, public ::testing::WithParamInterface<ElsewhereCase> {};

TEST_P(ARunOfAnotherComputer, IsHeldUntilTheOperatorReleasesItInAStepOfItsOwn)
{
    const ElsewhereCase& c = GetParam();
    note(1, 10);
    FromAnotherComputer(db());
    QList<Found> asked;
    QString question;
    QString release;
    const Settled settled = SettleOpenRuns(db(), [&](const OpenNote& n, const Finding& f) {
        asked << f.what;
        question = QuestionText(n, f);
        release = ReleaseAnywayText(n, f);
        return c.answer;
    });
    EXPECT_EQ(asked, QList<Found>{Found::PrintSystemElsewhere});
    EXPECT_TRUE(question.contains(
        QStringLiteral("sent to the printer Shop of the computer till-2, whose print system cannot be asked from "
                       "this computer")))
        << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("No: they stay held all the same"))) << question.toStdString();
    EXPECT_TRUE(release.contains(QStringLiteral("Look for the job named \"MTN Vouchers #"))) << release.toStdString();
    EXPECT_TRUE(release.contains(QStringLiteral("Yes: release it, on your word alone"))) << release.toStdString();
    EXPECT_EQ(settled.recorded, c.recorded ? 1 : 0);
    EXPECT_EQ(settled.released, c.released ? 1 : 0);
    EXPECT_EQ(printed(), c.recorded ? Numbers(1, 10) : std::set<qint64>());
    EXPECT_EQ(offered(), c.released ? Numbers(1, 30) : Numbers(11, 30));
    EXPECT_EQ(notes(), c.recorded || c.released ? 0 : 1);
    if (c.released) {
        ASSERT_EQ(settled.told.size(), 1);
        EXPECT_TRUE(settled.told.front().contains(
            QStringLiteral("as you chose, released though the print system of the computer till-2 could not be "
                           "asked from here")))
            << settled.told.front().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, ARunOfAnotherComputer,
                         ::testing::Values(ElsewhereCase{"CameOut", Answer::CameOut, true, false},
                                           ElsewhereCase{"DidNotComeOut", Answer::DidNotComeOut, false, false},
                                           ElsewhereCase{"Later", Answer::Later, false, false},
                                           ElsewhereCase{"ReleaseAnyway", Answer::ReleaseAnyway, false, true}),
                         [](const ::testing::TestParamInfo<ElsewhereCase>& info) {
                             return std::string(info.param.name);
                         });

// The copy that wrote a run goes on with it while the operator here is
// asked (claims it, or its lease moves again): the release the operator
// chose would take a run that may be on paper, so it is kept held, and said.
struct MeanwhileCase {
    const char* name;
    std::function<void(Database&, const WrittenRun&)> meanwhile;
};

void PrintTo(const MeanwhileCase& c, std::ostream* os) { *os << c.name; }

class WriterGoesOn : public PendingRunsTest, public ::testing::WithParamInterface<MeanwhileCase> {};

TEST_P(WriterGoesOn, WhileTheOperatorIsAskedAndTheRunIsNotReleased)
{
    const WrittenRun run = note(1, 10);
    FromAnotherComputer(db());
    Database& elsewhere = otherCopy();
    const Settled settled = SettleOpenRuns(db(), [&](const OpenNote&, const Finding&) {
        GetParam().meanwhile(elsewhere, run);
        return Answer::ReleaseAnyway;
    });
    EXPECT_EQ(settled.released, 0);
    EXPECT_EQ(settled.open, 1);
    ASSERT_EQ(settled.told.size(), 1);
    EXPECT_TRUE(settled.told.front().startsWith(QStringLiteral("Kept held: MTN batch B1, vouchers 1 to 10")))
        << settled.told.front().toStdString();
    EXPECT_EQ(offered(), Numbers(11, 30));
    EXPECT_EQ(notes(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Meanwhile, WriterGoesOn,
    ::testing::Values(MeanwhileCase{"ClaimsIt", [](Database& d, const WrittenRun& r) { ClaimRun(d, r.id); }},
                      MeanwhileCase{"RenewsItsLease",
                                    [](Database& d, const WrittenRun& r) {
                                        d.exec(QStringLiteral("UPDATE PendingRun SET lease = 7 WHERE id = ?"), {r.id});
                                    }},
                      MeanwhileCase{"LetsItsJobPrint",
                                    [](Database& d, const WrittenRun& r) { ConfirmRun(d, r.id, 12); }}),
    [](const ::testing::TestParamInfo<MeanwhileCase>& info) { return std::string(info.param.name); });

// The copy that wrote a run claims it just before its job leaves; a run
// another copy settled meanwhile cannot be claimed, and the writer is told
// what that copy decided.
struct ClaimCase {
    const char* name;
    std::function<void(Database&, const WrittenRun&)> meanwhile;
    bool claimed;
    const char* told;
};

void PrintTo(const ClaimCase& c, std::ostream* os) { *os << c.name; }

class Claiming : public PendingRunsTest, public ::testing::WithParamInterface<ClaimCase> {};

TEST_P(Claiming, SucceedsOnlyWhileTheRunIsOpen)
{
    const ClaimCase& c = GetParam();
    const WrittenRun run = note(1, 10);
    c.meanwhile(otherCopy(), run);
    const auto claim = [&] { ClaimRun(db(), run.id); };
    if (c.claimed) {
        EXPECT_NO_THROW(claim());
        const std::vector<OpenNote> open = OpenNotes(db());
        ASSERT_EQ(open.size(), 1u);
        EXPECT_TRUE(open.front().claimed.isValid());
        EXPECT_LE(qAbs(open.front().claimed.secsTo(QDateTime::currentDateTimeUtc())), 60);
        return;
    }
    try {
        claim();
        ADD_FAILURE() << "claimed a run settled meanwhile";
    } catch (const RunSettledMeanwhile& settled) {
        const QString text = settled.message(RunKind::Print, false);
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.told))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("nothing was printed"))) << text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Meanwhile, Claiming,
    ::testing::Values(ClaimCase{"NothingHappened", [](Database&, const WrittenRun&) {}, true, ""},
                      ClaimCase{"Released", [](Database& d, const WrittenRun& r) { ReleaseRun(d, r.id); }, false,
                                "it offered them for printing again"},
                      ClaimCase{"Recorded",
                                [](Database& d, const WrittenRun&) {
                                    ASSERT_TRUE(CloseSettledRun(d, OpenNotes(d).front()));
                                },
                                false, "it recorded them as printed"},
                      ClaimCase{"ReleasedLongAgo",
                                [](Database& d, const WrittenRun& r) {
                                    ReleaseRun(d, r.id);
                                    d.exec(QStringLiteral("DELETE FROM SettledRun"));
                                },
                                false, "what it decided is not known here"}),
    [](const ::testing::TestParamInfo<ClaimCase>& info) { return std::string(info.param.name); });

// A run's writer records it once its job has left, even when another copy
// released it meanwhile on its operator's word: its cards are out.
TEST_F(PendingRunsTest, ARunReleasedWhileItsJobWasOnItsWayIsRecordedAndSaysSo)
{
    const WrittenRun run = note(1, 10);
    ClaimRun(db(), run.id);
    ASSERT_TRUE(ReleaseRun(otherCopy(), run.id));
    const Recorded recorded = CloseRun(db(), run);
    EXPECT_TRUE(recorded.settledMeanwhile);
    EXPECT_EQ(recorded.vouchers, 10);
    EXPECT_EQ(printed(), Numbers(1, 10));
    // The other copy's decision stays as it made it; what happened afterwards is added, and told.
    EXPECT_EQ(HowSettled(db(), run.id), Decision(SettledAs::Released, true));
    EXPECT_EQ(DecisionText(RunKind::Print, HowSettled(otherCopy(), run.id)),
              QStringLiteral("it offered them for printing again, but the copy that wrote the run handed it over "
                             "all the same and recorded them as printed afterwards"));
}

// Another copy that recorded the run meanwhile counted its cards once: the
// writer's record adds nothing and gives no alarm of cards out twice.
TEST_F(PendingRunsTest, ARunRecordedWhileItsJobWasOnItsWayIsNotToldAsReleased)
{
    const WrittenRun run = note(1, 10);
    ClaimRun(db(), run.id);
    ASSERT_TRUE(CloseSettledRun(otherCopy(), OpenNotes(otherCopy()).front()));
    const Recorded recorded = CloseRun(db(), run);
    EXPECT_FALSE(recorded.settledMeanwhile);
    EXPECT_EQ(recorded.vouchers, 0);
    EXPECT_FALSE(recorded.whole());
    EXPECT_EQ(printed(), Numbers(1, 10));
}

// While the print system cannot be asked, the run's job may still be in it:
// "did not come out" leaves the run held, and only the step that names the
// job releases it.
struct AwayCase {
    const char* name;
    Answer answer;
    bool recorded;
    bool released;
};

class AnswersWhileThePrintSystemIsAway : public PendingRunsTest, public ::testing::WithParamInterface<AwayCase> {};

TEST_P(AnswersWhileThePrintSystemIsAway, NeverReleaseTheRunOnAGuess)
{
    const AwayCase& c = GetParam();
    note(1, 10);
    QList<Found> asked;
    const Settled settled = SettleOpenRuns(db(), [&](const OpenNote&, const Finding& f) {
        asked << f.what;
        return c.answer;
    });
    EXPECT_EQ(asked, QList<Found>{Found::PrintSystemAway});
    EXPECT_EQ(settled.recorded, c.recorded ? 1 : 0);
    EXPECT_EQ(settled.released, c.released ? 1 : 0);
    EXPECT_EQ(printed(), c.recorded ? Numbers(1, 10) : std::set<qint64>());
    EXPECT_EQ(offered(), c.released ? Numbers(1, 30) : Numbers(11, 30));
    EXPECT_EQ(notes(), c.recorded || c.released ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Answers, AnswersWhileThePrintSystemIsAway,
                         ::testing::Values(AwayCase{"CameOut", Answer::CameOut, true, false},
                                           AwayCase{"DidNotComeOut", Answer::DidNotComeOut, false, false},
                                           AwayCase{"Later", Answer::Later, false, false},
                                           AwayCase{"ReleaseAnyway", Answer::ReleaseAnyway, false, true}),
                         [](const ::testing::TestParamInfo<AwayCase>& info) { return std::string(info.param.name); });

// The questions say what each answer does, and the release step names the
// job to look for.
TEST_F(PendingRunsTest, TheQuestionsAboutAnUnansweredJobSayItStaysHeld)
{
    note(1, 10);
    const std::vector<OpenNote> open = OpenNotes(db());
    ASSERT_EQ(open.size(), 1u);
    const Finding away{Found::PrintSystemAway, {}, QStringLiteral("it did not answer within 3 seconds")};
    const QString question = QuestionText(open.front(), away);
    EXPECT_TRUE(question.contains(QStringLiteral("No: they stay held all the same"))) << question.toStdString();
    EXPECT_FALSE(question.contains(QStringLiteral("offered for printing again"))) << question.toStdString();
    const QString release = ReleaseAnywayText(open.front(), away);
    EXPECT_TRUE(release.contains(QStringLiteral("\"%1\"").arg(open.front().jobName))) << release.toStdString();
    EXPECT_TRUE(release.contains(QStringLiteral("the same PINs come out twice")));
    EXPECT_TRUE(release.contains(QStringLiteral("A run whose job has already printed must not be released")))
        << release.toStdString();
    EXPECT_TRUE(QuestionText(open.front(), {Found::NoJob, {}, {}})
                    .contains(QStringLiteral("No: they are offered for printing again")));
}

// Just before a release the operator chose, the print system is asked once
// more: a job it names now is on paper (or will be), so the run is recorded,
// and said; otherwise the release goes ahead.
struct LookAgainCase {
    const char* name;
    Found first;  // what was found when the operator was asked
    Answer answer;
    Found again;  // what the print system says just before the release
    bool recorded;
};

void PrintTo(const LookAgainCase& c, std::ostream* os) { *os << c.name; }

class ReleaseLooksAgain : public PendingRunsTest, public ::testing::WithParamInterface<LookAgainCase> {};

TEST_P(ReleaseLooksAgain, RecordsARunWhoseJobThePrintSystemNowNames)
{
    const LookAgainCase& c = GetParam();
    note(1, 10);
    const std::vector<OpenNote> open = OpenNotes(db());
    int looked = 0;
    const Settled settled = ApplyFindings(
        db(), open, {{c.first, {}, {}}}, [&](const OpenNote&, const Finding&) { return c.answer; },
        [&](const OpenNote&) {
            ++looked;
            return Finding{c.again, {{7, c.again == Found::JobThere ? print::JobState::Done : print::JobState::Cancelled}},
                           {}};
        });
    EXPECT_EQ(looked, 1);
    EXPECT_EQ(settled.recorded, c.recorded ? 1 : 0);
    EXPECT_EQ(settled.released, c.recorded ? 0 : 1);
    EXPECT_EQ(printed(), c.recorded ? Numbers(1, 10) : std::set<qint64>());
    EXPECT_EQ(offered(), c.recorded ? Numbers(11, 30) : Numbers(1, 30));
    ASSERT_EQ(settled.told.size(), 1);
    if (c.recorded) {
        EXPECT_TRUE(settled.told.front().endsWith(QStringLiteral(
            ": looked at once more before releasing it, the print system has it as job 7 (printed), so it was "
            "recorded instead.")))
            << settled.told.front().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ReleaseLooksAgain,
    ::testing::Values(LookAgainCase{"AwayThenPrinted", Found::PrintSystemAway, Answer::ReleaseAnyway, Found::JobThere, true},
                      LookAgainCase{"AwayThenStillAway", Found::PrintSystemAway, Answer::ReleaseAnyway,
                                    Found::PrintSystemAway, false},
                      LookAgainCase{"NoJobThenPrinted", Found::NoJob, Answer::DidNotComeOut, Found::JobThere, true},
                      LookAgainCase{"NoJobThenCancelled", Found::NoJob, Answer::DidNotComeOut, Found::JobCancelled,
                                    false},
                      LookAgainCase{"NoJobThenNone", Found::NoJob, Answer::DidNotComeOut, Found::NoJob, false}),
    [](const ::testing::TestParamInfo<LookAgainCase>& info) { return std::string(info.param.name); });

// What became of a run is kept for a copy still asking about it: a decision
// is forgotten only when no open run is older, and when the computer that
// wrote it has dated another decision 30 days later; a copy whose clock runs
// ahead ages nothing of the others.
struct DecisionRow {
    const char* machine;  // nullptr: written by an older program, which kept none
    const char* settled;
};
struct PruneCase {
    const char* name;
    bool olderRunOpen;
    std::vector<DecisionRow> rows;
    std::vector<bool> kept;
};

void PrintTo(const PruneCase& c, std::ostream* os) { *os << c.name; }

class DecisionsKept : public PendingRunsTest, public ::testing::WithParamInterface<PruneCase> {};

TEST_P(DecisionsKept, UntilTheirOwnComputerDatesThemOld)
{
    const PruneCase& c = GetParam();
    if (c.olderRunOpen) note(29, 30);
    std::vector<qint64> runs;
    for (const DecisionRow& row : c.rows) {
        const WrittenRun run = note(1, 1);
        ASSERT_TRUE(ReleaseRun(db(), run.id));
        db().exec(QStringLiteral("UPDATE SettledRun SET machine = ?, settled = ? WHERE run = ?"),
                  {row.machine ? QVariant(QString::fromLatin1(row.machine)) : QVariant(), QString::fromLatin1(row.settled),
                   run.id});
        runs.push_back(run.id);
    }
    // Another decision, by a copy whose clock may run anywhere.
    ASSERT_TRUE(ReleaseRun(db(), note(2, 2).id));
    for (size_t i = 0; i < runs.size(); ++i)
        EXPECT_EQ(HowSettled(db(), runs[i]).has_value(), c.kept[i]) << "row " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DecisionsKept,
    ::testing::Values(PruneCase{"AClockAheadAgesNothingOfOthers",
                                false,
                                {{"shop-a", "2001-01-01T09:00:00Z"}, {"shop-b", "2001-03-05T09:00:00Z"}},
                                {true, true}},
                      PruneCase{"OwnLaterDecisionAgesIt",
                                false,
                                {{"shop-a", "2001-01-01T09:00:00Z"}, {"shop-a", "2001-01-31T09:00:00Z"}},
                                {false, true}},
                      PruneCase{"NotYetThirtyDays",
                                false,
                                {{"shop-a", "2001-01-01T09:00:00Z"}, {"shop-a", "2001-01-31T08:59:59Z"}},
                                {true, true}},
                      PruneCase{"AnOlderOpenRunKeepsThem",
                                true,
                                {{"shop-a", "2001-01-01T09:00:00Z"}, {"shop-a", "2001-03-01T09:00:00Z"}},
                                {true, true}},
                      PruneCase{"AnOlderProgramsRowAgesByAnyLaterDate",
                                false,
                                {{nullptr, "2001-01-01T09:00:00Z"}, {"shop-b", "2001-03-01T09:00:00Z"}},
                                {false, true}},
                      // Two computers made from one disk image share the machine id, not their clocks.
                      PruneCase{"AComputerOfTheSameImageAgesNothingOfAnother",
                                false,
                                {{"m1/aaaa", "2001-01-01T09:00:00Z"}, {"m1/bbbb", "2001-03-05T09:00:00Z"}},
                                {true, true}},
                      PruneCase{"AMachineIdAloneAgesByAComputerOfThatId",
                                false,
                                {{"m1", "2001-01-01T09:00:00Z"}, {"m1/bbbb", "2001-03-05T09:00:00Z"}},
                                {false, true}}),
    [](const ::testing::TestParamInfo<PruneCase>& info) { return std::string(info.param.name); });

// Two copies asked about one run: the second answer is told what the first
// decided and changes nothing.
struct SecondAnswerCase {
    const char* name;
    Answer first;
    Answer second;
    const char* told;
};

class TwoCopiesAnswer : public PendingRunsTest, public ::testing::WithParamInterface<SecondAnswerCase> {};

TEST_P(TwoCopiesAnswer, TheSecondIsToldWhatTheFirstDecided)
{
    const SecondAnswerCase& c = GetParam();
    note(1, 10);
    Database& other = otherCopy();
    const std::vector<OpenNote> mine = OpenNotes(db());
    const std::vector<OpenNote> theirs = OpenNotes(other);
    const std::vector<Finding> noJob{{Found::NoJob, {}, {}}};
    // The other copy's question is open while this one answers.
    const Settled second = ApplyFindings(other, theirs, noJob, [&](const OpenNote&, const Finding&) {
        const Settled first =
            ApplyFindings(db(), mine, noJob, [&](const OpenNote&, const Finding&) { return c.first; });
        EXPECT_EQ(first.told.size(), 1u);
        return c.second;
    });
    EXPECT_EQ(second.recorded + second.released, 0);
    ASSERT_EQ(second.told.size(), 1u);
    EXPECT_TRUE(second.told.front().startsWith(QStringLiteral("Already settled by another copy of the program")))
        << second.told.front().toStdString();
    EXPECT_TRUE(second.told.front().contains(QString::fromLatin1(c.told))) << second.told.front().toStdString();
    const bool recorded = c.first == Answer::CameOut;
    EXPECT_EQ(printed(), recorded ? Numbers(1, 10) : std::set<qint64>());
    EXPECT_EQ(offered(), recorded ? Numbers(11, 30) : Numbers(1, 30));
    EXPECT_EQ(notes(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, TwoCopiesAnswer,
    ::testing::Values(
        SecondAnswerCase{"NoThenYes", Answer::DidNotComeOut, Answer::CameOut, "it offered them for printing again"},
        SecondAnswerCase{"YesThenNo", Answer::CameOut, Answer::DidNotComeOut, "it recorded them as printed"},
        SecondAnswerCase{"YesThenYes", Answer::CameOut, Answer::CameOut, "it recorded them as printed"}),
    [](const ::testing::TestParamInfo<SecondAnswerCase>& info) { return std::string(info.param.name); });

// A print job's document a killed copy left in the program's folder holds
// PINs in clear: it goes at the next start, while one a running copy is still
// handing over stays, and nothing else of the folder is touched.
TEST_F(PendingRunsTest, JobDocumentsAKilledCopyLeftAreRemoved)
{
    ASSERT_EQ(JobFileFolder(), folder());
    const QString left = writeFile(QStringLiteral(".larkvane-job-Kill01.pdf"), "%PDF- cards of a killed copy");
    const QString live = file(QStringLiteral(".larkvane-job-Live01.pdf"));
    QFile held(live);
    ASSERT_TRUE(held.open(QIODevice::WriteOnly));
    held.write("%PDF- cards being handed over");
    held.flush();
    ASSERT_EQ(::flock(held.handle(), LOCK_EX | LOCK_NB), 0);  // as its writer holds it
    const QString other = writeFile(QStringLiteral("cards.pdf"), "an export of the operator's");
    RemoveJobFileLeftovers();
    EXPECT_FALSE(QFile::exists(left));
    EXPECT_TRUE(QFile::exists(live));
    EXPECT_TRUE(QFile::exists(other));
    held.close();
}

// An open re-print run holds its vouchers from re-printing, as its question
// says, and from nothing else.
TEST_F(PendingRunsTest, AnOpenReprintRunHoldsItsVouchersFromReprinting)
{
    MarkVouchersPrinted(db(), Vouchers(1, 20), QStringLiteral("ZAV"));
    const auto reprint = [&](qint64 from, qint64 to) {
        return WriteDownRun(db(), RunKind::Reprint, AsShown(db(), Vouchers(from, to)), QStringLiteral("Ko-Vren"),
                            UniqueJobName(QStringLiteral("MTN Vouchers")),
                            {PreviewOutcome::Printed, QStringLiteral("Shop"), {}, {}, {}, false});
    };
    const WrittenRun open = reprint(1, 10);
    try {
        reprint(5, 15);
        ADD_FAILURE() << "re-printed while held";
    } catch (const VouchersTaken& taken) {
        EXPECT_EQ(taken.held, 6);
        EXPECT_TRUE(taken.message().contains(QStringLiteral("6 are held by a re-print run not yet settled")))
            << taken.message().toStdString();
        // Said in the re-printing window, of what it shows.
        EXPECT_TRUE(taken.message().endsWith(
            QStringLiteral("The preview closes; the re-printing window shows what can be re-printed.")))
            << taken.message().toStdString();
    }
    EXPECT_NO_THROW(reprint(11, 20));
    // Printing is another matter: unprinted vouchers are not held by it.
    EXPECT_EQ(offered(), Numbers(21, 30));
    EXPECT_TRUE(ReleaseRun(db(), open.id));
    EXPECT_NO_THROW(reprint(1, 10));
}

}  // namespace
}  // namespace lv::test
