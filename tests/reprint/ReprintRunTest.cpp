/*
 * Drives the re-printing window end to end, the way an operator would. Each test opens the window
 * on a network and batch, picks a paper and a mode, and presses Print. It then checks the output
 * window, the report run handed to the fake preview, and the re-print stamps written to LoadedPin.
 * The fixture loads two MTN batches: OLD, printed whole, and B1, where only 3 to 6 and 9 are
 * printed. This lets every check tell printed vouchers from unprinted ones and the asked batch
 * from another. The `ui` fake decides how each preview ends through `PreviewThen` and records the
 * messages shown and the runs previewed.
 */
#include "VoucherFixture.h"
#include "printing/OutputWindow.h"
#include "printing/PrintModes.h"
#include "printing/VoucherMarking.h"
#include "reprint/ReprintWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace lv::test {
namespace {

const QString kCaption = QStringLiteral("Recharge Cards Re-Print Window");

// Who re-printed what: "n=user" for every stamped LoadedPin slot of the batch.
QStringList Stamps(Database& db, const QString& batch)
{
    QStringList out;
    const ResultSet rs = db.query(
        "SELECT counta, rprintedby, counta1, RPrintedby1 FROM LoadedPin WHERE indexrt = ? "
        "ORDER BY counta",
        {batch});
    for (int r = 0; r < rs.size(); ++r) {
        // The first slot counts as unstamped while it reads "Nil" and the second while it is
        // empty, matching the reset the run test does before each case.
        if (rs.text(r, "rprintedby") != "Nil")
            out << QString::number(rs.integer(r, "counta")) + "=" + rs.text(r, "rprintedby");
        if (!rs.text(r, "RPrintedby1").isEmpty())
            out << QString::number(rs.integer(r, "counta1")) + "=" + rs.text(r, "RPrintedby1");
    }
    return out;
}

// Sorted so the comparison ignores the row and slot order in which RunVouchers yields the
// vouchers.
QList<qint64> Numbers(const ResultSet& rows)
{
    QList<qint64> out;
    for (const auto& v : printing::RunVouchers(rows)) out << v.number;
    std::sort(out.begin(), out.end());
    return out;
}

class ReprintRunTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        installSupportFiles();
        LoadVoucherBatch(db(), "MTN", "OLD", 1, 8);
        MarkVouchersPrinted(db(), "MTN", "OLD", Span(1, 8));
        // Printed earlier on another paper: 3 to 6, then 9 alone; the rest never.
        LoadVoucherBatch(db(), "MTN", "B1", 1, 16);
        MarkVouchersPrinted(db(), "MTN", "B1", {3, 4, 5, 6, 9});
    }

    // The order matters: the network code must be in Label9 before Activate, and Combo1_GotFocus
    // builds the batch list, so findText would find nothing without it. Combo1_Click then loads
    // the chosen batch's counters.
    std::unique_ptr<ReprintWindow> openOn(const QString& network, const QString& batch)
    {
        auto w = std::make_unique<ReprintWindow>(session(QStringLiteral("Ko-Vren"), QStringLiteral("User")));
        w->Label9->setText(network);
        EXPECT_TRUE(w->Activate());
        w->Combo1_GotFocus();
        w->Combo1->setCurrentIndex(w->Combo1->findText(batch));
        w->Combo1_Click();
        return w;
    }
    // Combo2_GotFocus fills the paper list before it is searched. A range run goes through
    // RangeBox_GotFocus because that focus, not typing, ticks PRINT RANGE.
    static void choose(ReprintWindow& w, const QString& paper, bool whole, const QString& from = "1",
                       const QString& to = "10")
    {
        w.Combo2_GotFocus();
        w.Combo2->setCurrentIndex(w.Combo2->findText(paper));
        if (whole) {
            w.Check1->setChecked(true);
        } else {
            w.RangeBox_GotFocus();
            w.TextF->setText(from);
            w.TextT->setText(to);
        }
    }
};

