// The look for repeated PINs and serials answers as its exact look does:
// its quick table never hides a repeat, whatever the number of lines, and
// a pair of keys the table cannot tell apart finds nothing that is not there.
#include "extract/RepeatedPins.h"

#include "ExtractSupport.h"

#include <QHash>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace lv::extract;
using namespace lv::test;

namespace {

enum class Planted { Nothing, SameVoucherAgain, PinUnderAnotherSerial, SerialWithAnotherPin };

struct Round {
    qint64 stockLines = 0;
    qint64 bulkLines = 0;
    Planted planted = Planted::Nothing;
    qint64 plantedLine = 0;  // the bulk line that repeats
};

// A stock and a bulk file of distinct MTN vouchers, one repeat planted on a
// bulk line: the quick table must send every such file to the exact look.
RepeatedPins::Findings run(const Round& r, QRandomGenerator& random)
{
    RepeatedPins repeats;
    qint64 n = 0;
    for (qint64 line = 1; line <= r.stockLines; ++line, ++n)
        repeats.add(PinSource::Stock, line, "MTN", false, SerialFor("MTN", int(n)), DigestOfPin(PinFor("MTN", int(n))));
    // A voucher that stands before the planted line, in the stock or the file.
    const int repeated = r.plantedLine ? random.bounded(int(r.stockLines + r.plantedLine - 1)) : 0;
    for (qint64 line = 1; line <= r.bulkLines; ++line, ++n) {
        int serial = int(n), pin = int(n);
        if (line == r.plantedLine) {
            if (r.planted != Planted::PinUnderAnotherSerial) serial = repeated;
            if (r.planted != Planted::SerialWithAnotherPin) pin = repeated;
        }
        // Lines between the records, as a file's headings stand.
        repeats.add(PinSource::Bulk, 2 * line, "MTN", false, SerialFor("MTN", serial), DigestOfPin(PinFor("MTN", pin)));
    }
    return repeats.find();
}

TEST(RepeatedPinsTest, ARepeatPlantedAnywhereIsFoundWhateverTheNumberOfLines)
{
    QRandomGenerator random(5505);
    for (int round = 0; round < 400; ++round) {
        Round r;
        r.stockLines = random.bounded(round % 4 == 0 ? 3000 : 40);
        r.bulkLines = 2 + random.bounded(round % 3 == 0 ? 5000 : 60);
        r.planted = Planted(random.bounded(4));
        r.plantedLine = r.planted == Planted::Nothing ? 0 : 2 + random.bounded(int(r.bulkLines - 1));
        SCOPED_TRACE("round " + std::to_string(round) + ": " + std::to_string(r.stockLines) + " stock, " +
                     std::to_string(r.bulkLines) + " bulk, planted " + std::to_string(int(r.planted)) + " on " +
                     std::to_string(r.plantedLine));
        const RepeatedPins::Findings f = run(r, random);
        EXPECT_TRUE(f.heldBack.empty());
        switch (r.planted) {
        case Planted::Nothing:
            EXPECT_FALSE(f.clash);
            EXPECT_TRUE(f.setAside.empty());
            break;
        case Planted::SameVoucherAgain:
            EXPECT_FALSE(f.clash);
            ASSERT_EQ(f.setAside.size(), 1u);
            EXPECT_EQ(f.setAside.front().line, 2 * r.plantedLine);
            EXPECT_EQ(f.setAside.front().record, r.plantedLine - 1);
            break;
        case Planted::PinUnderAnotherSerial:
        case Planted::SerialWithAnotherPin:
            ASSERT_TRUE(f.clash);
            EXPECT_EQ(f.clash->line, 2 * r.plantedLine);
            EXPECT_EQ(f.clash->samePin, r.planted == Planted::PinUnderAnotherSerial);
            break;
        }
    }
}

// Two PINs whose digests the quick table keeps alike (the same high half,
// meeting in one run of slots of the smallest table): it takes them for a
// repeat, and the exact look finds none.
TEST(RepeatedPinsTest, TwoPinsTheQuickTableTakesForOneAreTwoVouchers)
{
    QHash<quint32, QByteArray> byHigh;
    QByteArray first, second;
    for (int n = 0; n < 4000000 && first.isEmpty(); ++n) {
        const QByteArray pin = PinFor("MTN", n);
        const quint64 low = DigestOfPin(pin).low;
        const auto high = quint32(low >> 32);
        if (const auto it = byHigh.constFind(high); it != byHigh.cend()) {
            // Slots 0 to 15 of the smallest table: in one run when both are low.
            const quint64 other = DigestOfPin(*it).low;
            if ((low & 15) == (other & 15)) {
                first = *it;
                second = pin;
            }
            continue;
        }
        byHigh.insert(high, pin);
    }
    ASSERT_FALSE(first.isEmpty()) << "no such pair among the PINs tried";
    RepeatedPins repeats;
    repeats.add(PinSource::Bulk, 1, "MTN", false, SerialFor("MTN", 1), DigestOfPin(first));
    repeats.add(PinSource::Bulk, 2, "MTN", false, SerialFor("MTN", 2), DigestOfPin(second));
    const RepeatedPins::Findings f = repeats.find();
    EXPECT_FALSE(f.clash);
    EXPECT_TRUE(f.setAside.empty());
    EXPECT_TRUE(f.heldBack.empty());
}

}  // namespace
