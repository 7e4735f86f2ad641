// The extractor's own files are read back as their one writer wrote them:
// for every line a writer makes, over a seeded round of inputs, its reader
// gives back the fields it was given.
#include "extract/ExtractFileLine.h"
#include "extract/ExtractedRecord.h"
#include "extract/PendingMoves.h"
#include "extract/StockLine.h"

#include <QRandomGenerator>
#include <algorithm>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lv;
using namespace lv::extract;

namespace {

QByteArray digits(QRandomGenerator& random, int from, int to)
{
    QByteArray text;
    for (int n = from + random.bounded(to - from + 1); n > 0; --n) text += char('0' + random.bounded(10));
    return text;
}

// A network field as a stock line may hold it: a known name in any case,
// with blanks, or another name.
QByteArray networkField(QRandomGenerator& random)
{
    static const char* const names[] = {"MTN", "mtn", " Airtel ", "GLO", "9mobile", "ETISALAT", "EMTS", "Vodafone x",
                                        "ntel"};
    return names[random.bounded(int(std::size(names)))];
}

// ---- The record of extracted PINs ----

// Every line the record's writer makes, in each of its layouts, is read
// back with the serial, digest, network key and mark it was made from; the
// fields a layout lacks are left out, with those after them.
TEST(RecordLineTest, EveryLineWrittenIsReadBackWithItsFields)
{
    QRandomGenerator random(5104);
    int layouts[4] = {};
    for (int round = 0; round < 2000; ++round) {
        const QByteArray serial = digits(random, 1, 20);
        const QByteArray pin = digits(random, 10, 20);
        const bool hasPin = random.bounded(4) != 0;
        const QByteArray network = random.bounded(4) == 0 ? QByteArray() : NetworkKey(networkField(random));
        const QByteArray mark = random.bounded(3) == 0 ? QByteArray() : NewRunMark();
        SCOPED_TRACE(serial.toStdString() + " " + network.toStdString() + " " + mark.toStdString());
        const std::optional<PinDigest> digest = hasPin ? std::optional(DigestOfPin(pin)) : std::nullopt;
        const QByteArray line = RecordLineOf(serial, digest, network, mark);
        ASSERT_TRUE(line.endsWith('\n'));
        RecordView v;
        ASSERT_TRUE(ParseRecordLine(QByteArrayView(line).chopped(1), v)) << line.toStdString();
        EXPECT_EQ(v.serial, serial);
        EXPECT_EQ(v.hasPin, hasPin);
        if (hasPin) {
            EXPECT_EQ(v.pin, *digest);
        }
        EXPECT_EQ(v.network, hasPin ? network : QByteArray());
        EXPECT_EQ(v.mark, hasPin && !network.isEmpty() ? mark : QByteArray());
        ++layouts[!hasPin ? 0 : network.isEmpty() ? 1 : v.mark.isEmpty() ? 2 : 3];
        // The line of a PIN written is the fullest layout, its network by its key.
        if (hasPin) {
            const QByteArray field = networkField(random);
            // The view's fields point into the line: it stays while they are read.
            const QByteArray written = RecordLine(field, serial, pin, mark);
            ASSERT_TRUE(ParseRecordLine(QByteArrayView(written).chopped(1), v));
            EXPECT_EQ(v.serial, serial);
            EXPECT_EQ(v.pin, DigestOfPin(pin));
            EXPECT_EQ(v.network, NetworkKey(field));
            EXPECT_EQ(v.mark, mark);
        }
    }
    for (const int n : layouts) EXPECT_GT(n, 100);
}

// ---- The note of a run under way ----

// A path as a shop's folders may spell it: blanks, percent signs, a
// placeholder, letters of other scripts, even a line end.
QString oddPath(QRandomGenerator& random)
{
    static const char16_t* const parts[] = {u"/home/shop", u"/media/usb stick", u"/srv/100%", u"/tmp/Shop %1",
                                            u"/home/Adébáyọ̀", u"/data/商店", u"/odd\nname", u"/Extract-14.12.2026",
                                            u"/.larkvane-run-0123456789abcdef", u"/Kiosk_MTN100_10PCS.txt"};
    QString path;
    for (int n = 1 + random.bounded(4); n > 0; --n) path += QString::fromUtf16(parts[random.bounded(10)]);
    return path;
}

// The note `work` written at `path` and read back: the same work.
template <class Work>
void ExpectReadBackEqual(const QString& path, const Work& work, SalvagedNote& salvaged)
{
    QString error;
    ASSERT_TRUE(WritePending(path, work, error)) << error.toStdString();
    const auto back = ReadPending(path, error, salvaged);
    ASSERT_TRUE(back) << error.toStdString();
    ASSERT_TRUE(std::holds_alternative<Work>(*back));
    EXPECT_TRUE(std::get<Work>(*back) == work);
}

// Every note the writer writes, for an extraction marked or from before
// marks and for a conversion, reads back equal, and what a damaged one would
// still name is what it names.
TEST(NoteTest, EveryNoteWrittenIsReadBackEqual)
{
    QRandomGenerator random(5107);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("aPins.pending"));
    int kinds[3] = {};
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        SalvagedNote salvaged;
        if (random.bounded(3) != 0) {
            PendingExtraction w;
            w.mark = random.bounded(3) == 0 ? QByteArray() : NewRunMark();
            w.temp = oddPath(random);
            w.target = oddPath(random);
            w.recordSize = qint64(random.bounded(1 << 30)) << random.bounded(16);
            w.count = 1 + random.bounded(20);  // an extraction writes one PIN at least
            for (int i = 0; i < w.count; ++i)
                w.lines += RecordLine("MTN", digits(random, 16, 16), digits(random, 17, 17), w.mark);
            ExpectReadBackEqual(path, w, salvaged);
            EXPECT_EQ(salvaged.temp, w.temp);
            EXPECT_EQ(salvaged.target, w.target);
            ++kinds[w.mark.isEmpty() ? 0 : 1];
        } else {
            const PendingConversion w{oddPath(random), oddPath(random), random.generate64(), random.generate64()};
            ExpectReadBackEqual(path, w, salvaged);
            EXPECT_EQ(salvaged.bulk, w.bulk);
            EXPECT_EQ(salvaged.renamed, w.renamed);
            ++kinds[2];
        }
    }
    for (const int n : kinds) EXPECT_GT(n, 50);
}

