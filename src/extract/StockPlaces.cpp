#include "extract/StockPlaces.h"

#include "extract/PendingMoves.h"
#include "extract/PrivateFiles.h"
#include "platform/ProgramFolder.h"
#include "platform/SystemText.h"
#include "platform/Settings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace lv::extract {

namespace {

// True when `folder` holds a file of the extractor's stock.
bool holdsStock(const QString& folder)
{
    for (const char* name : {"aPins.txt", "aPins.extracted", "aPins.pending"})
        if (QFileInfo(folder + QLatin1Char('/') + QLatin1String(name)).exists() ||
            QFileInfo(folder + QLatin1Char('/') + QLatin1String(name)).isSymLink())
            return true;
    return false;
}

bool sameFolder(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath(), cb = QFileInfo(b).canonicalFilePath();
    return ca.isEmpty() || cb.isEmpty() ? QDir::cleanPath(a) == QDir::cleanPath(b) : ca == cb;
}

// A stock file reached through a link is changed where it lies, as the
// settings file is: replacing the link would leave the old lines at its
// target, a second stock. A link to nothing is refused.
QString followed(const QString& path, QString& problem)
{
    const QFileInfo info(path);
    if (!info.isSymLink()) return path;
    const QString target = info.canonicalFilePath();
    if (target.isEmpty() && problem.isEmpty())
        problem = QStringLiteral(
                      "%1 is a link to %2, which is not there (a drive not mounted?). Nothing is converted or "
                      "extracted until it is.")
                      .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(info.symLinkTarget()));
    return target.isEmpty() ? path : target;
}

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

// ExtractFolder when the shop gave none; made when it is not there.
QString defaultExtractFolder() { return QDir::homePath() + QStringLiteral("/Larkvane Extracts"); }

const QString kStagingName = QStringLiteral("aPins.txt");
const QString kRecordName = QStringLiteral("aPins.extracted");

// What StockKeptAt says: the folder of the stock and the file that must
// stand in it (none before the stock's first file was made).
struct Kept {
    QString folder;
    QString file;  // the remembered file's name; empty: the folder alone
    QString text;  // as written
};

Kept keptStock()
{
    Kept k;
    k.text = Settings::StockKeptAt();
    if (k.text.isEmpty()) return k;
    const QFileInfo info(k.text);
    const bool isFile = info.fileName() == kStagingName || info.fileName() == kRecordName;
    k.folder = QDir::cleanPath(isFile ? info.path() : k.text);
    if (isFile) k.file = info.fileName();
    return k;
}

// What the remembered stock has done, as StockKeptState says: how far its
// record of extracted PINs reached when the extractor last worked on it (its
// bytes, its lines and a digest of its last line), and the extract folders
// its extractions wrote to. The record only grows (a stopped run's own lines
// aside, which are taken out before the state is renewed), so a record
// shorter than that, or one without that line where it ended, is an older
// copy or another stock.
struct KeptState {
    bool known = false;  // a state was remembered
    bool damaged = false;
    qint64 recordBytes = 0;
    qint64 recordLines = 0;
    QByteArray lastLine;  // 16 hex digits; empty for an empty record
    QStringList extractFolders;

