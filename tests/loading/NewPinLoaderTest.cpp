/*
 * Tests for the loader that reads a voucher file and stores its accepted records in LoadedPin, two
 * vouchers to a row. Slot 0 uses counta, RPin, serial and the like, and slot 1 uses the columns
 * ending in 1, where a counta1 of 0 marks an empty slot 1. Each test writes bytes to a file
 * through the fixture's load helper, which calls LoadAllPins when from is 0 and LoadPinRange
 * otherwise, then reads the rows back in insertion order. Parameter tables cover ranges of running
 * numbers and database refusals injected by triggers. They check, per network and mode, whether a
 * load passes over a failed statement or stops, and that no transaction stays open.
 */
#include "support/ProgramFixture.h"

#include "loading/NewPinLoader.h"
#include "loading/PinReading.h"
#include "loading/VoucherPacking.h"

#include <utility>
#include <vector>

namespace lv {
namespace {

// An AIRTEL line of 30 characters or more whose PIN and serial carry n.
QByteArray airtelLine(int n)
{
    // Gives a 42-character line: a 16-digit PIN of 1000000000000000 + n, the serial n padded to 11
    // digits, the 7-digit amount 0000100 and a trailing field. For n = 1 that is
    // "1000000000000001,00000000001,0000100,00000", which the loader stores as PIN
    // "1000-0000-0000-0001" with denomination "100".
    return QStringLiteral("%1,%2,0000100,00000").arg(1000000000000000LL + n).arg(n, 11, 10, QLatin1Char('0')).toLatin1();
}

// Builds a 44-character fixed-width line with no separators: the serial n padded to 16 digits, a
// 17-digit PIN of 10000000000000000 + n, the nine-digit amount 000000200 and two tail characters,
// so every such record stores denomination "200".
QByteArray mtnLine(int n)
{
    return QStringLiteral("%1%2").arg(n, 16, 10, QLatin1Char('0')).arg(10000000000000000LL + n).toLatin1() +
           "000000200XY";
}

// Joins the lines for running numbers 1 to count, each followed by end, so the last line also ends
// with the separator; CRLF unless another end is given.
QByteArray fileOf(int count, QByteArray (*line)(int), const QByteArray& end = "\r\n")
{
    QByteArray b;
    for (int i = 1; i <= count; ++i) b += line(i) + end;
    return b;
}

using Pair = std::pair<qint64, qint64>;  // counta, counta1 (0 = empty slot 1)

class NewPinLoaderTest : public lv::test::ProgramFixture {
protected:
    // Network and index, then the load date, time and loader name that the tests later find in
    // ldate, ltime and loadby of each filled slot.
    LoadBatch batch(const QString& network, const QString& index = QStringLiteral("B1")) const
    {
        return {network, index, QStringLiteral("14/12/2026"), QStringLiteral("03:15:40 PM"), QStringLiteral("ZAV")};
    }

    // A from of 0 means a whole-file load; any other from loads only the accepted records whose
    // running numbers lie between from and to. The result's loaddenom is copied into the fixture
    // so tests can compare it after each load.
    NewPinResult load(const QString& network, const QByteArray& bytes, qint64 from = 0, qint64 to = 0,
                      const QString& index = QStringLiteral("B1"))
    {
        const QString path = writeFile(QStringLiteral("pins.txt"), bytes);
        PinFile file(path);
        NewPinLoader loader(db());
        const auto source = NewPinSource(network, file);
        const NewPinResult r = from == 0 ? loader.LoadAllPins(source, batch(network, index))
                                         : loader.LoadPinRange(source, batch(network, index), from, to);
        loaddenom = r.loaddenom;
        return r;
    }

