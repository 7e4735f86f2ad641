/*
 * Runs LoadPinFile and the database checks around it directly against a program database, with no
 * window. The fixture's load helper writes the bytes to pins.txt and builds a request with a fixed
 * batch. It turns either the outcome or one of two exception types into an Outcome, so that tests
 * compare counts, denomination and error text alike. Other helpers mark all stock printed, list
 * each row's network, index and recency in the order written, and add triggers that make the
 * database refuse chosen rows. Further tests cover recency marking, index and stock checks, the
 * demo files, the batch's date and time text, and which single lines count as vouchers.
 */
#include "loading/PinLoad.h"
#include "vouchers/NewestLoads.h"

#include "LoadingSupport.h"
#include "support/ProgramFixture.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace lv;
using lv::test::AirtelLine;
using lv::test::Lines;
using lv::test::MtnRecord;
using lv::test::RowsOf;

namespace {

class PinLoadTest : public lv::test::ProgramFixture {
protected:
    // The -1 defaults tell a load that threw apart from one that stored or counted nothing.
    struct Outcome {
        qint64 stored = -1;
        qint64 loadcount = -1;
        QString denom;
        qint64 passedOver = -1;
        qint64 alreadyLoaded = -1;
        QString error;
        LoadConflict conflict = LoadConflict::None;
    };
    Outcome load(const QString& network, const QString& index, const QByteArray& bytes, bool range = false,
                 qint64 from = 1, qint64 to = 0)
    {
        // Every load rewrites the same file name, so each call sees only its own bytes.
        PinFile f(writeFile(QStringLiteral("pins.txt"), bytes));
        PinLoadRequest req;
        // The batch is fixed: network, index, a date and a time as stored text, and the loader's
        // name ZAV.
        req.batch = {network, index, QStringLiteral("14/12/2025"), QStringLiteral("09:30:00 AM"),
                     QStringLiteral("ZAV")};
        req.range = range;
        req.from = from;
        req.to = to;
        Outcome o;
        // Only these two exception types become error text; any other escapes and fails the test.
        try {
            const PinLoadOutcome out = LoadPinFile(db(), f, req);
            o.stored = out.stored;
            o.loadcount = out.loadcount;
            o.denom = out.loaddenom;
            o.passedOver = out.passedOver;
            o.alreadyLoaded = out.alreadyLoaded;
            o.conflict = out.conflict;
        } catch (const DbError& e) {
            o.error = e.description();
        } catch (const NothingStored& e) {
            o.error = e.message();
        }
        return o;
    }
    // The network's stock is printed, so it may take a new batch.
    void printAll() { db().exec(QStringLiteral("UPDATE LoadedPin SET pstatus = 'Printed'")); }
    QStringList recency(const QString& table)
    {
        // Rows come in rowid order, that is, in the order written, each as network:index:recency.
        const ResultSet r =
            db().query(QStringLiteral("SELECT tnetwork || ':' || indexrt || ':' || lstatus AS s FROM %1 ORDER BY rowid")
                           .arg(table));
        QStringList out;
        for (int i = 0; i < r.size(); ++i) out << r.text(i, QStringLiteral("s"));
        return out;
    }
    // The database refuses the rows of a table that start with these running numbers.
    void refuseInsert(const char* table, const char* countas)
    {
        // One trigger per table, named after it; countas is pasted into an IN list, so "5, 6"
        // refuses rows starting at either number.
        db().execScript(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE INSERT ON %1 WHEN NEW.counta IN (%2) "
                                       "BEGIN SELECT RAISE(ABORT, 'row refused'); END;")
                            .arg(QLatin1String(table), QLatin1String(countas)));
    }
};

