// A flush never gives back the key of a sold PIN: whatever order loads,
// prints and flushes come in, and whether the database was marked printed
// as this program marks it (every slot of every table) or as an older
// program did (slots 0 and 1 only, slots 2 and 3 of the supplementary
// tables left "Unused"). And a flush stopped at any step changes nothing.
#include "AdminFixture.h"
#include "admin/VoucherFlush.h"
#include "loading/PinLoad.h"
#include "printing/PendingRuns.h"
#include "printing/VoucherMarking.h"
#include "support/VoucherRows.h"
#include "vouchers/PinRegister.h"
#include "vouchers/VoucherSchema.h"

#include <QCryptographicHash>
#include <map>
#include <random>
#include <set>

namespace lv::test {
namespace {

using namespace lv::admin;

const QString kAirtel = QStringLiteral("AIRTEL");

// Line n of the dealer's AIRTEL files: a PIN and a serial of its own.
QString PinOf(int n) { return QStringLiteral("7%1").arg(n, 15, 10, QLatin1Char('0')); }
QString SerialOf(int n) { return QStringLiteral("%1").arg(n, 14, 10, QLatin1Char('0')); }
QByteArray Line(int n)
{
    return (PinOf(n) + QLatin1Char(',') + SerialOf(n) + QStringLiteral(",0000100,00000,31/12/2027")).toLatin1();
}

QByteArray FileOf(const std::vector<int>& lines)
{
    QByteArray out;
    for (int n : lines) out += Line(n) + "\r\n";
    return out;
}

std::vector<int> Range(int from, int to)
{
    std::vector<int> out;
    for (int n = from; n <= to; ++n) out.push_back(n);
    return out;
}

std::vector<qint64> Range64(qint64 from, qint64 to)
{
    std::vector<qint64> out;
    for (qint64 n = from; n <= to; ++n) out.push_back(n);
    return out;
}

enum class Marks { New, Older };

class FlushRegisterFixture : public AdminFixture {
protected:
    PinLoadOutcome load(const QString& batch, const std::vector<int>& lines)
    {
        PinFile file(writeFile(QStringLiteral("pins.txt"), FileOf(lines)));
        PinLoadRequest request;
        request.batch = {kAirtel, batch, QStringLiteral("14/12/2026"), QStringLiteral("09:00:00 AM"),
                         QStringLiteral("ZAV")};
        return LoadPinFile(db(), file, request);
    }

    // Marks vouchers of a batch printed: as this program does, or as the
    // older program did (slots 0 and 1 of every table, with who printed them;
    // slots 2 and 3 never).
    void print(Marks marks, const QString& batch, const std::vector<qint64>& numbers)
    {
        if (marks == Marks::New) {
            std::vector<printing::VoucherKey> keys;
            for (qint64 n : numbers) keys.push_back({kAirtel, batch, n});
            printing::MarkVouchersPrinted(db(), keys, QStringLiteral("ZAV"));
            return;
        }
        Transaction tx(db());
        for (const VoucherTable& table : VoucherTables())
            for (qint64 n : numbers)
                for (int k = 0; k < 2; ++k)
                    db().exec(
                        QStringLiteral("UPDATE %1 SET %2 = 'Printed', %3 = 'ZAV' WHERE tnetwork = ? AND "
                                       "indexrt = ? AND %4 = ? AND %2 = 'Unused'")
                            .arg(table.name, SlotColumn(QStringLiteral("pstatus"), k),
                                 SlotColumn(QStringLiteral("printedby"), k), SlotColumn(QStringLiteral("counta"), k)),
                        {kAirtel, batch, n});
        tx.commit();
    }

    bool pinKept(int n) { return RegisteredCopies(db(), KeyKind::Pin, PinKey(PinOf(n))) > 0; }
    bool serialKept(int n) { return RegisteredCopies(db(), KeyKind::Serial, SerialKey(kAirtel, SerialOf(n))) > 0; }

