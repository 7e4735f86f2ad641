/*
 * Drives OutputWindow over LoadedPin rows and checks what its buttons leave in the database. SetUp
 * loads MTN batch B1 with numbers 1 to 10 and marks 1 to 6 printed, so a re-print of earlier rows
 * and a print of row 7 can be told apart. Each window records as the same user, and stamps reads
 * the re-print columns of every row back in counta order.
 */
#include "support/ProgramFixture.h"

#include "VoucherFixture.h"
#include "printing/OutputWindow.h"
#include "printing/PrintModes.h"
#include "printing/VoucherMarking.h"

#include <QRadioButton>

namespace lv::test {
namespace {

class OutputWindowTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // Ten vouchers, which stamps reads back as five LoadedPin rows of two.
        LoadBatch(db(), "MTN", "B1", 1, 10);
        std::vector<printing::VoucherKey> first6;
        for (int n = 1; n <= 6; ++n) first6.push_back({"MTN", "B1", n});
        printing::MarkVouchersPrinted(db(), first6, "ZAV");
    }
    // A run as the re-printing window would bind it: LoadedPin rows.
    report::ReportRun runOf(const QString& where)
    {
        report::ReportRun run;
        // The where clause is pasted in as SQL; ordering by counta keeps rows in voucher order.
        run.rows = db().query("SELECT * FROM LoadedPin WHERE " + where + " ORDER BY counta");
        return run;
    }
    // The output window of a run, recording as Ko-Vren.
    std::unique_ptr<OutputWindow> outputOf(const QString& where, const QString& mode = kPrintModeAll)
    {
        return std::make_unique<OutputWindow>(runOf(where), mode, db(), QStringLiteral("Ko-Vren"));
    }
    QStringList stamps()
    {
        const ResultSet rows = db().query("SELECT rprintedby, RPrintedby1 FROM LoadedPin ORDER BY counta");
        QStringList out;
        for (int r = 0; r < rows.size(); ++r) out << rows.text(r, "rprintedby") + "/" + rows.text(r, "RPrintedby1");
        return out;
    }
};

TEST_F(OutputWindowTest, OpensOnThePreviewChoice)
{
    const auto out = outputOf("counta = 7", kPrintModeRange);
    EXPECT_EQ(out->windowTitle(), "Output Option");
    EXPECT_TRUE(out->Option1->isChecked());
    EXPECT_FALSE(out->Option2->isEnabled());
    EXPECT_FALSE(out->Option4->isEnabled());
    EXPECT_TRUE(out->ReprintMark().isEmpty());
    // The range mode constant appears on the window as "RPrint".
    EXPECT_EQ(out->PrintMode, "RPrint");
    EXPECT_EQ(out->ActiveReport.rows.size(), 1);
}

TEST_F(OutputWindowTest, ReprintStampsTheShownVouchersOnceTheyLeftTheProgram)
{
    for (PreviewOutcome outcome : {PreviewOutcome::Closed, PreviewOutcome::Exported}) {
        // Closing the preview records nothing; exporting stamps both re-print columns of the two
        // shown rows, the second and third entries.
        const auto out = outputOf("counta BETWEEN 3 AND 5");  // rows (3 4) and (5 6)
        out->setReprintMark(kReprintMark);
        ui.PreviewThen(outcome);
        out->kvbutton1->click();
        const bool recorded = outcome != PreviewOutcome::Closed;
        EXPECT_EQ(out->outcome(), recorded ? OutputWindow::Outcome::Recorded : OutputWindow::Outcome::NotPrinted);
        EXPECT_EQ(stamps(), recorded ? QStringList({"Nil/", "Ko-Vren/Ko-Vren", "Ko-Vren/Ko-Vren", "Nil/", "Nil/"})
                                     : QStringList({"Nil/", "Nil/", "Nil/", "Nil/", "Nil/"}));
    }
    // A re-print changes no status.
    EXPECT_EQ(PrintedNumbers(db(), "LoadedPin", "B1"), QList<qint64>({1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(db().query("SELECT count(*) AS n FROM LoadedPin WHERE printedby = 'Ko-Vren' OR printedby1 = 'Ko-Vren'")
                  .integer(0, "n"),
              0);
}

TEST_F(OutputWindowTest, APrintRunAfterAReprintStampsNothing)
{
    const auto out = outputOf("counta = 7");  // the row (7 8); a fresh window: no mark
    ui.PreviewThen(PreviewOutcome::Printed);
    out->kvbutton1->click();
    EXPECT_EQ(stamps(), QStringList({"Nil/", "Nil/", "Nil/", "Nil/", "Nil/"}));
    // A print run without a re-print mark marks vouchers 7 and 8 printed and leaves the re-print
    // stamps untouched.
    EXPECT_EQ(PrintedNumbers(db(), "LoadedPin_Suppl_2", "B1"), QList<qint64>({1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(db().query("SELECT printedby FROM LoadedPin WHERE counta = 7").text(0, "printedby"), "Ko-Vren");
}

TEST_F(OutputWindowTest, CloseShowsAndRecordsNothing)
{
    const auto out = outputOf("counta = 7");
    out->kvbutton2->click();
    // The close button never opens the preview.
    EXPECT_TRUE(ui.previewed.empty());
    EXPECT_EQ(out->outcome(), OutputWindow::Outcome::Abandoned);
    EXPECT_EQ(PrintedNumbers(db(), "LoadedPin", "B1").size(), 6);
}

}  // namespace
}  // namespace lv::test