    static KeptState parse(const QString& text)
    {
        KeptState k;
        if (text.isEmpty()) return k;
        k.known = true;
        // "record <bytes> <lines> <last line or ->; folders <folder> ...", each folder percent-encoded.
        const QByteArray t = text.toUtf8();
        const qsizetype split = t.indexOf("; folders");
        const QList<QByteArray> record = (split < 0 ? t : t.first(split)).split(' ');
        bool okBytes = false, okLines = false;
        if (split < 0 || record.size() != 4 || record[0] != "record") {
            k.damaged = true;
            return k;
        }
        k.recordBytes = record[1].toLongLong(&okBytes);
        k.recordLines = record[2].toLongLong(&okLines);
        k.lastLine = record[3] == "-" ? QByteArray() : record[3];
        const bool hex = std::all_of(k.lastLine.cbegin(), k.lastLine.cend(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        });
        k.damaged = !okBytes || !okLines || k.recordBytes < 0 || k.recordLines < 0 || !hex ||
                    (k.recordBytes == 0) != k.lastLine.isEmpty() || (!k.lastLine.isEmpty() && k.lastLine.size() != 16);
        for (const QByteArray& folder : t.sliced(split + 9).split(' '))
            if (!folder.isEmpty()) k.extractFolders << QString::fromUtf8(QByteArray::fromPercentEncoding(folder));
        return k;
    }
    QString text() const
    {
        QByteArray t = "record " + QByteArray::number(recordBytes) + ' ' + QByteArray::number(recordLines) + ' ' +
                       (lastLine.isEmpty() ? QByteArray("-") : lastLine) + "; folders";
        for (const QString& folder : extractFolders) t += ' ' + folder.toUtf8().toPercentEncoding("/");
        return QString::fromUtf8(t);
    }
};

KeptState keptState() { return KeptState::parse(Settings::StockKeptState()); }

// The digest of the record's line that ends just before byte `end`, as 16
// hex digits (of its last 4 KiB, should it be longer); empty for `end` 0;
// nothing when no line ends there or the record cannot be read.
std::optional<QByteArray> lineEndingAt(QFile& record, qint64 end)
{
    if (end == 0) return QByteArray();
    const qint64 from = std::max<qint64>(0, end - 4096);
    if (end > record.size() || !record.seek(from)) return std::nullopt;
    const QByteArray tail = record.read(end - from);
    if (tail.size() != end - from || (tail.back() != '\n' && tail.back() != '\r')) return std::nullopt;
    qsizetype stop = tail.size() - 1;
    if (tail[stop] == '\n' && stop > 0 && tail[stop - 1] == '\r') --stop;
    qsizetype start = stop;
    while (start > 0 && tail[start - 1] != '\n' && tail[start - 1] != '\r') --start;
    return QCryptographicHash::hash(tail.sliced(start, stop - start), QCryptographicHash::Sha256).toHex().left(16);
}

// Line ends (LF, CR LF or CR) among `bytes`; `cr` carries a CR that ended the bytes before.
qint64 lineEnds(QByteArrayView bytes, bool& cr)
{
    if (!cr && !bytes.contains('\r')) return std::count(bytes.cbegin(), bytes.cend(), '\n');
    qint64 n = 0;
    for (const char c : bytes) {
        if (c == '\r' || (c == '\n' && !cr)) ++n;
        cr = c == '\r';
    }
    return n;
}

// The record as it stands, up to the end of its last whole line, counted on
// from `before` when the record still holds it; nothing when it cannot be read.
std::optional<KeptState> recordNow(const QString& path, const KeptState& before)
{
    KeptState now;
    now.known = true;
    QFile f(path);
    if (!f.exists()) return now;
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    // The end of the last whole line: a stop may have cut the one after it.
    qint64 end = f.size();
    while (end > 0) {
        const qint64 n = std::min<qint64>(end, 1 << 16);
        if (!f.seek(end - n)) return std::nullopt;
        const QByteArray block = f.read(n);
        if (block.size() != n) return std::nullopt;
        qsizetype i = block.size();
        while (i > 0 && block[i - 1] != '\n' && block[i - 1] != '\r') --i;
        if (i > 0) {
            end -= n - i;
            break;
        }
        end -= n;
    }
    // A CR LF is one end: the LF belongs to the line.
    if (end > 0 && end < f.size() && f.seek(end - 1) && f.read(2) == "\r\n") ++end;
    const auto last = lineEndingAt(f, end);
    if (!last) return std::nullopt;
    now.recordBytes = end;
    now.lastLine = *last;
    qint64 from = 0;
    if (before.known && !before.damaged && before.recordBytes <= end &&
        lineEndingAt(f, before.recordBytes) == std::optional<QByteArray>(before.lastLine)) {
        from = before.recordBytes;
        now.recordLines = before.recordLines;
    }
    bool cr = false;
    if (!f.seek(from)) return std::nullopt;
    for (qint64 at = from; at < end;) {
        const QByteArray block = f.read(std::min<qint64>(end - at, 1 << 20));
        if (block.isEmpty()) return std::nullopt;
        now.recordLines += lineEnds(block, cr);
        at += block.size();
    }
    return now;
}

