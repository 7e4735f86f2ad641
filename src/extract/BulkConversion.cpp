#include "extract/BulkConversion.h"

#include "extract/ExtractedRecord.h"
#include "extract/Extraction.h"
#include "extract/PendingMoves.h"
#include "extract/PrivateFiles.h"
#include "extract/RepeatedPins.h"
#include "extract/Stock.h"
#include "extract/TextSource.h"
#include "platform/SystemText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace lv::extract {

namespace {

constexpr char kCrLf[] = "\r\n";

}  // namespace

std::optional<QString> NameProblem(const QString& name, const QString& what)
{
    if (name.trimmed().isEmpty()) return QStringLiteral("The %1 is blank.").arg(what);
    // A file name starting with a dot is hidden, and would hide PINs.
    if (name.trimmed().startsWith(QLatin1Char('.')))
        return QStringLiteral("The %1 \"%2\" cannot start with \".\": the file it names would be hidden.")
            .arg(what, name.trimmed());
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

struct ConversionRequest {
    BulkLayout layout = BulkLayout::Csv;
    QString bulkFile;        // the picked file
    QString business;        // as typed; names the converted bulk file
    ExtractorPlaces places;  // the stock (appended to only when the whole file converted), the record, the note
};

// Adds a cleaned record line's PIN; false when it has fewer than five fields.
bool addRecord(RepeatedPins& repeats, PinSource source, qint64 number, QByteArrayView cleaned)
{
    StagingFieldViews f;
    if (!SplitRecordViews(cleaned, f)) return false;
    repeats.add(source, number, f.network, false, f.serial, DigestOfPin(f.pin));
    return true;
}

// The stock's lines go into the new staging file as they are, and their PINs
// into `repeats`; the number of lines copied in `lines`.
bool copyStock(const QString& path, PrivateFileWriter& out, RepeatedPins& repeats, qint64& lines, QString& problem)
{
    lines = 0;
    if (!QFileInfo::exists(path)) return true;
    TextSource stock(path, TextSource::Origin::Own);
    QByteArray line;
    while (stock.next(line)) {
        out.write(line);
        out.write(kCrLf, 2);
        if (const QByteArray cleaned = CleanLine(line); IsRecord(cleaned))
            addRecord(repeats, PinSource::Stock, stock.lineNumber(), cleaned);
    }
    lines = stock.lineNumber();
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
            [&](const RecordEntry& e) {
                if (e.line == number) serial = e.serial;
            },
            ignored);
    } else {
        TextSource stock(path, TextSource::Origin::Own);
        QByteArray line;
        while (stock.next(line))
            if (stock.lineNumber() == number) {
                // The fields point into the cleaned line: it must outlive them.
                const QByteArray cleaned = CleanLine(line);
                StagingFieldViews f;
                if (SplitRecordViews(cleaned, f)) serial = f.serial.toByteArray();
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

// "line 7", "lines 2-41, 50 and 60-62"; past ten runs, how many more.
QString lineList(std::vector<qint64> lines)
{
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    QStringList runs;
    qint64 more = 0;
    for (size_t i = 0; i < lines.size();) {
        size_t j = i + 1;
        while (j < lines.size() && lines[j] == lines[j - 1] + 1) ++j;
        if (runs.size() < 10)
            runs << (j - i == 1 ? QString::number(lines[i]) : QStringLiteral("%1-%2").arg(lines[i]).arg(lines[j - 1]));
        else
            more += qint64(j - i);
        i = j;
    }
    QString text = lines.size() == 1 ? QStringLiteral("line ") : QStringLiteral("lines ");
    if (runs.size() == 1)
        text += runs.front();
    else
        text += runs.mid(0, runs.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + runs.back();
    if (more) text += QStringLiteral(" (and %1 more)").arg(more);
    return text;
}

// Which lines were set aside, by what they repeat.
QString setAsideText(const std::vector<SetAside>& aside, const QString& bulk)
{
    std::vector<qint64> stocked, extracted, repeated;
    for (const SetAside& a : aside)
        (a.other == PinSource::Stock       ? stocked
         : a.other == PinSource::Extracted ? extracted
                                           : repeated)
            .push_back(a.line);
    QStringList why;
    if (!stocked.empty()) why << QStringLiteral("already in the stock (%1)").arg(lineList(stocked));
    if (!extracted.empty()) why << QStringLiteral("extracted before (%1)").arg(lineList(extracted));
    if (!repeated.empty()) why << QStringLiteral("repeated within the file (%1)").arg(lineList(repeated));
    return QStringLiteral("%1 PIN(s) of %2 were set aside: %3.")
        .arg(aside.size())
        .arg(QDir::toNativeSeparators(bulk), why.join(QStringLiteral("; ")));
}

// The new staging file without the records set aside: the stock's `stockLines`
// lines, then the file's lines less those records.
bool dropSetAside(PrivateFileWriter& from, qint64 stockLines, const std::vector<SetAside>& aside, PrivateFileWriter& to,
                  QString& problem)
{
    if (!from.close()) {
        problem = from.error();
        return false;
    }
    TextSource written(from.tempPath(), TextSource::Origin::Own);
    QByteArray line;
    qint64 record = 0;
    auto next = aside.cbegin();
    while (written.next(line)) {
        if (written.lineNumber() > stockLines && IsRecord(CleanLine(line))) {
            const bool drop = next != aside.cend() && next->record == record;
            ++record;
            if (drop) {
                ++next;
                continue;
            }
        }
        to.write(line);
        to.write(kCrLf, 2);
    }
    problem = !written.problem().isEmpty() ? written.problem() : to.error();
    return problem.isEmpty() && to.isOpen();
}

// Puts the new staging file in place and gives the bulk file its new name
// under a note the next start settles, so that a stop at any step leaves the
// file's lines either in the stock (the file renamed) or only in the bulk
// file under its old name. Only the file read (`source`, still open) is
// renamed, and only as it was read: one written meanwhile, or saved whole
// in its place, is not converted.
ConversionResult handOver(const ConversionRequest& request, const TextSource& source, PrivateFileWriter& staging,
                          const QDateTime& when, ConversionResult& result)
{
    const ExtractorPlaces& places = request.places;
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
        return refuse(stagingFailed.arg(QDir::toNativeSeparators(places.staging),
                                        staging.failed() ? staging.error() : SystemText(errno)));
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
    // The new name is the file read, as it was read: else that name goes
    // again (the file at the old name stays as it is).
    if (const auto changed = source.changedSinceOpened(renamed)) {
        if (KeepOnlyUnder(renamed, from, ignored)) (void)RemovePending(note, ignored);
        return refuse(*changed);
    }
    if (!staging.replace(places.staging)) {
        if (KeepOnlyUnder(renamed, from, ignored)) (void)RemovePending(note, ignored);
        return refuse(stagingFailed.arg(QDir::toNativeSeparators(places.staging), staging.error()));
    }
    // The lines are stock now: the old name goes. Should that fail, the
    // note stays and the next start takes the old name away; the operator
    // hears of it now, as a conversion that is whole.
    if (!KeepOnlyUnder(from, renamed, error))
        result.noteWarning = QStringLiteral(
                                 "Its old name %1 could not be removed (%2); the PINs are in the stock, and the next "
                                 "start removes the old name.")
                                 .arg(QDir::toNativeSeparators(from), error);
    else if (!RemovePending(note, error))
        result.noteWarning = QStringLiteral(
                                 "The note of this conversion %1 could not be removed (%2). The conversion is whole; "
                                 "the next start removes the note.")
                                 .arg(QDir::toNativeSeparators(note), error);
    result.renamedTo = renamed;
    return result;
}

}  // namespace

ConversionResult Stock::convertSettled(const StockLock& lock, BulkLayout layout, const QString& bulkFile,
                                      const QString& business, std::optional<QDateTime> when) const
{
    Q_ASSERT(lock.locks(*this));
    const ConversionRequest request{layout, bulkFile, business, places_};
    ConversionResult result;
    auto refuse = [&](Refusal r) {
        result = ConversionResult{};
        result.refusal = std::move(r);
        return result;
    };
    const ExtractorPlaces& places = request.places;
    const QString stagingFolder = QFileInfo(places.staging).absolutePath();
    TextSource source(request.bulkFile);
    if (!source.isOpen()) return refuse(Failure(source.problem()));
    auto staging = std::make_unique<PrivateFileWriter>(stagingFolder);
    RepeatedPins repeats;
    // A record line has 45 characters and its end at least; a line of the
    // record of extracted PINs a serial and its end.
    repeats.reserve((QFileInfo(places.staging).size() + QFileInfo(request.bulkFile).size()) / 46 +
                    QFileInfo(places.extracted).size() / 17 + 16);
    QString problem;
    if (!ScanRecord(
            places.extracted,
            [&](const RecordView& v) {
                repeats.add(PinSource::Extracted, v.line, v.network, v.network.isEmpty(), v.serial,
                            v.hasPin ? std::optional<PinDigest>(v.pin) : std::nullopt);
            },
            problem))
        return refuse(Failure(QStringLiteral("The record of PINs already extracted cannot be read: %1").arg(problem)));
    // The new staging file is the old one with this file's lines after it.
    qint64 stockLines = 0;
    if (!copyStock(places.staging, *staging, repeats, stockLines, problem))
        return refuse(Failure(problem + QStringLiteral(" Nothing was converted.")));

    QByteArray line;
    // One reading and one stock line for every line: they keep their storage.
    BulkLineReading read;
    QByteArray text;
    bool anyText = false;
    // The first line that holds digits but gives no record the extraction
    // sells, and why: such a line is never passed over.
    qint64 lostLine = 0;
    QString lostWhy;
    while (source.next(line)) {
        if (!anyText && !line.trimmed().isEmpty()) anyText = true;
        ReadBulkLine(line, request.layout, read);
        if (read.kind == BulkLineReading::Kind::NoPin) continue;
        if (read.kind == BulkLineReading::Kind::Record) {
            qsizetype at = 0;
            StockText(read.record, request.layout, text, &at);
            // What the extraction will read back is the file's own serial and
            // PIN, every digit of its fields in order: nothing cut or added.
            // The stock line is read as written: no tab to drop, no blank at
            // its ends.
            const QByteArrayView stockLine = QByteArrayView(text).sliced(at, text.size() - at - 2);
            StagingFieldViews back;
            if (IsRecordAsWritten(stockLine) && SplitRecordViews(stockLine, back) &&
                back.serial == read.record.serial && back.pin == read.record.pin &&
                back.network == read.record.network && back.amount == read.record.amount &&
                (read.record.serialWritten.isEmpty() && read.record.pinWritten.isEmpty()
                     // Digits alone, both found among the line's runs in one look.
                     ? AreDigitRunsOf(line, back.serial, back.pin)
                     : StandsAsWritten(line, read.record.serialWritten, back.serial) &&
                           StandsAsWritten(line, read.record.pinWritten, back.pin))) {
                repeats.add(PinSource::Bulk, source.lineNumber(), read.record.network, false, read.record.serial,
                            DigestOfPin(read.record.pin));
                ++result.records;
                staging->write(text);
                if (staging->failed()) break;
                continue;
            }
        }
        if (lostLine == 0) {
            lostLine = source.lineNumber();
            lostWhy = read.kind == BulkLineReading::Kind::Refused
                          ? read.why
                          : QStringLiteral("its serial and PIN would not reach the stock as the file holds them");
        }
    }
    if (!source.problem().isEmpty())
        return refuse(Failure(source.problem() + QStringLiteral(" Nothing was converted.")));
    if (staging->failed() || !staging->isOpen())
        return refuse(Failure(QStringLiteral("The staging file could not be written in %1: %2. Nothing was converted.")
                                  .arg(QDir::toNativeSeparators(stagingFolder), staging->error())));
    if (!anyText)
        return refuse(Failure(QStringLiteral("%1 is empty.").arg(QDir::toNativeSeparators(request.bulkFile))));
    if (lostLine)
        return refuse(Failure(QStringLiteral("Line %1 of %2 holds digits but gives no PIN record the extractor sells: "
                                             "%3. Nothing was converted: put the line right, or ask the dealer for "
                                             "the file again, and convert it again.")
                                  .arg(lostLine)
                                  .arg(QDir::toNativeSeparators(request.bulkFile), lostWhy)));
    if (result.records == 0)
        return refuse(Failure(
            request.layout == BulkLayout::Csv
                ? QStringLiteral("%1 holds no PIN record: its lines are blank, headings without digits, or totals. "
                                 "A PIN record has five fields (batch, network, denomination, serial, PIN), "
                                 "separated by commas.")
                      .arg(QDir::toNativeSeparators(request.bulkFile))
                : QStringLiteral("%1 holds no PIN record: its lines are blank, headings without digits, or totals. "
                                 "A PIN record has six fields (a line number, then batch, network, denomination, "
                                 "serial, PIN), separated by tabs.")
                      .arg(QDir::toNativeSeparators(request.bulkFile))));
    const RepeatedPins::Findings found = repeats.find();
    if (found.clash)
        return refuse(Failure(clashText(*found.clash, request.bulkFile, places.staging, places.extracted)));
    if (!found.setAside.empty()) {
        const QString text = setAsideText(found.setAside, request.bulkFile);
        if (qint64(found.setAside.size()) == result.records)
            return refuse(Failure(text + QStringLiteral(" The file holds no other PIN: nothing was converted.")));
        auto kept = std::make_unique<PrivateFileWriter>(stagingFolder);
        if (!dropSetAside(*staging, stockLines, found.setAside, *kept, problem))
            return refuse(Failure(QStringLiteral("The staging file could not be written in %1: %2")
                                      .arg(QDir::toNativeSeparators(stagingFolder), problem)));
        staging = std::move(kept);
        result.setAside = qint64(found.setAside.size());
        result.records -= result.setAside;
        result.setAsideText = text + QStringLiteral(" They stay in the bulk file.");
    }
    // Both are in the file's order: one walk over them, not one over the
    // lines set aside for each line held back.
    std::vector<qint64> held;
    auto aside = found.setAside.cbegin();
    for (const qint64 line : found.heldBack) {
        while (aside != found.setAside.cend() && aside->line < line) ++aside;
        if (aside == found.setAside.cend() || aside->line != line) held.push_back(line);
    }
    if (!held.empty())
        result.heldBackText =
            QStringLiteral(
                "%1 PIN(s) of %2 (%3) have a serial that the record of extracted PINs holds with another PIN, on a "
                "line written before networks were kept, so it may be another network's serial: they joined the "
                "stock but are held back from extraction. Take them out of the stock by hand if they were sold.")
                .arg(QString::number(held.size()), QDir::toNativeSeparators(request.bulkFile), lineList(held));
    return handOver(request, source, *staging, when.value_or(QDateTime::currentDateTime()), result);
}

}  // namespace lv::extract