TEST_F(PinLoadTest, LoadAllStoresEveryAcceptedUnitAndAgesTheNetworksEarlierBatch)
{
    // A1 gets three Airtel vouchers and G1 one Glo voucher, and then all stock is marked printed.
    load(QStringLiteral("AIRTEL"), QStringLiteral("A1"), Lines(1, 3, [](int n) { return AirtelLine(n); }));
    load(QStringLiteral("GLO"), QStringLiteral("G1"),
         QByteArray("X,end_date=\"31/12/"
                    "2027\",pin=\"12345\",scnum=\"6789012345\",senum=\"000000000000001\",SCRPREF=\"200\",S=\"0\";\n"));
    printAll();
    // LF line ends, a refused line in the middle and no end after the last line.
    const QByteArray file = AirtelLine(4) + "\n" + "short\n" + AirtelLine(5) + "\n" + AirtelLine(6, "0001000");
    const Outcome o = load(QStringLiteral("AIRTEL"), QStringLiteral("A2"), file);
    EXPECT_EQ(o.error, QString());
    // Vouchers 4, 5 and 6 are stored and the short line is passed over; the denomination is that
    // of voucher 6.
    EXPECT_EQ(o.stored, 3);
    EXPECT_EQ(o.loadcount, 3);
    EXPECT_EQ(o.denom, QStringLiteral("1000"));
    // The new AIRTEL batch ages A1's rows in LoadedPin only, and GLO's batch is left Latest.
    EXPECT_EQ(recency(QStringLiteral("LoadedPin")), QStringList({"AIRTEL:A1:Older", "AIRTEL:A1:Older", "GLO:G1:Latest",
                                                                 "AIRTEL:A2:Latest", "AIRTEL:A2:Latest"}));
    // LoadedPin_Suppl holds one row per batch here and keeps A1 Latest.
    EXPECT_EQ(recency(QStringLiteral("LoadedPin_Suppl")),
              QStringList({"AIRTEL:A1:Latest", "GLO:G1:Latest", "AIRTEL:A2:Latest"}));
    const ResultSet r = db().query(QStringLiteral("SELECT * FROM LoadedPin WHERE indexrt = 'A2' ORDER BY rowid"));
    // The row's second voucher is numbered 2 within batch A2, whatever its place in the file.
    EXPECT_EQ(r.text(0, QStringLiteral("indexno1")), QStringLiteral("A2-2"));
    EXPECT_EQ(r.text(0, QStringLiteral("RPin1")), QStringLiteral("7000-0000-0000-0005"));
    EXPECT_EQ(r.text(1, QStringLiteral("denom")), QStringLiteral("1000"));
    EXPECT_EQ(r.text(1, QStringLiteral("loadby")), QStringLiteral("ZAV"));
}

TEST_F(PinLoadTest, ALoadThatStoresNothingChangesNothing)
{
    // M1 becomes the network's Latest batch, and every case below must leave it so.
    load(QStringLiteral("MTN"), QStringLiteral("M1"), Lines(1, 2, [](int n) { return MtnRecord(n); }));
    printAll();
    // The binary case is refused as not plain text, so only its error is compared; the range case
    // reads four units, yet none of them falls within 5 to 10.
    const struct {
        const char* name;
        QByteArray bytes;
        bool range;
        qint64 from, to;
        qint64 loadcount;
        QString error;
    } cases[] = {
        {"empty file", QByteArray(), false, 1, 0, 0, {}},
        {"only refused units", "TOTAL,2\r\n\r\nabc", false, 1, 0, 0, {}},
        {"binary",
         QByteArray("\x7f"
                    "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0",
                    16) +
             QByteArray(500, '\0'),
         false, 1, 0, 0, kNotPlainTextPinFile},
        {"range past the end", Lines(1, 4, [](int n) { return MtnRecord(n); }), true, 5, 10, 4, {}},
    };
    for (const auto& c : cases) {
        const Outcome o = load(QStringLiteral("MTN"), QStringLiteral("M2"), c.bytes, c.range, c.from, c.to);
        EXPECT_EQ(o.error, c.error) << c.name;
        if (c.error.isEmpty()) {
            EXPECT_EQ(o.stored, 0) << c.name;
            EXPECT_EQ(o.loadcount, c.loadcount) << c.name;
        }
        // Nothing stored means M1 is not marked older.
        EXPECT_EQ(recency(QStringLiteral("LoadedPin")), QStringList({"MTN:M1:Latest"})) << c.name;
    }
}

