// A reading cut on one thread and parsed on several: whatever order the
// parsing threads finish in, the load takes every unit in file order, and a
// failure of a parse or of the reading reaches it after the units before it.
#include "loading/PinLoad.h"
#include "loading/UnitReading.h"

#include "LoadingSupport.h"
#include "support/ProgramFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

using namespace lv;
using lv::test::AirtelLine;
using lv::test::Lines;
using lv::test::MtnRecord;

namespace {

// A unit as the load's thread sees it: its text and whether it ended its line.
struct Seen {
    QByteArray text;
    bool endsLine = true;
    bool operator==(const Seen&) const = default;
};

// The units of the file read one by one on this thread, as a load's units were read before.
std::vector<Seen> ReadAlone(const QString& path, bool byItem)
{
    PinFile file(path);
    std::vector<Seen> out;
    while (!file.AtEnd()) {
        QString unit;
        if (byItem)
            file.ReadMtnItem(unit);
        else
            file.ReadPinLine(unit);
        out.push_back({unit.toLatin1(), !byItem || file.ItemEndedLine()});
    }
    return out;
}

// Parses nothing, but marks each unit by its text; blocks whose first unit
// is even wait a little, so later blocks often finish first.
UnitReader::Parse Marking(std::atomic<int>* parsed = nullptr)
{
    return [parsed](UnitBlock& block) {
        if (block.size() > 0 && block.unit(0).size() % 2 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        block.parsed.resize(block.size());
        for (std::size_t i = 0; i < block.size(); ++i) block.parsed[i].endsLine = block.endsLine(i);
        if (parsed) parsed->fetch_add(int(block.size()));
    };
}

struct OrderCase {
    const char* name;
    bool byItem;
    int parsers;
    std::size_t unitsAtATime;
};

class UnitOrderTest : public lv::test::ProgramFixture, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(UnitOrderTest, EveryUnitComesInFileOrderWhateverThreadParsedIt)
{
    const OrderCase& c = GetParam();
    // Lines of varied lengths; MTN lines of one to three items, some quoted.
    QByteArray bytes;
    for (int n = 1; n <= 700; ++n) {
        if (c.byItem)
            bytes += MtnRecord(n) + (n % 3 == 0 ? ",\"x,y\"" : "") + (n % 4 == 0 ? ",tail" : "") + "\r\n";
        else
            bytes += (n % 5 == 0 ? QByteArray() : AirtelLine(n).left(10 + n % 37)) + (n % 7 ? "\r\n" : "\n");
    }
    const QString path = writeFile(QStringLiteral("pins.txt"), bytes);
    PinFile file(path);
    std::vector<qint64> told;
    UnitReader reader(file, c.byItem, Marking(), [&](qint64 n) { told.push_back(n); }, 100, c.parsers,
                      c.unitsAtATime);
    std::vector<Seen> seen;
    while (const UnitBlock* block = reader.next()) {
        ASSERT_EQ(block->parsed.size(), block->size());
        for (std::size_t i = 0; i < block->size(); ++i)
            seen.push_back({block->unit(i).toByteArray(), block->parsed[i].endsLine});
    }
    const std::vector<Seen> alone = ReadAlone(path, c.byItem);
    ASSERT_EQ(seen.size(), alone.size());
    EXPECT_TRUE(seen == alone);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), qint64(alone.size()) / 100 * 100);
}