// ---- The stock ----

// Every record a conversion writes into the stock, short or long, in either
// layout, is read back as a record with its network, amount, serial and PIN,
// as it was written.
TEST(StockLineTest, EveryRecordWrittenIsReadBackWithItsFields)
{
    QRandomGenerator random(5105);
    static const char* const amounts[] = {"100", "100.00", "1000.00", "50"};
    int padded = 0;
    for (int round = 0; round < 2000; ++round) {
        BulkRecord r;
        r.number = digits(random, 1, 6);
        r.batch = random.bounded(3) == 0 ? QByteArray() : "BT" + digits(random, 0, 8);
        r.network = networkField(random).trimmed();
        r.amount = QByteArray(amounts[random.bounded(4)]);
        r.serial = digits(random, 10, 20);
        r.pin = digits(random, 10, 20);
        const BulkLayout layout = random.bounded(2) ? BulkLayout::Csv : BulkLayout::Txt;
        SCOPED_TRACE(r.network.toStdString() + " " + r.serial.toStdString() + " " + r.pin.toStdString());
        qsizetype at = 0;
        const QByteArray text = StockText(r, layout, &at);
        ASSERT_TRUE(text.endsWith("\r\n"));
        const QByteArray line = text.sliced(at).chopped(2);
        ASSERT_FALSE(line.contains('\n') || line.contains('\r'));
        EXPECT_TRUE(IsRecordAsWritten(line));
        EXPECT_EQ(CleanLine(line), line);
        ASSERT_TRUE(IsRecord(line));
        const auto f = SplitRecord(line);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->network, r.network);
        EXPECT_EQ(f->amount, QByteArray(r.amount).replace(".00", ""));
        EXPECT_EQ(f->serial, r.serial);
        EXPECT_EQ(f->pin, r.pin);
        // Four commas between the five fields; more is the padding of a short record: a comma and
        // dashes up to the length of a record, one at least.
        const qsizetype fields =
            4 + (layout == BulkLayout::Csv ? r.batch.size() : 0) + r.network.size() + r.amount.size() + r.serial.size() +
            r.pin.size();
        EXPECT_EQ(text.first(at), layout == BulkLayout::Txt ? r.number + ",VORNA\r\n" : QByteArray());
        EXPECT_EQ(line.size(), fields < kStockRecordLength ? std::max<qsizetype>(kStockRecordLength, fields + 2) : fields);
        if (line.size() > fields) ++padded;
    }
    EXPECT_GT(padded, 100);
}

// ---- The extract files ----

struct Button {
    ExtractNetwork network;
    const char* choice;  // the network's choice, as a file left hidden is read back under
    int serialWidth, pinWidth;
};
constexpr Button kButtons[] = {{ExtractNetwork::Mtn, "MTN", 16, 17},
                               {ExtractNetwork::Airtel, "AIRTEL", 14, 16},
                               {ExtractNetwork::Glo, "GLO", 15, 15},
                               {ExtractNetwork::NineMobile, "9MOBILE", 11, 15}};

// Every line a button writes for a PIN of its network's lengths, whatever
// its card's amount and day, is read back as that network's, with its serial, PIN
// and amount: a file left under its hidden name is settled on its own PINs.
TEST(ExtractLineTest, EveryLineWrittenIsReadBackAsItsButtonsNetwork)
{
    QRandomGenerator random(5106);
    static const char* const amounts[] = {"100", "100.00", "200", "400", "500", "750", "1000", "1500.00"};
    int written[4] = {};
    for (int round = 0; round < 2000; ++round) {
        const Button& b = kButtons[random.bounded(4)];
        StagingFields f;
        f.network = b.choice;
        f.amount = amounts[random.bounded(int(std::size(amounts)))];
        f.amount.replace(".00", "");
        f.serial = digits(random, b.serialWidth, b.serialWidth);
        f.pin = digits(random, b.pinWidth, b.pinWidth);
        const QDate today = QDate(2026, 1, 1).addDays(random.bounded(3000));
        SCOPED_TRACE(std::string(b.choice) + " " + f.amount.toStdString() + " " + f.serial.toStdString());
        const QByteArray line = FormatRecord(b.network, f, today);
        ASSERT_TRUE(ReadsBack(b.network, line, f)) << line.toStdString();
        const auto back = ReadExtractRecord(line);
        ASSERT_TRUE(back) << line.toStdString();
        EXPECT_EQ(back->network, QString::fromLatin1(b.choice));
        EXPECT_EQ(back->serial, f.serial);
        EXPECT_EQ(back->pin, f.pin);
        EXPECT_EQ(back->amount, QString::fromLatin1(f.amount));
        ++written[int(b.network)];
    }
    for (const int n : written) EXPECT_GT(n, 300);
}

}  // namespace