TEST_F(PinLoadTest, RangeStoresOnlyItsRunningNumbersButReadsTheWholeFile)
{
    // The second line is a record with "junk," in front of it.
    const QByteArray file = MtnRecord(1) + "\r\n" + "junk," + MtnRecord(2) + "\r\n" +
                            Lines(3, 10, [](int n) { return MtnRecord(n, n == 10 ? "000000500" : "000000100"); });
    const Outcome o = load(QStringLiteral("MTN"), QStringLiteral("R"), file, true, 3, 5);
    // The range 3 to 5 stores vouchers 3, 4 and 5, while loadcount shows that the whole file was
    // read.
    EXPECT_EQ(o.stored, 3);
    EXPECT_EQ(o.loadcount, 10);
    // The denomination of the vouchers stored, not of the file's last line.
    EXPECT_EQ(o.denom, QStringLiteral("100"));
    EXPECT_EQ(o.passedOver, 1);
    // Two vouchers per row: (3, 4), then 5 with an empty slot.
    EXPECT_EQ(RowsOf(db(), QStringLiteral("LoadedPin"), 2), QStringList({"3 4", "5 -"}));
    // The supplementary row is named after its first voucher, R-3.
    EXPECT_EQ(db().query(QStringLiteral("SELECT indexno FROM LoadedPin_Suppl")).text(0, QStringLiteral("indexno")),
              QStringLiteral("R-3"));
}

TEST_F(PinLoadTest, RefusedRowStopsAnMtnRangeLoadAndKeepsWhatItWrote)
{
    // LoadedPin refuses the row that would start at voucher 5.
    refuseInsert("LoadedPin", "5");
    const Outcome o =
        load(QStringLiteral("MTN"), QStringLiteral("R"), Lines(1, 10, [](int n) { return MtnRecord(n); }), true, 3, 8);
    EXPECT_EQ(o.error, QStringLiteral("row refused"));
    // The tables hold two, three and four vouchers per row; the rows already written stay,
    // reaching voucher 6 in the other two tables.
    EXPECT_EQ(RowsOf(db(), QStringLiteral("LoadedPin"), 2), QStringList({"3 4"}));
    EXPECT_EQ(RowsOf(db(), QStringLiteral("LoadedPin_Suppl"), 3), QStringList({"3 4 5", "6 - -"}));
    EXPECT_EQ(RowsOf(db(), QStringLiteral("LoadedPin_Suppl_2"), 4), QStringList({"3 4 5 6"}));
}

TEST_F(PinLoadTest, RefusedRowIsPassedOverElsewhereAndNotCountedAsLoaded)
{
    // Within this range the four-voucher rows of Suppl_2 start at 2 and 6, so only the row holding
    // 6 to 9 is refused; the 5 matters for the MTN load below.
    refuseInsert("LoadedPin_Suppl_2", "5, 6");
    Outcome o = load(QStringLiteral("AIRTEL"), QStringLiteral("A"), Lines(1, 10, [](int n) { return AirtelLine(n); }),
                     true, 2, 9);
    EXPECT_EQ(o.error, QString());
    // The load still ends without error, and stored counts only 2 to 5.
    EXPECT_EQ(o.stored, 4);  // 6 to 9 went missing from one table
    EXPECT_EQ(RowsOf(db(), QStringLiteral("LoadedPin_Suppl_2"), 4), QStringList({"2 3 4 5"}));
    // LoadedPin still took all eight vouchers, 2 to 9, in four rows.
    EXPECT_EQ(RowsOf(db(), QStringLiteral("LoadedPin"), 2).size(), 4);

    // The MTN load of six would put 1 to 4 and 5 to 6 into Suppl_2; the row starting at 5 is
    // refused, so 4 count as stored while LoadedPin gains three rows.
    o = load(QStringLiteral("MTN"), QStringLiteral("M"), Lines(1, 6, [](int n) { return MtnRecord(n); }));
    EXPECT_EQ(o.error, QString());
    EXPECT_EQ(o.stored, 4);
    EXPECT_EQ(RowsOf(db(), QStringLiteral("LoadedPin"), 2).size(), 4 + 3);
}