TEST_F(ReprintRunTest, EveryPaperShowsAndStampsExactlyThePrintedVouchersAskedFor)
{
    const QStringList papers = {"Plain Paper (10/page)",      "Plain Paper (20/page)",     "Plain Paper (33/page)",
                                "Plain Paper (40/page)",      "Plain Paper (52/page)",     "Customized Paper (10/page)",
                                "Customized Paper (20/page)", "Customized Paper (40/page)"};
    // A re-print must leave the vouchers' print status as it was, so the snapshot is compared
    // after every case.
    const QStringList before = PrintStatusSnapshot(db());
    for (const QString& paper : papers) {
        for (bool whole : {true, false}) {
            SCOPED_TRACE((paper + (whole ? " whole" : " range")).toStdString());
            // Clears both stamp columns so each case sees only its own stamps.
            db().exec("UPDATE LoadedPin SET rprintedby = 'Nil', RPrintedby1 = NULL");
            auto w = openOn("MTN", "B1");
            // 4..15: twelve vouchers, a whole number of rows on every paper.
            choose(*w, paper, whole, "4", "15");
            // Only a preview that ends as printed or exported leads to stamps being written.
            ui.PreviewThen(PreviewOutcome::Printed);
            w->kvbutton1_Click();
            ASSERT_TRUE(w->outputWindow());
            EXPECT_EQ(w->outputWindow()->ReprintMark(), "reprint");
            // A whole re-print runs in "Print" mode, a range in "RPrint".
            EXPECT_EQ(w->outputWindow()->PrintMode, whole ? "Print" : "RPrint");
            // Proceed finishes the run and closes the output window, so the pointer is null
            // afterwards.
            w->outputWindow()->Proceed();
            EXPECT_FALSE(w->outputWindow());

            // The range 4..15 keeps 4, 5, 6 and 9, while 3 falls before its start. The range
            // caption counts the span, 15 - 4 + 1 = 12, not the four printed vouchers.
            const QList<qint64> expected = whole ? QList<qint64>{3, 4, 5, 6, 9} : QList<qint64>{4, 5, 6, 9};
            ASSERT_FALSE(ui.previewed.empty());
            const report::ReportRun& run = ui.previewed.back();
            EXPECT_EQ(Numbers(run.rows), expected);
            // Whole, the batch's printed vouchers: 5, though the last is numbered 9.
            EXPECT_EQ(run.layout.caption,
                      whole ? "MTN Vouchers @ N100.00 - 5 units." : "MTN Vouchers @ N100.00 - 12 units.");
            QStringList stamps;
            for (qint64 n : expected) stamps << QString::number(n) + "=Ko-Vren";
            // Stamps are listed in counta order and carry the session's user name.
            EXPECT_EQ(Stamps(db(), "B1"), stamps);
            // Vouchers of the other, fully printed batch are never stamped.
            EXPECT_TRUE(Stamps(db(), "OLD").isEmpty());
            EXPECT_EQ(PrintStatusSnapshot(db()), before);
            // The window is active again on its default batch, choices kept.
            EXPECT_EQ(w->Combo1->currentText(), "B1");
            EXPECT_EQ(w->Combo2->currentText(), paper);
        }
    }
}

// Three exits are tried on one window. A preview closed without printing is shown once but stamps
// nothing. CloseWindow shows no preview at all. An export stamps the whole run's five printed
// vouchers.
TEST_F(ReprintRunTest, NothingIsStampedUnlessTheRunLeftTheProgram)
{
    auto w = openOn("MTN", "B1");
    choose(*w, "Plain Paper (10/page)", true);
    ui.PreviewThen(PreviewOutcome::Closed);
    w->kvbutton1_Click();
    ASSERT_TRUE(w->outputWindow());
    w->outputWindow()->Proceed();
    EXPECT_EQ(ui.previewed.size(), 1u);
    EXPECT_TRUE(Stamps(db(), "B1").isEmpty());

    w->kvbutton1_Click();
    ASSERT_TRUE(w->outputWindow());
    w->outputWindow()->CloseWindow();
    // Still one preview: closing the output window never reaches the preview.
    EXPECT_EQ(ui.previewed.size(), 1u);
    EXPECT_TRUE(Stamps(db(), "B1").isEmpty());

    // Exporting counts as leaving the program.
    ui.PreviewThen(PreviewOutcome::Exported);
    w->kvbutton1_Click();
    w->outputWindow()->Proceed();
    EXPECT_EQ(Stamps(db(), "B1").size(), 5);
}

