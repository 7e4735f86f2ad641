#include "extract/Extraction.h"

#include "extract/BulkConversion.h"
#include "extract/PrivateFiles.h"
#include "extract/TextSource.h"
#include "loading/PinParsing.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "platform/TextValue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <unordered_set>

namespace lv::extract {

namespace {

constexpr char kCrLf[] = "\r\n";

struct ByteHash {
    size_t operator()(const QByteArray& b) const noexcept { return qHash(b); }
};
using SerialSet = std::unordered_set<QByteArray, ByteHash>;

QByteArray trimmedBlanks(const QByteArray& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return s.mid(b, e - b);
}

bool allDigits(const QByteArray& s)
{
    if (s.isEmpty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The amount as plain digits without leading zeros; nothing when it is not a
// whole number.
std::optional<QByteArray> wholeAmount(const QByteArray& amount)
{
    if (!allDigits(amount) || amount.size() > 15) return std::nullopt;
    return QByteArray::number(amount.toLongLong());
}

QByteArray padded(const QByteArray& amount, int width)
{
    const QByteArray whole = wholeAmount(amount).value_or(amount);
    return whole.rightJustified(width, '0');
}

QByteArray quoted(const QByteArray& s) { return '"' + s + '"'; }

// The serials already written to an extract file, one a line.
SerialSet readExtracted(const QString& path, QString& problem)
{
    SerialSet set;
    if (!QFileInfo::exists(path)) return set;
    TextSource source(path);
    if (!source.isOpen()) {
        problem = source.problem();
        return set;
    }
    QByteArray line;
    while (source.next(line))
        if (!line.isEmpty()) set.insert(line);
    problem = source.problem();
    return set;
}

// Appends the serials to the record, synced; on failure the record is cut
// back to what it held.
bool recordSerials(const QString& path, const QByteArray& serials, qint64& sizeBefore, QString& error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    sizeBefore = ::lseek(fd, 0, SEEK_END);
    qsizetype done = 0;
    bool ok = sizeBefore >= 0;
    while (ok && done < serials.size()) {
        const ssize_t n = ::write(fd, serials.constData() + done, static_cast<size_t>(serials.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += n;
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    if (!ok) {
        error = QString::fromLocal8Bit(std::strerror(errno ? errno : EIO));
        if (sizeBefore >= 0) (void)::ftruncate(fd, sizeBefore);
    }
    ::close(fd);
    return ok;
}

void unrecordSerials(const QString& path, qint64 sizeBefore)
{
    if (sizeBefore >= 0) (void)::truncate(QFile::encodeName(path).constData(), sizeBefore);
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

QString LoaderNetwork(ExtractNetwork network)
{
    switch (network) {
    case ExtractNetwork::Mtn: return QStringLiteral("MTN");
    case ExtractNetwork::Airtel: return QStringLiteral("AIRTEL");
    case ExtractNetwork::Glo: return QStringLiteral("GLO");
    case ExtractNetwork::NineMobile: return QStringLiteral("ETISALAT");
    }
    return {};
}

std::optional<StagingFields> SplitRecord(const QByteArray& cleaned)
{
    qsizetype commas[4];
    qsizetype at = -1;
    for (auto& c : commas) {
        at = cleaned.indexOf(',', at + 1);
        if (at < 0) return std::nullopt;
        c = at;
    }
    qsizetype pinEnd = cleaned.indexOf(',', commas[3] + 1);
    if (pinEnd < 0) pinEnd = cleaned.size();
    StagingFields f;
    f.network = cleaned.mid(commas[0] + 1, commas[1] - commas[0] - 1);
    f.amount = trimmedBlanks(cleaned.mid(commas[1] + 1, commas[2] - commas[1] - 1).replace(".00", ""));
    f.serial = cleaned.mid(commas[2] + 1, commas[3] - commas[2] - 1);
    f.pin = cleaned.mid(commas[3] + 1, pinEnd - commas[3] - 1);
    return f;
}

QDate ExpiryDate(QDate today) { return today.addYears(3); }

QByteArray FormatRecord(ExtractNetwork network, const StagingFields& f, QDate today)
{
    const QByteArray expiry = ExpiryDate(today).toString(QStringLiteral("dd/MM/yyyy")).toLatin1();
    switch (network) {
    case ExtractNetwork::Mtn: return f.serial + f.pin.left(17) + padded(f.amount, 9) + "DP";
    case ExtractNetwork::Airtel:
        return f.pin.left(16) + ',' + f.serial + ',' + padded(f.amount, 7) + ",00000," + expiry;
    case ExtractNetwork::NineMobile:
        return f.pin.left(15) + ',' + f.serial + ',' + padded(f.amount, 10) + ",00000," + expiry;
    case ExtractNetwork::Glo:
        return "VORNAS2.scratch1.create,end_date=" + quoted(expiry) + ",pin=" + quoted(f.pin.mid(10, 5)) +
               ",scnum=" + quoted(f.pin.left(10)) + ",senum=" + quoted(f.serial) +
               ",SCRPREF=" + quoted(wholeAmount(f.amount).value_or(f.amount)) + ",SUSP_F=" + quoted("0") + ';';
    }
    return {};
}

bool ReadsBack(ExtractNetwork network, const QByteArray& record, const StagingFields& f)
{
    const auto amount = wholeAmount(f.amount);
    // A PIN without a serial could not be kept from being sold twice.
    if (!amount || f.serial.isEmpty()) return false;
    // The MTN loader cuts its file at commas and reads quoted items apart.
    if (network == ExtractNetwork::Mtn && (record.contains(',') || record.contains('"'))) return false;
    if (record.contains('\r') || record.contains('\n')) return false;
    QString denom;
    const auto v = ParseUnit(LoaderNetwork(network), QString::fromLatin1(record), denom);
    if (!v) return false;
    return v->serial == QString::fromLatin1(f.serial) &&
           QString(v->pin).remove(QLatin1Char('-')) == QString::fromLatin1(f.pin) &&
           v->denom == QString::fromLatin1(*amount);
}

bool Matches(ExtractNetwork network, const StagingFields& f, qint64 denomination)
{
    const auto amount = wholeAmount(f.amount);
    if (!amount || amount->toLongLong() != denomination) return false;
    const QByteArray name = f.network.toUpper().replace(" ", "");
    switch (network) {
    case ExtractNetwork::Mtn: return name.startsWith("MTN");
    case ExtractNetwork::Airtel: return name.startsWith("AIRTEL");
    case ExtractNetwork::Glo: return name.startsWith("GLO");
    case ExtractNetwork::NineMobile:
        return name.startsWith("9MOBILE") || name.startsWith("ETISALAT") || name.startsWith("EMTS");
    }
    return false;
}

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

ExtractorPlaces DefaultPlaces()
{
    ExtractorPlaces p;
    p.baseFolder = Settings::ExtractFolder();
    const QString folder = FolderWritable(ProgramFolder()) ? ProgramFolder() : p.baseFolder;
    p.staging = folder + QStringLiteral("/aPins.txt");
    p.work = folder + QStringLiteral("/mPins.txt");
    p.extracted = folder + QStringLiteral("/aPins.extracted");
    return p;
}

std::optional<Refusal> CheckExtractInputs(const ExtractInputs& in)
{
    const QString path = in.path.trimmed();
    if (in.direct && (path.isEmpty() || path == QStringLiteral("Select destination path name...")))
        return Refusal{QStringLiteral("Select Bulk PIN file."), MsgIcon::Exclamation, QStringLiteral("kvbutton2")};
    if (in.denomination.isEmpty())
        return Refusal{QStringLiteral("Select PIN denomination"), MsgIcon::Exclamation, QStringLiteral("Combo1")};
    if (in.quantity.isEmpty())
        return Refusal{QStringLiteral("Select quantity of PIN"), MsgIcon::Exclamation, QStringLiteral("Combo2")};
    if (in.business.trimmed().isEmpty())
        return Refusal{QStringLiteral("Enter Index No. for PIN"), MsgIcon::Exclamation, QStringLiteral("Text2")};
    if (auto problem = NameProblem(in.business, QStringLiteral("business name")))
        return Refusal{*problem, MsgIcon::Exclamation, QStringLiteral("Text2")};
    // The start is a position: anything but a whole number is asked for again.
    if (!isWholeNumber(in.start))
        return Refusal{QStringLiteral("Enter Start value for PIN Extraction"), MsgIcon::Exclamation,
                       QStringLiteral("Text3")};
    return std::nullopt;
}

QString ExtractResult::message() const
{
    QString text = QStringLiteral("%1 Pins extracted successfully.").arg(written);
    if (!file.isEmpty()) text += QStringLiteral("\r\n\r\nSaved as %1").arg(QDir::toNativeSeparators(file));
    if (keptUnreadable)
        text += QStringLiteral("\r\n\r\n%1 PIN(s) of this network and amount do not fit the network's file layout "
                               "and stay in the stock.")
                    .arg(keptUnreadable);
    if (droppedExtracted)
        text += QStringLiteral("\r\n\r\n%1 line(s) of PINs extracted before were taken out of the stock.")
                    .arg(droppedExtracted);
    if (!stagingWarning.isEmpty()) text += QStringLiteral("\r\n\r\n") + stagingWarning;
    return text;
}

ExtractResult ExtractPins(const ExtractorPlaces& places, const ExtractRequest& request)
{
    ExtractResult result;
    auto refuse = [&](Refusal r) {
        result = ExtractResult{};
        result.refusal = std::move(r);
        return result;
    };
    if (auto problem = NameProblem(request.business, QStringLiteral("business name")))
        return refuse(Refusal{*problem, MsgIcon::Exclamation, QStringLiteral("Text2")});
    if (request.quantity <= 0)
        return refuse(
            Refusal{QStringLiteral("Select quantity of PIN"), MsgIcon::Exclamation, QStringLiteral("Combo2")});
    if (!QFileInfo::exists(places.staging))
        return refuse(Refusal{QStringLiteral("Cannot Extract. No file found."), MsgIcon::Exclamation, {}});

    QString problem;
    const SerialSet extracted = readExtracted(places.extracted, problem);
    if (!problem.isEmpty())
        return refuse(Failure(QStringLiteral("The record of PINs already extracted cannot be read: %1").arg(problem)));

    TextSource source(places.staging);
    if (!source.isOpen()) return refuse(Failure(source.problem()));
    const QString stagingFolder = QFileInfo(places.staging).absolutePath();
    PrivateFileWriter rest(stagingFolder);
    if (!rest.isOpen())
        return refuse(Failure(QStringLiteral("The staging folder %1 cannot be written: %2")
                                  .arg(QDir::toNativeSeparators(stagingFolder), rest.error())));

    const qint64 denomination = NumericInteger(request.denomination);
    const bool networkChosen =
        request.network != ExtractNetwork::Mtn || request.selectedNetwork == QStringLiteral("MTN");
    const qint64 start = std::max<qint64>(request.start, 1);

    // Only the records written are held in memory, never the file.
    QByteArray records, serials;
    SerialSet written;
    QByteArray fileNetwork;
    qint64 ordinal = 0, restRecords = 0;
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
            return refuse(Failure(QStringLiteral("Line %1 of the staging file %2 holds a PIN record with fewer than "
                                                 "five fields. Nothing was extracted.")
                                      .arg(source.lineNumber())
                                      .arg(QDir::toNativeSeparators(places.staging))));
        // A PIN already in an extract file is never sold again.
        if (extracted.count(fields->serial) || written.count(fields->serial)) {
            ++result.droppedExtracted;
            continue;
        }
        if (networkChosen && result.written < request.quantity && ordinal >= start &&
            Matches(request.network, *fields, denomination)) {
            const QByteArray record = FormatRecord(request.network, *fields, request.today);
            if (ReadsBack(request.network, record, *fields)) {
                records += record;
                records += kCrLf;
                serials += fields->serial;
                serials += '\n';
                written.insert(fields->serial);
                fileNetwork = fields->network;
                ++result.written;
                continue;
            }
            ++result.keptUnreadable;
        }
        ++restRecords;
        rest.write(line);
        rest.write(kCrLf, 2);
    }
    if (!source.problem().isEmpty())
        return refuse(Failure(source.problem() + QStringLiteral(" Nothing was extracted.")));
    if (rest.failed())
        return refuse(Failure(QStringLiteral("The staging file could not be rewritten in %1: %2")
                                  .arg(QDir::toNativeSeparators(stagingFolder), rest.error())));
    if (request.start > ordinal && ordinal > 0)
        return refuse(Refusal{QStringLiteral("The start value %1 is past the last PIN of the staging file, which "
                                             "holds %2.")
                                  .arg(request.start)
                                  .arg(ordinal),
                              MsgIcon::Exclamation, QStringLiteral("Text3")});
    if (result.written == 0)
        return refuse(Refusal{QStringLiteral("No PIN of the chosen network and amount was found."),
                              MsgIcon::Exclamation, {}});
    if (result.written < request.quantity)
        return refuse(Refusal{QStringLiteral(" Incomplete Pin file! "), MsgIcon::Exclamation, {}});

    const QString network = QString::fromLatin1(trimmedBlanks(fileNetwork));
    if (auto bad = NameProblem(network, QStringLiteral("network name in the staging file")))
        return refuse(Failure(*bad));

    // The dated folder and the extract, written whole before anything else moves.
    const QString folder = QDir(places.baseFolder).filePath(ExtractFolderName(request.today));
    QString error;
    if (!MakeFolder(folder, error))
        return refuse(Failure(QStringLiteral("The extract folder %1 cannot be made: %2")
                                  .arg(QDir::toNativeSeparators(folder), error)));
    PrivateFileWriter extract(folder);
    extract.write(records);
    if (!extract.isOpen() || extract.failed())
        return refuse(Failure(QStringLiteral("The extract folder %1 cannot be written: %2")
                                  .arg(QDir::toNativeSeparators(folder), extract.error())));

    PrivateFileWriter work(QFileInfo(places.work).absolutePath());
    work.write(records);
    if (!work.replace(places.work))
        return refuse(Failure(QStringLiteral("The work file %1 cannot be written: %2")
                                  .arg(QDir::toNativeSeparators(places.work), work.error())));

    // Serials are recorded before the extract appears: a stop in between
    // leaves PINs held back, never sold twice.
    qint64 recordSize = -1;
    if (!recordSerials(places.extracted, serials, recordSize, error))
        return refuse(Failure(QStringLiteral("The record of extracted PINs %1 cannot be written: %2")
                                  .arg(QDir::toNativeSeparators(places.extracted), error)));

    const QString base = ExtractFileName(request.business, network, request.denomination, result.written);
    const QString stem = base.chopped(4);
    QString target;
    for (int n = 1; n < 10000; ++n) {
        target = QDir(folder).filePath(n == 1 ? base : QStringLiteral("%1 (%2).txt").arg(stem).arg(n));
        bool existed = false;
        if (extract.publish(target, existed)) break;
        if (!existed) {
            unrecordSerials(places.extracted, recordSize);
            return refuse(Failure(QStringLiteral("The extract file %1 cannot be written: %2")
                                      .arg(QDir::toNativeSeparators(target), extract.error())));
        }
        target.clear();
    }
    if (target.isEmpty()) {
        unrecordSerials(places.extracted, recordSize);
        return refuse(Failure(QStringLiteral("No free name for the extract file %1 was found in %2.")
                                  .arg(base, QDir::toNativeSeparators(folder))));
    }
    result.file = target;

    // The stock keeps every PIN not written; a stock without records goes.
    const bool kept = restRecords > 0 ? rest.replace(places.staging) : QFile::remove(places.staging);
    if (!kept)
        result.stagingWarning =
            QStringLiteral("The staging file %1 could not be updated (%2); the PINs just extracted are kept from "
                           "being extracted again.")
                .arg(QDir::toNativeSeparators(places.staging),
                     restRecords > 0 ? rest.error() : QStringLiteral("it could not be deleted"));
    return result;
}

}  // namespace lv::extract
