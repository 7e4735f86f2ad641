#include "extract/Extraction.h"

#include "extract/BulkConversion.h"
#include "extract/ExtractedRecord.h"
#include "extract/PendingMoves.h"
#include "extract/PrivateFiles.h"
#include "extract/SellableRecord.h"
#include "extract/Stock.h"
#include "extract/StockPlaces.h"
#include "extract/TextSource.h"
#include "platform/SystemText.h"
#include "platform/TextValue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <memory>

namespace lv::extract {

namespace {

constexpr char kCrLf[] = "\r\n";

QByteArray trimmedBlanks(const QByteArray& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return s.mid(b, e - b);
}

bool isWholeNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 15) return false;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

}  // namespace

QString ProperCase(const QString& text)
{
    QString s = text.trimmed().toLower();
    bool wordStart = true;
    for (QChar& c : s) {
        if (c.isSpace()) {
            wordStart = true;
        } else {
            if (wordStart) c = c.toUpper();
            wordStart = false;
        }
    }
    return s;
}

QString ExtractFileName(const QString& business, const QString& network, const QString& denomination, qint64 count)
{
    return ProperCase(business) + QLatin1Char('_') + network + denomination + QLatin1Char('_') +
           QString::number(count) + QStringLiteral("PCS.txt");
}

QString ExtractFolderName(QDate day) { return QStringLiteral("Extract-") + day.toString(QStringLiteral("dd.MM.yyyy")); }

std::optional<Refusal> CheckExtractInputs(const ExtractInputs& in)
{
    const QString path = in.path.trimmed();
    if (in.direct && (path.isEmpty() || path == QStringLiteral("Select destination path name...")))
        return Refusal{QStringLiteral("Select Bulk PIN file."), MsgIcon::Exclamation, ExtractField::BulkFile};
    if (in.denomination.isEmpty())
        return Refusal{QStringLiteral("Select PIN denomination"), MsgIcon::Exclamation, ExtractField::Denomination};
    if (in.quantity.isEmpty())
        return Refusal{QStringLiteral("Select quantity of PIN"), MsgIcon::Exclamation, ExtractField::Quantity};
    // The box holds the buyer's business name, which names the extract file.
    if (in.business.trimmed().isEmpty())
        return Refusal{QStringLiteral("Enter the buyer's business name."), MsgIcon::Exclamation,
                       ExtractField::Business};
    if (auto problem = NameProblem(in.business, QStringLiteral("business name")))
        return Refusal{*problem, MsgIcon::Exclamation, ExtractField::Business};
    // The start is a position: anything but a whole number is asked for again.
    if (!isWholeNumber(in.start))
        return Refusal{QStringLiteral("Enter Start value for PIN Extraction"), MsgIcon::Exclamation,
                       ExtractField::Start};
    return std::nullopt;
}

QString ExtractResult::message() const
{
    QString text = QStringLiteral("%1 Pins extracted successfully.").arg(written);
    if (!file.isEmpty()) text += QStringLiteral("\r\n\r\nSaved as %1").arg(QDir::toNativeSeparators(file));
    if (keptUnsellable) text += QStringLiteral("\r\n\r\n") + unsellableText();
    if (droppedExtracted)
        text += QStringLiteral("\r\n\r\n%1 line(s) of PINs extracted before were taken out of the stock.")
                    .arg(droppedExtracted);
    if (droppedRepeated)
        text += QStringLiteral("\r\n\r\n%1 line(s) repeating a PIN just extracted were taken out of the stock.")
                    .arg(droppedRepeated);
    if (droppedClashing)
        text += QStringLiteral(
                    "\r\n\r\n%1 line(s) held a PIN already extracted under another serial, or a serial "
                    "already extracted with another PIN, and were taken out of the stock.")
                    .arg(droppedClashing);
    if (!heldBack.empty()) text += QStringLiteral("\r\n\r\n") + heldBackText();
    if (!stagingWarning.isEmpty()) text += QStringLiteral("\r\n\r\n") + stagingWarning;
    if (!noteWarning.isEmpty()) text += QStringLiteral("\r\n\r\n") + noteWarning;
    if (!settled.isEmpty()) text += QStringLiteral("\r\n\r\n") + settled;
    return text;
}

