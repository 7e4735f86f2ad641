/*
 * VoucherPacker spreads a load's vouchers, in running-number order, over three tables whose rows
 * hold two, three and four vouchers, each in its own set of slot columns. A load is always
 * BeginLoadBatch, then PackVoucher for each voucher, then FinishLoadBatch. The tests compare row
 * shapes and the values in each slot, and check that a new load starts new rows. They check that a
 * trigger's refusal removes only the refused row, and that writing rows in runs stores exactly
 * what writing each row as it fills stores. RowsOf reduces a table to one string of running
 * numbers per row, with "-" for an empty slot.
 */
#include "loading/VoucherPacking.h"

#include "LoadingSupport.h"
#include "support/ProgramFixture.h"
#include "vouchers/VoucherSchema.h"

#include <gtest/gtest.h>

#include <map>

using namespace lv;
using lv::test::RowsOf;

namespace {

// Each test builds its loads from these helpers on the database the program fixture provides.
class VoucherPackingTest : public lv::test::ProgramFixture {
protected:
    // The five values land in tnetwork, indexrt, ldate, ltime and loadby, as
    // FiveVouchersFillRowsInPackingOrder checks slot by slot.
    LoadBatch batch(const QString& network = QStringLiteral("MTN"), const QString& index = QStringLiteral("B7"))
    {
        return {network, index, QStringLiteral("14/12/2025"), QStringLiteral("03:04:05 PM"), QStringLiteral("ZAV")};
    }
    // Voucher n gets serial "S<n>", pin "P<n>" and denomination "100", so each slot's number can
    // be read back from its texts.
    static ParsedVoucher voucher(qint64 n)
    {
        return {QStringLiteral("S%1").arg(n), QStringLiteral("P%1").arg(n), QStringLiteral("100")};
    }
    // Packs running numbers from..to as one load.
    qint64 pack(qint64 from, qint64 to, const LoadBatch& b)
    {
        // Each call makes a fresh packer, so the stored count returned covers this load only.
        VoucherPacker p(db());
        p.BeginLoadBatch(b);
        for (qint64 n = from; n <= to; ++n) p.PackVoucher(voucher(n), n);
        p.FinishLoadBatch();
        return p.stored();
    }
    // Packs 1..count and finishes, carrying on past refusals as a load does;
    // returns the refusals thrown.
    static QStringList packPastRefusals(VoucherPacker& p, qint64 count)
    {
        QStringList refusals;
        // The loop runs once past count so that FinishLoadBatch, which writes the last, partly
        // filled rows, is caught like any PackVoucher. A refusal can therefore come from either
        // call.
        for (qint64 n = 1; n <= count + 1; ++n) {
            try {
                if (n <= count)
                    p.PackVoucher(voucher(n), n);
                else
                    p.FinishLoadBatch();
            } catch (const DbError& e) {
                // Only DbError is caught; the load goes on with the next voucher, as a real load
                // carries on past a refused row.
                refusals << e.description();
            }
        }
        return refusals;
    }
    // Each list holds one string per row in RowsOf's order, for example {"1 2", "3 -"} for three
    // vouchers in the two-slot table.
    void expectTables(const QStringList& pairs, const QStringList& threes, const QStringList& fours)
    {
        EXPECT_EQ(RowsOf(db(), QStringLiteral("LoadedPin"), 2), pairs);
        EXPECT_EQ(RowsOf(db(), QStringLiteral("LoadedPin_Suppl"), 3), threes);
        EXPECT_EQ(RowsOf(db(), QStringLiteral("LoadedPin_Suppl_2"), 4), fours);
    }
};

// Five vouchers give three rows of two with the last half empty, two rows of three, and two rows
// of four with one voucher in the second.
TEST_F(VoucherPackingTest, FiveVouchersFillRowsInPackingOrder)
{
    EXPECT_EQ(pack(1, 5, batch()), 5);
    expectTables({"1 2", "3 4", "5 -"}, {"1 2 3", "4 5 -"}, {"1 2 3 4", "5 - - -"});

    // Every slot of every table carries the same values for a voucher.
    for (const char* table : {"LoadedPin", "LoadedPin_Suppl", "LoadedPin_Suppl_2"}) {
        // Only row 0 is checked slot by slot: its second slot (suffix 1) holds voucher 2, hence
        // B7-2, P2 and S2.
        const ResultSet r = db().query(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(table)));
        EXPECT_EQ(r.text(0, QStringLiteral("tnetwork")), QStringLiteral("MTN"));
        EXPECT_EQ(r.text(0, QStringLiteral("indexrt")), QStringLiteral("B7"));
        EXPECT_EQ(r.text(0, QStringLiteral("lstatus")), QStringLiteral("Latest"));
        EXPECT_EQ(r.text(0, QStringLiteral("printedby")), QStringLiteral("Nil"));
        EXPECT_EQ(r.text(0, QStringLiteral("rprintedby")), QStringLiteral("Nil"));
        // printedby is filled with "Nil" while printedby1 of the same row stays NULL.
        EXPECT_TRUE(r.isNull(0, QStringLiteral("printedby1")));
        EXPECT_EQ(r.text(0, QStringLiteral("indexno1")), QStringLiteral("B7-2"));
        EXPECT_EQ(r.text(0, QStringLiteral("RPin1")), QStringLiteral("P2"));
        EXPECT_EQ(r.text(0, QStringLiteral("serial1")), QStringLiteral("S2"));
        EXPECT_EQ(r.text(0, QStringLiteral("ldate1")), QStringLiteral("14/12/2025"));
        EXPECT_EQ(r.text(0, QStringLiteral("ltime1")), QStringLiteral("03:04:05 PM"));
        EXPECT_EQ(r.text(0, QStringLiteral("denom1")), QStringLiteral("100"));
        EXPECT_EQ(r.text(0, QStringLiteral("loadby1")), QStringLiteral("ZAV"));
        // The running number must come back as an integer type, not as text.
        EXPECT_EQ(r.value(0, QStringLiteral("counta1")).typeId(), QMetaType::LongLong);
        EXPECT_EQ(r.text(0, QStringLiteral("pstatus1")), QStringLiteral("Unused"));
        // The first slot's columns have no suffix, so a row's indexno and counta belong to its
        // first voucher. The last row is checked because its later slots may be empty.
        EXPECT_EQ(r.text(r.size() - 1, QStringLiteral("indexno")),
                  QStringLiteral("B7-%1").arg(r.integer(r.size() - 1, QStringLiteral("counta"))));
    }
}