    // Rows are ordered by id, which follows insertion, so the pairs list the slots in the order
    // the load wrote them; a second element of 0 is an empty slot 1.
    std::vector<Pair> pairs(const QString& index = QStringLiteral("B1"))
    {
        const ResultSet rs =
            db().query(QStringLiteral("SELECT counta, counta1 FROM LoadedPin WHERE indexrt = ? ORDER BY id"), {index});
        std::vector<Pair> out;
        for (int r = 0; r < rs.size(); ++r) out.emplace_back(rs.integer(r, "counta"), rs.integer(r, "counta1"));
        return out;
    }

    // An earlier batch's row with an empty slot 1 (blank texts, counta1 0) and lstatus Latest, so
    // tests can see whether a load marks it Older or puts a new voucher into its free slot.
    void seedRow(const QString& network, const QString& index)
    {
        db().exec(QStringLiteral("INSERT INTO LoadedPin (tnetwork, indexrt, RPin, serial, RPin1, serial1, counta, "
                                 "counta1, pstatus, lstatus) VALUES (?, ?, 'P', 'S', ' ', ' ', 1, 0, 'Printed', "
                                 "'Latest')"),
                  {network, index});
    }

    // Denomination reported by the most recent call to load().
    QString loaddenom;
};

// Each row's texts are written over the last row's and a denomination is
// bound only when it changes: every slot must still hold its own record.
TEST_F(NewPinLoaderTest, EverySlotHoldsItsOwnRecord)
{
    // Repeated amounts leave the denomination unchanged from one record to the next, while 200,
    // 1500 and 0 change it, so a value carried over from an earlier record would show in a later
    // slot.
    const QStringList amounts{"100", "100", "100", "200", "1500", "1500", "100", "100", "0", "200", "200"};
    QByteArray bytes;
    // Serials grow with n, as "7" and n padded to 3n digits: n = 1 gives "7001" and n = 2 gives
    // "7000002", so a shorter text written over a longer one would leave a visible tail. Amounts
    // are padded to 7 digits, so "1500" becomes "0001500".
    for (int n = 1; n <= amounts.size(); ++n)
        bytes += QStringLiteral("%1,%2,%3,XYZ\r\n")
                     .arg(1000000000000000LL + n)
                     .arg(QStringLiteral("7%1").arg(n, 3 * n, 10, QLatin1Char('0')))
                     .arg(amounts[n - 1].rightJustified(7, QLatin1Char('0')))
                     .toLatin1();
    ASSERT_EQ(load(QStringLiteral("AIRTEL"), bytes).stored, amounts.size());
    const ResultSet rs = db().query(QStringLiteral("SELECT * FROM LoadedPin WHERE indexrt = 'B1' ORDER BY id"));
    // Eleven records fill six rows, the last with an empty slot 1.
    ASSERT_EQ(rs.size(), (amounts.size() + 1) / 2);
    for (int row = 0; row < rs.size(); ++row) {
        for (int k = 0; k < 2; ++k) {
            // Running number of the slot: row 1, slot 1 holds n = 4.
            const int n = 2 * row + k + 1;
            if (n > amounts.size()) break;
            const QString suffix = k ? QStringLiteral("1") : QString();
            const QString at = QStringLiteral("row %1 slot %2").arg(row).arg(k);
            EXPECT_EQ(rs.text(row, "indexno" + suffix), QStringLiteral("B1-%1").arg(n)) << at;
            EXPECT_EQ(rs.text(row, "serial" + suffix), QStringLiteral("7%1").arg(n, 3 * n, 10, QLatin1Char('0'))) << at;
            // The stored PIN is grouped with dashes; with the dashes removed it must equal the
            // digits written.
            EXPECT_EQ(rs.text(row, "RPin" + suffix).remove(QLatin1Char('-')), QString::number(1000000000000000LL + n))
                << at;
            // Stored denominations lose leading zeros but keep at least three digits: "0000000" is
            // stored as "000" and "0001500" as "1500".
            EXPECT_EQ(rs.text(row, "denom" + suffix), amounts[n - 1].rightJustified(3, QLatin1Char('0'))) << at;
            EXPECT_EQ(rs.integer(row, "counta" + suffix), n) << at;
        }
    }
}

TEST_F(NewPinLoaderTest, LoadAllPairsAcceptedRecordsAndFillsEveryColumn)
{
    // A refused line between accepted ones takes no running number.
    const NewPinResult r =
        load(QStringLiteral("AIRTEL"), airtelLine(1) + "\nshort,x,ABCD999\n" + airtelLine(2) + "\r" + airtelLine(3));
    // The three accepted lines are separated by an LF, a refused line and a lone CR, and loadcount
    // counts only the accepted ones.
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(r.loadcount, 3);
    EXPECT_EQ(r.stored, 3);
    // Three vouchers fill one row and slot 0 of a second.
    EXPECT_EQ(pairs(), (std::vector<Pair>{{1, 2}, {3, 0}}));
    EXPECT_EQ(loaddenom, QStringLiteral("100"));

    const ResultSet rs = db().query(QStringLiteral("SELECT * FROM LoadedPin ORDER BY id"));
    ASSERT_EQ(rs.size(), 2);
    const std::pair<const char*, const char*> first[] = {{"tnetwork", "AIRTEL"},
                                                         {"indexrt", "B1"},
                                                         {"indexno", "B1-1"},
                                                         {"RPin", "1000-0000-0000-0001"},
                                                         {"serial", "00000000001"},
                                                         {"ldate", "14/12/2026"},
                                                         {"ltime", "03:15:40 PM"},
                                                         {"denom", "100"},
                                                         {"loadby", "ZAV"},
                                                         {"pstatus", "Unused"},
                                                         {"printedby", "Nil"},
                                                         {"rprintedby", "Nil"},
                                                         {"lstatus", "Latest"},
                                                         {"indexno1", "B1-2"},
                                                         {"RPin1", "1000-0000-0000-0002"},
                                                         {"serial1", "00000000002"},
                                                         {"ldate1", "14/12/2026"},
                                                         {"ltime1", "03:15:40 PM"},
                                                         {"denom1", "100"},
                                                         {"loadby1", "ZAV"},
                                                         {"pstatus1", "Unused"}};
    // Every written column of the first row, in both slots, is checked against its expected text.
    for (const auto& [col, want] : first) EXPECT_EQ(rs.text(0, col), QString::fromLatin1(want)) << col;
    // In slot 1, printedby1 and RPrintedby1 stay NULL, while slot 0 gets "Nil".
    EXPECT_TRUE(rs.isNull(0, "printedby1"));
    EXPECT_TRUE(rs.isNull(0, "RPrintedby1"));
    // The last row's slot 1 keeps the empty-slot marker and nothing else.
    EXPECT_EQ(rs.text(1, "RPin1"), QStringLiteral(" "));
    EXPECT_EQ(rs.text(1, "serial1"), QStringLiteral(" "));
    EXPECT_EQ(rs.integer(1, "counta1"), 0);
    for (const char* col : {"indexno1", "ldate1", "ltime1", "denom1", "loadby1", "pstatus1"})
        EXPECT_TRUE(rs.isNull(1, col)) << col;

    // The two larger tables are never written by this window.
    EXPECT_TRUE(db().query(QStringLiteral("SELECT 1 FROM LoadedPin_Suppl")).empty());
    EXPECT_TRUE(db().query(QStringLiteral("SELECT 1 FROM LoadedPin_Suppl_2")).empty());
}

TEST_F(NewPinLoaderTest, MarksOnlyTheNetworksEarlierRowsOlderAndNeverFillsTheirSlot)
{
    // An MTN row from an earlier batch and a GLO row, to show that only the loading network's rows
    // are marked Older.
    seedRow(QStringLiteral("MTN"), QStringLiteral("OLD"));
    seedRow(QStringLiteral("GLO"), QStringLiteral("G"));
    // These MTN lines end with LF only.
    const NewPinResult r = load(QStringLiteral("MTN"), fileOf(3, mtnLine, "\n"));
    EXPECT_EQ(r.stored, 3);
    EXPECT_EQ(pairs(), (std::vector<Pair>{{1, 2}, {3, 0}}));
    const ResultSet old = db().query(QStringLiteral("SELECT lstatus, RPin1 FROM LoadedPin WHERE indexrt = 'OLD'"));
    EXPECT_EQ(old.text(0, "lstatus"), QStringLiteral("Older"));
    // The seeded row's free slot 1 stays blank, because the new vouchers start rows of their own.
    EXPECT_EQ(old.text(0, "RPin1"), QStringLiteral(" "));
    EXPECT_EQ(db().query(QStringLiteral("SELECT lstatus FROM LoadedPin WHERE indexrt = 'G'")).text(0, "lstatus"),
              QStringLiteral("Latest"));
    EXPECT_EQ(loaddenom, QStringLiteral("200"));
}

TEST_F(NewPinLoaderTest, FileWithoutAcceptedRecordChangesNothing)
{
    seedRow(QStringLiteral("VISAFONE"), QStringLiteral("OLD"));
    // An empty file yields no accepted record.
    const NewPinResult r = load(QStringLiteral("VISAFONE"), "");
    EXPECT_EQ(r.loadcount, 0);
    EXPECT_EQ(r.stored, 0);
    EXPECT_TRUE(pairs().empty());
    // loaddenom is empty when nothing was stored.
    EXPECT_EQ(r.loaddenom, QString());
    // The earlier batch stays the newest: no load took its place.
    EXPECT_EQ(db().query(QStringLiteral("SELECT lstatus FROM LoadedPin")).text(0, "lstatus"), QStringLiteral("Latest"));
}

TEST_F(NewPinLoaderTest, MtnLinesYieldOneRecordPerCommaSeparatedItem)
{
    // The amount of mtnLine(3) is characters 34 to 42. The comma goes in after character 38,
    // inside the amount, and the quotes keep the resulting 45 characters as one item.
    const QByteArray quoted = "\"" + mtnLine(3).left(38) + "," + mtnLine(3).mid(38) + "\"";
    // One line holds three comma-separated items, two accepted and "short" refused. The leading
    // tab of the next line is removed, so mtnLine(4) becomes the third accepted record.
    const NewPinResult r =
        load(QStringLiteral("MTN"), mtnLine(1) + "," + mtnLine(2) + ",short\r\n" + "\t" + mtnLine(4) + "\r\n");
    EXPECT_EQ(r.loadcount, 3);
    EXPECT_EQ(pairs(), (std::vector<Pair>{{1, 2}, {3, 0}}));
    // Running number 3 holds the serial of mtnLine(4), because the refused item took no number.
    EXPECT_EQ(db().query(QStringLiteral("SELECT serial FROM LoadedPin WHERE counta = 3")).text(0, "serial"),
              QStringLiteral("0000000000000004"));

    // A quoted item is one item, its comma (here in the amount) included: a
    // record whose amount holds a comma is refused whole, never cut in two.
    db().exec(QStringLiteral("UPDATE LoadedPin SET pstatus = 'Printed'"));
    const NewPinResult comma = load(QStringLiteral("MTN"), quoted + "\n", 0, 0, QStringLiteral("B2"));
    EXPECT_EQ(comma.stored, 0);
    // The quoted item counts once as passed over, and nothing is stored.
    EXPECT_EQ(comma.passedOver, 1);
    // A quoted item with no comma inside still loads as one record.
    EXPECT_EQ(load(QStringLiteral("MTN"), "\"" + mtnLine(3) + "\"\n", 0, 0, QStringLiteral("B3")).stored, 1);
}

// Plain records are cut straight into the bound texts, odd ones take the
// general parser: in any mix every slot stores what the general parser gives.
TEST_F(NewPinLoaderTest, MtnRecordsStoreWhatTheGeneralParserGivesInAnyMix)
{
    // Records 1, 3 and 5 are plain ASCII, record 2 ends in a Latin-1 byte, record 4 holds a tab
    // and the last is refused, so plain and general records share the same rows.
    const QList<QByteArray> records{
        mtnLine(1),
        "0000000000000002"
        "20000000000000002"
        "000001500X\xe9",  // Latin-1: general
        mtnLine(3),
        "000000\t0000000004"
        "10000000000000004"
        "000000200XY",  // tab: general
        "0000000000000005"
        "10000000000000005"
        "000000100XY",
        "short",
    };
    QByteArray bytes;
    for (const QByteArray& r : records) bytes += r + "\r\n";
    // Five of the six lines are stored.
    ASSERT_EQ(load(QStringLiteral("MTN"), bytes).stored, 5);
    EXPECT_EQ(pairs(), (std::vector<Pair>{{1, 2}, {3, 4}, {5, 0}}));
    // The last stored record, number 5, has amount 000000100, so the load reports "100".
    EXPECT_EQ(loaddenom, QStringLiteral("100"));
    const ResultSet rs = db().query(QStringLiteral("SELECT * FROM LoadedPin WHERE indexrt = 'B1' ORDER BY id"));
    for (int n = 1; n <= 5; ++n) {
        // The expected slot texts come from the general parser run on the same bytes decoded as
        // Latin-1.
        const NewPinRecord expected =
            ParseNewPinRecord(QStringLiteral("MTN"), QString::fromLatin1(records[n - 1]), NewPinMode::LoadAll);
        ASSERT_TRUE(expected.accepted) << n;
        // For example, voucher n = 4 sits in row 1, slot 1.
        const int row = (n - 1) / 2;
        const QString suffix = n % 2 ? QString() : QStringLiteral("1");
        EXPECT_EQ(rs.text(row, "serial" + suffix), expected.voucher.serial) << n;
        EXPECT_EQ(rs.text(row, "RPin" + suffix), expected.voucher.pin) << n;
        EXPECT_EQ(rs.text(row, "denom" + suffix), expected.voucher.denom) << n;
    }
}

TEST_F(NewPinLoaderTest, ReportsTheRecordsReadEveryFewThousand)
{
    // Two full intervals plus seven records: each pass reports at every multiple of
    // kProgressEvery, and the seven left over reach no further report.
    const int records = int(2 * kProgressEvery) + 7;
    PinFile file(writeFile(QStringLiteral("pins.txt"), fileOf(records, mtnLine)));
    NewPinLoader loader(db());
    std::vector<qint64> told;
    // Collects every count the loader reports, in order.
    loader.onProgress([&](qint64 read) { told.push_back(read); });
    const NewPinResult r = loader.LoadAllPins(NewPinSource(QStringLiteral("MTN"), file), batch(QStringLiteral("MTN")));
    // The file is read twice: to check its PINs, then to store them.
    EXPECT_EQ(told, (std::vector<qint64>{kProgressEvery, 2 * kProgressEvery, kProgressEvery, 2 * kProgressEvery}));
    EXPECT_EQ(r.stored, records);
}

TEST_F(NewPinLoaderTest, IndexIsStoredAsTyped)
{
    // The index carries outer blanks and an apostrophe. It is stored unchanged, and each slot's
    // indexno is the index, a hyphen and the running number.
    load(QStringLiteral("AIRTEL"), fileOf(2, airtelLine), 0, 0, QStringLiteral(" O'Neil 7 "));
    const ResultSet rs = db().query(QStringLiteral("SELECT indexrt, indexno, indexno1 FROM LoadedPin"));
    EXPECT_EQ(rs.text(0, "indexrt"), QStringLiteral(" O'Neil 7 "));
    EXPECT_EQ(rs.text(0, "indexno"), QStringLiteral(" O'Neil 7 -1"));
    EXPECT_EQ(rs.text(0, "indexno1"), QStringLiteral(" O'Neil 7 -2"));
}

// The denomination a load reports is its last stored voucher's, never a
// refused line's.
TEST_F(NewPinLoaderTest, ARefusedLastLineLeavesNoDenomination)
{
    // The first line has a 15-digit PIN and a 10-digit amount, stored as "200"; the second line is
    // refused.
    const NewPinResult r =
        load(QStringLiteral("ETISALAT"), "123456789012345,7777770002,0000000200,XYZ\n1,2,ABCDEFG999\n");
    EXPECT_EQ(loaddenom, QStringLiteral("200"));
    EXPECT_EQ(r.passedOver, 1);
    // The second MTN record has 43 characters and is refused, so the reported denomination stays
    // that of mtnLine(1), again "200".
    load(QStringLiteral("MTN"), mtnLine(1) + "\n" + "0000000000000002100000000000000020000009990\n", 0, 0,
         QStringLiteral("B2"));
    EXPECT_EQ(loaddenom, QStringLiteral("200"));
}

// One range load: the requested running numbers, the rows expected as pairs and the number of
// vouchers stored.
struct RangeCase {
    const char* name;
    qint64 from, to;
    std::vector<Pair> rows;
    qint64 stored;
};

// Lets the test framework print a case by its name.
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class NewPinRangeTest : public NewPinLoaderTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(NewPinRangeTest, StoresTheRangeUnderItsOrdinalsInTheWholeFile)
{
    const RangeCase& c = GetParam();
    // 25 accepted records; a refused line early on takes no running number.
    QByteArray bytes = fileOf(3, airtelLine) + "refused\n";
    for (int i = 4; i <= 25; ++i) bytes += airtelLine(i) + "\n";
    // A second refused line, after the last accepted record.
    bytes += "1,2,ABCD050\n";
    const NewPinResult r = load(QStringLiteral("AIRTEL"), bytes, c.from, c.to);
    EXPECT_FALSE(r.stopped);
    // loadcount counts every accepted record in the file, not only those inside the range.
    EXPECT_EQ(r.loadcount, 25);
    EXPECT_EQ(r.stored, c.stored);
    EXPECT_EQ(pairs(), c.rows);
    // The whole file was read, its two refused lines passed over; the
    // denomination is the stored vouchers'.
    EXPECT_EQ(r.passedOver, 2);
    EXPECT_EQ(loaddenom, c.stored ? QStringLiteral("100") : QString());
    if (!c.rows.empty()) {
        const ResultSet rs = db().query(QStringLiteral("SELECT indexno, serial FROM LoadedPin ORDER BY id LIMIT 1"));
        // The first stored row starts with the range's first ordinal as numbered in the whole
        // file. In the middle case that gives indexno "B1-11" and serial "00000000011".
        EXPECT_EQ(rs.text(0, "indexno"), QStringLiteral("B1-%1").arg(c.rows.front().first));
        EXPECT_EQ(rs.text(0, "serial"), QStringLiteral("%1").arg(c.rows.front().first, 11, 10, QLatin1Char('0')));
    }
}

// A to beyond the 25 records ends at the last one, so 21 to 40 stores five, and a range starting
// past the end stores nothing. An odd running number opens a row and the next even one fills its
// slot 1, while an even number with no open row before it gets a row of its own.
INSTANTIATE_TEST_SUITE_P(
    Ranges, NewPinRangeTest,
    ::testing::Values(RangeCase{"first10", 1, 10, {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}}, 10},
                      RangeCase{"middle", 11, 20, {{11, 12}, {13, 14}, {15, 16}, {17, 18}, {19, 20}}, 10},
                      RangeCase{"pastTheEnd", 21, 40, {{21, 22}, {23, 24}, {25, 0}}, 5},
                      RangeCase{"beyondTheFile", 30, 40, {}, 0}, RangeCase{"singleOdd", 7, 7, {{7, 0}}, 1},
                      // An even start keeps its first voucher in a row of its own.
                      RangeCase{"evenStart", 2, 5, {{2, 0}, {3, 4}, {5, 0}}, 4},
                      RangeCase{"singleEven", 8, 8, {{8, 0}}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The statements of a load the database can be made to refuse.
enum class NewPinStatement { MarkOlder, NewRow, FillSlot1 };

// A trigger that makes the database refuse `statement` for the voucher with
// running number `ordinal` the way a full or failing disk would.
QString RefusalOf(NewPinStatement statement, qint64 ordinal)
{
    // Every refusal aborts with the message "disk I/O error", which a stopped load must report as
    // its error.
    const QString raise = QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;");
    switch (statement) {
    case NewPinStatement::MarkOlder:
        // Fires when a load sets an earlier row's lstatus to Older.
        return "CREATE TRIGGER f BEFORE UPDATE OF lstatus ON LoadedPin WHEN NEW.lstatus = 'Older'" + raise;
    case NewPinStatement::NewRow:
        // Fires on the insert that starts the row holding the given running number in slot 0.
        return QStringLiteral("CREATE TRIGGER f BEFORE INSERT ON LoadedPin WHEN NEW.counta = %1").arg(ordinal) + raise;
    case NewPinStatement::FillSlot1:
        // By a whole row or by filling a started one.
        return QStringLiteral("CREATE TRIGGER f1 BEFORE INSERT ON LoadedPin WHEN NEW.counta1 = %1").arg(ordinal) +
               raise +
               QStringLiteral("CREATE TRIGGER f2 BEFORE UPDATE OF counta1 ON LoadedPin WHEN NEW.counta1 = %1")
                   .arg(ordinal) +
               raise;
    }
    // Reached only for a value outside the three enumerators.
    return {};
}

// statement and ordinal choose the trigger. stopped, rows and earlierOlder are the expected
// outcome, where earlierOlder means the seeded row ends as Older.
struct FaultCase {
    const char* name;
    const char* network;
    bool range;  // 1 to 10 when set
    NewPinStatement statement;
    qint64 ordinal;
    bool stopped;
    std::vector<Pair> rows;
    bool earlierOlder;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class NewPinFaultTest : public NewPinLoaderTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(NewPinFaultTest, EachNetworkPassesOverOrStopsAsItsRegimeSays)
{
    const FaultCase& c = GetParam();
    const QString network = QString::fromLatin1(c.network);
    // A seeded row of the same network gives MarkOlder a row to update.
    seedRow(network, QStringLiteral("OLD"));
    db().execScript(RefusalOf(c.statement, c.ordinal));
    const QByteArray bytes = network == QLatin1String("MTN") ? fileOf(10, mtnLine) : fileOf(10, airtelLine);
    // Range cases load 1 to 10, the same ten records the whole file holds.
    const NewPinResult r = load(network, bytes, c.range ? 1 : 0, 10);
    EXPECT_EQ(r.stopped, c.stopped);
    // A load that passes over a refusal reports no error.
    EXPECT_EQ(r.error, c.stopped ? QStringLiteral("disk I/O error") : QString());
    EXPECT_EQ(pairs(), c.rows);
    qint64 count = 0;
    // The stored count must equal the number of nonzero ordinals among the expected pairs.
    for (const Pair& p : c.rows) count += (p.first ? 1 : 0) + (p.second ? 1 : 0);
    EXPECT_EQ(r.stored, count);
    EXPECT_EQ(db().query(QStringLiteral("SELECT lstatus FROM LoadedPin WHERE indexrt = 'OLD'")).text(0, "lstatus"),
              c.earlierOlder ? QStringLiteral("Older") : QStringLiteral("Latest"));
    // Whether the load stopped or finished, no transaction is left open.
    EXPECT_FALSE(db().inTransaction());
}

const std::vector<Pair> kAll10{{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}};

// When marking older fails, a whole-file MTN load passes over it, stores all ten records and
// leaves the earlier row Latest. Whole-file AIRTEL and STARCOMMS loads, and the range loads, stop
// with nothing stored. A stopped range load keeps the rows it wrote before the refusal. A lost
// voucher 5 makes voucher 6 open its own row.
INSTANTIATE_TEST_SUITE_P(
    Regimes, NewPinFaultTest,
    ::testing::Values(
        FaultCase{"mtnAllPassesMarkOlder", "MTN", false, NewPinStatement::MarkOlder, 0, false, kAll10, false},
        FaultCase{"airtelAllStopsOnMarkOlder", "AIRTEL", false, NewPinStatement::MarkOlder, 0, true, {}, false},
        FaultCase{"starcommsAllStopsOnMarkOlder", "STARCOMMS", false, NewPinStatement::MarkOlder, 0, true, {}, false},
        FaultCase{"mtnRangeStopsOnMarkOlder", "MTN", true, NewPinStatement::MarkOlder, 0, true, {}, false},
        FaultCase{"gloRangeStopsOnMarkOlder", "AIRTEL", true, NewPinStatement::MarkOlder, 0, true, {}, false},
        // A lost row start does not cost the next voucher its place.
        FaultCase{"mtnAllPassesRowStart",
                  "MTN",
                  false,
                  NewPinStatement::NewRow,
                  5,
                  false,
                  {{1, 2}, {3, 4}, {6, 0}, {7, 8}, {9, 10}},
                  true},
        FaultCase{"airtelAllPassesFill",
                  "AIRTEL",
                  false,
                  NewPinStatement::FillSlot1,
                  4,
                  false,
                  {{1, 2}, {3, 0}, {5, 6}, {7, 8}, {9, 10}},
                  true},
        FaultCase{
            "mtnRangeStopsAndKeepsWhatItWrote", "MTN", true, NewPinStatement::NewRow, 5, true, {{1, 2}, {3, 4}}, true},
        FaultCase{"mtnRangeStopsOnFill", "MTN", true, NewPinStatement::FillSlot1, 2, true, {{1, 0}}, true},
        FaultCase{"airtelRangePassesRowStart",
                  "AIRTEL",
                  true,
                  NewPinStatement::NewRow,
                  5,
                  false,
                  {{1, 2}, {3, 4}, {6, 0}, {7, 8}, {9, 10}},
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NewPinLoaderTest, RowTheEngineItselfRefusesCostsOnlyItsVoucher)
{
    // A refusal with its own message, not the disk error, on the insert that starts voucher 5's
    // row.
    db().execScript(
        QStringLiteral("CREATE TRIGGER refuse5 BEFORE INSERT ON LoadedPin WHEN NEW.counta = 5 "
                       "BEGIN SELECT RAISE(ABORT, 'row refused'); END;"));
    NewPinResult r = load(QStringLiteral("AIRTEL"), fileOf(10, airtelLine));
    // A whole-file AIRTEL load passes over it: only voucher 5 is lost, and voucher 6 opens a row
    // of its own.
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(r.stored, 9);
    EXPECT_EQ(pairs(), (std::vector<Pair>{{1, 2}, {3, 4}, {6, 0}, {7, 8}, {9, 10}}));

    // A range MTN load under index B2 stops at the same insert. It keeps the two rows written
    // before it and reports the trigger's message.
    r = load(QStringLiteral("MTN"), fileOf(10, mtnLine), 1, 10, QStringLiteral("B2"));
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.error, QStringLiteral("row refused"));
    EXPECT_EQ(pairs(QStringLiteral("B2")), (std::vector<Pair>{{1, 2}, {3, 4}}));
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(NewPinLoaderTest, ShippedDemoFileLoadsWhole)
{
    // The demo file under the source folder's data directory must load all 50 of its records at
    // denomination 100.
    QFile demo(lv::test::SourceFolder() + QStringLiteral("/data/pins/MTN_17digit_demo.txt"));
    ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
    const NewPinResult r = load(QStringLiteral("MTN"), demo.readAll());
    EXPECT_EQ(r.stored, 50);
    EXPECT_EQ(loaddenom, QStringLiteral("100"));
}

}  // namespace
}  // namespace lv
