#include "extract/ExtractFileLine.h"

#include "extract/SellableRecord.h"
#include "loading/PinParsing.h"
#include "vouchers/Networks.h"

namespace lv::extract {

namespace {

// Each button's layout, as FormatRecord writes it and ReadExtractRecord
// tells it by: GLO lines open with a command, MTN lines have no comma, and
// AIRTEL and 9MOBILE lines differ by the width of their amount, their third
// field.
constexpr char kGloStart[] = "VORNAS2.scratch1.create,";
constexpr int kMtnAmountWidth = 9;
constexpr int kAirtelAmountWidth = 7;
constexpr int kNineMobileAmountWidth = 10;
// GLO's PIN stands in two items: its first 10 digits in scnum, the rest in pin.
constexpr int kGloCardWidth = 10;

// The amount as the extract line writes it: its face value, zero-padded
// to the layout's width; a text of no face value is written as it stands
// (and then never reads back).
QByteArray padded(const QByteArray& amount, int width)
{
    const std::optional<qint64> value = FaceValue(amount);
    return (value ? QByteArray::number(*value) : amount).rightJustified(width, '0');
}

QByteArray quoted(const QByteArray& s) { return '"' + s + '"'; }

// The button whose layout the line has; nothing for a line of none. Read
// for every PIN asked for, so without copying the line.
std::optional<ExtractNetwork> layoutOf(QByteArrayView record)
{
    if (record.startsWith(kGloStart)) return ExtractNetwork::Glo;
    const qsizetype first = record.indexOf(',');
    if (first < 0) return ExtractNetwork::Mtn;
    const qsizetype second = record.indexOf(',', first + 1);
    if (second < 0) return std::nullopt;
    qsizetype third = record.indexOf(',', second + 1);
    if (third < 0) third = record.size();
    return third - second - 1 == kNineMobileAmountWidth ? ExtractNetwork::NineMobile : ExtractNetwork::Airtel;
}

// The line read by the loading window's parser of the button whose layout
// it has; nothing for a line of no layout, or of another button's.
std::optional<ParsedVoucher> readAs(ExtractNetwork network, const QByteArray& record)
{
    if (layoutOf(record) != network) return std::nullopt;
    QString denom;
    return ParseUnit(LoaderNetwork(network), QString::fromLatin1(record), denom);
}

}  // namespace

QString LoaderNetwork(ExtractNetwork network)
{
    switch (network) {
    case ExtractNetwork::Mtn:
        return QStringLiteral("MTN");
    case ExtractNetwork::Airtel:
        return QStringLiteral("AIRTEL");
    case ExtractNetwork::Glo:
        return QStringLiteral("GLO");
    case ExtractNetwork::NineMobile:
        return QStringLiteral("ETISALAT");
    }
    return {};
}

QDate ExpiryDate(QDate today) { return today.addYears(3); }

QByteArray FormatRecord(ExtractNetwork network, const StagingFields& f, QDate today)
{
    const QByteArray expiry = ExpiryDate(today).toString(QStringLiteral("dd/MM/yyyy")).toLatin1();
    // The PIN is written whole: one the layout cannot carry does not read
    // back (ReadsBack), and is never sold cut.
    switch (network) {
    case ExtractNetwork::Mtn:
        return f.serial + f.pin + padded(f.amount, kMtnAmountWidth) + "DP";
    case ExtractNetwork::Airtel:
        return f.pin + ',' + f.serial + ',' + padded(f.amount, kAirtelAmountWidth) + ",00000," + expiry;
    case ExtractNetwork::NineMobile:
        return f.pin + ',' + f.serial + ',' + padded(f.amount, kNineMobileAmountWidth) + ",00000," + expiry;
    case ExtractNetwork::Glo: {
        const std::optional<qint64> value = FaceValue(f.amount);
        return kGloStart + QByteArray("end_date=") + quoted(expiry) + ",pin=" + quoted(f.pin.mid(kGloCardWidth)) +
               ",scnum=" + quoted(f.pin.left(kGloCardWidth)) + ",senum=" + quoted(f.serial) +
               ",SCRPREF=" + quoted(value ? QByteArray::number(*value) : f.amount) + ",SUSP_F=" + quoted("0") + ';';
    }
    }
    return {};
}

std::optional<ExtractRecord> ReadExtractRecord(const QByteArray& record)
{
    const auto layout = layoutOf(record);
    const auto v = layout ? readAs(*layout, record) : std::nullopt;
    if (!v || v->serial.isEmpty()) return std::nullopt;
    return ExtractRecord{v->serial.toLatin1(), QString(v->pin).remove(QLatin1Char('-')).toLatin1(),
                         NetworkChoiceOf(LoaderNetwork(*layout)), v->denom};
}

bool ReadsBack(ExtractNetwork network, const QByteArray& record, const StagingFields& f)
{
    const std::optional<qint64> amount = FaceValue(f.amount);
    // A PIN without a serial could not be kept from being sold twice.
    if (!amount || f.serial.isEmpty()) return false;
    // The MTN loader cuts its file at commas and reads quoted items apart.
    if (network == ExtractNetwork::Mtn && (record.contains(',') || record.contains('"'))) return false;
    if (record.contains('\r') || record.contains('\n')) return false;
    // Read as ReadExtractRecord reads a file left hidden by a stop.
    const auto v = readAs(network, record);
    if (!v) return false;
    return v->serial == QString::fromLatin1(f.serial) &&
           QString(v->pin).remove(QLatin1Char('-')) == QString::fromLatin1(f.pin) &&
           v->denom == QString::number(*amount);
}

bool Matches(ExtractNetwork network, const StagingFields& f, qint64 denomination)
{
    const std::optional<qint64> amount = FaceValue(f.amount);
    if (!amount || *amount != denomination) return false;
    const Network* named = FindBulkNetwork(QString::fromLatin1(f.network));
    return named && named->code == LoaderNetwork(network);
}

}  // namespace lv::extract