TEST_F(PinLoadTest, FailingRecencyUpdateEndsTheLoadExceptAnMtnLoadAll)
{
    load(QStringLiteral("AIRTEL"), QStringLiteral("A0"), AirtelLine(1));
    // An MTNN batch of one record, and then both networks' stock is printed.
    load(QStringLiteral("MTNN"), QStringLiteral("M0"), "24680246801123456789100\n");
    printAll();
    db().execScript(
        QStringLiteral("CREATE TRIGGER refuse_update BEFORE UPDATE ON LoadedPin "
                       "BEGIN SELECT RAISE(ABORT, 'update refused'); END;"));
    // With updates to LoadedPin refused, a new AIRTEL batch fails when marking A0 older, and so
    // does the MTNN range load after it.
    Outcome o = load(QStringLiteral("AIRTEL"), QStringLiteral("A"), Lines(2, 3, [](int n) { return AirtelLine(n); }));
    EXPECT_EQ(o.error, QStringLiteral("update refused"));
    o = load(QStringLiteral("MTNN"), QStringLiteral("M"), "13579135790123456789100\n", true, 1, 1);
    EXPECT_EQ(o.error, QStringLiteral("update refused"));
    // Neither failed load left any rows behind.
    EXPECT_EQ(recency(QStringLiteral("LoadedPin")), QStringList({"AIRTEL:A0:Latest", "MTNN:M0:Latest"}));
    // An MTNN load of the whole file stores despite the refused update, leaving M0 and M both
    // Latest.
    o = load(QStringLiteral("MTNN"), QStringLiteral("M"), "13579135790123456789100\n");
    EXPECT_EQ(o.error, QString());
    EXPECT_EQ(o.stored, 1);
    EXPECT_EQ(recency(QStringLiteral("LoadedPin")),
              QStringList({"AIRTEL:A0:Latest", "MTNN:M0:Latest", "MTNN:M:Latest"}));
}

TEST_F(PinLoadTest, ReportsTheUnitsReadEveryFewThousandIncludingThoseRefused)
{
    // Every tenth line is no voucher: progress counts what was read, not what was kept.
    const qint64 lines = 2 * kProgressEvery + 100;
    const QByteArray bytes =
        Lines(1, int(lines), [](int n) { return n % 10 == 0 ? QByteArray("no voucher") : AirtelLine(n); });
    PinFile f(writeFile(QStringLiteral("pins.txt"), bytes));
    PinLoadRequest req;
    req.batch = {QStringLiteral("AIRTEL"), QStringLiteral("P1"), QStringLiteral("14/12/2025"),
                 QStringLiteral("09:30:00 AM"), QStringLiteral("ZAV")};
    std::vector<qint64> told;
    // Called with the number of units read so far.
    req.progress = [&](qint64 units) { told.push_back(units); };
    const PinLoadOutcome o = LoadPinFile(db(), f, req);
    // The file is read twice: to check its PINs, then to store them.
    EXPECT_EQ(told, (std::vector<qint64>{kProgressEvery, 2 * kProgressEvery, kProgressEvery, 2 * kProgressEvery}));
    // One line in ten is passed over and the rest are counted.
    EXPECT_EQ(o.loadcount, lines - lines / 10);
    EXPECT_EQ(o.passedOver, lines / 10);
}