// The record file in `folder`, through a link where there is one.
QString recordIn(const QString& folder)
{
    const QFileInfo info(folder + QLatin1Char('/') + kRecordName);
    const QString target = info.isSymLink() ? info.canonicalFilePath() : QString();
    return target.isEmpty() ? info.filePath() : target;
}

// Why the stock in `folder` is not the one remembered, as far as its record
// tells: behind it (an older copy put back), or without the line where the
// remembered record ended (another stock, or a copy changed since); empty
// when it is the one remembered, or further on.
QString stateProblem(const QString& folder, const Kept& kept, const KeptState& state)
{
    const QString settings = shown(Settings::FilePath());
    if (state.damaged)
        return QStringLiteral(
                   "StockKeptState in %1 is not as the extractor wrote it: it remembers what the stock kept in %2 "
                   "has done, so that an older copy of it is never sold from. Put it back as it was. Nothing is "
                   "converted or extracted until then. To take the stock as it stands, on purpose, remove the line "
                   "StockKeptState from %1.")
            .arg(settings, shown(kept.folder));
    if (!state.known || state.recordBytes == 0) return {};
    const QString record = recordIn(folder);
    QFile f(record);
    const qint64 size = f.exists() ? f.size() : 0;
    const bool behind = size < state.recordBytes;
    if (!behind) {
        if (!f.open(QIODevice::ReadOnly)) return {};  // said where it is read
        if (lineEndingAt(f, state.recordBytes) == std::optional<QByteArray>(state.lastLine)) return {};
    }
    // Said in lines: PINs, to the operator.
    const auto found = recordNow(record, KeptState{});
    const QString holds = found ? QString::number(found->recordLines) : QStringLiteral("an unknown number of");
    const QString where = sameFolder(folder, kept.folder)
                              ? shown(folder)
                              : QStringLiteral("%1 (the extractor keeps its stock in %2)").arg(shown(folder), shown(kept.folder));
    const QString what =
        behind ? QStringLiteral(
                     "The stock in %1 is an older copy than the one the extractor last worked on (StockKeptState in "
                     "%2): its record of extracted PINs (aPins.extracted) holds %3 PIN(s), where the extractor last "
                     "saw %4. A copy put back from before the last extractions (a backup?) would sell again the PINs "
                     "extracted since.")
                     .arg(where, settings, holds, QString::number(state.recordLines))
               : QStringLiteral(
                     "The record of extracted PINs (aPins.extracted) of the stock in %1 is not the one the extractor "
                     "last worked on (StockKeptState in %2): it holds %3 PIN(s), but not the line where the "
                     "remembered record of %4 PIN(s) ended, so it is another stock's record, or a copy changed "
                     "since.")
                     .arg(where, settings, holds, QString::number(state.recordLines));
    // Here the remembered place stays; elsewhere it is given up with what it did.
    const QString lines = sameFolder(folder, kept.folder) ? QStringLiteral("the line StockKeptState")
                                                          : QStringLiteral("the lines StockKeptAt and StockKeptState");
    return what + QStringLiteral(
                      " Put the stock files the extractor last worked on back in %1. Nothing is converted or "
                      "extracted until then. To use these files on purpose (the newer ones are lost for good), first "
                      "take out of aPins.txt the PINs of the extract files made since they were copied, then remove "
                      "%3 from %2.")
                      .arg(shown(folder), settings, lines);
}

