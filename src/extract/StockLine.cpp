#include "extract/StockLine.h"

#include "extract/SellableRecord.h"

#include <cstring>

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
    StockText(rec, layout, text, recordAt);
    return text;
}

void StockText(const BulkRecord& rec, BulkLayout layout, QByteArray& text, qsizetype* recordAt)
{
    // Made in one piece, at its length: a million of them are written in a row.
    const QByteArrayView numbered = ",VORNA\r\n";
    const bool txt = layout == BulkLayout::Txt;
    const qsizetype start = txt ? rec.number.size() + numbered.size() : 0;
    const qsizetype length = (txt ? 0 : rec.batch.size()) + 4 + rec.network.size() + rec.amount.size() +
                             rec.serial.size() + rec.pin.size();
    // A short record is padded to the length the extraction takes for a record.
    const qsizetype dashes = length < kStockRecordLength ? qMax<qsizetype>(1, kStockRecordLength - 1 - length) : 0;
    text.resize(start + length + (dashes ? dashes + 1 : 0) + 2);
    char* at = text.data();
    const auto put = [&at](QByteArrayView v) {
        if (v.isEmpty()) return;
        std::memcpy(at, v.data(), size_t(v.size()));
        at += v.size();
    };
    if (txt) {
        put(rec.number);
        put(numbered);
    }
    if (recordAt) *recordAt = start;
    if (!txt) put(rec.batch);
    for (const QByteArray* field : {&rec.network, &rec.amount, &rec.serial, &rec.pin}) {
        *at++ = ',';
        put(*field);
    }
    if (dashes) {
        *at++ = ',';
        std::memset(at, '-', size_t(dashes));
        at += dashes;
    }
    *at++ = '\r';
    *at++ = '\n';
    Q_ASSERT(at == text.constData() + text.size());
}

QByteArray CleanLine(const QByteArray& line)
{
    qsizetype b = 0, e = line.size();
    const bool hasTab = line.contains('\t');
    if (!hasTab) {
        while (b < e && line[b] == ' ') ++b;
        while (e > b && line[e - 1] == ' ') --e;
        return (b == 0 && e == line.size()) ? line : line.mid(b, e - b);
    }
    QByteArray s = line;
    s.replace("\t", "");
    while (b < s.size() && s[b] == ' ') ++b;
    e = s.size();
    while (e > b && s[e - 1] == ' ') --e;
    return s.mid(b, e - b);
}

bool SplitRecordViews(QByteArrayView cleaned, StagingFieldViews& f)
{
    // The first five commas, in one pass: the PIN ends at the fifth or at the end.
    qsizetype commas[5];
    int found = 0;
    for (qsizetype i = 0; i < cleaned.size() && found < 5; ++i)
        if (cleaned[i] == ',') commas[found++] = i;
    if (found < 4) return false;
    const qsizetype pinEnd = found == 5 ? commas[4] : cleaned.size();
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
    f.amount = value ? QByteArray::number(*value) : amount;
    f.serial = v.serial.toByteArray();
    f.pin = v.pin.toByteArray();
    return f;
}

}  // namespace lv::extract
