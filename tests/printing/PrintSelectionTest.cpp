/*
 * Tests the path of a print run through the fixture's database. SelectRunRows picks unprinted
 * vouchers of a network, either all of them or one batch's number range. It packs them into rows
 * as wide as the chosen table's slot count. RunVouchers turns those rows into keys, and
 * MarkVouchersPrinted records them in every voucher table. printRun chains the three calls, and
 * marks persist in db() for the rest of a test, so later selections must leave them out. Other
 * tests cover reprint stamping, the newest-batch stock count, the printed-in-range lookup and a
 * prepared run's export name.
 */
#include "support/ProgramFixture.h"

#include "VoucherFixture.h"
#include "printing/PrintRun.h"
#include "printing/PrintSelection.h"
#include "printing/VoucherMarking.h"

#include <algorithm>

namespace lv::test {
namespace {

using namespace printing;

// Voucher tables with how many vouchers share one stored row: two, three and four.
const VoucherTable kPair{QStringLiteral("LoadedPin"), 2};
const VoucherTable kThree{QStringLiteral("LoadedPin_Suppl"), 3};
const VoucherTable kFour{QStringLiteral("LoadedPin_Suppl_2"), 4};

class PrintSelectionTest : public ProgramFixture {
protected:
    SelectionRequest all(const VoucherTable& t, const QString& net = QStringLiteral("MTN"))
    {
        SelectionRequest r;
        r.table = t;
        r.network = net;
        return r;
    }
    // Built on all(), so the network stays MTN; from and to are both included.
    SelectionRequest range(const VoucherTable& t, const QString& batch, double from, double to)
    {
        SelectionRequest r = all(t);
        r.all = false;
        r.batch = batch;
        r.from = from;
        r.to = to;
        return r;
    }
    // Card rows as "n n n" with "-" for an empty slot.
    QStringList cardRows(const ResultSet& rows, int slots)
    {
        QStringList out;
        for (int r = 0; r < rows.size(); ++r) {
            QStringList cards;
            for (int k = 0; k < slots; ++k) {
                const qint64 n = rows.integer(r, SlotColumn(QStringLiteral("counta"), k));
                cards << (n > 0 ? QString::number(n) : QStringLiteral("-"));
                if (n > 0) {
                    EXPECT_EQ(rows.text(r, SlotColumn(QStringLiteral("RPin"), k)), PinOf(rows.text(r, "indexrt"), n));
                } else {
                    EXPECT_EQ(rows.text(r, SlotColumn(QStringLiteral("RPin"), k)), QStringLiteral(" "));
                }
            }
            out << cards.join(QLatin1Char(' '));
        }
        return out;
    }
    // Prints (selects and marks) like the output window after a printed preview.
    std::vector<VoucherKey> printRun(const SelectionRequest& r)
    {
        // The marked keys are exactly those read back from the selected rows.
        const ResultSet rows = SelectRunRows(db(), r);
        auto keys = RunVouchers(rows);
        MarkVouchersPrinted(db(), keys, QStringLiteral("ZAV"));
        return keys;
    }
};

TEST_F(PrintSelectionTest, RangeShowsOnlyTheNumbersAskedForPackedToTheTableWidth)
{
    LoadBatch(db(), "MTN", "B1", 1, 20);
    // Packing starts at the first number asked for, so 2 to 11 pairs as (2 3) rather than (1 2).
    // On three slots, ten numbers fill three rows and a padded fourth.
    EXPECT_EQ(cardRows(SelectRunRows(db(), range(kPair, "B1", 2, 11)), 2),
              QStringList({"2 3", "4 5", "6 7", "8 9", "10 11"}));
    EXPECT_EQ(cardRows(SelectRunRows(db(), range(kThree, "B1", 2, 11)), 3),
              QStringList({"2 3 4", "5 6 7", "8 9 10", "11 - -"}));
    // 17 to 40 with 20 loaded yields the four that exist; 21 to 40 and the reversed 8 to 7 yield
    // nothing.
    EXPECT_EQ(cardRows(SelectRunRows(db(), range(kFour, "B1", 17, 40)), 4), QStringList({"17 18 19 20"}));
    EXPECT_TRUE(SelectRunRows(db(), range(kPair, "B1", 21, 40)).empty());
    EXPECT_TRUE(SelectRunRows(db(), range(kPair, "B1", 8, 7)).empty());
    // Fractional bounds keep the whole numbers between them, 3 and 4; huge bounds take all twenty
    // as ten pairs.
    EXPECT_EQ(cardRows(SelectRunRows(db(), range(kPair, "B1", 2.5, 4.5)), 2), QStringList({"3 4"}));
    EXPECT_EQ(cardRows(SelectRunRows(db(), range(kPair, "B1", -1e300, 1e300)), 2).size(), 10);
}

TEST_F(PrintSelectionTest, PrintedVouchersAreLeftOutOfEveryLaterRun)
{
    LoadBatch(db(), "MTN", "B1", 1, 12);
    printRun(range(kPair, "B1", 1, 4));
    // The 33 a page rows (1 2 3) and (4 5 6) are partly printed now.
    EXPECT_EQ(cardRows(SelectRunRows(db(), all(kThree)), 3), QStringList({"5 6 7", "8 9 10", "11 12 -"}));
    EXPECT_EQ(cardRows(SelectRunRows(db(), range(kFour, "B1", 1, 8)), 4), QStringList({"5 6 7 8"}));
}

TEST_F(PrintSelectionTest, MarkingTouchesExactlyTheShownVouchersInAllTables)
{
    LoadBatch(db(), "MTN", "B1", 1, 13);
    LoadBatch(db(), "GLO", "G1", 1, 13);
    // The GLO batch holds the same numbers, yet only B1 gets marks.
    const auto keys = printRun(range(kThree, "B1", 4, 9));
    ASSERT_EQ(keys.size(), 6u);
    for (const VoucherTable& t : VoucherTables()) {
        EXPECT_EQ(PrintedNumbers(db(), t.name, "B1"), QList<qint64>({4, 5, 6, 7, 8, 9})) << t.name.toStdString();
        EXPECT_TRUE(PrintedNumbers(db(), t.name, "G1").isEmpty());
    }
    // Who printed: slot 0 and slot 1 carry the user; the rest stay as loaded.
    const ResultSet row = db().query(
        "SELECT printedby, printedby1, pstatus, pstatus1 FROM LoadedPin WHERE counta = 3 AND indexrt = 'B1'");
    EXPECT_EQ(row.text(0, "printedby"), "Nil");
    EXPECT_EQ(row.text(0, "pstatus"), "Unused");
    EXPECT_EQ(row.text(0, "printedby1"), "ZAV");
    EXPECT_EQ(row.text(0, "pstatus1"), "Printed");
    // An empty slot is never marked.
    const ResultSet last = db().query("SELECT pstatus1 FROM LoadedPin WHERE counta = 13 AND indexrt = 'B1'");
    EXPECT_TRUE(last.isNull(0, "pstatus1"));
}

TEST_F(PrintSelectionTest, EveryPaperTypeRunMarksWhatItShows)
{
    for (const VoucherTable& t : VoucherTables()) {
        // A batch name per slot count keeps each load apart from earlier iterations, which are
        // already printed.
        const QString batch = QStringLiteral("T%1").arg(t.slots);
        LoadBatch(db(), "AIRTEL", batch, 1, 9);
        SelectionRequest r = all(t, "AIRTEL");
        const ResultSet rows = SelectRunRows(db(), r);
        const auto keys = RunVouchers(rows);
        ASSERT_EQ(keys.size(), 9u) << t.name.toStdString();
        // Expected as nine vouchers times three; reselecting the same request then finds nothing.
        EXPECT_EQ(MarkVouchersPrinted(db(), keys, "ZAV"), 9 * 3);
        for (const VoucherTable& other : VoucherTables()) EXPECT_EQ(PrintedNumbers(db(), other.name, batch).size(), 9);
        EXPECT_TRUE(SelectRunRows(db(), r).empty());
    }
}

// Runs on different papers one after the other print every loaded voucher
// exactly once.
TEST_F(PrintSelectionTest, MixedPaperRunsPrintEachVoucherOnce)
{
    LoadBatch(db(), "MTN", "OLD", 1, 7);
    LoadBatch(db(), "MTN", "B1", 1, 50);
    QStringList printed;
    // Pins are collected before marking, so a voucher shown in two runs would appear twice and
    // fail the sorted comparison.
    auto run = [&](const SelectionRequest& r) {
        const ResultSet rows = SelectRunRows(db(), r);
        for (const VoucherKey& k : RunVouchers(rows)) printed << PinOf(k.batch, k.number);
        MarkVouchersPrinted(db(), RunVouchers(rows), "ZAV");
    };
    run(range(kPair, "B1", 11, 20));
    run(range(kThree, "B1", 1, 6));
    run(range(kFour, "B1", 5, 16));  // 5..10 and 11..16 partly printed already
    run(range(kPair, "B1", 41, 44));
    // This whole-stock run picks up all that remains, including OLD, which no range touched.
    run(all(kThree));
    run(all(kFour));  // nothing left
    QStringList expected;
    for (int n = 1; n <= 7; ++n) expected << PinOf("OLD", n);
    for (int n = 1; n <= 50; ++n) expected << PinOf("B1", n);
    printed.sort();
    expected.sort();
    EXPECT_EQ(printed, expected);
    for (const VoucherTable& t : VoucherTables()) EXPECT_EQ(PrintedNumbers(db(), t.name, "B1").size(), 50);
}

TEST_F(PrintSelectionTest, WholeStockRunStartsANewRowForEachBatch)
{
    LoadBatch(db(), "MTN", "A", 1, 3);
    LoadBatch(db(), "MTN", "B", 1, 2);
    const ResultSet rows = SelectRunRows(db(), all(kPair));
    // A's three end as (3 -), leaving the slot empty rather than packing B's 1 beside it.
    EXPECT_EQ(cardRows(rows, 2), QStringList({"1 2", "3 -", "1 2"}));
    EXPECT_EQ(rows.text(1, "indexrt"), "A");
    EXPECT_EQ(rows.text(2, "indexrt"), "B");
}

TEST_F(PrintSelectionTest, ASeventeenDigitLoadIsNotOnTheLargerPapers)
{
    // With the flag, only the pair table has rows for S17.
    LoadBatch(db(), "MTN", "S17", 1, 10, /*pairTableOnly=*/true);
    EXPECT_TRUE(SelectRunRows(db(), all(kThree)).empty());
    EXPECT_TRUE(SelectRunRows(db(), range(kFour, "S17", 1, 8)).empty());
    EXPECT_EQ(CountUnprinted(db(), kThree, "MTN", "S17"), 0);
    EXPECT_EQ(CountUnprinted(db(), kPair, "MTN", "S17"), 10);
}

TEST_F(PrintSelectionTest, FailedMarkingChangesNothing)
{
    LoadBatch(db(), "MTN", "B1", 1, 10);
    // An SQLite trigger makes every update to the four-slot table abort.
    db().execScript(
        "CREATE TRIGGER fail_mark BEFORE UPDATE ON LoadedPin_Suppl_2 BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    const auto keys = RunVouchers(SelectRunRows(db(), all(kPair)));
    EXPECT_THROW(MarkVouchersPrinted(db(), keys, "ZAV"), DbError);
    // After the throw, no table, including those without the trigger, may show a B1 voucher
    // printed.
    for (const VoucherTable& t : VoucherTables()) EXPECT_TRUE(PrintedNumbers(db(), t.name, "B1").isEmpty());
}

TEST_F(PrintSelectionTest, ReprintStampsOnlyTheShownPrintedVouchers)
{
    LoadBatch(db(), "MTN", "B1", 1, 10);
    printRun(range(kPair, "B1", 1, 6));
    const std::vector<VoucherKey> shown{{"MTN", "B1", 2}, {"MTN", "B1", 3}, {"MTN", "B1", 8}};
    EXPECT_EQ(StampVouchersReprinted(db(), shown, "Ko-Vren"), 2);  // 8 is not printed
    // Voucher 2 sits in slot 1 of row (1 2) and 3 in slot 0 of row (3 4), so only those reprint
    // columns carry the user; untouched slot-0 columns read Nil, slot-1 ones empty.
    const ResultSet rows =
        db().query("SELECT counta, rprintedby, RPrintedby1, pstatus, pstatus1 FROM LoadedPin ORDER BY counta");
    QStringList stamps;
    for (int r = 0; r < rows.size(); ++r) stamps << rows.text(r, "rprintedby") + "/" + rows.text(r, "RPrintedby1");
    EXPECT_EQ(stamps, QStringList({"Nil/Ko-Vren", "Ko-Vren/", "Nil/", "Nil/", "Nil/"}));
    // Stamping a reprint leaves the printed set as it was.
    EXPECT_EQ(PrintedNumbers(db(), "LoadedPin", "B1"), QList<qint64>({1, 2, 3, 4, 5, 6}));
}

TEST_F(PrintSelectionTest, StockCountsTheUnprintedVouchersOfTheNewestBatch)
{
    LoadBatch(db(), "MTN", "OLD", 1, 30);
    LoadBatch(db(), "MTN", "B1", 1, 121);
    // B1, loaded after OLD, is the batch counted; OLD's thirty vouchers are not in unprinted.
    PrintStock s = CountPrintStock(db(), "MTN");
    EXPECT_EQ(s.batch, "B1");
    EXPECT_EQ(s.allLoaded, 121);
    EXPECT_EQ(s.lastPrinted(), 0);
    EXPECT_EQ(s.unprinted, 121);

    printRun(range(kPair, "B1", 1, 40));
    s = CountPrintStock(db(), "MTN");
    EXPECT_EQ(s.lastPrinted(), 40);
    EXPECT_EQ(s.unprinted, 81);

    // Printed out of order: the gap below stays visible.
    printRun(range(kPair, "B1", 61, 70));
    s = CountPrintStock(db(), "MTN");
    EXPECT_EQ(s.lastPrinted(), 40);
    EXPECT_EQ(s.unprinted, 71);
    printRun(range(kPair, "B1", 41, 60));
    printRun(range(kPair, "B1", 72, 121));
    s = CountPrintStock(db(), "MTN");
    // After 41 to 60 and 72 to 121, 71 is the only gap; printing it raises lastPrinted to the top
    // number.
    EXPECT_EQ(s.firstUnprinted, 71);
    EXPECT_EQ(s.unprinted, 1);
    printRun(range(kPair, "B1", 71, 71));
    s = CountPrintStock(db(), "MTN");
    EXPECT_EQ(s.unprinted, 0);
    EXPECT_EQ(s.lastPrinted(), 121);

    // 121 is printed, so a range reaching it counts; OLD was never printed.
    EXPECT_TRUE(RangeHasPrinted(db(), kPair, "MTN", "B1", 121, 200));
    EXPECT_FALSE(RangeHasPrinted(db(), kPair, "MTN", "OLD", 1, 30));
}

TEST_F(PrintSelectionTest, StockOfARangeLoadAndOfAFlushedNewestBatch)
{
    LoadBatch(db(), "GLO", "R", 100, 200);
    PrintStock s = CountPrintStock(db(), "GLO");
    // With nothing printed, lastPrinted is one below the lowest number, and 100 to 200 inclusive
    // is 101 vouchers.
    EXPECT_EQ(s.lastPrinted(), 99);
    EXPECT_EQ(s.lowest, 100);
    EXPECT_EQ(s.unprinted, 101);

    // Every pair-table row set to Older leaves vouchers but no newest batch; a network never
    // loaded has no voucher at all.
    db().exec("UPDATE LoadedPin SET lstatus = 'Older'");
    s = CountPrintStock(db(), "GLO");
    EXPECT_TRUE(s.anyVoucher);
    EXPECT_FALSE(s.hasBatch());
    EXPECT_FALSE(CountPrintStock(db(), "AIRTEL").anyVoucher);
}

TEST_F(PrintSelectionTest, RangeHasPrintedLooksAtEverySlot)
{
    LoadBatch(db(), "MTN", "B1", 1, 20);
    printRun(range(kPair, "B1", 2, 3));  // slot 1 of row (1 2), slot 0 of (3 4)
    // In the three- and four-slot tables, 2 and 3 share a row with 1, which stays unprinted, so
    // each slot must be checked on its own.
    for (const VoucherTable& t : VoucherTables()) {
        EXPECT_TRUE(RangeHasPrinted(db(), t, "MTN", "B1", 2, 2)) << t.name.toStdString();
        EXPECT_TRUE(RangeHasPrinted(db(), t, "MTN", "B1", 3, 9));
        EXPECT_FALSE(RangeHasPrinted(db(), t, "MTN", "B1", 4, 20));
        EXPECT_FALSE(RangeHasPrinted(db(), t, "MTN", "B1", 1, 1));
    }
}

// The PDF an export offers names the network as the shop chose it when
// loading, and the batch.
TEST_F(PrintSelectionTest, ARunOffersItsNetworkAsLoadedAndItsBatchForItsExport)
{
    LoadBatch(db(), "ETISALAT", "E7", 1, 10);
    const PreparedRun prepared = PreparePrintRun(db(), PrintAllOnTen(10), QStringLiteral("ETISALAT"));
    // The streamed text is evaluated only if the assertion fails, when a refusal exists.
    ASSERT_FALSE(prepared.refusal) << prepared.refusal->text.toStdString();
    // The network part of the expected name differs from the string passed to LoadBatch and
    // PreparePrintRun; the batch E7 follows it, then the date.
    EXPECT_EQ(report::ExportFileName(prepared.run, QDate(2026, 12, 14)), QStringLiteral("9MOBILE E7 2026-12-14.pdf"));
}

}  // namespace
}  // namespace lv::test