TEST_F(VoucherPackingTest, RowShapesForLoadsAndRanges)
{
    // Each case gives a range of running numbers and the expected rows of the two-, three- and
    // four-slot tables.
    const struct {
        qint64 from, to;
        QStringList pairs, threes, fours;
    } cases[] = {
        {1, 1, {"1 -"}, {"1 - -"}, {"1 - - -"}},
        {1, 6, {"1 2", "3 4", "5 6"}, {"1 2 3", "4 5 6"}, {"1 2 3 4", "5 6 - -"}},
        {2, 5, {"2 3", "4 5"}, {"2 3 4", "5 - -"}, {"2 3 4 5"}},
        {11,
         20,
         {"11 12", "13 14", "15 16", "17 18", "19 20"},
         {"11 12 13", "14 15 16", "17 18 19", "20 - -"},
         {"11 12 13 14", "15 16 17 18", "19 20 - -"}},
    };
    // Rows start at a load's first voucher, not at a multiple of the slot count. With 2 to 5 the
    // four-slot table gets the single row "2 3 4 5".
    for (const auto& c : cases) {
        // Clearing all three tables before each case leaves only that case's rows for expectTables
        // to compare.
        db().exec(QStringLiteral("DELETE FROM LoadedPin"));
        db().exec(QStringLiteral("DELETE FROM LoadedPin_Suppl"));
        db().exec(QStringLiteral("DELETE FROM LoadedPin_Suppl_2"));
        EXPECT_EQ(pack(c.from, c.to, batch()), c.to - c.from + 1);
        expectTables(c.pairs, c.threes, c.fours);
    }
}

