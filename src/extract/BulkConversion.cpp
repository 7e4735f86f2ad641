#include "extract/BulkConversion.h"

#include "extract/ExtractedRecord.h"
#include "extract/HandOff.h"
#include "extract/PrivateFiles.h"
#include "extract/RepeatedPins.h"
#include "extract/TextSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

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
    const bool keepLast = n - 1 > p && isAlnum(line[n - 1]) && line.mid(p + 1).count(sep) <= pinFieldSeparators;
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
        return QStringLiteral(
                   "The %1 \"%2\" cannot name a file: it may not hold \"/\", \"\\\", \"..\" or control "
                   "characters.")
            .arg(what,
                 QString(name).replace(QRegularExpression(QStringLiteral("[\\x00-\\x1f\\x7f]")), QStringLiteral("?")));
    return std::nullopt;
}

QString ConvertedBulkName(const QString& business, const QDateTime& when, BulkLayout layout)
{
    return business + QLatin1Char('_') + when.toString(QStringLiteral("M.d.yy")) + QLatin1Char('_') +
           when.toString(QStringLiteral("H.m.s")) +
           (layout == BulkLayout::Csv ? QStringLiteral(".csv") : QStringLiteral(".txt"));
}

namespace {

// The serial and PIN fields of a cleaned record line, without copying them.
bool serialAndPin(QByteArrayView cleaned, QByteArrayView& serial, QByteArrayView& pin)
{
    qsizetype at = -1, third = -1;
    for (int i = 0; i < 4; ++i) {
        third = at;
        at = cleaned.indexOf(',', at + 1);
        if (at < 0) return false;
    }
    qsizetype pinEnd = cleaned.indexOf(',', at + 1);
    if (pinEnd < 0) pinEnd = cleaned.size();
    serial = cleaned.sliced(third + 1, at - third - 1);
    pin = cleaned.sliced(at + 1, pinEnd - at - 1);
    return true;
}

// Adds a cleaned record line's PIN; false when it has fewer than five fields.
bool addRecord(RepeatedPins& repeats, PinSource source, qint64 number, QByteArrayView cleaned)
{
    QByteArrayView serial, pin;
    if (!serialAndPin(cleaned, serial, pin)) return false;
    repeats.add(source, number, serial, DigestOfPin(pin));
    return true;
}

// The stock's lines go into the new staging file as they are, and their PINs
// into `repeats`.
bool copyStock(const QString& path, PrivateFileWriter& out, RepeatedPins& repeats, QString& problem)
{
    if (!QFileInfo::exists(path)) return true;
    TextSource stock(path);
    QByteArray line;
    while (stock.next(line)) {
        out.write(line);
        out.write(kCrLf, 2);
        if (const QByteArray cleaned = CleanLine(line); IsRecord(cleaned))
            addRecord(repeats, PinSource::Stock, stock.lineNumber(), cleaned);
    }
    problem = stock.problem();
    return problem.isEmpty();
}

// The serial on line `number` of the stock or of the record, for messages.
QString serialOnLine(PinSource source, const QString& path, qint64 number)
{
    QByteArray serial;
    if (source == PinSource::Extracted) {
        QString ignored;
        (void)ReadRecord(
            path,
            [&](qint64 line, const QByteArray& s, std::optional<PinDigest>) {
                if (line == number) serial = s;
            },
            ignored);
    } else {
        TextSource stock(path);
        QByteArray line;
        while (stock.next(line))
            if (stock.lineNumber() == number) {
                QByteArrayView s, pin;
                if (serialAndPin(CleanLine(line), s, pin)) serial = s.toByteArray();
                break;
            }
    }
    return QString::fromLatin1(serial.trimmed());
}

QString clashText(const PinClash& c, const QString& bulk, const QString& stock, const QString& record)
{
    const QString line = QStringLiteral("Line %1 of %2").arg(c.line).arg(QDir::toNativeSeparators(bulk));
    QString why;
    if (c.other == PinSource::Bulk)
        why = c.samePin ? QStringLiteral("holds the PIN of line %1 under another serial").arg(c.otherLine)
                        : QStringLiteral("holds the serial of line %1 with another PIN").arg(c.otherLine);
    else {
        const bool stocked = c.other == PinSource::Stock;
        const QString serial = serialOnLine(c.other, stocked ? stock : record, c.otherLine);
        const QString where =
            stocked ? QStringLiteral("is already in the stock") : QStringLiteral("was extracted before");
        why = c.samePin ? QStringLiteral("holds a PIN that %1 under serial %2").arg(where, serial)
                        : QStringLiteral("holds serial %1, which %2 with another PIN").arg(serial, where);
    }
    return line + QLatin1Char(' ') + why +
           QStringLiteral(". A PIN is sold under one serial only. Nothing was converted.");
}

// Puts the new staging file in place and gives the bulk file its new name
// under a note the next start settles, so that a stop at any step leaves the
// file's lines either in the stock (the file renamed) or only in the bulk
// file under its old name.
ConversionResult handOver(const ConversionRequest& request, const ExtractorPlaces& places, PrivateFileWriter& staging,
                          const QDateTime& when, ConversionResult& result)
{
    auto refuse = [](const QString& text) {
        ConversionResult r;
        r.refusal = Failure(text);
        return r;
    };
    const QFileInfo bulk(request.bulkFile);
    const QString from = bulk.absoluteFilePath();
    const QString renamed =
        bulk.absolutePath() + QLatin1Char('/') + ConvertedBulkName(request.business, when, request.layout);
    const QString stagingFailed = QStringLiteral("The staging file %1 could not be written: %2 Nothing was converted.");
    struct stat st {};
    if (!staging.close() || ::stat(QFile::encodeName(staging.tempPath()).constData(), &st) != 0)
        return refuse(stagingFailed.arg(QDir::toNativeSeparators(request.stagingFile),
                                        staging.failed() ? staging.error() : QString::fromLocal8Bit(strerror(errno))));
    const QString note = PendingFile(places);
    QString error, ignored;
    if (!WritePending(note, PendingConversion{from, renamed, quint64(st.st_dev), quint64(st.st_ino)}, error))
        return refuse(QStringLiteral("The note of this conversion cannot be written beside %1: %2 Nothing was "
                                     "converted.")
                          .arg(QDir::toNativeSeparators(places.extracted), error));
    // The new name comes first as a second name of the file; where the file
    // system has no hard links the file moves, and a stop is undone.
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(renamed).constData()) != 0) {
        bool existed = errno == EEXIST;
        if (existed || !RenameNoReplace(from, renamed, existed, error)) {
            (void)RemovePending(note, ignored);
            return refuse(QStringLiteral("%1 could not be renamed to %2: %3 Nothing was converted.")
                              .arg(QDir::toNativeSeparators(request.bulkFile), QDir::toNativeSeparators(renamed),
                                   existed ? QStringLiteral("a file of that name exists.") : error + '.'));
        }
    }
    if (!staging.replace(request.stagingFile)) {
        if (KeepOnlyUnder(renamed, from, ignored)) (void)RemovePending(note, ignored);
        return refuse(stagingFailed.arg(QDir::toNativeSeparators(request.stagingFile), staging.error()));
    }
    // The lines are stock now: the old name goes. Should that fail, the
    // note stays and the next start takes the old name away.
    if (KeepOnlyUnder(from, renamed, ignored)) (void)RemovePending(note, ignored);
    result.renamedTo = renamed;
    return result;
}

}  // namespace

