/*
 * Tests how re-print rows are chosen from the voucher tables. Each table row carries 2, 3 or 4
 * voucher slots, and each slot's columns are suffixed with its index, with no suffix for the first
 * slot. SelectReprintVouchers keeps the rows of one network and batch that hold at least one
 * printed voucher in the asked range. It blanks every other slot in those rows and lists the kept
 * voucher numbers in order. PrepareReprintRun builds a whole run from a request, and its export
 * file name is checked last.
 */
#include "VoucherFixture.h"
#include "reprint/ReprintCommand.h"
#include "reprint/ReprintSelection.h"

namespace lv::test {
namespace {

using namespace lv::reprint;

// The PINs the rows show, card by card, and how many rows carry them.
struct Shown {
    QStringList pins;
    int rows = 0;
};

// Walks every slot of every row. It gathers the shown PINs and checks that each blank slot was
// fully cleared: counta 0, indexno null, serial a single space.
Shown shownPins(const ResultSet& rows, int slots)
{
    Shown out;
    out.rows = rows.size();
    for (int r = 0; r < rows.size(); ++r)
        for (int k = 0; k < slots; ++k) {
            // Slot 0 uses the bare column names; slot k appends k, so "RPin1", "counta1" and so
            // on.
            const QString s = k == 0 ? QString() : QString::number(k);
            const QString pin = rows.text(r, "RPin" + s);
            if (pin.trimmed().isEmpty()) {
                EXPECT_EQ(rows.integer(r, "counta" + s), 0);
                EXPECT_TRUE(rows.isNull(r, "indexno" + s));
                EXPECT_EQ(rows.text(r, "serial" + s), " ");
            } else {
                out.pins << pin;
            }
        }
    return out;
}

// Builds the expected PIN strings for the voucher numbers, in the form the test compares against.
QStringList pins(const QString& batch, const QList<int>& ns)
{
    QStringList out;
    for (int n : ns) out << batch + "-PIN-" + QString::number(n);
    return out;
}

class ReprintSelectionTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        LoadVoucherBatch(db(), "MTN", "OLD", 1, 8);
        MarkVouchersPrinted(db(), "MTN", "OLD", Span(1, 8));
        // Printed on 10/page from 3 to 6 and then 9 alone; 1, 2, 7, 8, 10..13 never.
        LoadVoucherBatch(db(), "MTN", "B1", 1, 13);
        MarkVouchersPrinted(db(), "MTN", "B1", {3, 4, 5, 6, 9});
        LoadVoucherBatch(db(), "GLO", "B1G", 1, 13);
        MarkVouchersPrinted(db(), "GLO", "B1G", Span(1, 13));
    }
};

TEST_F(ReprintSelectionTest, ShowsOnlyPrintedVouchersOfTheBatchOnEveryTable)
{
    // Rows are counted as kept table rows. On LoadedPin, two slots per row, the printed 3, 4, 5, 6
    // and 9 fall in rows (3,4), (5,6) and (9,10): three rows. On LoadedPin_Suppl the range 2..5
    // keeps 3, 4 and 5 in rows (1,2,3) and (4,5,6): two rows.
    const struct {
        const char* table;
        int slots;
        std::optional<RunningRange> range;
        QList<int> expected;
        int rows;
    } cases[] = {
        {"LoadedPin", 2, std::nullopt, {3, 4, 5, 6, 9}, 3},
        {"LoadedPin_Suppl", 3, std::nullopt, {3, 4, 5, 6, 9}, 3},    // rows (1,2,3) (4,5,6) (7,8,9)
        {"LoadedPin_Suppl_2", 4, std::nullopt, {3, 4, 5, 6, 9}, 3},  // (1..4) (5..8) (9..12)
        {"LoadedPin", 2, RunningRange{4, 9}, {4, 5, 6, 9}, 3},
        {"LoadedPin_Suppl", 3, RunningRange{2, 5}, {3, 4, 5}, 2},
        {"LoadedPin_Suppl_2", 4, RunningRange{4, 7}, {4, 5, 6}, 2},
        {"LoadedPin_Suppl_2", 4, RunningRange{10, 13}, {}, 0},
        {"LoadedPin", 2, RunningRange{7, 8}, {}, 0},
    };
    for (const auto& c : cases) {
        const QString what =
            QStringLiteral("%1 %2..%3").arg(c.table).arg(c.range ? c.range->from : 0).arg(c.range ? c.range->to : 0);
        // A missing range means the whole batch.
        const ReprintSelection sel = SelectReprintVouchers(db(), c.table, "MTN", "B1", c.range);
        const Shown shown = shownPins(sel.rows, c.slots);
        EXPECT_EQ(shown.pins, pins("B1", c.expected)) << what.toStdString();
        EXPECT_EQ(shown.rows, c.rows) << what.toStdString();
        std::vector<qint64> expected(c.expected.begin(), c.expected.end());
        EXPECT_EQ(sel.vouchers, expected) << what.toStdString();
    }
}