// Loads A (1..3), B (1..2) and C (1..3) give LoadedPin "1 2","3 -" for A, "1 2" for B and "1 2","3
// -" for C. A's half-empty row "3 -" is not finished by B's voucher 1.
TEST_F(VoucherPackingTest, LaterLoadsNeverFillEarlierRows)
{
    pack(1, 3, batch(QStringLiteral("MTN"), QStringLiteral("A")));
    pack(1, 2, batch(QStringLiteral("GLO"), QStringLiteral("B")));
    pack(1, 3, batch(QStringLiteral("MTN"), QStringLiteral("C")));
    expectTables({"1 2", "3 -", "1 2", "1 2", "3 -"}, {"1 2 3", "1 2 -", "1 2 3"}, {"1 2 3 -", "1 2 - -", "1 2 3 -"});
    // The indexrt of each LoadedPin row shows which load wrote it, confirming the rows stay in
    // load order.
    const ResultSet r = db().query(QStringLiteral("SELECT indexrt FROM LoadedPin ORDER BY rowid"));
    QStringList indexes;
    for (int i = 0; i < r.size(); ++i) indexes << r.text(i, QStringLiteral("indexrt"));
    EXPECT_EQ(indexes, QStringList({"A", "A", "B", "C", "C"}));
}

// Quotes, spaces and an empty denomination must be stored unchanged, as bound values rather than
// text spliced into SQL.
TEST_F(VoucherPackingTest, ValuesAreStoredExactlyAsGiven)
{
    VoucherPacker p(db());
    p.BeginLoadBatch(batch(QStringLiteral("AIRTEL"), QStringLiteral(" O'Hara 1 ")));
    p.PackVoucher({QStringLiteral("S'1 \"x\""), QStringLiteral("12'4- -"), QString()}, 1);
    p.FinishLoadBatch();
    const ResultSet r = db().query(QStringLiteral("SELECT * FROM LoadedPin_Suppl_2"));
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r.text(0, QStringLiteral("indexrt")), QStringLiteral(" O'Hara 1 "));
    // indexno is the batch index, spaces kept, followed by "-" and the running number.
    EXPECT_EQ(r.text(0, QStringLiteral("indexno")), QStringLiteral(" O'Hara 1 -1"));
    EXPECT_EQ(r.text(0, QStringLiteral("serial")), QStringLiteral("S'1 \"x\""));
    EXPECT_EQ(r.text(0, QStringLiteral("RPin")), QStringLiteral("12'4- -"));
    // An empty QString denomination is stored as empty text, not as NULL.
    EXPECT_FALSE(r.isNull(0, QStringLiteral("denom")));
    EXPECT_EQ(r.text(0, QStringLiteral("denom")), QString());
}

// With ABORT, the trigger refuses the three-slot row whose first voucher is 4, that is "4 5 -".
// That row is only written by FinishLoadBatch, so the PackVoucher loop must not throw.
TEST_F(VoucherPackingTest, ARefusedRowIsMissingFromThatTableOnly)
{
    db().execScript(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON LoadedPin_Suppl WHEN NEW.counta = 4 "
                       "BEGIN SELECT RAISE(ABORT, 'row refused'); END;"));
    VoucherPacker p(db());
    p.BeginLoadBatch(batch());
    for (int n = 1; n <= 5; ++n) p.PackVoucher(voucher(n), n);
    try {
        p.FinishLoadBatch();
        FAIL() << "the refusal is not reported";
    } catch (const DbError& e) {
        EXPECT_EQ(e.description(), QStringLiteral("row refused"));
    }
    // The other two tables keep vouchers 4 and 5; LoadedPin_Suppl loses the whole refused row.
    expectTables({"1 2", "3 4", "5 -"}, {"1 2 3"}, {"1 2 3 4", "5 - - -"});
    EXPECT_EQ(p.packed(), 5);
    // packed counts all five vouchers, while stored counts only 1 to 3, the vouchers whose rows
    // went into every table.
    EXPECT_EQ(p.stored(), 3);
}

