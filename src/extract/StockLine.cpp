/*
 * Writes the stock text for one bulk record and reads stock lines back into fields. StockText lays
 * out the line or lines and pads short records. CleanLine drops tabs and trims spaces.
 * SplitRecordViews finds the four fields after the batch by their commas, and SplitRecord copies
 * them, turning a readable amount into its face-value digits so that "100.00" and "100" compare
 * alike.
 */
#include "extract/StockLine.h"

#include "extract/SellableRecord.h"

namespace lv::extract {

namespace {

QByteArray trimmedBlanks(const QByteArray& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return s.mid(b, e - b);
}

}  // namespace

QByteArray StockText(const BulkRecord& rec, BulkLayout layout, qsizetype* recordAt)
{
    QByteArray text;
    text.reserve(rec.number.size() + rec.batch.size() + rec.network.size() + rec.amount.size() + rec.serial.size() +
                 rec.pin.size() + 64);
    if (layout == BulkLayout::Txt) {
        text += rec.number;
        text += ",VORNA\r\n";
    }
    const qsizetype start = text.size();
    // For TXT this is the offset just past the "<number>,VORNA" line.
    if (recordAt) *recordAt = start;
    if (layout == BulkLayout::Csv) text += rec.batch;
    text += ',';
    text += rec.network;
    text += ',';
    text += rec.amount;
    text += ',';
    text += rec.serial;
    text += ',';
    text += rec.pin;
    // A short record is padded to the length the extraction takes for a record.
    if (const qsizetype length = text.size() - start; length < kStockRecordLength) {
        text += ',';
        text += QByteArray(qMax<qsizetype>(1, kStockRecordLength - 1 - length), '-');
    }
    text += "\r\n";
    return text;
}

QByteArray CleanLine(const QByteArray& line)
{
    qsizetype b = 0, e = line.size();
    const bool hasTab = line.contains('\t');
    // Without tabs, a line with nothing to trim is returned as it is, with no substring taken.
    if (!hasTab) {
        while (b < e && line[b] == ' ') ++b;
        while (e > b && line[e - 1] == ' ') --e;
        return (b == 0 && e == line.size()) ? line : line.mid(b, e - b);
    }
    QByteArray s = line;
    // Tabs are removed everywhere, inside fields too, before the ends are trimmed.
    s.replace("\t", "");
    while (b < s.size() && s[b] == ' ') ++b;
    e = s.size();
    while (e > b && s[e - 1] == ' ') --e;
    return s.mid(b, e - b);
}

bool SplitRecordViews(QByteArrayView cleaned, StagingFieldViews& f)
{
    qsizetype commas[4];
    qsizetype at = -1;
    // These are the first four commas; finding fewer means the line has fewer than five fields.
    for (auto& c : commas) {
        at = cleaned.indexOf(',', at + 1);
        if (at < 0) return false;
        c = at;
    }
    // The PIN ends at a fifth comma or at the line's end, so the dash padding is never read. The
    // batch, before the first comma, is never returned.
    qsizetype pinEnd = cleaned.indexOf(',', commas[3] + 1);
    if (pinEnd < 0) pinEnd = cleaned.size();
    f.network = cleaned.sliced(commas[0] + 1, commas[1] - commas[0] - 1);
    f.amount = cleaned.sliced(commas[1] + 1, commas[2] - commas[1] - 1);
    f.serial = cleaned.sliced(commas[2] + 1, commas[3] - commas[2] - 1);
    f.pin = cleaned.sliced(commas[3] + 1, pinEnd - commas[3] - 1);
    return true;
}

std::optional<StagingFields> SplitRecord(const QByteArray& cleaned)
{
    StagingFieldViews v;
    if (!SplitRecordViews(cleaned, v)) return std::nullopt;
    StagingFields f;
    f.network = v.network.toByteArray();
    // The amount is read as a whole, never searched: "100.000" is no face
    // value, and no denomination picks it.
    const QByteArray amount = trimmedBlanks(v.amount.toByteArray());
    const std::optional<qint64> value = FaceValue(amount);
    // An amount that is no face value stays as written, trimmed.
    f.amount = value ? QByteArray::number(*value) : amount;
    f.serial = v.serial.toByteArray();
    f.pin = v.pin.toByteArray();
    return f;
}

}  // namespace lv::extract
