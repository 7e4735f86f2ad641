#include "extract/BulkConversion.h"

#include "extract/PrivateFiles.h"
#include "extract/TextSource.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace lv::extract {

namespace {

constexpr char kCrLf[] = "\r\n";

qsizetype nthIndex(const QByteArray& s, char c, int n)
{
    qsizetype at = -1;
    for (int i = 0; i < n; ++i) {
        at = s.indexOf(c, at + 1);
        if (at < 0) return -1;
    }
    return at;
}

bool isAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The fourth separator stands twice, and the last character is copied only
// when it is a letter or digit of the PIN field: a trailing separator or mark
// goes, the last PIN digit stays. `pinFieldSeparators` is how many more
// separators may stand between the fourth and the PIN (0 for CSV; 1 for the
// TXT layout, which has the line number in front).
QByteArray doubledSeparator(const QByteArray& line, qsizetype p, char sep, int pinFieldSeparators)
{
    const qsizetype n = line.size();
    const bool keepLast =
        n - 1 > p && isAlnum(line[n - 1]) && line.mid(p + 1).count(sep) <= pinFieldSeparators;
    const qsizetype end = keepLast ? n : n - 1;
    QByteArray t = line.left(p + 1);
    if (end > p) t += line.mid(p, end - p);
    return t;
}

}  // namespace

std::optional<QByteArray> CsvRule(const QByteArray& line)
{
    const qsizetype p = nthIndex(line, ',', 4);
    if (p < 0) return std::nullopt;
    QByteArray t = doubledSeparator(line, p, ',', 0);
    t.replace("BT", kCrLf);
    t.replace("Batch No.,Network,Denomination,Serial No.,,PIN", "");
    t.replace("Batch No.,Network,Denomination,Serial No.,PIN", "");
    t.replace(",,", ",");
    return t;
}

std::optional<QByteArray> TxtRule(const QByteArray& line, qint64 number)
{
    const qsizetype p = nthIndex(line, '\t', 4);
    if (p < 0) return std::nullopt;
    QByteArray t = doubledSeparator(line, p, '\t', 1);
    t.replace('\t', ',');
    t.replace(",,", ",");
    const qsizetype digits = QByteArray::number(number).size();
    const QByteArray batch = t.mid(digits + 1, 10);
    if (!batch.isEmpty()) t.replace(batch, "VORNA\r\n");
    return t;
}

QByteArray StagingText(const QByteArray& result)
{
    qsizetype b = 0, e = result.size();
    while (b < e && result[b] == ' ') ++b;
    while (e > b && result[e - 1] == ' ') --e;
    if (e - b == 2 && result[b] == '\r' && result[b + 1] == '\n') return {};
    return result + kCrLf;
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

std::optional<QString> NameProblem(const QString& name, const QString& what)
{
    if (name.trimmed().isEmpty()) return QStringLiteral("The %1 is blank.").arg(what);
    bool control = false;
    for (QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) control = true;
    if (control || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QStringLiteral("..")))
        return QStringLiteral("The %1 \"%2\" cannot name a file: it may not hold \"/\", \"\\\", \"..\" or control "
                              "characters.")
            .arg(what, QString(name).replace(QRegularExpression(QStringLiteral("[\\x00-\\x1f\\x7f]")),
                                             QStringLiteral("?")));
    return std::nullopt;
}

QString ConvertedBulkName(const QString& business, const QDateTime& when, BulkLayout layout)
{
    return business + QLatin1Char('_') + when.toString(QStringLiteral("M.d.yy")) + QLatin1Char('_') +
           when.toString(QStringLiteral("H.m.s")) +
           (layout == BulkLayout::Csv ? QStringLiteral(".csv") : QStringLiteral(".txt"));
}