// A load works with a small page cache; the connection gets its own back
// whether the load stored its file or nothing.
TEST_F(PinLoadTest, TheConnectionsPageCacheIsGivenBack)
{
    // Reads the connection's cache_size setting back.
    const auto cacheSize = [&] {
        return db().query(QStringLiteral("PRAGMA cache_size")).integer(0, QStringLiteral("cache_size"));
    };
    // In SQLite a negative cache_size is a size in KiB, here 32768 KiB.
    db().execScript(QStringLiteral("PRAGMA cache_size = -32768;"));
    EXPECT_EQ(
        load(QStringLiteral("AIRTEL"), QStringLiteral("C1"), Lines(1, 3, [](int n) { return AirtelLine(n); })).stored,
        3);
    EXPECT_EQ(cacheSize(), -32768);

    printAll();
    // RAISE(ROLLBACK) ends the load's transaction from inside the insert, and the setting must
    // still come back.
    db().execScript(
        QStringLiteral("CREATE TRIGGER give_up BEFORE INSERT ON LoadedPin "
                       "BEGIN SELECT RAISE(ROLLBACK, 'refused'); END;"));
    EXPECT_FALSE(load(QStringLiteral("AIRTEL"), QStringLiteral("C2"), AirtelLine(4)).error.isEmpty());
    EXPECT_EQ(cacheSize(), -32768);
}

TEST_F(PinLoadTest, IndexAndStockChecks)
{
    // The index is stored with its spaces and case as typed.
    load(QStringLiteral("ETISALAT"), QStringLiteral(" Ab.1 "),
         "123456789012345,77123456789,0000000200,00000,31/12/2027\n");
    // The lookup trims and ignores case, so aB.1 and "  AB.1" match while Ab.12 does not; there is
    // no prefix matching.
    EXPECT_TRUE(IndexInUse(db(), QStringLiteral("aB.1")));
    EXPECT_TRUE(IndexInUse(db(), QStringLiteral("  AB.1")));
    EXPECT_FALSE(IndexInUse(db(), QStringLiteral("Ab.12")));
    // All spaces match nothing while no blank index is stored.
    EXPECT_FALSE(IndexInUse(db(), QStringLiteral("   ")));
    // The stock check is per network and is cleared by printing.
    EXPECT_TRUE(HasUnprintedStock(db(), QStringLiteral("ETISALAT")));
    EXPECT_FALSE(HasUnprintedStock(db(), QStringLiteral("GLO")));
    db().exec(QStringLiteral("UPDATE LoadedPin SET pstatus = 'Printed'"));
    EXPECT_FALSE(HasUnprintedStock(db(), QStringLiteral("ETISALAT")));

    load(QStringLiteral("GLO"), QStringLiteral("  "),
         "X,end_date=\"31/12/2027\",pin=\"12345\",scnum=\"6789012345\",senum=\"000000000000001\",SCRPREF=\"200\"\n");
    // Once a blank index exists, a typed blank matches it.
    EXPECT_TRUE(IndexInUse(db(), QStringLiteral(" ")));
}