// The remembered stock as `folder` meets it now: empty when nothing is
// remembered, when `folder` is the remembered place and holds its file, or
// when the stock's files were moved to `folder` and none stand in the
// remembered place any more, or that place is gone and they are not behind
// (`movedFrom` then names it); why not otherwise. Files behind what the
// stock last did (stateProblem) are said only `withState`.
QString keptProblem(const QString& folder, QString& movedFrom, bool withState = true)
{
    movedFrom.clear();
    const Kept kept = keptStock();
    if (kept.text.isEmpty()) return {};
    const KeptState state = keptState();
    const QString settings = shown(Settings::FilePath());
    const QString giveUp = QStringLiteral(
                               " To give that stock up on purpose and start a new one, remove the line StockKeptAt "
                               "from %1.")
                               .arg(settings);
    if (!QDir::isAbsolutePath(kept.text))
        return QStringLiteral(
                   "StockKeptAt in %1 is \"%2\", which is not a full path. The extractor writes it itself to "
                   "remember where its stock is: put it back as it was. Nothing is converted or extracted until "
                   "then.")
                   .arg(settings, kept.text) +
               giveUp;
    const bool there = QFileInfo(kept.folder).isDir();
    // A place remembered for a stock about to be started that never was
    // holds nothing to sell twice.
    if (kept.file.isEmpty() && (!there || !holdsStock(kept.folder))) return {};
    if (sameFolder(kept.folder, folder)) {
        if (!there)
            return QStringLiteral(
                       "The extractor's stock is kept in %1 (StockKeptAt in %2), which is not there (a drive not "
                       "mounted?). Nothing is converted or extracted until it is: a stock started afresh would sell "
                       "again PINs the kept one holds.")
                       .arg(shown(kept.folder), settings) +
                   giveUp;
        // A link to a file not there counts as no file.
        const QFileInfo file(kept.folder + QLatin1Char('/') + kept.file);
        if (!kept.file.isEmpty() && !file.exists() && file.isSymLink())
            return QStringLiteral(
                       "The extractor's stock is kept in %1 (StockKeptAt in %2), but %3 is a link to %4, which is "
                       "not there (a drive not mounted?). Nothing is converted or extracted until it is.")
                       .arg(shown(kept.folder), settings, shown(file.filePath()), shown(file.symLinkTarget())) +
                   giveUp;
        if (!kept.file.isEmpty() && !file.exists())
            return QStringLiteral(
                       "The extractor's stock is kept in %1 (StockKeptAt in %2), but %1 holds no %3 (a drive not "
                       "mounted, or the stock files moved away?). Nothing is converted or extracted until it does: "
                       "a stock started afresh there would sell again PINs the kept one holds.")
                       .arg(shown(kept.folder), settings, kept.file) +
                   giveUp;
        return withState ? stateProblem(folder, kept, state) : QString();
    }
    const bool here =
        kept.file.isEmpty() ? holdsStock(folder) : QFileInfo::exists(folder + QLatin1Char('/') + kept.file);
    // Moved here: no stock is left where it was remembered, or that folder
    // is gone (renamed, moved whole) and the stock here is the one the
    // extractor last worked on, not an older copy.
    if (here && ((there && !holdsStock(kept.folder)) || (!there && state.known && !state.damaged))) {
        if (const QString why = stateProblem(folder, kept, state); !why.isEmpty()) return withState ? why : QString();
        movedFrom = kept.folder;
        return {};
    }
    return QStringLiteral(
               "The extractor's stock is kept in %1 (StockKeptAt in %2), but StockFolder in %2 names %3. Nothing is "
               "converted or extracted there: a second stock would sell a PIN twice. Close the extractor and move "
               "aPins.txt, aPins.extracted, aPins.pending and mPins.txt (those that exist) from %1 into %3, or set "
               "StockFolder back to %1.%4")
               .arg(shown(kept.folder), settings, shown(folder),
                    there ? QString()
                          : QStringLiteral(" (%1 is not there now: a drive not mounted?)").arg(shown(kept.folder))) +
           giveUp;
}