ConversionResult ConvertBulkFile(const ConversionRequest& request, std::optional<QDateTime> when)
{
    ConversionResult result;
    auto refuse = [&](Refusal r) {
        result = ConversionResult{};
        result.refusal = std::move(r);
        return result;
    };
    if (auto problem = NameProblem(request.business, QStringLiteral("business name")))
        return refuse(Refusal{*problem, MsgIcon::Exclamation, ExtractField::Business});
    const QString stagingFolder = QFileInfo(request.stagingFile).absolutePath();
    ExtractorPlaces places;
    places.staging = request.stagingFile;
    places.extracted =
        request.extractedFile.isEmpty() ? stagingFolder + QStringLiteral("/aPins.extracted") : request.extractedFile;
    FolderLock lock(stagingFolder);
    if (!lock.held()) return refuse(Failure(lock.error()));
    if (const Settlement settled = SettleStoppedWork(places); settled.failure) return refuse(*settled.failure);

    TextSource source(request.bulkFile);
    if (!source.isOpen()) return refuse(Failure(source.problem()));
    PrivateFileWriter staging(stagingFolder);
    RepeatedPins repeats;
    // A record line has 45 characters and its end at least; a line of the
    // record of extracted PINs a serial and its end.
    repeats.reserve((QFileInfo(request.stagingFile).size() + QFileInfo(request.bulkFile).size()) / 46 +
                    QFileInfo(places.extracted).size() / 17 + 16);
    QString problem;
    if (!ReadRecord(
            places.extracted,
            [&](qint64 line, const QByteArray& serial, std::optional<PinDigest> pin) {
                repeats.add(PinSource::Extracted, line, serial, pin);
            },
            problem))
        return refuse(Failure(QStringLiteral("The record of PINs already extracted cannot be read: %1").arg(problem)));
    // The new staging file is the old one with this file's lines after it.
    if (!copyStock(request.stagingFile, staging, repeats, problem))
        return refuse(Failure(problem + QStringLiteral(" Nothing was converted.")));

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
                if (!addRecord(repeats, PinSource::Bulk, source.lineNumber(), cleaned))
                    return refuse(Failure(QStringLiteral("Line %1 of %2 holds a PIN record with fewer than five "
                                                         "fields. Nothing was converted.")
                                              .arg(source.lineNumber())
                                              .arg(QDir::toNativeSeparators(request.bulkFile))));
                ++result.records;
            } else if (cleaned.count(',') >= 4) {
                // Five fields but too short to be read as a record: the
                // extraction would pass it over and the PIN would be lost.
                return refuse(Failure(QStringLiteral("Line %1 of %2 holds a PIN record of fewer than 45 "
                                                     "characters, which cannot be extracted. Nothing was "
                                                     "converted.")
                                          .arg(source.lineNumber())
                                          .arg(QDir::toNativeSeparators(request.bulkFile))));
            }
            from = end + 2;
        }
        staging.write(text);
        if (staging.failed()) break;
    }
    if (!source.problem().isEmpty())
        return refuse(Failure(source.problem() + QStringLiteral(" Nothing was converted.")));
    if (staging.failed() || !staging.isOpen())
        return refuse(Failure(QStringLiteral("The staging file could not be written in %1: %2")
                                  .arg(QDir::toNativeSeparators(stagingFolder), staging.error())));
    if (!anyText)
        return refuse(Failure(QStringLiteral("%1 is empty.").arg(QDir::toNativeSeparators(request.bulkFile))));
    if (result.records == 0)
        return refuse(
            Failure(QStringLiteral("%1 holds no PIN record: no line has the %2 fields of one, separated by %3.")
                        .arg(QDir::toNativeSeparators(request.bulkFile), QStringLiteral("five"),
                             request.layout == BulkLayout::Csv ? QStringLiteral("commas") : QStringLiteral("tabs"))));
    if (const auto clash = repeats.firstClash())
        return refuse(Failure(clashText(*clash, request.bulkFile, request.stagingFile, places.extracted)));
    return handOver(request, places, staging, when.value_or(QDateTime::currentDateTime()), result);
}

}  // namespace lv::extract