TEST_F(ReprintSelectionTest, RowsKeepTheirOtherColumnsAndRunningOrder)
{
    // All 13 GLO vouchers are printed. Three slots per row gives rows starting at 1, 4, 7, 10 and
    // 13, which is five rows with the last one partly filled.
    const ReprintSelection sel = SelectReprintVouchers(db(), "LoadedPin_Suppl", "GLO", "B1G", std::nullopt);
    ASSERT_EQ(sel.rows.size(), 5);
    for (int r = 0; r < sel.rows.size(); ++r) {
        EXPECT_EQ(sel.rows.integer(r, "counta"), 1 + 3 * r);
        EXPECT_EQ(sel.rows.text(r, "tnetwork"), "GLO");
        EXPECT_EQ(sel.rows.text(r, "IndexNo"), "B1G-" + QString::number(1 + 3 * r));
        EXPECT_EQ(sel.rows.text(r, "LDate"), "05/03/2024");
    }
    EXPECT_EQ(shownPins(sel.rows, 3).pins, pins("B1G", Span(1, 13)));
}

TEST_F(ReprintSelectionTest, OtherBatchesNetworksAndBadTablesAreNeverShown)
{
    // The batch name matches, but the network does not, so nothing is selected.
    EXPECT_TRUE(SelectReprintVouchers(db(), "LoadedPin", "GLO", "B1", std::nullopt).vouchers.empty());
    EXPECT_TRUE(SelectReprintVouchers(db(), "LoadedPin", "MTN", "NOPE", std::nullopt).rows.empty());
    // Values are bound, never spliced: quotes in a batch name select nothing.
    EXPECT_TRUE(SelectReprintVouchers(db(), "LoadedPin", "MTN", "B1' OR '1'='1", std::nullopt).rows.empty());
    // A table outside the voucher tables is rejected with an exception instead of being queried.
    EXPECT_THROW(SelectReprintVouchers(db(), "tblusers", "MTN", "B1", std::nullopt), UnknownVoucherTable);
}

// A re-print's PDF is named as a print's is: the network as loaded, the batch.
TEST_F(ReprintSelectionTest, ARunOffersItsNetworkAsLoadedAndItsBatchForItsExport)
{
    // The export name shows the network's display name, "9MOBILE" for ETISALAT, followed by the
    // batch and the given date.
    LoadVoucherBatch(db(), "ETISALAT", "E1", 1, 6);
    MarkVouchersPrinted(db(), "ETISALAT", "E1", Span(1, 6));
    ReprintRequest request;
    request.network = QStringLiteral("ETISALAT");
    request.batch = QStringLiteral("E1");
    request.paperType = QStringLiteral("Plain Paper (10/page)");
    request.lastPrintedText = QStringLiteral("6");
    const ReprintRun prepared = PrepareReprintRun(db(), request);
    ASSERT_FALSE(prepared.refusal) << prepared.refusal->text.toStdString();
    EXPECT_EQ(report::ExportFileName(prepared.run, QDate(2026, 12, 14)), QStringLiteral("9MOBILE E1 2026-12-14.pdf"));
}

}  // namespace
}  // namespace lv::test