// Removes the work file a stock left in a folder it no longer lives in: it
// holds the last extraction's PINs in clear. Only a plain file, never
// through a link; true when one went.
bool removeOldWorkFile(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/mPins.txt"));
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || ::unlink(path.constData()) != 0) return false;
    SyncFolder(folder);
    return true;
}

}  // namespace

ExtractorPlaces DefaultPlaces()
{
    ExtractorPlaces p;
    p.baseFolder = Settings::ExtractFolder();
    p.baseGiven = !sameFolder(p.baseFolder, defaultExtractFolder());
    // The shop's folder: the program's own, unless a shared install keeps the
    // shop's files in a folder of their own.
    const QString program = ShopFolder();
    const QString written = Settings::StockFolder();
    const QString settings = QDir::toNativeSeparators(Settings::FilePath());
    QString folder, why;
    if (!written.isEmpty()) {
        folder = QDir::cleanPath(written);
        why = QStringLiteral("StockFolder in %1").arg(settings);
        if (!QDir::isAbsolutePath(written))
            p.problem = QStringLiteral(
                            "StockFolder in %1 is \"%2\", which is not a full path (it starts from the root, "
                            "\"/\"). Nothing is converted or extracted until it is one.")
                            .arg(settings, written);
        // Never made here: a missing folder is most often a drive not
        // mounted, and a new one would start a second, empty stock.
        else if (!QFileInfo(folder).isDir())
            p.problem = QStringLiteral(
                            "StockFolder in %1 names %2, which does not exist (a drive not mounted?). The "
                            "extractor never makes it: mount the drive or correct the setting. Nothing is "
                            "converted or extracted until then.")
                            .arg(settings, QDir::toNativeSeparators(folder));
    } else if (const Kept kept = keptStock();
               QDir::isAbsolutePath(kept.folder) && (!kept.file.isEmpty() || QFileInfo(kept.folder).isDir())) {
        // Where the stock was remembered, whatever else has changed since;
        // a place remembered for a stock never started that is not there
        // now is not made again (a drive not mounted): nothing was sold from it.
        folder = kept.folder;
        why = QStringLiteral("StockKeptAt in %1").arg(settings);
    } else {
        const bool inProgram = holdsStock(program), inBase = holdsStock(p.baseFolder);
        folder = inProgram || (!inBase && FolderWritable(program)) ? program : p.baseFolder;
        why = folder != program                      ? QStringLiteral("the extract folder")
              : sameFolder(program, ProgramFolder()) ? QStringLiteral("the program's folder")
                                                     : QStringLiteral("the shop's folder");
        // The stock is never started in an extract folder that is not there either.
        if (folder != program)
            if (const auto missing = ExtractFolderProblem(p)) p.problem = missing->text;
    }
    // What the stock has done is looked at each time (PlacesProblem): an
    // older copy replaced by the newer files meanwhile is used at once.
    if (p.problem.isEmpty()) p.problem = keptProblem(folder, p.movedFrom, false);
    // Every other place the stock may have lived: stock there is never
    // passed over, whatever chose this place.
    if (p.problem.isEmpty()) {
        for (const QString& other : {program, ProgramFolder(), p.baseFolder, defaultExtractFolder()}) {
            if (sameFolder(other, folder) || !holdsStock(other)) continue;
            p.problem = QStringLiteral(
                            "The extractor's stock is kept in %1 (%2), but stock files stand in %3 too. To keep "
                            "the stock in %1, close the extractor and move aPins.txt, aPins.extracted and "
                            "aPins.pending from %3 into %1; to keep it in %3, set StockFolder in %4 to %3. Until "
                            "then nothing is converted or extracted: two stocks would sell a PIN twice.")
                            .arg(QDir::toNativeSeparators(folder), why, QDir::toNativeSeparators(other), settings);
            break;
        }
    }
    p.keptFolder = folder;
    p.staging = followed(folder + QStringLiteral("/aPins.txt"), p.problem);
    p.work = followed(folder + QStringLiteral("/mPins.txt"), p.problem);
    p.extracted = followed(folder + QStringLiteral("/aPins.extracted"), p.problem);
    return p;
}

