/*
 * Checks FlushVouchers, which removes either the printed or the loaded (unused) vouchers from the
 * three voucher tables, for one network and batch or for all of them. It also checks the lookups
 * that feed that choice: network items, batch references, first-load facts and unit counts. The
 * fixture loads two MTN batches and one GLO batch and prints part of each, so every table holds
 * both statuses. all() snapshots each table through Vouchers(), whose strings read
 * network/batch/number:status, and each test filters that snapshot by hand to get the expected
 * remainder. The list tests run twice: once with the indexes as created, once with older index
 * definitions swapped in.
 */
#include "AdminFixture.h"
#include "admin/VoucherFlush.h"
#include "printing/PrintSelection.h"
#include "vouchers/VoucherSchema.h"

#include <functional>

namespace lv::test {
namespace {

using namespace lv::admin;

// Names of the three voucher tables that all() snapshots and that every flush test compares one by
// one.
const QStringList kTables{QStringLiteral("LoadedPin"), QStringLiteral("LoadedPin_Suppl"),
                          QStringLiteral("LoadedPin_Suppl_2")};

// Two networks, three batches ("M" and "M-2" share the text before a dash),
// printed in part and out of order so rows hold both statuses.
class VoucherFlushTest : public AdminFixture {
protected:
    void SetUp() override
    {
        AdminFixture::SetUp();
        // M holds 1-9 with 1-4 printed; M-2 holds 1-5 at denomination 200 with 2 and 3 printed; G1
        // holds 1-6 with 1-3 printed. The unprinted gaps leave unused vouchers both before and
        // after printed ones.
        LoadStock(QStringLiteral("MTN"), QStringLiteral("M"), 1, 9);
        Print(QStringLiteral("MTN"), QStringLiteral("M"), Numbers(1, 4));
        LoadStock(QStringLiteral("MTN"), QStringLiteral("M-2"), 1, 5, QStringLiteral("200"));
        Print(QStringLiteral("MTN"), QStringLiteral("M-2"), {2, 3});
        LoadStock(QStringLiteral("GLO"), QStringLiteral("G1"), 1, 6);
        Print(QStringLiteral("GLO"), QStringLiteral("G1"), Numbers(1, 3));
    }

    // Maps each table name to its voucher strings, so a whole before-and-after comparison is one
    // EXPECT_EQ.
    std::map<QString, QStringList> all() const
    {
        std::map<QString, QStringList> out;
        for (const QString& t : kTables) out[t] = Vouchers(t);
        return out;
    }

