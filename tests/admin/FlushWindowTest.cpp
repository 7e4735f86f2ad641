/*
 * Drives the flush window against a fixture database and checks both its refusals and what each
 * flush leaves in the three voucher tables. SetUp gives Loaded mode two items: MTN batch M, with
 * vouchers 1 to 9 of which 1 to 4 are printed, and MTNN batch T-1, with five unprinted vouchers at
 * 200. Each test opens the window through open(), which sets mode and heading before
 * Form_Activate. It then picks an item with pickItem and a criterion through the Option buttons
 * and their Click handlers, and presses kvbutton1. Message boxes are recorded in ui, and their
 * answers must be queued with AnswerNext before the click that asks them.
 */
#include "AdminFixture.h"
#include "admin/FlushWindow.h"
#include "platform/print/PrintSystem.h"
#include "printing/PendingRuns.h"
#include "support/VoucherRows.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QTest>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>

namespace lv::test {
namespace {

using admin::FlushWindow;

// The three voucher tables a flush may touch. everything() reads them in this order, so comparing
// its result before and after shows whether any row of any table changed.
const QStringList kTables{QStringLiteral("LoadedPin"), QStringLiteral("LoadedPin_Suppl"),
                          QStringLiteral("LoadedPin_Suppl_2")};

class FlushWindowTest : public AdminFixture {
protected:
    void SetUp() override
    {
        // The fixture's own SetUp comes first, since the stock below is written through its
        // database.
        AdminFixture::SetUp();
        // Nine vouchers of batch M at the default denomination, listed later as MTN - N100.
        // Printing 1 to 4 leaves 5 to 9 loaded and unprinted.
        LoadStock(QStringLiteral("MTN"), QStringLiteral("M"), 1, 9);
        Print(QStringLiteral("MTN"), QStringLiteral("M"), Numbers(1, 4));
        // A second network and denomination, so Loaded mode lists two items.
        LoadStock(QStringLiteral("MTNN"), QStringLiteral("T-1"), 1, 5, QStringLiteral("200"));
    }
    // Opened as the main window opens it: mode and heading first, then activation.
    std::unique_ptr<FlushWindow> open(const QString& mode, const QString& desig = QStringLiteral("Admin"))
    {
        auto w = std::make_unique<FlushWindow>(session(QStringLiteral("ZAV"), desig));
        w->Label4->setText(mode);
        w->Label1->setText(QStringLiteral("Flush %1 Vouchers").arg(mode));
        // Form_Activate reports whether the window may open. A refusal (no stock, a non-admin)
        // returns false and is kept in opened rather than failing here.
        opened = w->Form_Activate();
        return w;
    }
    void pickItem(FlushWindow& w, const QString& text)
    {
        // The list is filled on focus, so without this call findText would find nothing.
        w.Combo1_GotFocus();
        const int i = w.Combo1->findText(text);
        // A failed ASSERT inside a void helper only leaves the helper; the calling test keeps
        // running.
        ASSERT_GE(i, 0) << text.toStdString();
        w.Combo1->setCurrentIndex(i);
        // Setting the index alone does not load the item's facts; Combo1_Click does.
        w.Combo1_Click();
    }
    QStringList everything() const
    {
        QStringList out;
        for (const QString& t : kTables) out << Vouchers(t);
        return out;
    }
    bool opened = false;
};

TEST_F(FlushWindowTest, NoStockOfTheModeSaysSoAndCloses)
{
    // All three tables are emptied, supplementary ones included, so no mode has stock.
    db().exec(QStringLiteral("DELETE FROM LoadedPin_Suppl_2"));
    db().exec(QStringLiteral("DELETE FROM LoadedPin_Suppl"));
    db().exec(QStringLiteral("DELETE FROM LoadedPin"));
    auto w = open(QStringLiteral("Printed"));
    // The refusal shows exactly one critical message, and Form_Activate returns false.
    EXPECT_FALSE(opened);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.last().text, "No printed PINs available for flushing.");
    EXPECT_EQ(ui.last().icon, MsgIcon::Critical);
    EXPECT_EQ(ui.last().title, "Vouchers Flushing Window");
}

TEST_F(FlushWindowTest, ChoosingAnItemShowsItsFactsAndItsReferences)
{
    auto w = open(QStringLiteral("Loaded"));
    ASSERT_TRUE(opened);
    EXPECT_EQ(w->Option1->text(), "All Loaded PINs");
    w->Combo1_GotFocus();
    // Focus fills the list but selects nothing.
    EXPECT_EQ(w->Combo1->currentIndex(), -1);
    // One entry per network and denomination loaded in SetUp.
    EXPECT_EQ(w->Combo1->count(), 2);
    pickItem(*w, QStringLiteral("MTN 10 Digits - N200"));
    EXPECT_EQ(w->Label2->text(), "MTNN");
    EXPECT_EQ(w->Label10->text(), "200");
    EXPECT_EQ(w->Label6->text(), "Loaded By:");
    EXPECT_EQ(w->Label14->text(), "ZAV");
    EXPECT_EQ(w->Label15->text(), "05/03/2024 - 10:11:12 AM");
    // Label13 is Nil for this item, which has nothing printed, and becomes 4 once MTN - N100 is
    // chosen, matching the four vouchers printed in SetUp. Label17 is its five loaded vouchers.
    EXPECT_EQ(w->Label13->text(), "Nil");
    EXPECT_EQ(w->Label17->text(), "5");
    w->Option2->setChecked(true);
    w->Option2_Click();
    w->Combo2_GotFocus();
    EXPECT_EQ(w->Combo2->count(), 1);
    // Only batches of the chosen item are offered.
    EXPECT_EQ(w->Combo2->itemText(0), "T-1");
    pickItem(*w, QStringLiteral("MTN - N100"));
    EXPECT_EQ(w->Label13->text(), "4");
    // Choosing another item empties the batch list until it gets the focus again.
    EXPECT_EQ(w->Combo2->count(), 0);
    // Browsing items and batches raises no message.
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(FlushWindowTest, MissingChoicesAreRefusedInOrderAndNothingGoes)
{
    const QStringList before = everything();
    auto w = open(QStringLiteral("Loaded"));
    // Each click is refused by the first missing choice: network, then criterion, then batch.
    // Nothing is asked, so no answer is queued.
    w->kvbutton1_Click();
    pickItem(*w, QStringLiteral("MTN - N100"));
    w->kvbutton1_Click();
    w->Option2->setChecked(true);
    w->Option2_Click();
    w->kvbutton1_Click();
    EXPECT_EQ(ui.texts(), QStringList({"Select network.", "Select Flush criterion.", "Select Index No."}));
    EXPECT_EQ(ui.last().icon, MsgIcon::Exclamation);
    EXPECT_EQ(everything(), before);
}

TEST_F(FlushWindowTest, NoChangesNothingAndYesFlushesTheBatchAndCloses)
{
    const QStringList before = everything();
    auto w = open(QStringLiteral("Printed"));
    pickItem(*w, QStringLiteral("MTN - N100"));
    w->Option2->setChecked(true);
    w->Option2_Click();
    w->Combo2_GotFocus();
    w->Combo2->setCurrentIndex(w->Combo2->findText(QStringLiteral("M")));
    ui.AnswerNext(MsgResult::No);
    w->kvbutton1_Click();
    EXPECT_EQ(ui.last().buttons, MsgButtons::YesNo);
    // No is the default button, so Enter alone does not flush.
    EXPECT_EQ(ui.last().byDefault, MsgResult::No);
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral(
        "Are you sure you want to permanently FLUSH the printed PINs of batch M (MTN, every denomination)")));
    EXPECT_EQ(everything(), before);
    // Declining keeps the chosen batch for a second try.
    EXPECT_EQ(w->Combo2->currentText(), "M");

