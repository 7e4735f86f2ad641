// A run written out page by page under a progress window: every page is
// counted, and Cancel at any page leaves the run exactly as it was before.
#include "VoucherFixture.h"
#include "support/ProgramFixture.h"

#include "printing/OutputWindow.h"
#include "printing/LayoutPreparation.h"
#include "printing/PrintModes.h"
#include "printing/RunPreview.h"

#include <QDir>
#include <QFile>
#include <cups/cups.h>
#include <functional>
#include <vector>

namespace lv::test {
namespace {

// Opens the real preview where the output window asks for it and exports
// from it, as many times as the test says.
class ExportInPreview : public ScriptedInteraction {
public:
    PreviewOutcome PreviewReport(const report::ReportRun& run, const RunExitRecord& handoff, QWidget* parent) override
    {
        printing::RunPreview preview(run, parent, handoff);
        pages = preview.pageCount();
        for (const auto& step : inside) step(preview);
        return preview.outcome();
    }
    std::vector<std::function<void(printing::RunPreview&)>> inside;
    int pages = 0;
};

class RunProgress : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // No print system to ask.
        socket_ = QFile::encodeName(file(QStringLiteral("no-cups.sock")));
        cupsSetServer(socket_.constData());
        LoadBatch(db(), QStringLiteral("AIRTEL"), QStringLiteral("B1"), 1, 200);
        printing::CardPreparation prep = printing::PrepareCards(QStringLiteral("Plain Paper (10/page)"), true,
                                                                QStringLiteral("AIRTEL"), printing::ReadCompanyLine(db()));
        prep.layout.caption = QStringLiteral("AIRTEL Vouchers @ N100.00 - 200 units.");
        run_ = {std::move(prep.layout), db().query(QStringLiteral("SELECT * FROM LoadedPin ORDER BY counta"))};
        QDir().mkpath(file(QStringLiteral("out")));
        SetInteraction(&preview_);
    }
    void TearDown() override
    {
        SetInteraction(&ui);
        cupsSetServer(nullptr);
        ProgramFixture::TearDown();
    }
    // Proceeds in the output window, recording as Ko-Vren.
    OutputWindow::Outcome proceed()
    {
        OutputWindow out(run_, kPrintModeAll, db(), QStringLiteral("Ko-Vren"));
        out.Proceed();
        return out.outcome();
    }
    QString target() { return file(QStringLiteral("out/AIRTEL cards.pdf")); }
    // Every file in the export folder, the private ones too.
    QStringList filesLeft() { return QDir(file(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden); }
    QList<qint64> printed() { return PrintedNumbers(db(), QStringLiteral("LoadedPin"), QStringLiteral("B1")); }
    int notes() { return int(db().query(QStringLiteral("SELECT count(*) AS n FROM PendingRun")).integer(0, "n")); }

    report::ReportRun run_;
    QByteArray socket_;
    ExportInPreview preview_;
    ScriptedInteraction& ui = preview_;
};

std::vector<qint64> OneTo(qint64 last)
{
    std::vector<qint64> steps;
    for (qint64 i = 1; i <= last; ++i) steps.push_back(i);
    return steps;
}

TEST_F(RunProgress, ACompletedExportCountsEveryPage)
{
    bool exported = false;
    preview_.inside.push_back([&](printing::RunPreview& p) { exported = p.exportPdf(target()); });
    EXPECT_EQ(proceed(), OutputWindow::Outcome::Recorded);
    ASSERT_TRUE(exported);
    ASSERT_EQ(preview_.pages, 20);  // 200 vouchers, 10 a page
    ASSERT_EQ(ui.progress.size(), 1u);
    const ShownProgress& shown = ui.progress.front();
    EXPECT_EQ(shown.title, run_.layout.caption);
    EXPECT_EQ(shown.label, QStringLiteral("Page %1 of %2"));
    EXPECT_EQ(shown.total, 20);
    EXPECT_EQ(shown.steps, OneTo(20));
    EXPECT_EQ(filesLeft(), QStringList{QStringLiteral("AIRTEL cards.pdf")});
    EXPECT_EQ(printed().size(), 200);
}

struct CancelCase {
    const char* name;
    qint64 atPage;
};

void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }

class CancelledExport : public RunProgress, public ::testing::WithParamInterface<CancelCase> {};

// Cancelled at any page, even the last: no file under the chosen name nor a
// private one, no note, nothing marked and nothing said. Exported again
// from the same preview, the run goes out whole.
TEST_P(CancelledExport, LeavesTheRunAsItWasAndCanBeTriedAgain)
{
    const qint64 at = GetParam().atPage;
    // An older file of the chosen name is left as it was.
    QFile older(target());
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write("yesterday's cards");
    older.close();
    bool first = true;
    bool second = false;
    preview_.inside.push_back([&](printing::RunPreview& p) {
        ui.cancelProgressAt = at;
        first = p.exportPdf(target());
        // Between the two tries the run is as it was before.
        EXPECT_EQ(filesLeft(), QStringList{QStringLiteral("AIRTEL cards.pdf")});
        QFile same(target());
        EXPECT_TRUE(same.open(QIODevice::ReadOnly));
        EXPECT_EQ(same.readAll(), QByteArray("yesterday's cards"));
        EXPECT_EQ(notes(), 0);
        EXPECT_TRUE(printed().isEmpty());
        EXPECT_TRUE(ui.shown.empty());
        second = p.exportPdf(target());
    });
    EXPECT_EQ(proceed(), OutputWindow::Outcome::Recorded);
    EXPECT_FALSE(first);
    ASSERT_EQ(ui.progress.size(), 2u);
    EXPECT_TRUE(ui.progress[0].cancelled);
    EXPECT_EQ(ui.progress[0].steps, OneTo(at));
    EXPECT_EQ(ui.progress[1].steps, OneTo(20));
    EXPECT_TRUE(second);
    EXPECT_EQ(filesLeft(), QStringList{QStringLiteral("AIRTEL cards.pdf")});
    EXPECT_GT(QFileInfo(target()).size(), 1000);
    EXPECT_EQ(printed().size(), 200);
    EXPECT_EQ(notes(), 0);
}

INSTANTIATE_TEST_SUITE_P(Pages, CancelledExport,
                         ::testing::Values(CancelCase{"AtTheFirstPage", 1}, CancelCase{"Midway", 10},
                                           CancelCase{"AtTheLastPage", 20}),
                         [](const ::testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.name); });

// The operator who cancels and closes the preview leaves the vouchers to be
// offered again.
TEST_F(RunProgress, ACancelledExportClosedAfterwardsPrintsNothing)
{
    preview_.inside.push_back([&](printing::RunPreview& p) {
        ui.cancelProgressAt = 7;
        EXPECT_FALSE(p.exportPdf(target()));
    });
    EXPECT_EQ(proceed(), OutputWindow::Outcome::NotPrinted);
    EXPECT_TRUE(filesLeft().isEmpty());
    EXPECT_TRUE(printed().isEmpty());
    EXPECT_EQ(notes(), 0);
}

}  // namespace
}  // namespace lv::test