INSTANTIATE_TEST_SUITE_P(Readings, UnitOrderTest,
                         ::testing::Values(OrderCase{"LinesOneParser", false, 1, 16},
                                           OrderCase{"LinesThreeParsers", false, 3, 16},
                                           OrderCase{"LinesOneUnitABlock", false, 3, 1},
                                           OrderCase{"MtnItemsThreeParsers", true, 3, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

class UnitFailureTest : public lv::test::ProgramFixture {};

// A parse that fails ends the reading there: the blocks before it are taken
// first, then its failure, and nothing after it.
TEST_F(UnitFailureTest, AParseFailureComesAfterTheUnitsBeforeIt)
{
    const QString path = writeFile(QStringLiteral("pins.txt"), Lines(1, 400, [](int n) { return AirtelLine(n); }));
    PinFile file(path);
    const UnitReader::Parse marking = Marking();
    UnitReader reader(
        file, false,
        [&](UnitBlock& block) {
            marking(block);
            for (std::size_t i = 0; i < block.size(); ++i)
                if (block.unit(i) == AirtelLine(203)) throw std::runtime_error("line 203");
        },
        {}, 4096, 3, 10);
    int taken = 0;
    try {
        while (const UnitBlock* block = reader.next())
            for (std::size_t i = 0; i < block->size(); ++i) {
                ++taken;
                ASSERT_EQ(block->unit(i), AirtelLine(taken));
            }
        FAIL() << "the failure was not thrown";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "line 203");
    }
    // Blocks of ten: the one holding line 203 starts at line 201.
    EXPECT_EQ(taken, 200);
}

// A file found not to be text halfway: every unit read before the fault is
// taken (as a reading alone cuts them), then the fault.
TEST_F(UnitFailureTest, AReadingThatFailsHalfwayEndsAfterTheUnitsBeforeTheFault)
{
    QByteArray bytes = Lines(1, 300, [](int n) { return AirtelLine(n); });
    bytes[(AirtelLine(1).size() + 2) * 249 + 5] = '\0';  // in line 250
    const QString path = writeFile(QStringLiteral("pins.txt"), bytes);
    const std::vector<Seen> alone = ReadAlone(path, false);
    ASSERT_GE(alone.size(), 249u);
    PinFile file(path);
    UnitReader reader(file, false, Marking(), {}, 4096, 3, 7);
    std::vector<Seen> seen;
    try {
        while (const UnitBlock* block = reader.next())
            for (std::size_t i = 0; i < block->size(); ++i) seen.push_back({block->unit(i).toByteArray(), true});
        FAIL() << "the fault was not thrown";
    } catch (const PinFileError& e) {
        EXPECT_EQ(e.description(), kNotPlainTextPinFile);
    }
    EXPECT_TRUE(seen == alone);
    for (int n = 1; n <= 249; ++n) ASSERT_EQ(seen[std::size_t(n - 1)].text, AirtelLine(n));
}

// The load's thread stops taking blocks (a load that stops at a refusal):
// the reader stops its threads at once, whatever they were doing.
TEST_F(UnitFailureTest, AReadingLeftEarlyStopsItsThreads)
{
    const QString path = writeFile(QStringLiteral("pins.txt"), Lines(1, 5000, [](int n) { return AirtelLine(n); }));
    PinFile file(path);
    std::atomic<int> parsed{0};
    {
        UnitReader reader(file, false, Marking(&parsed), {}, 4096, 3, 10);
        ASSERT_NE(reader.next(), nullptr);
    }
    // A few blocks ahead at most were parsed.
    EXPECT_LT(parsed.load(), 5000);
}

// Through the load: a file of many blocks whose lines passed over stand in
// different blocks is numbered and named in file order.
struct ManyBlocksCase {
    const char* name;
    const char* network;
};

class ManyBlocksLoadTest : public lv::test::ProgramFixture, public ::testing::WithParamInterface<ManyBlocksCase> {};

TEST_P(ManyBlocksLoadTest, LinesPassedOverAreNamedAndVouchersNumberedInFileOrder)
{
    const QString network = QLatin1String(GetParam().network);
    const bool mtn = network == QLatin1String("MTN");
    // Lines 3001, 7777 and 11000 are no vouchers; MTN lines hold two records from line 5000 on.
    const std::vector<int> misfits{3001, 7777, 11000};
    QByteArray bytes;
    std::vector<int> vouchers;  // the number each voucher carries, in file order
    for (int line = 1, n = 1; line <= 12000; ++line) {
        if (std::find(misfits.begin(), misfits.end(), line) != misfits.end()) {
            bytes += "no voucher here\r\n";
            continue;
        }
        if (mtn && line >= 5000) {
            bytes += MtnRecord(n) + "," + MtnRecord(n + 1) + "\r\n";
            vouchers.insert(vouchers.end(), {n, n + 1});
            n += 2;
        } else {
            bytes += (mtn ? MtnRecord(n) : AirtelLine(n)) + "\r\n";
            vouchers.push_back(n++);
        }
    }
    PinFile f(writeFile(QStringLiteral("pins.txt"), bytes));
    PinLoadRequest req;
    req.batch = {network, QStringLiteral("B1"), QStringLiteral("14/12/2025"), QStringLiteral("09:30:00 AM"),
                 QStringLiteral("ZAV")};
    const PinLoadOutcome o = LoadPinFile(db(), f, req);
    EXPECT_EQ(o.stored, qint64(vouchers.size()));
    EXPECT_EQ(o.passedOver, 3);
    ASSERT_EQ(o.firstPassedOver.size(), 3u);
    for (std::size_t i = 0; i < misfits.size(); ++i) EXPECT_EQ(o.firstPassedOver[i].line, misfits[i]);

    // The k-th voucher of the file is stored under running number k.
    const ResultSet rows = db().query(QStringLiteral("SELECT counta, serial FROM LoadedPin ORDER BY counta"));
    ASSERT_EQ(rows.size(), int((vouchers.size() + 1) / 2));
    for (int r = 0; r < rows.size(); ++r) {
        const qint64 k = rows.integer(r, QStringLiteral("counta"));
        ASSERT_EQ(k, 2 * r + 1);
        const int n = vouchers[std::size_t(k - 1)];
        const QString serial = mtn ? QString::number(n).rightJustified(16, QLatin1Char('0'))
                                   : QString::number(n).rightJustified(14, QLatin1Char('0'));
        ASSERT_EQ(rows.text(r, QStringLiteral("serial")), serial) << "voucher " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Networks, ManyBlocksLoadTest,
                         ::testing::Values(ManyBlocksCase{"Airtel", "AIRTEL"}, ManyBlocksCase{"Mtn", "MTN"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
