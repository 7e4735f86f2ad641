// Every question and refusal the hand-over of a run can raise comes while its
// progress window is open, and is answered by the operator's keys (Enter,
// Escape, Alt+letter) through the program's real message boxes: no box is ever
// under the progress window, and each key does what its button says.
#include "CardFixtures.h"
#include "CupsServer.h"
#include "PausedHandOver.h"
#include "VoucherFixture.h"
#include "support/KeyAnswers.h"
#include "support/ProgramFixture.h"

#include "platform/QtInteraction.h"
#include "printing/OutputWindow.h"
#include "printing/LayoutPreparation.h"
#include "printing/PendingRuns.h"
#include "printing/PrintModes.h"
#include "printing/RunPreview.h"
#include "printing/VoucherMarking.h"

#include <QDir>
#include <functional>
#include <utility>

namespace lv::test {
namespace {

using namespace printing;

// The program's own dialogs, with the real preview opened where the output
// window asks for it; the test sends the run from there.
class RealDialogs : public QtInteraction, public RunPreviews {
public:
    std::function<void(RunPreview&)> whileOpen;
    // Runs once, in the next run, between writing it down and handing it over.
    std::function<void()> beforeHandOver;
    PreviewOutcome PreviewReport(const report::ReportRun& run, const RunExitRecord& handoff, QWidget* parent) override
    {
        const RunExitRecord paused = PausedBeforeHandOver(handoff, beforeHandOver);
        RunPreview preview(run, parent, paused);
        preview.show();
        if (whileOpen) whileOpen(preview);
        return preview.outcome();
    }
};

struct KeyCase {
    const char* name;
    // Sets up the fault that raises the question, on the test's database,
    // another copy's connection to it, and the test's queue.
    std::function<void(Database& db, Database& other, RealDialogs&, const QString& queue)> fault;
    bool toFile;
    Keystroke key;
    const char* asks;  // the start of the question's text (%1: the queue)
    bool leaves;       // the run leaves after the answer
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class HandOverKeys : public ProgramFixture, public ::testing::WithParamInterface<KeyCase> {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        ASSERT_TRUE(TestPrintServer().running()) << TestPrintServer().error().toStdString();
        queue_ = QueueOfThisTest();
        ASSERT_FALSE(queue_.isEmpty());
        SetInteraction(&dialogs_);
        LoadBatch(db(), QStringLiteral("MTN"), QStringLiteral("B1"), 1, 30);
        QDir().mkpath(file(QStringLiteral("out")));
    }
    void TearDown() override
    {
        SetInteraction(&ui);
        ProgramFixture::TearDown();
    }
    // The 10-a-page run of vouchers 1 to 20, as the printing window hands it over.
    report::ReportRun handOver()
    {
        CardPreparation prep = PrepareCards(QStringLiteral("Plain Paper (10/page)"), true, QStringLiteral("MTN"),
                                            ReadCompanyLine(db()));
        prep.layout.caption = QStringLiteral("MTN Vouchers @ N100.00 - 20 units.");
        return {std::move(prep.layout),
                db().query(QStringLiteral("SELECT * FROM LoadedPin WHERE counta BETWEEN 1 AND 20 ORDER BY counta"))};
    }
    QList<int> queueJobs() { return TestPrintServer().jobsOn(queue_); }