TEST_F(ReprintRunTest, ARangeWithoutPrintedVouchersOpensNoOutputWindow)
{
    auto w = openOn("MTN", "B1");
    // None of 11..16 is printed in B1, so the run is refused with a warning before any preview.
    choose(*w, "Plain Paper (20/page)", false, "11", "16");
    w->kvbutton1_Click();
    EXPECT_FALSE(w->outputWindow());
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.last().icon, MsgIcon::Exclamation);
    EXPECT_EQ(ui.last().title, kCaption);
    EXPECT_TRUE(ui.previewed.empty());
}

TEST_F(ReprintRunTest, ChecksStopTheCommandWithTheirMessage)
{
    auto w = openOn("MTN", "B1");
    // No paper has been chosen yet, so the paper check stops the command first.
    w->kvbutton1_Click();
    EXPECT_EQ(ui.last().text, "Select Paper type.");
    EXPECT_EQ(ui.last().icon, MsgIcon::Exclamation);
    EXPECT_EQ(ui.last().title, kCaption);
    // The range 1..7 holds seven vouchers, and 52/page needs a multiple of four, so the message
    // proposes 8.
    choose(*w, "Plain Paper (52/page)", false, "1", "7");
    w->kvbutton1_Click();
    EXPECT_EQ(ui.last().text,
              "The 52 Pages option only allow vouchers to be printed in units of four (4)! Increase "
              "value to make it 8 vouchers.");
    EXPECT_FALSE(w->outputWindow());
    // Entering the batch box and leaving it empty: a batch is asked for.
    choose(*w, "Plain Paper (10/page)", true);
    // Entering the batch box empties it, so the batch check now fires even though paper and mode
    // are set.
    w->Combo1_GotFocus();
    w->kvbutton1_Click();
    EXPECT_EQ(ui.last().text, "Select Index number of card to reprint.");
    EXPECT_FALSE(w->outputWindow());
}

TEST_F(ReprintRunTest, MissingCompanyDetailsStopAPlainRunOnly)
{
    // With no company details, only the plain paper run is refused (critical icon); the customized
    // paper run still opens its output window.
    db().exec("DELETE FROM institution");
    auto w = openOn("MTN", "B1");
    choose(*w, "Plain Paper (40/page)", true);
    w->kvbutton1_Click();
    EXPECT_FALSE(w->outputWindow());
    EXPECT_EQ(ui.last().icon, MsgIcon::Critical);
    EXPECT_EQ(ui.last().title, kCaption);

    choose(*w, "Customized Paper (40/page)", true);
    w->kvbutton1_Click();
    ASSERT_TRUE(w->outputWindow());
    w->outputWindow()->CloseWindow();
}

TEST_F(ReprintRunTest, NetworkTextsOfTheReprintRun)
{
    // A whole run on 10/page uses the "DUser" layout. Its care-line labels and company label come
    // from the network and the test company details.
    LoadVoucherBatch(db(), "VISAFONE", "V1", 1, 4);
    MarkVouchersPrinted(db(), "VISAFONE", "V1", Span(1, 4));
    auto w = openOn("VISAFONE", "V1");
    choose(*w, "Plain Paper (10/page)", true);
    w->kvbutton1_Click();
    ASSERT_TRUE(w->outputWindow());
    const report::Layout& layout = w->outputWindow()->ActiveReport.layout;
    EXPECT_EQ(layout.name, "DUser");
    ASSERT_TRUE(layout.control("label5") && layout.control("label19"));
    EXPECT_EQ(layout.control("label5")->caption, "Customer care lines: 333/07025000000");
    EXPECT_EQ(layout.control("label19")->caption, "Customer care lines: 333 or 07025000000");
    EXPECT_EQ(layout.control("label1")->caption, kTestCompany + ", " + kTestLocation);
    w->outputWindow()->CloseWindow();

    // The caption carries the stored code and the range's quantity.
    LoadVoucherBatch(db(), "MTNN", "N1", 1, 8);
    MarkVouchersPrinted(db(), "MTNN", "N1", Span(1, 8));
    auto n = openOn("MTNN", "N1");
    choose(*n, "Plain Paper (20/page)", false, "1", "8");
    n->kvbutton1_Click();
    ASSERT_TRUE(n->outputWindow());
    EXPECT_EQ(n->outputWindow()->ActiveReport.layout.caption, "MTNN Vouchers @ N100.00 - 8 units.");
    EXPECT_EQ(n->outputWindow()->ActiveReport.layout.name, "DUserRpt2");
    n->outputWindow()->CloseWindow();
}

}  // namespace
}  // namespace lv::test