    // Every voucher of every table: table, batch, number, status.
    std::set<std::tuple<int, QString, qint64, QString>> copies()
    {
        std::set<std::tuple<int, QString, qint64, QString>> out;
        int t = 0;
        for (const VoucherTable& table : VoucherTables()) {
            for (int k = 0; k < table.slots; ++k) {
                const ResultSet r = db().query(QStringLiteral("SELECT indexrt, %1 AS n, %2 AS s FROM %3 WHERE %1 > 0")
                                                   .arg(SlotColumn(QStringLiteral("counta"), k),
                                                        SlotColumn(QStringLiteral("pstatus"), k), table.name));
                for (int i = 0; i < r.size(); ++i)
                    out.insert({t, r.text(i, "indexrt"), r.integer(i, "n"), r.text(i, "s")});
            }
            ++t;
        }
        return out;
    }
};

// ---------------------------------------------------------------------------
// A batch of six, printed in part or whole, flushed in either order: loaded
// again afterwards, exactly its unprinted PINs are stored.

struct OrderCase {
    const char* name;
    Marks marks;
    std::vector<qint64> printed;
    FlushMode first;
    bool all;
};
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class FlushOrderTest : public FlushRegisterFixture, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(FlushOrderTest, OnlyTheUnprintedPinsLoadAgain)
{
    const OrderCase& c = GetParam();
    ASSERT_EQ(load(QStringLiteral("A1"), Range(1, 6)).stored, 6);
    print(c.marks, QStringLiteral("A1"), c.printed);
    const FlushMode second = c.first == FlushMode::Printed ? FlushMode::Loaded : FlushMode::Printed;
    for (const FlushMode mode : {c.first, second}) {
        const FlushResult r = FlushVouchers(db(), {mode, c.all, kAirtel, QStringLiteral("A1")});
        EXPECT_TRUE(r.openRuns.isEmpty());
        EXPECT_FALSE(r.stopped);
        for (qint64 n : c.printed) {
            EXPECT_TRUE(pinKept(int(n))) << "PIN " << n << " after flushing " << int(mode);
            EXPECT_TRUE(serialKept(int(n))) << "serial " << n << " after flushing " << int(mode);
        }
    }
    EXPECT_EQ(copies(), (std::set<std::tuple<int, QString, qint64, QString>>{}));
    const PinLoadOutcome again = load(QStringLiteral("A2"), Range(1, 6));
    EXPECT_EQ(again.stored, 6 - qint64(c.printed.size()));
    EXPECT_EQ(again.alreadyLoaded, qint64(c.printed.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Orders, FlushOrderTest,
    ::testing::Values(
        OrderCase{"OlderMarksEveryVoucherPrintedFlushPrintedFirst",
                  Marks::Older,
                  {1, 2, 3, 4, 5, 6},
                  FlushMode::Printed,
                  false},
        OrderCase{"OlderMarksEveryVoucherPrintedFlushLoadedFirst",
                  Marks::Older,
                  {1, 2, 3, 4, 5, 6},
                  FlushMode::Loaded,
                  false},
        OrderCase{"OlderMarksTwoToFourPrintedFlushPrintedFirst", Marks::Older, {2, 3, 4}, FlushMode::Printed, false},
        OrderCase{"OlderMarksTwoToFourPrintedFlushLoadedFirst", Marks::Older, {2, 3, 4}, FlushMode::Loaded, false},
        OrderCase{"OlderMarksOutOfOrderFlushingEveryNetwork", Marks::Older, {3, 6, 1}, FlushMode::Printed, true},
        OrderCase{
            "NewMarksEveryVoucherPrintedFlushPrintedFirst", Marks::New, {1, 2, 3, 4, 5, 6}, FlushMode::Printed, false},
        OrderCase{"NewMarksTwoToFourPrintedFlushLoadedFirst", Marks::New, {2, 3, 4}, FlushMode::Loaded, false},
        OrderCase{"NewMarksOutOfOrderFlushingEveryNetwork", Marks::New, {3, 6, 1}, FlushMode::Loaded, true}),
    [](const ::testing::TestParamInfo<OrderCase>& i) { return std::string(i.param.name); });

// The older program left the third and fourth copies of printed vouchers
// "Unused": a flush of printed vouchers takes them too, so none is left to
// print again or to be taken for loaded stock.
TEST_F(FlushRegisterFixture, AFlushOfPrintedVouchersTakesEveryCopyOfThem)
{
    ASSERT_EQ(load(QStringLiteral("A1"), Range(1, 6)).stored, 6);
    print(Marks::Older, QStringLiteral("A1"), {1, 2, 3, 4, 5, 6});
    ASSERT_TRUE(HasStockToFlush(db(), FlushMode::Loaded));  // the copies left "Unused"
    const FlushResult r = FlushVouchers(db(), {FlushMode::Printed, false, kAirtel, QStringLiteral("A1")});
    EXPECT_EQ(r.rows, (std::array<qint64, 3>{3, 2, 2}));
    EXPECT_EQ(copies(), (std::set<std::tuple<int, QString, qint64, QString>>{}));
    EXPECT_FALSE(HasStockToFlush(db(), FlushMode::Loaded));
}

// A print run not yet settled may hold a voucher LoadedPin still calls
// "Unused" while another table marks it printed: the flush of printed
// vouchers, which would take that copy, waits for the run, as a flush of
// loaded vouchers does.
TEST_F(FlushRegisterFixture, AFlushTakingUnusedCopiesWaitsForAPrintRunNotYetSettled)
{
    ASSERT_EQ(load(QStringLiteral("A1"), Range(1, 6)).stored, 6);
    db().exec(QStringLiteral("UPDATE LoadedPin_Suppl SET pstatus2 = 'Printed' WHERE counta2 = 3"));
    printing::WriteDownRun(db(), printing::RunKind::Print, AsShown(db(), {{kAirtel, QStringLiteral("A1"), 3}}),
                           QStringLiteral("ZAV"), QStringLiteral("AIRTEL run #1"),
                           RunExit{PreviewOutcome::Printed, QStringLiteral("Shop"), {}, {}, {}, false});
    const auto before = copies();
    const FlushResult r = FlushVouchers(db(), {FlushMode::Printed, false, kAirtel, QStringLiteral("A1")});
    EXPECT_EQ(r.openRuns.size(), 1);
    EXPECT_EQ(r.total(), 0);
    EXPECT_EQ(copies(), before);
    EXPECT_FALSE(db().inTransaction());
}

// A database the flush of an earlier version left so: the printed
// vouchers' LoadedPin rows gone, their copies the older program left
// "Unused" still in the supplementary tables. Nothing tells whether they
// were sold: their keys stay, while the unprinted voucher beside them,
// which LoadedPin holds, gives its keys back.
TEST_F(FlushRegisterFixture, AVoucherWhoseLoadedPinRowIsGoneKeepsItsKeys)
{
    ASSERT_EQ(load(QStringLiteral("A1"), Range(1, 8)).stored, 8);
    print(Marks::Older, QStringLiteral("A1"), Range64(1, 6));
    // What the earlier flush of printed vouchers left.
    Transaction tx(db());
    db().exec(QStringLiteral("DELETE FROM LoadedPin WHERE pstatus = 'Printed'"));
    for (const VoucherTable& table : VoucherTables()) {
        if (&table == &MainVoucherTable()) continue;
        for (int k = 0; k < 2; ++k)
            db().exec(QStringLiteral("UPDATE %1 SET %2 = 0 WHERE %3 = 'Printed'")
                          .arg(table.name, SlotColumn(QStringLiteral("counta"), k),
                               SlotColumn(QStringLiteral("pstatus"), k)));
    }
    tx.commit();
    FlushVouchers(db(), {FlushMode::Loaded, false, kAirtel, QStringLiteral("A1")});
    EXPECT_EQ(copies(), (std::set<std::tuple<int, QString, qint64, QString>>{}));
    for (int n = 1; n <= 6; ++n) EXPECT_TRUE(pinKept(n) && serialKept(n)) << n;
    for (int n = 7; n <= 8; ++n) EXPECT_FALSE(pinKept(n) || serialKept(n)) << n;
}

// A stamp is a mark too: a voucher "Unused" everywhere whose printed-by or
// re-printed-by stamp names someone keeps its keys.
TEST_F(FlushRegisterFixture, AStampNamingAPrinterKeepsTheKeys)
{
    ASSERT_EQ(load(QStringLiteral("A1"), Range(1, 4)).stored, 4);
    db().exec(QStringLiteral("UPDATE LoadedPin SET RPrintedby1 = 'ZAV' WHERE counta = 1"));
    db().exec(QStringLiteral("UPDATE LoadedPin_Suppl SET printedby = 'ZAV' WHERE counta = 4"));
    FlushVouchers(db(), {FlushMode::Loaded, false, kAirtel, QStringLiteral("A1")});
    EXPECT_EQ(copies(), (std::set<std::tuple<int, QString, qint64, QString>>{}));
    EXPECT_FALSE(pinKept(1));
    EXPECT_TRUE(pinKept(2));
    EXPECT_FALSE(pinKept(3));
    EXPECT_TRUE(pinKept(4));
}

// A 17-digit load stores in LoadedPin alone: the other tables hold nothing
// of it, and its unprinted vouchers give their keys back.
TEST_F(FlushRegisterFixture, ABatchInLoadedPinAloneGivesBackTheKeysOfItsUnprintedVouchers)
{
    VoucherBatch b =
        NumberedBatch(QStringLiteral("MTN"), QStringLiteral("N1"), 1, 5, QStringLiteral("5100000000000000"));
    b.loadedPinOnly = true;
    WriteVoucherBatch(db(), b);
    printing::MarkVouchersPrinted(db(), {{QStringLiteral("MTN"), QStringLiteral("N1"), 2}}, QStringLiteral("ZAV"));
    for (KeyKind kind : {KeyKind::Pin, KeyKind::Serial})
        db().exec(QStringLiteral("DROP TABLE %1").arg(RegisterTable(kind)));
    FlushVouchers(db(), {FlushMode::Loaded, false, QStringLiteral("MTN"), QStringLiteral("N1")});
    EXPECT_EQ(db().query(QStringLiteral("SELECT count(*) AS n FROM PinRegister")).integer(0, "n"), 1);
    EXPECT_EQ(db().query(QStringLiteral("SELECT count(*) AS n FROM SerialRegister")).integer(0, "n"), 1);
}

// ---------------------------------------------------------------------------
// Stopped at any of its steps, a flush changes nothing.

class FlushStopTest : public FlushRegisterFixture, public ::testing::WithParamInterface<FlushMode> {};

QByteArray Digest(Database& db)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    QStringList tables;
    for (const VoucherTable& t : VoucherTables()) tables << t.name;
    tables << RegisterTables(KeyKind::Pin) << RegisterTables(KeyKind::Serial);
    for (const QString& t : tables) {
        const ResultSet r = db.query(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(t));
        for (int i = 0; i < r.size(); ++i)
            for (const QVariant& v : r.row(i)) h.addData(v.toString().toUtf8() + '\x1f');
    }
    return h.result();
}

TEST_P(FlushStopTest, StoppedAtAnyStepItChangesNothing)
{
    // Loaded in three batches, printed in part with both kinds of marks.
    ASSERT_EQ(load(QStringLiteral("A1"), Range(1, 40)).stored, 40);
    print(Marks::Older, QStringLiteral("A1"), Range64(1, 40));
    ASSERT_EQ(load(QStringLiteral("A2"), Range(41, 90)).stored, 50);
    print(Marks::New, QStringLiteral("A2"), Range64(5, 30));
    LoadBesideUnprinted(db(), kAirtel, [&] { ASSERT_EQ(load(QStringLiteral("A3"), Range(91, 120)).stored, 30); });
    print(Marks::Older, QStringLiteral("A3"), Range64(10, 12));
    const QByteArray before = Digest(db());

    int stopAt = 0;
    for (;; ++stopAt) {
        int calls = 0;
        qint64 lastDone = -1, lastTotal = 0;
        const FlushResult r = FlushVouchers(db(), {GetParam(), true, {}, {}}, [&](qint64 done, qint64 total) {
            EXPECT_GE(done, lastDone);
            EXPECT_LE(done, total);
            lastDone = done;
            lastTotal = total;
            return calls++ < stopAt;
        });
        if (!r.stopped) {
            EXPECT_EQ(lastDone, lastTotal);
            break;
        }
        ASSERT_EQ(Digest(db()), before) << "stopped at step " << stopAt;
        ASSERT_EQ(r.total(), 0);
        ASSERT_FALSE(db().inTransaction());
        ASSERT_LT(stopAt, 1000) << "the flush never ended";
    }
    EXPECT_GT(stopAt, 3) << "a flush of this stock tells its progress more than a few times";
    EXPECT_NE(Digest(db()), before);
}

INSTANTIATE_TEST_SUITE_P(Modes, FlushStopTest, ::testing::Values(FlushMode::Loaded, FlushMode::Printed),
                         [](const ::testing::TestParamInfo<FlushMode>& i) {
                             return i.param == FlushMode::Loaded ? std::string("Loaded") : std::string("Printed");
                         });

// ---------------------------------------------------------------------------
// A seeded round of loads, prints and flushes, on databases marked as this
// program marks them, as the older program did, and both ways at once. A
// model follows every PIN; after each step the census: every PIN ever
// printed keeps its PIN and serial keys in the register, LoadedPin holds
// exactly the vouchers the model holds, no table holds a copy of a voucher
// flushed, and each load stores exactly the PINs neither held nor sold.

class FlushRoundTest : public FlushRegisterFixture {};

TEST_F(FlushRoundTest, NoPrintedPinsKeyEverLeavesTheRegister)
{
    struct Census {
        qint64 loads = 0, stored = 0, refusedAsSold = 0, freedAndStoredAgain = 0, prints = 0, flushes = 0,
               staleCopiesFlushed = 0, soldAndFlushed = 0, soldKeysChecked = 0;
    } census;
    int batches = 0;
    for (unsigned seed = 1; seed <= 24; ++seed) {
        std::mt19937 rng(seed);
        const auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
        // Seeds take turns: new marks, the older program's, both at random.
        const int marking = int(seed % 3);
        for (const VoucherTable& t : VoucherTables()) db().exec(QStringLiteral("DELETE FROM %1").arg(t.name));
        ForgetStoredPins(db());

        struct Held {
            QString batch;
            qint64 number = 0;
            bool printed = false;
        };
        std::map<int, Held> held;  // by line
        std::set<int> sold, freed;
        for (int step = 0; step < 14; ++step) {
            const std::string where = "seed " + std::to_string(seed) + ", step " + std::to_string(step);
            std::set<QString> heldBatches;
            for (const auto& [n, h] : held) heldBatches.insert(h.batch);
            const int what = heldBatches.empty() ? 0 : pick(4);
            if (what == 0) {
                // A file of lines from a small pool, some repeated, some sold or held already.
                std::vector<int> lines;
                const int count = 3 + pick(12);
                for (int i = 0; i < count; ++i) lines.push_back(1 + pick(70));
                const QString batch = QStringLiteral("B%1").arg(++batches);
                std::vector<int> expected;
                std::set<int> seen;
                for (int n : lines) {
                    if (!seen.insert(n).second || held.count(n) || sold.count(n)) continue;
                    expected.push_back(n);
                }
                qint64 refusedAsSold = 0;
                for (int n : std::set<int>(lines.begin(), lines.end()))
                    if (sold.count(n) && !held.count(n)) ++refusedAsSold;
                PinLoadOutcome o;
                LoadBesideUnprinted(db(), kAirtel, [&] { o = load(batch, lines); });
                ASSERT_EQ(o.stored, qint64(expected.size())) << where;
                qint64 number = 0;
                for (int n : expected) {
                    held[n] = {batch, ++number, false};
                    if (freed.count(n)) ++census.freedAndStoredAgain;
                }
                ++census.loads;
                census.stored += o.stored;
                census.refusedAsSold += refusedAsSold;
            } else if (what == 1) {
                // Some unprinted vouchers of a batch printed, in no order.
                std::vector<QString> some(heldBatches.begin(), heldBatches.end());
                const QString batch = some[std::size_t(pick(int(some.size())))];
                std::vector<qint64> numbers;
                for (auto& [n, h] : held)
                    if (h.batch == batch && !h.printed && pick(3) > 0) {
                        numbers.push_back(h.number);
                        h.printed = true;
                        sold.insert(n);
                    }
                const Marks marks = marking == 0   ? Marks::New
                                    : marking == 1 ? Marks::Older
                                                   : (pick(2) ? Marks::New : Marks::Older);
                print(marks, batch, numbers);
                ++census.prints;
            } else {
                const FlushMode mode = pick(2) ? FlushMode::Printed : FlushMode::Loaded;
                const bool all = pick(4) == 0;
                std::vector<QString> some(heldBatches.begin(), heldBatches.end());
                const QString batch = some[std::size_t(pick(int(some.size())))];
                // The "Unused" copies of printed vouchers this flush meets.
                for (const auto& copy : copies()) {
                    const QString& b = std::get<1>(copy);
                    const qint64 number = std::get<2>(copy);
                    if (std::get<3>(copy) != stored::kUnused || (!all && b != batch)) continue;
                    const auto it = std::find_if(held.begin(), held.end(), [&](const auto& e) {
                        return e.second.batch == b && e.second.number == number;
                    });
                    if (it != held.end() && it->second.printed) ++census.staleCopiesFlushed;
                }
                const FlushResult r = FlushVouchers(db(), {mode, all, kAirtel, batch});
                ASSERT_TRUE(r.openRuns.isEmpty()) << where;
                for (auto it = held.begin(); it != held.end();) {
                    const bool inScope = all || it->second.batch == batch;
                    if (inScope && it->second.printed == (mode == FlushMode::Printed)) {
                        if (it->second.printed)
                            ++census.soldAndFlushed;
                        else
                            freed.insert(it->first);
                        it = held.erase(it);
                    } else {
                        ++it;
                    }
                }
                ++census.flushes;
            }

            // The census.
            for (int n : sold) {
                ASSERT_TRUE(pinKept(n)) << where << ": the PIN of sold line " << n << " left the register";
                ASSERT_TRUE(serialKept(n)) << where << ": the serial of sold line " << n << " left the register";
                ++census.soldKeysChecked;
            }
            QStringList inMain, expected;
            const ResultSet r = db().query(QStringLiteral(
                "SELECT indexrt, counta AS n, RPin AS pin, pstatus AS s FROM LoadedPin WHERE counta > 0 UNION ALL "
                "SELECT indexrt, counta1, RPin1, pstatus1 FROM LoadedPin WHERE counta1 > 0"));
            for (int i = 0; i < r.size(); ++i)
                inMain << QStringLiteral("%1/%2 %3 %4")
                              .arg(r.text(i, "indexrt"))
                              .arg(r.integer(i, "n"))
                              .arg(r.text(i, "pin").remove(QLatin1Char('-')), r.text(i, "s"));
            for (const auto& [n, h] : held)
                expected << QStringLiteral("%1/%2 %3 %4")
                                .arg(h.batch)
                                .arg(h.number)
                                .arg(PinOf(n), h.printed ? stored::kPrinted : stored::kUnused);
            inMain.sort();
            expected.sort();
            ASSERT_EQ(inMain, expected) << where;
            std::set<std::pair<QString, qint64>> heldKeys;
            for (const auto& [n, h] : held) heldKeys.insert({h.batch, h.number});
            for (const auto& [t, b, number, status] : copies())
                ASSERT_TRUE(heldKeys.count({b, number}))
                    << where << ": table " << t << " keeps a copy of flushed voucher " << b.toStdString() << "/"
                    << number;
        }
    }
    // The round met what it is for.
    EXPECT_GT(census.loads, 60);
    EXPECT_GT(census.prints, 40);
    EXPECT_GT(census.flushes, 80);
    EXPECT_GT(census.staleCopiesFlushed, 30);
    EXPECT_GT(census.soldAndFlushed, 60);
    EXPECT_GT(census.refusedAsSold, 30);
    EXPECT_GT(census.freedAndStoredAgain, 20);
    std::printf(
        "census: %lld loads storing %lld vouchers, %lld lines refused as sold before, %lld freed and stored "
        "again; %lld prints; %lld flushes meeting %lld \"Unused\" copies of printed vouchers; %lld sold "
        "vouchers flushed; %lld checks of a sold PIN's keys\n",
        census.loads, census.stored, census.refusedAsSold, census.freedAndStoredAgain, census.prints, census.flushes,
        census.staleCopiesFlushed, census.soldAndFlushed, census.soldKeysChecked);
}

}  // namespace
}  // namespace lv::test