// The check steps from one distinct batch index to the next: every batch is
// seen, whatever its place in the order and however its letters are cased.
// Only the network's newest batches are marked older, whatever their rows'
// status, including a second one left "Latest" by a load that could not mark
// its predecessor.
TEST_F(PinLoadTest, MarkingOlderReachesEveryNewestBatchOfTheNetworkAlone)
{
    // Three vouchers of their own for each batch.
    int next = 1;
    // Each call yields the next three Airtel lines: 1 to 3, then 4 to 6, then 7 to 9.
    const auto three = [&next] {
        next += 3;
        return Lines(next - 3, next - 1, [](int n) { return AirtelLine(n); });
    };
    for (const char* index : {"A1", "A2"}) {
        ASSERT_EQ(load(QStringLiteral("AIRTEL"), QLatin1String(index), three()).stored, 3) << index;
        printAll();
    }
    ASSERT_EQ(
        load(QStringLiteral("GLO"), QStringLiteral("G1"),
             QByteArray(
                 "X,end_date=\"31/12/"
                 "2027\",pin=\"12345\",scnum=\"6789012345\",senum=\"000000000000001\",SCRPREF=\"200\",S=\"0\";\n"))
            .stored,
        1);
    ASSERT_EQ(load(QStringLiteral("AIRTEL"), QStringLiteral("A3"), three()).stored, 3);
    // A1 is made Latest again with a status of another kind, and one A3 row is printed, so that
    // neither status nor printing hides a newest batch.
    db().exec(QStringLiteral(
        "UPDATE LoadedPin SET lstatus = 'Latest', pstatus = 'Held', pstatus1 = 'Held' WHERE indexrt = 'A1'"));
    db().exec(QStringLiteral("UPDATE LoadedPin SET pstatus = 'Printed' WHERE indexrt = 'A3' AND counta = 1"));
    QStringList newest = NewestBatches(db(), QStringLiteral("AIRTEL"));
    newest.sort();
    EXPECT_EQ(newest, QStringList({"A1", "A3"}));
    // Four rows change: two of A1 and two of A3; A2's rows were already Older and GLO's are left
    // as they are.
    EXPECT_EQ(MarkNetworkOlder(db(), QStringLiteral("AIRTEL")), 4);
    EXPECT_EQ(recency(QStringLiteral("LoadedPin")),
              QStringList({"AIRTEL:A1:Older", "AIRTEL:A1:Older", "AIRTEL:A2:Older", "AIRTEL:A2:Older", "GLO:G1:Latest",
                           "AIRTEL:A3:Older", "AIRTEL:A3:Older"}));
    // No AIRTEL batch is newest after the marking.
    EXPECT_EQ(NewestBatches(db(), QStringLiteral("AIRTEL")), QStringList());
    EXPECT_EQ(NewestBatches(db(), QStringLiteral("GLO")), QStringList({"G1"}));
}

TEST_F(PinLoadTest, TheIndexCheckSeesEveryBatch)
{
    int n = 0;
    for (const char* index : {"B2", " b1", "a3 ", "b10", "Z", "A"}) {
        const Outcome o =
            load(QStringLiteral("ETISALAT"), QString::fromLatin1(index),
                 QStringLiteral("12345678901234%1,7712345678%1,0000000200,00000,31/12/2027\n").arg(++n).toLatin1());
        ASSERT_EQ(o.stored, 1) << index;
        db().exec(QStringLiteral("UPDATE LoadedPin SET pstatus = 'Printed'"));
    }
    // Batches of several networks, unprinted, printed and of a status of
    // another program's: the check walks each kind of row.
    db().exec(QStringLiteral("UPDATE LoadedPin SET pstatus = 'Unused', tnetwork = 'MTN' WHERE indexrt = 'B2'"));
    db().exec(QStringLiteral("UPDATE LoadedPin SET tnetwork = 'GLO' WHERE indexrt IN ('a3 ', 'A')"));
    db().exec(QStringLiteral("UPDATE LoadedPin SET pstatus = 'Held' WHERE indexrt IN ('Z', 'b10')"));
    const struct {
        const char* typed;
        bool inUse;
    } cases[] = {{"b2", true},  {"B1", true}, {" A3", true}, {"B10 ", true}, {"z", true},
                 {" a ", true}, {"b", false}, {"B3", false}, {"a30", false}, {"", false}};
    // Matches trim and ignore case across networks and statuses; b, B3 and a30 match no batch, and
    // an empty entry matches nothing.
    for (const auto& c : cases) EXPECT_EQ(IndexInUse(db(), QString::fromLatin1(c.typed)), c.inUse) << c.typed;
}

}  // namespace