    // Every row keeps a voucher in its first slot, and slot k holds counta + k.
    void expectRowsInOrder() const
    {
        for (const VoucherTable& t : VoucherTables()) {
            const ResultSet rs = db().query(QStringLiteral("SELECT * FROM %1").arg(t.name));
            for (int r = 0; r < rs.size(); ++r) {
                const qint64 first = rs.integer(r, QStringLiteral("counta"));
                EXPECT_GT(first, 0) << t.name.toStdString() << " row " << r;
                // Slot 0 is counta itself. A later slot holding 0 or less is empty and skipped, so
                // rows left short by a flush pass as long as their filled slots follow on: a row
                // starting at 5 may hold 6 in slot 1, never 7.
                for (int k = 1; k < t.slots; ++k) {
                    const qint64 n = rs.integer(r, SlotColumn(QStringLiteral("counta"), k));
                    if (n > 0) {
                        EXPECT_EQ(n, first + k) << t.name.toStdString() << " row " << r << " slot " << k;
                    }
                }
            }
        }
    }
};

// One flush request with its test name. When all is true, network and batch are ignored and left
// empty.
struct FlushCase {
    const char* name;
    FlushMode mode;
    bool all;
    const char* network;
    const char* batch;
};
void PrintTo(const FlushCase& c, std::ostream* os) { *os << c.name; }

class FlushCaseTest : public VoucherFlushTest, public ::testing::WithParamInterface<FlushCase> {};

TEST_P(FlushCaseTest, ExactlyTheAskedVouchersGoFromEveryTable)
{
    const FlushCase& c = GetParam();
    // FlushStatus gives the status text stored with each voucher for this mode. The expected list
    // keeps every voucher that lacks that status, and, for a single batch, every voucher outside
    // network/batch/.
    const QString status = FlushStatus(c.mode);
    const auto before = all();
    const FlushResult result =
        FlushVouchers(db(), {c.mode, c.all, QString::fromLatin1(c.network), QString::fromLatin1(c.batch)});
    // Every case asks for vouchers the fixture holds, so a total of zero would mean nothing was
    // flushed.
    EXPECT_GT(result.total(), 0);
    for (const QString& t : kTables) {
        QStringList expected;
        for (const QString& v : before.at(t)) {
            // The trailing slash in the prefix stops batch M from also matching M-2's vouchers,
            // which share the text before the dash.
            const bool asked =
                v.endsWith(QLatin1Char(':') + status) &&
                (c.all || v.startsWith(QStringLiteral("%1/%2/").arg(QLatin1String(c.network), QLatin1String(c.batch))));
            if (!asked) expected << v;
        }
        EXPECT_EQ(Vouchers(t), expected) << t.toStdString();
        // Each of the three tables must change, so a flush that skips one table fails even when
        // the rows it kept match.
        EXPECT_NE(Vouchers(t), before.at(t)) << t.toStdString();
    }
    // Removing vouchers must not leave any row whose filled slots break the counta + k sequence.
    expectRowsInOrder();
}

// Each case is reported under its name field instead of a running index.
INSTANTIATE_TEST_SUITE_P(Requests, FlushCaseTest,
                         ::testing::Values(FlushCase{"PrintedOfABatchWithADash", FlushMode::Printed, false, "MTN",
                                                     "M-2"},
                                           FlushCase{"LoadedOfABatch", FlushMode::Loaded, false, "MTN", "M"},
                                           FlushCase{"PrintedOfAnotherNetwork", FlushMode::Printed, false, "GLO", "G1"},
                                           FlushCase{"AllPrinted", FlushMode::Printed, true, "", ""},
                                           FlushCase{"AllLoaded", FlushMode::Loaded, true, "", ""}),
                         [](const ::testing::TestParamInfo<FlushCase>& i) { return std::string(i.param.name); });

TEST_F(VoucherFlushTest, ARefusedDeleteInTheLastTableChangesNothing)
{
    const auto before = all();
    // LoadedPin_Suppl_2 is the last table in kTables, and the trigger aborts any delete there. The
    // flush must throw DbError, leave every table as it was, and leave no transaction open.
    db().exec(QStringLiteral(
        "CREATE TRIGGER keep BEFORE DELETE ON LoadedPin_Suppl_2 BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
    EXPECT_THROW(FlushVouchers(db(), {FlushMode::Printed, true, {}, {}}), DbError);
    EXPECT_EQ(all(), before);
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(VoucherFlushTest, AFlushOfNothingRemovesNothing)
{
    const auto before = all();
    // GLO has no batch M, so nothing matches: the total must be 0 and the tables unchanged.
    EXPECT_EQ(FlushVouchers(db(), {FlushMode::Printed, false, QStringLiteral("GLO"), QStringLiteral("M")}).total(), 0);
    EXPECT_EQ(all(), before);
}

TEST_F(VoucherFlushTest, StockOnlyInTheSupplementaryTablesIsFoundAndFlushed)
{
    // The first flush clears every unused voucher. A1's rows are then deleted from LoadedPin only,
    // so its unused stock lives just in the two supplementary tables, and HasStockToFlush must
    // still find it.
    FlushVouchers(db(), {FlushMode::Loaded, true, {}, {}});
    EXPECT_FALSE(HasStockToFlush(db(), FlushMode::Loaded));
    LoadStock(QStringLiteral("AIRTEL"), QStringLiteral("A1"), 1, 7);
    db().exec(QStringLiteral("DELETE FROM LoadedPin WHERE indexrt = 'A1'"));
    EXPECT_TRUE(HasStockToFlush(db(), FlushMode::Loaded));
    FlushVouchers(db(), {FlushMode::Loaded, true, {}, {}});
    EXPECT_FALSE(HasStockToFlush(db(), FlushMode::Loaded));
    // A Loaded flush keeps printed vouchers, so printed stock remains to flush.
    EXPECT_TRUE(HasStockToFlush(db(), FlushMode::Printed));
}

TEST_F(VoucherFlushTest, PrintingCountsWhatIsLeftOfAPartlyFlushedBatch)
{
    // Once batch M's printed vouchers 1-4 are gone, 5 to 9 remain unused in each table: five of
    // them, the first unprinted at 5, and 5 also the lowest number.
    FlushVouchers(db(), {FlushMode::Printed, false, QStringLiteral("MTN"), QStringLiteral("M")});
    for (const VoucherTable& t : VoucherTables()) {
        const printing::BatchCount count = printing::CountBatch(db(), t, QStringLiteral("MTN"), QStringLiteral("M"));
        EXPECT_EQ(count.unprinted, 5) << t.name.toStdString();
        EXPECT_EQ(count.firstUnprinted, 5) << t.name.toStdString();
        EXPECT_EQ(count.lowest, 5) << t.name.toStdString();
    }
}

TEST_F(VoucherFlushTest, NetworkItemsReferencesAndFacts)
{
    // MTNN is one more network; its item text reads MTN 10 Digits, and each item pairs a network
    // with a denomination.
    LoadStock(QStringLiteral("MTNN"), QStringLiteral("T1"), 1, 3);
    QStringList texts;
    for (const NetworkItem& i : FlushNetworkItems(db(), FlushMode::Loaded)) texts << i.text();
    EXPECT_EQ(texts, QStringList({"GLO - N100", "MTN - N100", "MTN - N200", "MTN 10 Digits - N100"}));

    const NetworkItem mtn200{QStringLiteral("MTN"), QStringLiteral("200")};
    EXPECT_EQ(FlushReferences(db(), FlushMode::Loaded, mtn200), QStringList({"M-2"}));
    // With no item given, references cover every network; in Printed mode they are the batches
    // that still hold a printed voucher.
    EXPECT_EQ(FlushReferences(db(), FlushMode::Printed, std::nullopt), QStringList({"G1", "M", "M-2"}));

    const auto facts = FirstLoadFacts(db(), FlushMode::Loaded, mtn200);
    ASSERT_TRUE(facts);
    // dateLoaded is expected in this day/month/year text with a 12-hour clock, and by names the
    // account that loaded the batch.
    EXPECT_EQ(facts->dateLoaded, "05/03/2024 - 10:11:12 AM");
    EXPECT_EQ(facts->by, "ZAV");
    // MTN at 100 has batch M's four printed vouchers. MTNN has none printed, which gives nullopt
    // rather than 0.
    EXPECT_EQ(PrintedUnits(db(), {QStringLiteral("MTN"), QStringLiteral("100")}), 4);
    EXPECT_EQ(PrintedUnits(db(), {QStringLiteral("MTNN"), QStringLiteral("100")}), std::nullopt);
    // Both batches, M (9) and M-2 (5): a count, not the highest number.
    EXPECT_EQ(TotalUnits(db(), QStringLiteral("MTN")), 14);
}

// The facts count vouchers as they are, whatever their running numbers: a
// batch loaded by range from 11 and printed out of order.
TEST_F(VoucherFlushTest, FactsCountVouchersWhateverTheirNumbers)
{
    // G2 is numbered 11 to 14 with only 13 printed. GLO at 100 then has G1's three printed plus
    // one, 4, and a total of G1's six plus four, 10, not the highest running number 14.
    LoadStock(QStringLiteral("GLO"), QStringLiteral("G2"), 11, 14);
    Print(QStringLiteral("GLO"), QStringLiteral("G2"), {13});
    EXPECT_EQ(PrintedUnits(db(), {QStringLiteral("GLO"), QStringLiteral("100")}), 4);
    EXPECT_EQ(TotalUnits(db(), QStringLiteral("GLO")), 10);
    EXPECT_EQ(PrintedUnits(db(), {QStringLiteral("GLO"), QStringLiteral("200")}), std::nullopt);
}

// The status indexes as databases made before they carried the denomination
// have them: the lists must give the same answers there, only slower.
void UseEarlierIndexes(Database& db)
{
    for (const VoucherTable& t : VoucherTables()) {
        // Only the main table's unprinted index ends with pstatus; the supplementary tables'
        // indexes end at counta.
        const bool main = t.name == MainVoucherTable().name;
        QStringList statuses;
        // The printed index covers every slot's status column: pstatus plus the SlotColumn name
        // for each later slot.
        for (int k = 0; k < t.slots; ++k) statuses << SlotColumn(QStringLiteral("pstatus"), k);
        // Each index is dropped and made again under the same name, without the denomination
        // column. It keeps the partial-index condition that the schema gives for the table's slot
        // count.
        db.execScript(QStringLiteral("DROP INDEX %1; CREATE INDEX %1 ON %2 (tnetwork, indexrt, counta%3) WHERE %4;"
                                     "DROP INDEX %5; CREATE INDEX %5 ON %2 (tnetwork, indexrt, counta, %6) WHERE %7;")
                          .arg(UnprintedIndex(t), t.name, main ? QStringLiteral(", pstatus") : QString(),
                               AnyUnusedCondition(t.slots), PrintedIndex(t), statuses.join(QStringLiteral(", ")),
                               AnyPrintedCondition(t.slots)));
    }
}

// Shipped keeps the indexes as created; MadeBefore swaps in the older ones during SetUp.
enum class Indexes { Shipped, MadeBefore };
void PrintTo(Indexes i, std::ostream* os) { *os << (i == Indexes::Shipped ? "Shipped" : "MadeBefore"); }

class FlushListTest : public VoucherFlushTest, public ::testing::WithParamInterface<Indexes> {
protected:
    void SetUp() override
    {
        VoucherFlushTest::SetUp();
        // Runs after the fixture's stock is loaded, so the rows are already in place when the
        // indexes are rebuilt.
        if (GetParam() == Indexes::MadeBefore) UseEarlierIndexes(db());
    }
    QStringList items(FlushMode mode) const
    {
        QStringList texts;
        for (const NetworkItem& i : FlushNetworkItems(db(), mode)) texts << i.text();
        return texts;
    }
    QStringList references(FlushMode mode, const char* network, const char* denom) const
    {
        return FlushReferences(db(), mode, NetworkItem{QString::fromLatin1(network), QString::fromLatin1(denom)});
    }
};

TEST_P(FlushListTest, StockHeldOnlyInTheSupplementaryTablesIsListedAndFlushedAlone)
{
    // GL5 lost its LoadedPin rows; GL6 is left in the last table only.
    LoadStock(QStringLiteral("GLO"), QStringLiteral("GL5"), 1, 8, QStringLiteral("500"));
    Print(QStringLiteral("GLO"), QStringLiteral("GL5"), {1, 2});
    LoadStock(QStringLiteral("GLO"), QStringLiteral("GL6"), 1, 3, QStringLiteral("1000"));
    // GL5 is removed from LoadedPin, and GL6 from LoadedPin and LoadedPin_Suppl, so GL6 remains
    // only in LoadedPin_Suppl_2.
    db().exec(QStringLiteral("DELETE FROM LoadedPin WHERE indexrt IN ('GL5', 'GL6')"));
    db().exec(QStringLiteral("DELETE FROM LoadedPin_Suppl WHERE indexrt = 'GL6'"));

    // Both batches still appear as items, each at its own denomination, 500 and 1000.
    EXPECT_EQ(items(FlushMode::Loaded),
              QStringList({"GLO - N100", "GLO - N1000", "GLO - N500", "MTN - N100", "MTN - N200"}));
    EXPECT_TRUE(items(FlushMode::Printed).contains(QStringLiteral("GLO - N500")));
    EXPECT_EQ(references(FlushMode::Loaded, "GLO", "500"), QStringList({"GL5"}));
    EXPECT_EQ(references(FlushMode::Loaded, "GLO", "1000"), QStringList({"GL6"}));
    EXPECT_EQ(references(FlushMode::Loaded, "GLO", "100"), QStringList({"G1"}));
    EXPECT_EQ(FlushReferences(db(), FlushMode::Loaded, std::nullopt), QStringList({"G1", "GL5", "GL6", "M", "M-2"}));
    const auto facts = FirstLoadFacts(db(), FlushMode::Loaded, {QStringLiteral("GLO"), QStringLiteral("500")});
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->dateLoaded, "05/03/2024 - 10:11:12 AM");

    const auto before = all();
    FlushVouchers(db(), {FlushMode::Loaded, false, QStringLiteral("GLO"), QStringLiteral("GL5")});
    for (const QString& t : kTables) {
        QStringList expected;
        for (const QString& v : before.at(t))
            if (!(v.startsWith(QStringLiteral("GLO/GL5/")) && v.endsWith(QStringLiteral(":Unused")))) expected << v;
        EXPECT_EQ(Vouchers(t), expected) << t.toStdString();
    }
    EXPECT_FALSE(references(FlushMode::Loaded, "GLO", "500").contains(QStringLiteral("GL5")));
    // GL5's printed voucher 2 is still in LoadedPin_Suppl after the Loaded flush.
    EXPECT_TRUE(Vouchers(QStringLiteral("LoadedPin_Suppl")).contains(QStringLiteral("GLO/GL5/2:Printed")));
}

TEST_P(FlushListTest, EveryDenominationOfABatchOfMixedAmountsIsAnItemOfItsOwn)
{
    // MX mixes 100 and 1500 in one batch, so it is listed under both MTN denominations.
    LoadStock(QStringLiteral("MTN"), QStringLiteral("MX"),
              {"100", "100", "1500", "100", "100", "1500", "100", "100", "1500"});
    EXPECT_EQ(items(FlushMode::Loaded), QStringList({"GLO - N100", "MTN - N100", "MTN - N1500", "MTN - N200"}));
    EXPECT_EQ(references(FlushMode::Loaded, "MTN", "1500"), QStringList({"MX"}));
    EXPECT_EQ(references(FlushMode::Loaded, "MTN", "100"), QStringList({"M", "MX"}));
    EXPECT_EQ(references(FlushMode::Loaded, "MTN", "200"), QStringList({"M-2"}));
}

TEST_P(FlushListTest, AVoucherLeftOnlyInALaterSlotIsListedWithItsOwnDenomination)
{
    // Voucher 8 stays unprinted, behind printed voucher 7 in every table's row.
    LoadStock(QStringLiteral("AIRTEL"), QStringLiteral("E"), {"100", "100", "100", "100", "100", "100", "100", "200"});
    Print(QStringLiteral("AIRTEL"), QStringLiteral("E"), Numbers(1, 7));
    // Voucher 8 is the only unused one, at 200, so Loaded lists N200 but not N100, and Printed
    // lists the reverse.
    EXPECT_TRUE(items(FlushMode::Loaded).contains(QStringLiteral("AIRTEL - N200")));
    EXPECT_FALSE(items(FlushMode::Loaded).contains(QStringLiteral("AIRTEL - N100")));
    EXPECT_TRUE(items(FlushMode::Printed).contains(QStringLiteral("AIRTEL - N100")));
    EXPECT_FALSE(items(FlushMode::Printed).contains(QStringLiteral("AIRTEL - N200")));
    EXPECT_EQ(references(FlushMode::Loaded, "AIRTEL", "200"), QStringList({"E"}));
    const auto facts = FirstLoadFacts(db(), FlushMode::Loaded, {QStringLiteral("AIRTEL"), QStringLiteral("200")});
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->by, "ZAV");

    // A Loaded flush of E removes only voucher 8: seven printed vouchers stay in each table and
    // none of them is unused.
    FlushVouchers(db(), {FlushMode::Loaded, false, QStringLiteral("AIRTEL"), QStringLiteral("E")});
    for (const QString& t : kTables) {
        const QStringList left = Vouchers(t).filter(QStringLiteral("AIRTEL/"));
        EXPECT_EQ(left.size(), 7) << t.toStdString();
        EXPECT_TRUE(left.filter(QStringLiteral(":Unused")).isEmpty()) << t.toStdString();
    }
}

// Every FlushListTest runs under both index sets, so the lists must give the same answers either
// way.
INSTANTIATE_TEST_SUITE_P(Indexes, FlushListTest, ::testing::Values(Indexes::Shipped, Indexes::MadeBefore),
                         [](const ::testing::TestParamInfo<Indexes>& i) {
                             return i.param == Indexes::Shipped ? std::string("Shipped") : std::string("MadeBefore");
                         });

TEST(FlushQuestion, NamesWhatWillReallyGo)
{
    // The question names the scope: ALL and EVERY network for a whole flush; for one batch, the
    // batch, the network's display name (MTNN as MTN 10 Digits) and every denomination.
    EXPECT_EQ(
        FlushQuestionText({FlushMode::Printed, true, {}, {}}),
        "Are you sure you want to permanently FLUSH ALL printed PINs of EVERY network from list of loaded vouchers? "
        "If you choose YES, these PINs will not be available for ACCESS/PRINTING again: printed PINs are never "
        "imported again!\r\n\r\nProceed anyway?");
    EXPECT_TRUE(
        FlushQuestionText({FlushMode::Loaded, false, QStringLiteral("MTNN"), QStringLiteral("T-1")})
            .startsWith(QStringLiteral("Are you sure you want to permanently FLUSH the loaded (unprinted) PINs of "
                                       "batch T-1 (MTN 10 Digits, every denomination) from list")));
    // For a whole Loaded flush the question warns that the PINs return only through a new import.
    EXPECT_TRUE(FlushQuestionText({FlushMode::Loaded, true, {}, {}})
                    .endsWith(QStringLiteral("UNLESS you Import PINs again!\r\n\r\nProceed anyway?")));
}

}  // namespace
}  // namespace lv::test