std::optional<Refusal> PlacesProblem(const ExtractorPlaces& places)
{
    if (!places.problem.isEmpty()) return Failure(places.problem);
    // As it stands now: a drive may have been unmounted since the start.
    if (QString moved; !places.keptFolder.isEmpty())
        if (const QString why = keptProblem(places.keptFolder, moved); !why.isEmpty()) return Failure(why);
    // A folder not made yet is made at start; one that is there must take new files.
    const QString folder = QFileInfo(places.staging).absolutePath();
    if (QFileInfo(folder).isDir() && !FolderWritable(folder))
        return Failure(QStringLiteral("The extractor keeps its stock in %1, which cannot be written. Nothing is "
                                      "converted or extracted until it can be (the stock is never started again "
                                      "elsewhere).")
                           .arg(QDir::toNativeSeparators(folder)));
    return std::nullopt;
}

namespace {

// What to remember the stock has done now: its record as it stands, and the
// extract folders it wrote to, `adding` among them. A folder left behind
// (ExtractFolder names another now) is dropped once it is there and no
// hidden extract file waits in it: the settling before this looked at it.
std::optional<QString> stateNow(const ExtractorPlaces& places, const KeptState& before, const QString& adding)
{
    std::optional<KeptState> now = recordNow(places.extracted, before);
    if (!now) return std::nullopt;
    for (const QString& folder : before.extractFolders)
        if (sameFolder(folder, places.baseFolder) || !QFileInfo(folder).isDir() ||
            !HiddenExtractFiles(folder).isEmpty())
            now->extractFolders << folder;
    if (!adding.isEmpty() &&
        std::none_of(now->extractFolders.cbegin(), now->extractFolders.cend(),
                     [&](const QString& f) { return sameFolder(f, adding); }))
        now->extractFolders << QDir::cleanPath(adding);
    return now->text();
}

// Remembers the stock's place and what it has done; `adding` an extract
// folder about to be written to. A failure to remember a new stock's place
// (`starting`), or the folder (`adding`), refuses; any other is told.
KeptPlace keep(const ExtractorPlaces& places, bool starting, const QString& adding)
{
    KeptPlace out;
    const QString folder = places.keptFolder;
    if (folder.isEmpty()) return out;
    QString want;
    for (const QString& name : {kRecordName, kStagingName})
        if (want.isEmpty() && QFileInfo::exists(folder + QLatin1Char('/') + name))
            want = folder + QLatin1Char('/') + name;
    if (want.isEmpty() && (starting || !adding.isEmpty())) want = folder;
    if (want.isEmpty()) return out;
    const Kept kept = keptStock();
    // A state left without its place (the place given up by hand) is another stock's.
    const std::optional<QString> state = stateNow(places, kept.text.isEmpty() ? KeptState{} : keptState(), adding);
    const bool placeChanged = QDir::cleanPath(kept.text) != want;
    if (!placeChanged && (!state || *state == Settings::StockKeptState())) return out;
    const QString settings = shown(Settings::FilePath());
    QString why;
    if (!Settings::SetStockKeptAt(want, state, why)) {
        if (!adding.isEmpty())
            out.refusal = Failure(QStringLiteral("The extract folder %1 cannot be remembered with the stock in %2: %3 "
                                                 "Nothing was extracted: a file a stopped extraction left there could "
                                                 "be missed once ExtractFolder names another folder.")
                                      .arg(shown(adding), settings, why));
        else if (kept.text.isEmpty() && starting && want == folder)
            out.refusal = Failure(QStringLiteral("Where a new stock is kept cannot be remembered in %1: %2 Nothing "
                                                 "was converted: a stock whose place is not remembered could be "
                                                 "started again elsewhere. The program's folder must be writable.")
                                      .arg(settings, why));
        else if (placeChanged)
            out.told << QStringLiteral(
                            "Where the stock is kept (%1) could not be remembered in %2: %3 The "
                            "extractor tries again at its next step.")
                            .arg(shown(folder), settings, why);
        else
            out.told << QStringLiteral(
                            "What the stock in %1 has done could not be remembered in %2: %3 The extractor tries "
                            "again at its next step; until then an older copy of the stock may go unnoticed.")
                            .arg(shown(folder), settings, why);
        return out;
    }
    if (!placeChanged) return out;
    // The first time, or once the stock was moved here: a work file left in
    // an old place holds PINs in clear and goes.
    QStringList old;
    if (!places.movedFrom.isEmpty() && sameFolder(kept.folder, places.movedFrom)) {
        out.told << QStringLiteral("The stock was moved from %1 to %2: the extractor keeps it there from now on.")
                        .arg(shown(places.movedFrom), shown(folder));
        old << places.movedFrom;
    }
    if (kept.text.isEmpty())
        old << ShopFolder() << ProgramFolder() << places.baseFolder << defaultExtractFolder();
    QStringList removed;
    for (const QString& other : old)
        if (!sameFolder(other, folder) && !holdsStock(other) && !removed.contains(other) && removeOldWorkFile(other))
            removed << other;
    for (const QString& other : removed)
        out.told << QStringLiteral(
                        "The work file %1, which held the last extraction's PINs in clear where the stock "
                        "used to be, was removed.")
                        .arg(shown(other + QStringLiteral("/mPins.txt")));
    return out;
}

}  // namespace

