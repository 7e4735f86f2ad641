// The notes runs leave while they go out: what an open note holds back from
// printing, how a file run is settled, and that nothing leaves when the run
// cannot be written down first. No print server here: a print run's note
// stays open, as it does while the print system cannot be asked.
#include "support/ProgramFixture.h"

#include "VoucherFixture.h"
#include "platform/report/ReportPreview.h"
#include "printing/FrmOut.h"
#include "printing/PendingRuns.h"
#include "printing/PrintHandover.h"
#include "printing/PrintSelection.h"
#include "printing/VoucherMarking.h"

#include <QDir>
#include <QFile>
#include <cups/cups.h>
#include <set>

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
    WrittenRun note(qint64 from, qint64 to, const RunExit& exit = {})
    {
        RunExit e = exit;
        if (e.target.isEmpty()) e.target = QStringLiteral("Shop");
        return WriteDownRun(db(), RunKind::Print, Vouchers(from, to), QStringLiteral("Ko-Vren"),
                            UniqueJobName(QStringLiteral("MTN Vouchers")), e);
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
    EXPECT_EQ(CloseRun(db(), first), 30);  // ten vouchers in each of three tables
    ReleaseRun(db(), second.id);
    EXPECT_EQ(notes(), 0);
    for (const VoucherTable& t : VoucherTables()) EXPECT_EQ(printed(t.name), Numbers(1, 10)) << t.name.toStdString();
    EXPECT_EQ(offered(), Numbers(11, 30));
}

struct FileCase {
    const char* name;
    bool stagingLeft;  // the private file still has its own name
    bool folderThere;  // its folder can be reached
    bool recorded;
    bool stillOpen;
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class FileRunSettling : public PendingRunsTest, public ::testing::WithParamInterface<FileCase> {};

// A file run left exactly when its private file took the chosen name: the
// rename is one step, so a private file still there means it never did.
TEST_P(FileRunSettling, FollowsThePrivateFile)
{
    const FileCase& c = GetParam();
    QDir().mkpath(file(QStringLiteral("out")));
    RunExit exit;
    exit.how = PreviewOutcome::Exported;
    exit.target = file(QStringLiteral("out/cards.pdf"));
    exit.staging = file(QStringLiteral("out/.larkvane-AbCdEf.part"));
    if (c.stagingLeft) writeFile(QStringLiteral("out/.larkvane-AbCdEf.part"), "half a PDF with PINs");
    note(1, 10, exit);
    if (!c.folderThere) {
        ASSERT_TRUE(
            QDir(file(QStringLiteral("out"))).rename(file(QStringLiteral("out")), file(QStringLiteral("away"))));
    }

    const Settled settled = SettleOpenRuns(db());
    EXPECT_EQ(settled.recorded, c.recorded ? 1 : 0);
    EXPECT_EQ(settled.open, c.stillOpen ? 1 : 0);
    EXPECT_EQ(printed(), c.recorded ? Numbers(1, 10) : std::set<qint64>());
    EXPECT_EQ(offered(), c.recorded || c.stillOpen ? Numbers(11, 30) : Numbers(1, 30));
    EXPECT_EQ(notes(), c.stillOpen ? 1 : 0);
    // A private file that never took its name goes with its note.
    if (c.folderThere) {
        EXPECT_FALSE(QFile::exists(exit.staging));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, FileRunSettling,
                         ::testing::Values(FileCase{"Published", false, true, true, false},
                                           FileCase{"NeverPublished", true, true, false, false},
                                           FileCase{"FolderNotThere", true, false, false, true}),
                         [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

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
    FrmOut out(run, kPrintModeRange, db(), QStringLiteral("Ko-Vren"));
    ui.PreviewThen(PreviewOutcome::Printed);
    out.Proceed();
    EXPECT_EQ(out.outcome(), FrmOut::Outcome::Recorded);
    EXPECT_EQ(printed(), Numbers(1, 10));
    EXPECT_EQ(notes(), 0);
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
    FrmOut out(run, kPrintModeRange, db(), QStringLiteral("Ko-Vren"));
    inject();
    QDir().mkpath(file(QStringLiteral("out")));
    const QString target = file(QStringLiteral("out/cards.pdf"));
    bool exported = true;
    report::ReportPreview* seen = nullptr;
    class ExportInPreview : public ScriptedInteraction {
    public:
        std::function<void(report::ReportPreview&)> inside;
        PreviewOutcome PreviewReport(const report::ReportRun& r, const RunHandoff& h, QWidget* parent) override
        {
            report::ReportPreview preview(r, parent, h);
            inside(preview);
            return preview.outcome();
        }
    } preview;
    preview.inside = [&](report::ReportPreview& p) {
        seen = &p;
        exported = p.exportPdf(target);
    };
    SetInteraction(&preview);
    out.Proceed();
    SetInteraction(&ui);
    ASSERT_NE(seen, nullptr);
    EXPECT_FALSE(exported);
    EXPECT_EQ(out.outcome(), FrmOut::Outcome::NotPrinted);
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

}  // namespace
}  // namespace lv::test