namespace {

// The demo files shipped beside the program load whole under their network.
TEST_F(PinLoadTest, EveryDemoFileLoadsWhole)
{
    // Each demo file is expected to hold twelve vouchers, all stored.
    const std::pair<const char*, const char*> files[] = {
        {"mtn-10-digit.txt", "MTNN"},
        {"mtn-16-digit-pin.txt", "MTN"},
        {"mtn-17-digit-pin.txt", "MTN"},
        {"mtn-17-digit-pin-long-serial.txt", "MTN"},
        {"airtel.txt", "AIRTEL"},
        {"9mobile.txt", "ETISALAT"},
        {"glo.txt", "GLO"},
        {"visafone.txt", "VISAFONE"},
    };
    int batch = 0;
    for (const auto& [name, network] : files) {
        QFile demo(lv::test::SourceFolder() + QStringLiteral("/data/pins/") + QLatin1String(name));
        ASSERT_TRUE(demo.open(QIODevice::ReadOnly)) << name;
        printAll();
        // Each file gets its own batch index: DEMO1, DEMO2 and so on.
        const Outcome o = load(QLatin1String(network), QStringLiteral("DEMO%1").arg(++batch), demo.readAll());
        EXPECT_EQ(o.error, QString()) << name;
        EXPECT_EQ(o.stored, 12) << name;
        EXPECT_EQ(o.loadcount, 12) << name;
    }
}

// A load's date and time are one reading of the clock, written as stored.
struct MomentCase {
    const char* name;
    // The single clock reading handed to BatchLoadedAt.
    QDateTime now;
    const char* ldate;
    const char* ltime;
};

// Makes gtest print the case name rather than the struct's bytes.
void PrintTo(const MomentCase& c, std::ostream* os) { *os << c.name; }

class BatchMoment : public ::testing::TestWithParam<MomentCase> {};

TEST_P(BatchMoment, DateAndTimeComeFromTheOneReading)
{
    const MomentCase& c = GetParam();
    // The index is kept untrimmed in the batch.
    const LoadBatch b = BatchLoadedAt(QStringLiteral("MTN"), QStringLiteral(" M1 "), QStringLiteral("ZAV"), c.now);
    EXPECT_EQ(b.ldate, QLatin1String(c.ldate));
    EXPECT_EQ(b.ltime, QLatin1String(c.ltime));
    EXPECT_EQ(b.network, QStringLiteral("MTN"));
    EXPECT_EQ(b.indexrt, QStringLiteral(" M1 "));
    EXPECT_EQ(b.loadby, QStringLiteral("ZAV"));
}

// The year's last millisecond shows 11:59:59 PM, because milliseconds are dropped rather than
// rounded into the next day, and 11:59:59.500 likewise stays AM; midnight is 12 AM, noon is 12 PM,
// and a leap day is written as given.
INSTANTIATE_TEST_SUITE_P(
    Moments, BatchMoment,
    ::testing::Values(MomentCase{"LastMomentOfTheYear", QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 999)),
                                 "31/12/2026", "11:59:59 PM"},
                      MomentCase{"Midnight", QDateTime(QDate(2027, 1, 1), QTime(0, 0)), "01/01/2027", "12:00:00 AM"},
                      MomentCase{"BeforeNoon", QDateTime(QDate(2027, 2, 28), QTime(11, 59, 59, 500)), "28/02/2027",
                                 "11:59:59 AM"},
                      MomentCase{"Noon", QDateTime(QDate(2028, 2, 29), QTime(12, 0)), "29/02/2028", "12:00:00 PM"}),
    [](const ::testing::TestParamInfo<MomentCase>& info) { return std::string(info.param.name); });

}  // namespace