// A load of several runs in every table, each table's last row half filled,
// stores in runs exactly what it stores row by row.
TEST_F(VoucherPackingTest, ALoadInRunsStoresWhatItStoresRowByRow)
{
    // 8199 vouchers give 4100 rows of two, 2733 rows of three and 2050 rows of four. The last row
    // of four holds 8197 to 8199 and one empty slot.
    constexpr qint64 kVouchers = 2 * 4 * 1024 + 7;
    // Each cell is written as "type:value", so a value stored with another type counts as a
    // difference. The id column is left out of the comparison.
    const auto contents = [&](const VoucherTable& t) {
        const ResultSet r = db().query(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(t.name));
        QStringList rows;
        for (int i = 0; i < r.size(); ++i) {
            QStringList cells;
            for (int c = 0; c < r.columns().size(); ++c)
                if (r.columns()[c] != QLatin1String("id"))
                    cells << QStringLiteral("%1:%2").arg(r.value(i, c).typeId()).arg(r.value(i, c).toString());
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    };
    std::map<QString, QStringList> byRow;
    // EachRowAsItFills must run first: it records byRow, which the InRuns pass then compares
    // against.
    for (const auto writing : {VoucherPacker::Writing::EachRowAsItFills, VoucherPacker::Writing::InRuns}) {
        // Every table is emptied before each pass, so the second pass's rows stand alone.
        for (const VoucherTable& t : VoucherTables()) db().exec(QStringLiteral("DELETE FROM %1").arg(t.name));
        Transaction tx(db());
        VoucherPacker p(db());
        p.BeginLoadBatch(batch(), VoucherPacker::Tables::AllThree, writing);
        for (qint64 n = 1; n <= kVouchers; ++n)
            p.PackVoucher({QStringLiteral("S%1").arg(n), QStringLiteral("P%1").arg(n), n % 3 ? QStringLiteral("100") : QStringLiteral("1500")}, n);
        p.FinishLoadBatch();
        tx.commit();
        EXPECT_EQ(p.stored(), kVouchers);
        for (const VoucherTable& t : VoucherTables()) {
            const QStringList rows = contents(t);
            // The row count is the voucher count divided by the slots, rounded up.
            EXPECT_EQ(rows.size(), (kVouchers + t.slots - 1) / t.slots) << t.name;
            if (writing == VoucherPacker::Writing::EachRowAsItFills)
                byRow[t.name] = rows;
            else
                EXPECT_TRUE(rows == byRow[t.name]) << t.name;
        }
    }
    const QStringList fours = RowsOf(db(), QStringLiteral("LoadedPin_Suppl_2"), 4);
    ASSERT_FALSE(fours.empty());
    EXPECT_EQ(fours.back(), QStringLiteral("8197 8198 8199 -"));
}

// With runs made small, a load ending at every place around their ends, and
// a row refused at every place in them, stores what row by row stores: the
// same rows, the same refusal, the same vouchers counted as stored.
TEST_F(VoucherPackingTest, RunsMadeSmallStoreWhatRowByRowStoresAtEveryBoundary)
{
    // Each table becomes one string of its rows joined by '|', so a whole outcome compares with
    // ==.
    const auto tablesNow = [&] {
        QStringList all;
        for (const VoucherTable& t : VoucherTables()) all << RowsOf(db(), t.name, t.slots).join(QLatin1Char('|'));
        return all;
    };
    struct Outcome {
        QStringList tables, refusals;
        qint64 stored = 0;
        bool operator==(const Outcome&) const = default;
    };
    // Each load, and its trigger, goes back with its transaction.
    const auto packed = [&](int rowsPerRun, VoucherPacker::Writing writing, int vouchers, int refused) {
        Transaction tx(db());
        db().execScript(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON LoadedPin_Suppl WHEN NEW.counta = %1 "
                                       "BEGIN SELECT RAISE(FAIL, 'row refused'); END;")
                            .arg(refused));
        // The second constructor argument sets the rows per run, so two or three rows end a run
        // and every run boundary is reached with few vouchers.
        VoucherPacker p(db(), rowsPerRun);
        p.BeginLoadBatch(batch(), VoucherPacker::Tables::AllThree, writing);
        Outcome o;
        // Refusals come from packPastRefusals, so one thrown by PackVoucher and one thrown by
        // FinishLoadBatch both count.
        o.refusals = packPastRefusals(p, vouchers);
        o.stored = p.stored();
        o.tables = tablesNow();
        return o;
    };
    // With runs of two, two runs of four-slot rows hold 16 vouchers, so counts go up to 17; with
    // runs of three they go up to 25.
    for (const int rowsPerRun : {2, 3}) {
        // Past two runs of the widest rows, every count of vouchers.
        for (int vouchers = 1; vouchers <= 4 * rowsPerRun * 2 + 1; ++vouchers) {
            // No row refused (0), then a refusal at every running number.
            for (int refused = 0; refused <= vouchers; ++refused) {
                // The label names the run size, voucher count and refused number in any failure
                // message.
                const std::string at = "runs of " + std::to_string(rowsPerRun) + ", " + std::to_string(vouchers) +
                                       " vouchers, refused at " + std::to_string(refused);
                // Both writings run under the same trigger and voucher count, each inside its own
                // rolled-back transaction, so neither sees the other's rows.
                const Outcome byRow = packed(rowsPerRun, VoucherPacker::Writing::EachRowAsItFills, vouchers, refused);
                const Outcome inRuns = packed(rowsPerRun, VoucherPacker::Writing::InRuns, vouchers, refused);
                ASSERT_EQ(inRuns.tables, byRow.tables) << at;
                ASSERT_EQ(inRuns.refusals, byRow.refusals) << at;
                ASSERT_EQ(inRuns.stored, byRow.stored) << at;
            }
        }
    }
}