ConversionResult ConvertBulkFile(const ConversionRequest& request, std::optional<QDateTime> when)
{
    ConversionResult result;
    if (auto problem = NameProblem(request.business, QStringLiteral("business name"))) {
        result.refusal = Refusal{*problem, MsgIcon::Exclamation, QStringLiteral("Text2")};
        return result;
    }
    TextSource source(request.bulkFile);
    if (!source.isOpen()) {
        result.refusal = Failure(source.problem());
        return result;
    }
    const QString stagingFolder = QFileInfo(request.stagingFile).absolutePath();
    PrivateFileWriter staging(stagingFolder);
    // The new staging file is the old one with this file's lines after it.
    staging.appendFile(request.stagingFile);

    QByteArray line;
    bool anyText = false;
    while (source.next(line)) {
        if (!line.trimmed().isEmpty()) anyText = true;
        const auto t = request.layout == BulkLayout::Csv ? CsvRule(line) : TxtRule(line, source.lineNumber());
        if (!t) continue;
        const QByteArray text = StagingText(*t);
        // Every record the rules made must be one the extraction can read.
        qsizetype from = 0;
        while (from < text.size()) {
            qsizetype end = text.indexOf(kCrLf, from);
            if (end < 0) end = text.size();
            const QByteArray cleaned = CleanLine(text.mid(from, end - from));
            if (IsRecord(cleaned)) {
                if (cleaned.count(',') < 4) {
                    result.refusal = Failure(QStringLiteral("Line %1 of %2 holds a PIN record with fewer than five "
                                                            "fields. Nothing was converted.")
                                                 .arg(source.lineNumber())
                                                 .arg(QDir::toNativeSeparators(request.bulkFile)));
                    result.records = 0;
                    return result;
                }
                ++result.records;
            } else if (cleaned.count(',') >= 4) {
                // Five fields but too short to be read as a record: the
                // extraction would pass it over and the PIN would be lost.
                result.refusal = Failure(QStringLiteral("Line %1 of %2 holds a PIN record of fewer than 45 "
                                                        "characters, which cannot be extracted. Nothing was "
                                                        "converted.")
                                             .arg(source.lineNumber())
                                             .arg(QDir::toNativeSeparators(request.bulkFile)));
                result.records = 0;
                return result;
            }
            from = end + 2;
        }
        staging.write(text);
        if (staging.failed()) break;
    }
    if (!source.problem().isEmpty()) {
        result.refusal = Failure(source.problem() + QStringLiteral(" Nothing was converted."));
        result.records = 0;
        return result;
    }
    if (staging.failed() || !staging.isOpen()) {
        result.refusal = Failure(QStringLiteral("The staging file could not be written in %1: %2")
                                     .arg(QDir::toNativeSeparators(stagingFolder), staging.error()));
        result.records = 0;
        return result;
    }
    if (!anyText) {
        result.refusal = Failure(QStringLiteral("%1 is empty.").arg(QDir::toNativeSeparators(request.bulkFile)));
        return result;
    }
    if (result.records == 0) {
        result.refusal = Failure(
            QStringLiteral("%1 holds no PIN record: no line has the %2 fields of one, separated by %3.")
                .arg(QDir::toNativeSeparators(request.bulkFile), QStringLiteral("five"),
                     request.layout == BulkLayout::Csv ? QStringLiteral("commas") : QStringLiteral("tabs")));
        return result;
    }

    const QFileInfo bulk(request.bulkFile);
    const QString renamed = bulk.absolutePath() + QLatin1Char('/') +
                            ConvertedBulkName(request.business, when.value_or(QDateTime::currentDateTime()),
                                              request.layout);
    bool existed = false;
    QString error;
    if (!RenameNoReplace(bulk.absoluteFilePath(), renamed, existed, error)) {
        result.refusal = Failure(QStringLiteral("%1 could not be renamed to %2: %3 Nothing was converted.")
                                     .arg(QDir::toNativeSeparators(request.bulkFile),
                                          QDir::toNativeSeparators(renamed),
                                          existed ? QStringLiteral("a file of that name exists.") : error + '.'));
        result.records = 0;
        return result;
    }
    if (!staging.replace(request.stagingFile)) {
        bool back = false;
        QString ignored;
        (void)RenameNoReplace(renamed, bulk.absoluteFilePath(), back, ignored);
        result.refusal = Failure(QStringLiteral("The staging file %1 could not be written: %2 Nothing was converted.")
                                     .arg(QDir::toNativeSeparators(request.stagingFile), staging.error()));
        result.records = 0;
        return result;
    }
    result.renamedTo = renamed;
    return result;
}

}  // namespace lv::extract