QString ExtractResult::unsellableText() const
{
    return QStringLiteral(
               "%1 line(s) of the stock (aPins.txt) cannot be sold as they stand, and stay in it (line %2: %3). "
               "Take them out of the stock by hand, and ask the dealer for those PINs again.")
        .arg(keptUnsellable)
        .arg(firstUnsellableLine)
        .arg(firstUnsellableWhy);
}

QString ExtractResult::heldBackText() const
{
    if (heldBack.empty()) return {};
    QStringList numbers;
    for (size_t i = 0; i < heldBack.size() && i < 10; ++i) numbers << QString::number(heldBack[i]);
    if (heldBack.size() > 10) numbers << QStringLiteral("and %1 more").arg(heldBack.size() - 10);
    return QStringLiteral(
               "%1 line(s) of the stock (line %2) were held back and stay in the stock: their serial stands in "
               "the record of extracted PINs with another PIN, on a line written before networks were kept, so "
               "it may be another network's serial. Take them out by hand if they were sold.")
        .arg(heldBack.size())
        .arg(numbers.join(QStringLiteral(", ")));
}

namespace {

// What the pass over the stock picked.
struct Picked {
    QByteArray records;                       // the extract file's bytes
    QByteArray recordLines;                   // the lines the record of extracted PINs gets
    QByteArray fileNetwork;                   // the network field of the last record written
    QByteArray mark = NewRunMark();           // this run's, on its note, its hidden file and its record lines
    qint64 restRecords = 0;                   // PIN records that stay in the stock
    std::unique_ptr<PrivateFileWriter> rest;  // the stock without them
};

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

std::optional<Refusal> checkRequest(const ExtractorPlaces& places, const ExtractRequest& request)
{
    if (auto problem = NameProblem(request.business, QStringLiteral("business name")))
        return Refusal{*problem, MsgIcon::Exclamation, ExtractField::Business};
    if (request.quantity <= 0)
        return Refusal{QStringLiteral("Select quantity of PIN"), MsgIcon::Exclamation, ExtractField::Quantity};
    if (!QFileInfo::exists(places.staging))
        return Refusal{QStringLiteral("Cannot Extract. No file found."), MsgIcon::Exclamation};
    return ExtractFolderProblem(places);
}

// The serials' hashes and PIN digests' lower halves of the stock's records,
// sorted: what the record is looked up for.
bool stockKeys(const QString& path, std::vector<quint64>& serials, std::vector<quint64>& pins, QString& problem)
{
    TextSource source(path, TextSource::Origin::Own);
    QByteArray line;
    while (source.next(line)) {
        const QByteArray cleaned = CleanLine(line);
        if (!IsRecord(cleaned)) continue;
        if (const auto f = SplitRecord(cleaned)) {
            serials.push_back(SerialHash(f->serial));
            pins.push_back(DigestOfPin(f->pin).low);
        }
    }
    std::sort(serials.begin(), serials.end());
    std::sort(pins.begin(), pins.end());
    problem = source.problem();
    return problem.isEmpty();
}

// One pass over the stock: the records to write go to `picked`, every other
// line to the new stock; PINs extracted before (by serial or by PIN) leave
// it. Refuses when fewer than the quantity were found.
std::optional<Refusal> readStock(const ExtractorPlaces& places, const ExtractRequest& request, Picked& picked,
                                 ExtractResult& result)
{
    // The record may hold millions of lines and the stock few: only the
    // record's lines that concern the stock's PINs are held.
    ExtractedSet extracted;
    QString problem;
    std::vector<quint64> serials, pins;
    if (!stockKeys(places.staging, serials, pins, problem)) return Failure(problem);
    if (!extracted.loadFor(places.extracted, serials, pins, problem))
        return Failure(QStringLiteral("The record of PINs already extracted cannot be read: %1").arg(problem));
    TextSource source(places.staging, TextSource::Origin::Own);
    if (!source.isOpen()) return Failure(source.problem());
    const QString stagingFolder = QFileInfo(places.staging).absolutePath();
    picked.rest = std::make_unique<PrivateFileWriter>(stagingFolder);
    PrivateFileWriter& rest = *picked.rest;
    if (!rest.isOpen())
        return Failure(
            QStringLiteral("The staging folder %1 cannot be written: %2").arg(shown(stagingFolder), rest.error()));

    const qint64 denomination = NumericInteger(request.denomination);
    const bool networkChosen =
        request.network != ExtractNetwork::Mtn || request.selectedNetwork == QStringLiteral("MTN");
    const qint64 start = std::max<qint64>(request.start, 1);
    // Only the records written are held in memory, never the file.
    ExtractedSet written;
    qint64 ordinal = 0;
    QByteArray line;
    while (source.next(line)) {
        const QByteArray cleaned = CleanLine(line);
        if (!IsRecord(cleaned)) {
            rest.write(line);
            rest.write(kCrLf, 2);
            continue;
        }
        ++ordinal;
        const auto fields = SplitRecord(cleaned);
        if (!fields)
            return Failure(QStringLiteral("Line %1 of the staging file %2 holds a PIN record with fewer than five "
                                          "fields. Nothing was extracted.")
                               .arg(source.lineNumber())
                               .arg(shown(places.staging)));
        // A PIN already in an extract file is never sold again, under its
        // own serial or under another; nor is a serial of its network.
        const PinDigest pin = DigestOfPin(fields->pin);
        const auto recorded = extracted.find(fields->network, fields->serial, pin);
        if (recorded == ExtractedSet::Seen::OlderLineClash) {
            // Nothing sure: the line is neither sold nor dropped.
            result.heldBack.push_back(source.lineNumber());
            ++picked.restRecords;
            rest.write(line);
            rest.write(kCrLf, 2);
            continue;
        }
        if (const auto seen = recorded; seen != ExtractedSet::Seen::No) {
            ++(seen == ExtractedSet::Seen::Same ? result.droppedExtracted : result.droppedClashing);
            continue;
        }
        if (const auto seen = written.find(fields->network, fields->serial, pin); seen != ExtractedSet::Seen::No) {
            ++(seen == ExtractedSet::Seen::Same ? result.droppedRepeated : result.droppedClashing);
            continue;
        }
        // A line no button sells as it stands (a stock written by an older
        // version, or edited by hand) stays, and is named: never sold cut,
        // nor at another face value.
        QString unsellable = RecordProblem(fields->network, fields->amount, fields->serial, fields->pin);
        const bool asked = unsellable.isEmpty() && networkChosen && Matches(request.network, *fields, denomination);
        QByteArray record;
        if (asked) {
            record = FormatRecord(request.network, *fields, request.today);
            if (!ReadsBack(request.network, record, *fields))
                unsellable = QStringLiteral("its extract line would not read back as it was written");
        }
        if (!unsellable.isEmpty()) {
            if (result.keptUnsellable++ == 0) {
                result.firstUnsellableLine = source.lineNumber();
                result.firstUnsellableWhy = unsellable;
            }
        } else if (asked) {
            if (result.written < request.quantity && ordinal >= start) {
                picked.records += record;
                picked.records += kCrLf;
                picked.recordLines += RecordLine(fields->network, fields->serial, fields->pin, picked.mark);
                written.add(RecordEntry{0, fields->serial, pin, NetworkKey(fields->network), picked.mark});
                picked.fileNetwork = fields->network;
                ++result.written;
                continue;
            }
        }
        ++picked.restRecords;
        rest.write(line);
        rest.write(kCrLf, 2);
    }
    if (!source.problem().isEmpty()) return Failure(source.problem() + QStringLiteral(" Nothing was extracted."));
    if (rest.failed())
        return Failure(QStringLiteral("The staging file could not be rewritten in %1: %2")
                           .arg(shown(stagingFolder), rest.error()));
    if (request.start > ordinal && ordinal > 0)
        return Refusal{QStringLiteral("The start value %1 is past the last PIN of the staging file, which holds %2.")
                           .arg(request.start)
                           .arg(ordinal),
                       MsgIcon::Exclamation, ExtractField::Start};
    // A refusal says which lines were held back too, and which the stock
    // holds that no button sells: they may be the ones wanted.
    QString held = result.heldBack.empty() ? QString() : QStringLiteral("\r\n\r\n") + result.heldBackText();
    if (result.keptUnsellable) held += QStringLiteral("\r\n\r\n") + result.unsellableText();
    if (result.written == 0)
        return Refusal{QStringLiteral("No PIN of the chosen network and amount was found.") + held,
                       MsgIcon::Exclamation};
    if (result.written < request.quantity)
        return Refusal{QStringLiteral(" Incomplete Pin file! ") + held, MsgIcon::Exclamation};
    return std::nullopt;
}

std::optional<Refusal> writeWorkFile(const ExtractorPlaces& places, const Picked& picked)
{
    PrivateFileWriter work(QFileInfo(places.work).absolutePath());
    work.write(picked.records);
    if (!work.replace(places.work))
        return Failure(QStringLiteral("The work file %1 cannot be written: %2").arg(shown(places.work), work.error()));
    return std::nullopt;
}

// A step after the note was written failed: the note's work is taken back
// now, or else at the next start.
Refusal undone(const StockLock& lock, const PendingExtraction& work, const QString& text)
{
    const ExtractorPlaces& places = lock.places();
    QString error;
    if (UndoExtraction(lock, work, error)) return Failure(text);
    const QString failed = QStringLiteral(" Taking it back at once failed (%1).").arg(error);
    // The next start settles by what the record holds: say which it will be.
    if (RecordEndsWith(places.extracted, work.lines))
        return Failure(text + failed +
                       QStringLiteral(" The record holds its %1 PINs as extracted: the extract file %2 will be "
                                      "completed when the extractor next starts.")
                           .arg(QString::number(work.count), shown(work.target)));
    return Failure(text + failed +
                   QStringLiteral(" It will be taken back when the extractor next starts: its %1 PINs stay in "
                                  "the stock.")
                       .arg(work.count));
}

// Writes the work file, then the extract file under a hidden name in the
// dated folder, with the note that answers for it until its PINs are
// recorded. Nothing is sold yet: a stop here leaves every PIN in the stock
// once the note is settled.
std::optional<Refusal> writeExtract(const StockLock& lock, const ExtractRequest& request, const Picked& picked,
                                    const ExtractResult& result, PendingExtraction& work)
{
    const ExtractorPlaces& places = lock.places();
    const QString network = QString::fromLatin1(trimmedBlanks(picked.fileNetwork));
    if (auto bad = NameProblem(network, QStringLiteral("network name in the staging file"))) return Failure(*bad);
    const QString folder = QDir(places.baseFolder).filePath(ExtractFolderName(request.today));
    QString error;
    // Remembered first: a stop after this leaves nothing in a folder the
    // next settling would not look into, whatever ExtractFolder says then.
    if (auto r = RememberExtractFolder(places)) return r;
    if (!MakeExtractFolder(places, folder, error))
        return Failure(QStringLiteral("The extract folder %1 cannot be made: %2").arg(shown(folder), error));
    if (auto r = writeWorkFile(places, picked)) return r;

    work.mark = picked.mark;
    work.temp = HiddenExtractPath(folder, work.mark);
    // A name drawn at random is free, but never taken on trust.
    struct stat st {};
    if (const bool taken = ::lstat(QFile::encodeName(work.temp).constData(), &st) == 0; taken || errno != ENOENT)
        return Failure(QStringLiteral("The extract folder %1 cannot be written: %2")
                           .arg(shown(folder), SystemText(taken ? EEXIST : errno)));
    work.target =
        QDir(folder).filePath(ExtractFileName(request.business, network, request.denomination, result.written));
    work.recordSize = RecordSize(places.extracted);
    work.lines = picked.recordLines;
    work.count = result.written;
    if (work.recordSize < 0 || !WritePending(PendingFile(places), work, error))
        return Failure(QStringLiteral("The record of extracted PINs %1 cannot be written: %2")
                           .arg(shown(places.extracted), work.recordSize < 0 ? SystemText(errno) : error));

    PrivateFileWriter extract(work.temp, PrivateFileWriter::AtPath{});
    extract.write(picked.records);
    if (!extract.isOpen() || !extract.close())
        return undone(
            lock, work,
            QStringLiteral("The extract folder %1 cannot be written: %2").arg(shown(folder), extract.error()));
    // From here the note answers for the hidden file.
    extract.keep();
    SyncFolder(folder);
    return std::nullopt;
}

// Appending the PINs' lines to the record of extracted PINs is the step that
// makes them sold; only then does the extract file get its name. A stop
// after the append leaves them in the file once the note is settled.
std::optional<Refusal> recordExtract(const StockLock& lock, const PendingExtraction& work, ExtractResult& result)
{
    const ExtractorPlaces& places = lock.places();
    QString error;
    qint64 sizeBefore = -1;
    if (!AppendToRecord(places.extracted, work.lines, sizeBefore, error))
        return undone(lock, work,
                      QStringLiteral("The record of extracted PINs %1 cannot be written: %2")
                          .arg(shown(places.extracted), error));
    const auto name = PublishExtract(work.temp, work.target, error);
    if (!name)
        return undone(lock, work,
                      QStringLiteral("The extract file %1 cannot be written: %2").arg(shown(work.target), error));
    result.file = *name;
    return std::nullopt;
}

// The stock keeps every PIN not written; a stock of none is kept empty, so
// that it stays where it is (a link keeps its target). The PINs just
// written leave it here, or at the next extraction by the record.
void updateStock(const ExtractorPlaces& places, Picked& picked, ExtractResult& result)
{
    if (picked.restRecords == 0) {
        // The lines of no PIN go with the last PIN.
        picked.rest = std::make_unique<PrivateFileWriter>(QFileInfo(places.staging).absolutePath());
    }
    if (!picked.rest->replace(places.staging))
        result.stagingWarning =
            QStringLiteral(
                "The staging file %1 could not be updated (%2); the PINs just extracted are kept from "
                "being extracted again.")
                .arg(shown(places.staging), picked.rest->error());
    QString error;
    if (!RemovePending(PendingFile(places), error))
        result.noteWarning = QStringLiteral(
                                 "The note of this extraction %1 could not be removed (%2). The extraction is whole; "
                                 "the next start removes the note.")
                                 .arg(shown(PendingFile(places)), error);
}

}  // namespace

std::optional<Refusal> CheckExtractRequest(const ExtractorPlaces& places, const ExtractRequest& request)
{
    return checkRequest(places, request);
}

ExtractResult Stock::extractSettled(const StockLock& lock, const ExtractRequest& request) const
{
    Q_ASSERT(lock.locks(*this));
    ExtractResult result;
    auto refused = [&](Refusal r) {
        result = ExtractResult{};
        result.refusal = std::move(r);
        return result;
    };
    Picked picked;
    if (auto r = readStock(places_, request, picked, result)) return refused(*r);
    PendingExtraction work;
    if (auto r = writeExtract(lock, request, picked, result, work)) return refused(*r);
    if (auto r = recordExtract(lock, work, result)) return refused(*r);
    updateStock(places_, picked, result);
    return result;
}

}  // namespace lv::extract