// A row refused in the middle of a run, by a trigger that keeps the run's
// rows before it (FAIL) or not (ABORT): the refusal is thrown once, and only
// that row's vouchers are missing, from that table alone; no row stands twice.
TEST_F(VoucherPackingTest, ARowRefusedInARunIsTheOnlyOneMissing)
{
    // The refused row "3001 3002 3003" lies well inside the load, so it is written in the middle
    // of a run.
    constexpr qint64 kVouchers = 5000;
    for (const char* how : {"ABORT", "FAIL"}) {
        // Each pass clears the tables. Dropping the earlier trigger lets the second pass create it
        // again with the other RAISE action.
        for (const VoucherTable& t : VoucherTables()) db().exec(QStringLiteral("DELETE FROM %1").arg(t.name));
        db().execScript(QStringLiteral("DROP TRIGGER IF EXISTS refuse; "
                                       "CREATE TRIGGER refuse BEFORE INSERT ON LoadedPin_Suppl WHEN NEW.counta = 3001 "
                                       "BEGIN SELECT RAISE(%1, 'row refused'); END;")
                            .arg(QLatin1String(how)));
        // The transaction is never committed, so it rolls back when the pass ends; the next pass
        // also starts from emptied tables.
        Transaction tx(db());
        VoucherPacker p(db());
        p.BeginLoadBatch(batch());
        const QStringList refusals = packPastRefusals(p, kVouchers);
        // Exactly one refusal is thrown, whichever way the trigger treats the run's earlier rows.
        EXPECT_EQ(refusals, QStringList{QStringLiteral("row refused")}) << how;
        const QStringList threes = RowsOf(db(), QStringLiteral("LoadedPin_Suppl"), 3);
        // 5000 vouchers make 1667 three-slot rows; one is refused, leaving 1666.
        EXPECT_EQ(threes.size(), (kVouchers + 2) / 3 - 1) << how;
        EXPECT_FALSE(threes.contains(QStringLiteral("3001 3002 3003"))) << how;
        // removeDuplicates returns how many entries it removed, so 0 means no row was written
        // twice.
        EXPECT_EQ(QStringList(threes).removeDuplicates(), 0) << how;
        // LoadedPin keeps all 2500 rows and LoadedPin_Suppl_2 all 1250.
        EXPECT_EQ(RowsOf(db(), QStringLiteral("LoadedPin"), 2).size(), kVouchers / 2) << how;
        EXPECT_EQ(RowsOf(db(), QStringLiteral("LoadedPin_Suppl_2"), 4).size(), kVouchers / 4) << how;
        // Only 3001 to 3003 leave the stored count: 5000 - 3 = 4997.
        EXPECT_EQ(p.stored(), kVouchers - 3) << how;
        // Voucher 3000 ends the row before the refused one, so that row is still present.
        EXPECT_TRUE(p.inSomeTable(3000)) << how;
    }
}