// A line among vouchers, and what the load makes of it: only a PIN and a
// serial of digits are a voucher; what is not is passed over and counted,
// a blank line only skipped.
struct LineCase {
    const char* name;
    QByteArray line;
    qint64 stored;  // of the three lines
    qint64 passedOver;
    // Most lines trip no duplicate check, hence the default of 0.
    qint64 alreadyLoaded = 0;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

// Combines the fixture with a parameter so that each case can use load().
class LoadLineTest : public PinLoadTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LoadLineTest, OnlyVouchersAreStoredAndTheRestIsCounted)
{
    const LineCase& c = GetParam();
    // The case's line sits between two good Airtel lines, each ended by CR LF.
    const Outcome o = load(QStringLiteral("AIRTEL"), QStringLiteral("A"),
                           AirtelLine(1) + "\r\n" + c.line + "\r\n" + AirtelLine(2) + "\r\n");
    EXPECT_EQ(o.error, QString());
    EXPECT_EQ(o.stored, c.stored);
    EXPECT_EQ(o.passedOver, c.passedOver);
    EXPECT_EQ(o.alreadyLoaded, c.alreadyLoaded);
    // Nothing but digits and the grouping dashes is stored as a PIN or serial.
    const ResultSet r = db().query(QStringLiteral("SELECT RPin, serial, RPin1, serial1 FROM LoadedPin_Suppl_2"));
    for (int i = 0; i < r.size(); ++i)
        for (const char* column : {"RPin", "serial", "RPin1", "serial1"})
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^([0-9-]+| )$")).match(r.text(i, column)).hasMatch())
                << column << ": " << r.text(i, column).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    AirtelLines, LoadLineTest,
    ::testing::Values(LineCase{"Heading", "PIN,Serial,Amount,Batch No.,Expiry Date of card", 2, 1},
                      LineCase{"Blank", "", 2, 0}, LineCase{"Blanks", "   \t ", 2, 0},
                      LineCase{"Total", "TOTAL,2", 2, 1},
                      LineCase{"LettersInThePin", "12345678ABCDEFGH,00000000000077,0000100,00000,31/12/2027", 2, 1},
                      LineCase{"LetterInTheSerial", "1234567812345678,0000000000007O,0000100,00000,31/12/2027", 2, 1},
                      LineCase{"DashesInThePin", "1234-5678-1234-5,00000000000077,0000100,00000,31/12/2027", 2, 1},
                      LineCase{"SerialInQuotes", "1234567812345678,\"0000000000077\",0000100,00000,31/12/2027", 2, 1},
                      // A PIN is stored once, and a serial once in its network.
                      LineCase{"RepeatedLine", AirtelLine(1), 2, 0, 1},
                      LineCase{"RepeatedPinUnderAnotherSerial", AirtelLine(1).left(16) + AirtelLine(9).mid(16), 2, 0,
                               1},
                      LineCase{"RepeatedSerialWithAnotherPin", AirtelLine(9).left(16) + AirtelLine(2).mid(16), 2, 0, 1},
                      LineCase{"OtherDenomination", AirtelLine(3, "0000200"), 3, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A file of another network's layout stores nothing, and its load says
// neither a count nor a denomination of an earlier load.
TEST_F(PinLoadTest, AFileOfAnotherNetworkStoresNothing)
{
    // A first batch sets the denomination to 200, so a value left over from it would show.
    const Outcome first = load(QStringLiteral("AIRTEL"), QStringLiteral("A"), AirtelLine(1, "0000200"));
    ASSERT_EQ(first.denom, QStringLiteral("200"));
    printAll();
    const Outcome o =
        load(QStringLiteral("AIRTEL"), QStringLiteral("B"), Lines(1, 5, [](int n) { return MtnRecord(n); }));
    EXPECT_EQ(o.stored, 0);
    EXPECT_EQ(o.loadcount, 0);
    // All five MTN records are passed over under AIRTEL.
    EXPECT_EQ(o.passedOver, 5);
    EXPECT_EQ(o.denom, QString());
    // Nothing is stored, so A stays Latest.
    EXPECT_EQ(recency(QStringLiteral("LoadedPin")), QStringList({"AIRTEL:A:Latest"}));
}