    ui.AnswerNext(MsgResult::Yes);
    w->kvbutton1_Click();
    EXPECT_EQ(ui.last().text, "PINs flushed successfully.");
    EXPECT_EQ(ui.last().icon, MsgIcon::Information);
    // A successful flush accepts the dialog, which closes it.
    EXPECT_EQ(w->result(), QDialog::Accepted);
    // Vouchers 1 to 4 of batch M were the only printed ones, so no row in any table may still
    // carry that status.
    for (const QString& t : kTables)
        EXPECT_FALSE(Vouchers(t).join(QLatin1Char(' ')).contains(QStringLiteral(":Printed")));
}

TEST_F(FlushWindowTest, AllNamesEveryNetworkWhateverItemIsShown)
{
    auto w = open(QStringLiteral("Loaded"));
    pickItem(*w, QStringLiteral("MTN - N100"));
    // Option1 chosen after an item: the confirmation still names every network, not the chosen
    // item.
    w->Option1->setChecked(true);
    w->Option1_Click();
    ui.AnswerNext(MsgResult::Yes);
    w->kvbutton1_Click();
    EXPECT_TRUE(ui.shown.front().text.startsWith(
        QStringLiteral("Are you sure you want to permanently FLUSH ALL loaded (unprinted) PINs of EVERY network")));
    // Enter alone must not delete the stock of every network.
    EXPECT_EQ(ui.shown.front().buttons, MsgButtons::YesNo);
    EXPECT_EQ(ui.shown.front().byDefault, MsgResult::No);
    // Loaded mode removes the unprinted vouchers of both networks from every table.
    for (const QString& t : kTables)
        EXPECT_FALSE(Vouchers(t).join(QLatin1Char(' ')).contains(QStringLiteral(":Unused")));
    // The printed vouchers 1 to 4 of batch M survive, so LoadedPin is not emptied.
    EXPECT_FALSE(Vouchers(QStringLiteral("LoadedPin")).isEmpty());
}