KeptPlace KeepStockPlace(const ExtractorPlaces& places, bool starting) { return keep(places, starting, {}); }

std::optional<Refusal> RememberExtractFolder(const ExtractorPlaces& places)
{
    return keep(places, false, places.baseFolder).refusal;
}

QStringList RememberedExtractFolders(const ExtractorPlaces& places)
{
    if (places.keptFolder.isEmpty() || keptStock().text.isEmpty()) return {};
    QStringList earlier;
    for (const QString& folder : keptState().extractFolders)
        if (!sameFolder(folder, places.baseFolder)) earlier << folder;
    return earlier;
}

std::optional<Refusal> ExtractFolderProblem(const ExtractorPlaces& places)
{
    if (!places.baseGiven || QFileInfo(places.baseFolder).isDir()) return std::nullopt;
    return Failure(QStringLiteral("ExtractFolder in %1 names %2, which does not exist (a drive not mounted?). The "
                                  "extractor never makes it: a folder made on the empty mount point would hide the "
                                  "extract file once the drive is mounted. Mount the drive, make the folder or "
                                  "correct the setting. Nothing is extracted until then.")
                       .arg(shown(Settings::FilePath()), shown(places.baseFolder)));
}

bool MakeExtractFolder(const ExtractorPlaces& places, const QString& folder, QString& error)
{
    if (const auto problem = ExtractFolderProblem(places)) {
        error = problem->text;
        return false;
    }
    // The default extract folder may be made; the dated folder only inside
    // an extract folder that is there, so that one unmounted meanwhile is
    // never made again on its mount point.
    if (!places.baseGiven && !MakeFolder(places.baseFolder, error)) return false;
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) {
        error = SystemText(errno);
        return false;
    }
    if (!QFileInfo(folder).isDir()) {
        error = SystemText(ENOTDIR);
        return false;
    }
    SyncFolder(places.baseFolder);
    return true;
}

}  // namespace lv::extract