    QString queue_;
    RealDialogs dialogs_;
};

TEST_P(HandOverKeys, AreAnsweredByTheOperatorsKeys)
{
    const KeyCase& c = GetParam();
    const report::ReportRun run = handOver();
    c.fault(db(), otherCopy(), dialogs_, queue_);
    const QString target = file(QStringLiteral("out/cards.pdf"));
    bool left = false;
    dialogs_.whileOpen = [&](RunPreview& preview) {
        left = c.toFile ? preview.exportPdf(target) : preview.printOn({queue_, QPageSize(QPageSize::A4)});
    };
    KeyAnswers keys({c.key});
    OutputWindow out(run, kPrintModeRange, db(), QStringLiteral("Ko-Vren"));
    out.Proceed();
    db().execScript(QStringLiteral("PRAGMA query_only = OFF"));

    ASSERT_EQ(keys.boxes().size(), 1u);
    const KeyedBox& box = keys.boxes().front();
    EXPECT_TRUE(box.text.startsWith(QString::fromUtf8(c.asks).arg(queue_))) << box.text.toStdString();
    EXPECT_TRUE(box.progressOpen) << "asked outside the hand-over";
    EXPECT_FALSE(box.progressShown) << "under the progress window";
    EXPECT_TRUE(box.onTop);
    EXPECT_TRUE(box.answered);
    EXPECT_EQ(left, c.leaves);
    const qint64 printed = PrintedNumbers(db(), QStringLiteral("LoadedPin"), QStringLiteral("B1")).size();
    if (c.toFile) {
        EXPECT_EQ(QFile::exists(target), c.leaves);
        EXPECT_TRUE(queueJobs().isEmpty());
    } else {
        EXPECT_EQ(queueJobs().size(), c.leaves ? 1 : 0);
    }
    if (c.leaves) {
        EXPECT_EQ(printed, 20);
    }
    EXPECT_TRUE(db().query(QStringLiteral("SELECT 1 FROM PendingRun")).empty());
}

const auto kStopped = [](Database&, Database&, RealDialogs&, const QString& queue) {
    ASSERT_TRUE(TestPrintServer().stop(queue, QStringLiteral("Paused")));
};
// Another copy printed these vouchers since the preview showed them.
const auto kTaken = [](Database&, Database& other, RealDialogs&, const QString&) {
    std::vector<VoucherKey> keys;
    for (qint64 n = 1; n <= 20; ++n) keys.push_back({QStringLiteral("MTN"), QStringLiteral("B1"), n});
    MarkVouchersPrinted(other, keys, QStringLiteral("ZAV"));
};
const auto kReadOnly = [](Database& db, Database&, RealDialogs&, const QString&) {
    db.execScript(QStringLiteral("PRAGMA query_only = ON"));
};
// Another copy released the run between its writing down and its hand-over.
const auto kReleased = [](Database&, Database& other, RealDialogs& d, const QString&) {
    d.beforeHandOver = [&other] { ASSERT_TRUE(ReleaseRun(other, OpenNotes(other).front().id)); };
};

const char* const kStoppedText = "The printer %1 is stopped: Paused. Print anyway?";
const char* const kTakenText = "Another copy of the program printed or holds some of these vouchers";
const char* const kReadOnlyPrintText = "The run could not be recorded before printing, so nothing was printed";
const char* const kReadOnlyExportText = "The run could not be recorded before exporting, so nothing was exported";
const char* const kReleasedText = "Another copy of the program (on this computer or another) settled this run";

INSTANTIATE_TEST_SUITE_P(
    Questions, HandOverKeys,
    ::testing::Values(KeyCase{"StoppedPrinterEnter", kStopped, false, {Qt::Key_Return}, kStoppedText, true},
                      KeyCase{"StoppedPrinterEscape", kStopped, false, {Qt::Key_Escape}, kStoppedText, false},
                      KeyCase{"StoppedPrinterAltY", kStopped, false, {Qt::Key_Y, Qt::AltModifier}, kStoppedText, true},
                      KeyCase{"StoppedPrinterAltN", kStopped, false, {Qt::Key_N, Qt::AltModifier}, kStoppedText, false},
                      KeyCase{"TakenByAnotherCopyEnter", kTaken, false, {Qt::Key_Return}, kTakenText, false},
                      KeyCase{"TakenByAnotherCopyEscape", kTaken, false, {Qt::Key_Escape}, kTakenText, false},
                      KeyCase{"ExportTakenByAnotherCopyEnter", kTaken, true, {Qt::Key_Return}, kTakenText, false},
                      KeyCase{"ReadOnlyDatabaseEnter", kReadOnly, false, {Qt::Key_Return}, kReadOnlyPrintText, false},
                      KeyCase{"ExportReadOnlyDatabaseEscape", kReadOnly, true, {Qt::Key_Escape}, kReadOnlyExportText,
                              false},
                      KeyCase{"ReleasedMeanwhileEnter", kReleased, false, {Qt::Key_Return}, kReleasedText, false},
                      KeyCase{"ExportReleasedMeanwhileEscape", kReleased, true, {Qt::Key_Escape}, kReleasedText,
                              false}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lv::test