// A run not yet settled that holds loaded vouchers of the batch is settled
// first: what the program cannot know is asked; while it stays open, the
// flush waits for it, says why, and flushes nothing.
TEST_F(FlushWindowTest, AFlushWaitsForARunNotYetSettledThatHoldsItsStock)
{
    std::vector<printing::VoucherKey> held;
    // Vouchers 5 to 8 are loaded but unprinted in batch M, the very stock the flush would remove.
    for (qint64 n = 5; n <= 8; ++n) held.push_back({QStringLiteral("MTN"), QStringLiteral("M"), n});
    // Records a print run over them that stays unsettled in PendingRun.
    printing::WriteDownRun(db(), printing::RunKind::Print, AsShown(db(), held), QStringLiteral("Ko-Vren"),
                           QStringLiteral("MTN run #1"),
                           RunExit{PreviewOutcome::Printed, QStringLiteral("Shop"), {}, {}, {}, false});
    db().exec(QStringLiteral("UPDATE PendingRun SET lease = -1"));  // the copy that printed it has ended
    // Points the print layer at a socket path among the test's own files.
    const QByteArray noPrintSystem = QFile::encodeName(file(QStringLiteral("no-cups.sock")));
    print::UsePrintSystem(noPrintSystem);
    const QStringList before = everything();
    auto w = open(QStringLiteral("Loaded"));
    pickItem(*w, QStringLiteral("MTN - N100"));
    w->Option2->setChecked(true);
    w->Option2_Click();
    w->Combo2_GotFocus();
    w->Combo2->setCurrentIndex(w->Combo2->findText(QStringLiteral("M")));
    ui.AnswerNext(MsgResult::Cancel);  // whether the run's cards came out: later
    ui.AnswerNext(MsgResult::Yes);     // flush
    w->kvbutton1_Click();
    // The default is restored right after the click, before any ASSERT below can end the test
    // early.
    print::UsePrintSystem({});
    // Three messages: the question about the run, the flush confirmation, and the refusal.
    ASSERT_EQ(ui.shown.size(), 3u) << ui.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(ui.shown[0].text.contains(QStringLiteral("MTN batch M, vouchers 5 to 8 (4 cards)")));
    EXPECT_EQ(ui.shown[0].buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(ui.last().icon, MsgIcon::Critical);
    EXPECT_TRUE(ui.last().text.startsWith(
        QStringLiteral("Nothing was flushed: print runs not yet settled hold some of these vouchers")))
        << ui.last().text.toStdString();
    EXPECT_EQ(everything(), before);
    // The refusal does not accept the dialog.
    EXPECT_NE(w->result(), QDialog::Accepted);
}

// The flush shows its progress, and Cancel leaves every voucher as it was
// and the window open for another choice.
TEST_F(FlushWindowTest, CancelFlushesNothingAndKeepsTheWindowOpen)
{
    const QStringList before = everything();
    auto w = open(QStringLiteral("Loaded"));
    // Checking Option1 without its Click and without an item is enough for All; no network is
    // needed.
    w->Option1->setChecked(true);
    ui.AnswerNext(MsgResult::Yes);
    // Cancels the progress dialog at its first step.
    ui.cancelProgressAt = 0;
    w->kvbutton1_Click();
    ASSERT_EQ(ui.progress.size(), 1u);
    EXPECT_EQ(ui.progress[0].title, admin::kFlushCaption);
    EXPECT_TRUE(ui.progress[0].cancelled);
    EXPECT_EQ(ui.last().text, "Flushing was cancelled: no PINs were flushed.");
    EXPECT_EQ(everything(), before);
    // The window is enabled again after the cancelled flush.
    EXPECT_TRUE(w->isEnabled());
    EXPECT_NE(w->result(), QDialog::Accepted);

    // A second flush from the same window runs to the end and records a second progress dialog.
    ui.AnswerNext(MsgResult::Yes);
    w->kvbutton1_Click();
    EXPECT_EQ(ui.last().text, "PINs flushed successfully.");
    ASSERT_EQ(ui.progress.size(), 2u);
    EXPECT_FALSE(ui.progress[1].cancelled);
    for (const QString& t : kTables)
        EXPECT_FALSE(Vouchers(t).join(QLatin1Char(' ')).contains(QStringLiteral(":Unused")));
}

// The flush works away from the window's thread: while it waits for another
// copy of the program to let go of the database, the window is disabled,
// its events go on, and the flush ends once the other copy is done.
TEST_F(FlushWindowTest, TheFlushRunsAwayFromTheWindowWhichKeepsItsEvents)
{
    auto w = open(QStringLiteral("Printed"));
    w->Option1->setChecked(true);
    ui.AnswerNext(MsgResult::Yes);
    // A second connection to the same database, as another copy of the program would hold.
    Database& another = otherCopy();
    bool sawDisabled = false;
    // Set once the question is answered, so the window's own reads go first.
    ui.whileShown = [&](const ShownMessage& m) {
        if (m.buttons != MsgButtons::YesNo) return;
        // The open transaction keeps the flush waiting until the timer rolls it back.
        another.begin();
        // The timer can fire only if the window's event loop keeps running while the flush waits.
        // After 300 ms it records the window's state and lets go.
        QTimer::singleShot(300, [&] {
            sawDisabled = !w->isEnabled();
            another.rollback();
        });
    };
    w->kvbutton1_Click();
    // Proves the window was disabled while the flush was blocked.
    EXPECT_TRUE(sawDisabled);
    EXPECT_EQ(ui.last().text, "PINs flushed successfully.");
    // The window is enabled again once the flush ends.
    EXPECT_TRUE(w->isEnabled());
    for (const QString& t : kTables)
        EXPECT_FALSE(Vouchers(t).join(QLatin1Char(' ')).contains(QStringLiteral(":Printed")));
}

TEST_F(FlushWindowTest, AFailedFlushIsReportedAndChangesNothing)
{
    const QStringList before = everything();
    // A trigger makes every delete from LoadedPin_Suppl fail with an engine message.
    db().exec(
        QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON LoadedPin_Suppl BEGIN SELECT RAISE(ABORT, 'database disk "
                       "image is malformed'); END"));
    auto w = open(QStringLiteral("Loaded"));
    w->Option1->setChecked(true);
    ui.AnswerNext(MsgResult::Yes);
    w->kvbutton1_Click();
    // The window's own text, then CRLF, then the engine's text.
    EXPECT_EQ(ui.last().text, "Flushing failed; no PINs were flushed.\r\ndatabase disk image is malformed");
    EXPECT_EQ(ui.last().icon, MsgIcon::Critical);
    EXPECT_FALSE(ui.texts().contains(QStringLiteral("PINs flushed successfully.")));
    // All three tables are unchanged, so no table keeps part of the flush.
    EXPECT_EQ(everything(), before);
}

TEST_F(FlushWindowTest, ABatchHeldOnlyInTheSupplementaryTablesIsChosenAndFlushedByIndex)
{
    // Six vouchers of GLO batch GL5 at 500. They are then removed from LoadedPin, so only the
    // supplementary tables hold them.
    LoadStock(QStringLiteral("GLO"), QStringLiteral("GL5"), 1, 6, QStringLiteral("500"));
    db().exec(QStringLiteral("DELETE FROM LoadedPin WHERE indexrt = 'GL5'"));
    const QStringList before = everything();
    auto w = open(QStringLiteral("Loaded"));
    ASSERT_TRUE(opened);
    pickItem(*w, QStringLiteral("GLO - N500"));
    // The item's facts still come from the supplementary rows.
    EXPECT_EQ(w->Label15->text(), "05/03/2024 - 10:11:12 AM");
    w->Option2->setChecked(true);
    w->Option2_Click();
    w->Combo2_GotFocus();
    // GL5 is listed although LoadedPin has none of it.
    ASSERT_EQ(w->Combo2->count(), 1);
    w->Combo2->setCurrentIndex(w->Combo2->findText(QStringLiteral("GL5")));
    ui.AnswerNext(MsgResult::Yes);
    w->kvbutton1_Click();
    EXPECT_EQ(ui.last().text, "PINs flushed successfully.");
    QStringList expected;
    // Expected is the old content minus the GLO/GL5 rows, so every other batch must be intact.
    for (const QString& v : before)
        if (!v.startsWith(QStringLiteral("GLO/GL5/"))) expected << v;
    EXPECT_EQ(everything(), expected);
}

TEST_F(FlushWindowTest, OrdinaryStaffAreRefused)
{
    // Designation User instead of Admin.
    auto w = open(QStringLiteral("Loaded"), QStringLiteral("User"));
    EXPECT_FALSE(opened);
    EXPECT_EQ(ui.last().text, "Operation Denied! Only an administrator can use this window.");
}

TEST_F(FlushWindowTest, ClickingTheNetworkListFillsAndOpensIt)
{
    auto w = open(QStringLiteral("Loaded"));
    // A real window and mouse click, with no direct call to Combo1_GotFocus: the click alone must
    // fill the list.
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QTest::mouseClick(w->Combo1, Qt::LeftButton);
    // Waits for the popup, which opens only once the event loop has processed the click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->Combo1->view()->isVisible(); }));
    EXPECT_EQ(w->Combo1->count(), 2);
}

}  // namespace
}  // namespace lv::test
