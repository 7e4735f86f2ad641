#include "VoucherFixture.h"
#include "vouchers/Networks.h"
#include "reprint/ReprintStock.h"

namespace lv::test {
namespace {

using namespace lv::reprint;

class ReprintStockTest : public ProgramFixture {};

TEST_F(ReprintStockTest, DefaultIsTheNewestPrintedBatchByLoadOrder)
{
    // Loaded in the order B7, A1, C3: names sort otherwise, load order decides.
    LoadVoucherBatch(db(), "MTN", "B7", 1, 6);
    MarkVouchersPrinted(db(), "MTN", "B7", Span(1, 6));
    LoadVoucherBatch(db(), "MTN", "A1", 1, 6);
    MarkVouchersPrinted(db(), "MTN", "A1", Span(1, 2));
    LoadVoucherBatch(db(), "GLO", "G1", 1, 4);
    MarkVouchersPrinted(db(), "GLO", "G1", Span(1, 4));
    EXPECT_EQ(DefaultReprintBatch(db(), "MTN"), "A1");
    EXPECT_EQ(PrintedBatches(db(), "MTN"), QStringList({"B7", "A1"}));

    // The newest load has nothing printed yet: the newest printed batch before it.
    LoadVoucherBatch(db(), "MTN", "C3", 1, 6);
    EXPECT_EQ(DefaultReprintBatch(db(), "MTN"), "A1");
    EXPECT_EQ(PrintedBatches(db(), "MTN"), QStringList({"B7", "A1"}));

    // As soon as one of its vouchers is printed, the newest load is the default.
    MarkVouchersPrinted(db(), "MTN", "C3", {2});
    EXPECT_EQ(DefaultReprintBatch(db(), "MTN"), "C3");
    EXPECT_EQ(PrintedBatches(db(), "MTN"), QStringList({"B7", "A1", "C3"}));

    // After the newest load is flushed, the newest printed batch that is left.
    db().exec("DELETE FROM LoadedPin WHERE indexrt = 'C3'");
    EXPECT_EQ(DefaultReprintBatch(db(), "MTN"), "A1");
}

TEST_F(ReprintStockTest, NothingPrintedGivesNoBatch)
{
    LoadVoucherBatch(db(), "AIRTEL", "X1", 1, 10);
    EXPECT_FALSE(HasPrintedVouchers(db(), "AIRTEL"));
    EXPECT_EQ(DefaultReprintBatch(db(), "AIRTEL"), "");
    EXPECT_TRUE(PrintedBatches(db(), "AIRTEL").isEmpty());
    MarkVouchersPrinted(db(), "AIRTEL", "X1", {4});  // slot 1 of a row only
    EXPECT_TRUE(HasPrintedVouchers(db(), "AIRTEL"));
    EXPECT_FALSE(HasPrintedVouchers(db(), "airtel "));
}

TEST_F(ReprintStockTest, CountersOfABatch)
{
    struct Case {
        const char* what;
        int first, last;
        QList<int> printed;
        qint64 available, lastPrinted;
    } cases[] = {
        {"one voucher", 1, 1, {1}, 1, 1},
        {"101 with the first 40 printed", 1, 101, Span(1, 40), 101, 40},
        {"101 with the first 41 printed", 1, 101, Span(1, 41), 101, 41},
        {"running numbers 51 to 100", 51, 100, Span(51, 60), 100, 60},
        {"a range printed alone, ending in slot 0", 1, 20, Span(5, 9), 20, 9},
    };
    int i = 0;
    for (const auto& c : cases) {
        const QString batch = QStringLiteral("K%1").arg(i++);
        LoadVoucherBatch(db(), "GLO", batch, c.first, c.last);
        MarkVouchersPrinted(db(), "GLO", batch, c.printed);
        const ReprintCounts counts = BatchCounts(db(), "GLO", batch);
        ASSERT_TRUE(counts.available && counts.lastPrinted) << c.what;
        EXPECT_EQ(*counts.available, c.available) << c.what;
        EXPECT_EQ(*counts.lastPrinted, c.lastPrinted) << c.what;
    }
    const ReprintCounts none = BatchCounts(db(), "GLO", "nosuch");
    EXPECT_FALSE(none.available);
    EXPECT_FALSE(none.lastPrinted);
}

TEST_F(ReprintStockTest, LoadDateOfABatch)
{
    LoadVoucherBatch(db(), "MTN", "D1", 1, 3, "07/11/2023");
    EXPECT_EQ(BatchLoadDate(db(), "MTN", "D1").value_or("?"), "07/11/2023");
    EXPECT_FALSE(BatchLoadDate(db(), "MTN", "D9").has_value());
    // Found whatever the vouchers' status: a batch printed whole still has its date.
    MarkVouchersPrinted(db(), "MTN", "D1", Span(1, 3));
    EXPECT_EQ(BatchLoadDate(db(), "MTN", "D1").value_or("?"), "07/11/2023");
}

TEST(NetworkDisplayNameTest, Names)
{
    EXPECT_EQ(NetworkDisplayName("MTNN"), "MTN 10 Digits");
    EXPECT_EQ(NetworkDisplayName("ETISALAT"), "9MOBILE");
    EXPECT_EQ(NetworkDisplayName("GLO"), "GLO");
    EXPECT_EQ(NetworkDisplayName("mtnn"), "mtnn");
}

}  // namespace
}  // namespace lv::test