TEST_F(VoucherPackingTest, LoadedPinOnlyLeavesTheOtherTables)
{
    VoucherPacker p(db());
    // LoadedPinOnly writes only the two-slot table; the other two stay empty, as expectTables
    // checks.
    p.BeginLoadBatch(batch(), VoucherPacker::Tables::LoadedPinOnly);
    for (int n = 1; n <= 3; ++n) p.PackVoucher(voucher(n), n);
    p.FinishLoadBatch();
    expectTables({"1 2", "3 -"}, {}, {});
    EXPECT_EQ(p.stored(), 3);
}

// The packer reuses what it made for one voucher (its texts, a denomination
// already bound): every slot must still hold its own voucher's values, through
// changes of denomination, a second load and a last row left half empty.
TEST_F(VoucherPackingTest, EverySlotHoldsItsOwnVouchersValues)
{
    // The denominations repeat, change and include one empty value, so a denomination bound for
    // one voucher can be kept or must be replaced.
    const QStringList denoms{"100", "100", "200", "1500", "1500", "1500", "100", "", "200", "200", "200"};
    auto voucherOf = [&](qint64 n) {
        // The pin is n right-aligned in a field 3n wide, padded with '7': "771" for 1 and "777772"
        // for 2. Each pin is longer than the one before.
        return ParsedVoucher{QStringLiteral("S%1").arg(n), QStringLiteral("PIN-%1").arg(n, n * 3, 10, QLatin1Char('7')),
                             denoms[n - 1]};
    };
    // The second load uses a longer index, so every indexno text grows between the loads.
    for (const QString& index : {QStringLiteral("B7"), QStringLiteral("LONGER-BATCH-NAME")}) {
        VoucherPacker p(db());
        p.BeginLoadBatch(batch(QStringLiteral("MTN"), index));
        for (qint64 n = 1; n <= denoms.size(); ++n) p.PackVoucher(voucherOf(n), n);
        p.FinishLoadBatch();
        // All eleven vouchers must be stored in each load.
        ASSERT_EQ(p.stored(), denoms.size());
    }
    for (const VoucherTable& t : VoucherTables()) {
        const ResultSet r = db().query(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(t.name));
        // Rows per load is eleven divided by the slots, rounded up: 6, 4 and 3.
        const int rowsPerLoad = (static_cast<int>(denoms.size()) + t.slots - 1) / t.slots;
        ASSERT_EQ(r.size(), 2 * rowsPerLoad) << t.name;
        for (int row = 0; row < r.size(); ++row) {
            const QString index = r.text(row, QStringLiteral("indexrt"));
            for (int k = 0; k < t.slots; ++k) {
                // The row's place within its load gives n. In the three-slot table, row 5 is the
                // second load's row 1, so slot 2 holds 1*3 + 2 + 1 = 6.
                const qint64 n = (row % rowsPerLoad) * t.slots + k + 1;
                // Slots past voucher 11 in a last, partly filled row are not checked.
                if (n > denoms.size()) break;
                const ParsedVoucher v = voucherOf(n);
                const QString at = QStringLiteral("%1 row %2 slot %3").arg(t.name).arg(row).arg(k);
                EXPECT_EQ(r.text(row, SlotColumn(QStringLiteral("indexno"), k)), index + QStringLiteral("-%1").arg(n))
                    << at;
                EXPECT_EQ(r.text(row, SlotColumn(QStringLiteral("RPin"), k)), v.pin) << at;
                EXPECT_EQ(r.text(row, SlotColumn(QStringLiteral("serial"), k)), v.serial) << at;
                EXPECT_EQ(r.text(row, SlotColumn(QStringLiteral("denom"), k)), v.denom) << at;
                EXPECT_EQ(r.integer(row, SlotColumn(QStringLiteral("counta"), k)), n) << at;
            }
        }
    }
}

}  // namespace
