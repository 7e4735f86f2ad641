#include "extract/StockPlaces.h"

#include "extract/PrivateFiles.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// The remembered stock as `folder` meets it now: empty when nothing is
// remembered, when `folder` is the remembered place and holds its file, or
// when the stock's files were moved to `folder` and none stand in the
// remembered place any more (`movedFrom` then names it); why not otherwise.
QString keptProblem(const QString& folder, QString& movedFrom)
{
    movedFrom.clear();
    const Kept kept = keptStock();
    if (kept.text.isEmpty()) return {};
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
        return {};
    }
    const bool here =
        kept.file.isEmpty() ? holdsStock(folder) : QFileInfo::exists(folder + QLatin1Char('/') + kept.file);
    if (here && there && !holdsStock(kept.folder)) {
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
    } else if (const Kept kept = keptStock(); QDir::isAbsolutePath(kept.folder)) {
        // Where the stock was remembered, whatever else has changed since.
        folder = kept.folder;
        why = QStringLiteral("StockKeptAt in %1").arg(settings);
    } else {
        const bool inProgram = holdsStock(program), inBase = holdsStock(p.baseFolder);
        folder = inProgram || (!inBase && FolderWritable(program)) ? program : p.baseFolder;
        why = folder != program                      ? QStringLiteral("the extract folder")
              : sameFolder(program, ProgramFolder()) ? QStringLiteral("the program's folder")
                                                     : QStringLiteral("the shop's folder");
    }
    if (p.problem.isEmpty()) p.problem = keptProblem(folder, p.movedFrom);
    // Every other place the stock may have lived: stock there is never
    // passed over, whatever chose this place.
    if (p.problem.isEmpty()) {
        const QString defaultBase = QDir::homePath() + QStringLiteral("/Larkvane Extracts");
        for (const QString& other : {program, ProgramFolder(), p.baseFolder, defaultBase}) {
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

KeptPlace KeepStockPlace(const ExtractorPlaces& places, bool starting)
{
    KeptPlace out;
    const QString folder = places.keptFolder;
    if (folder.isEmpty()) return out;
    QString want;
    for (const QString& name : {kRecordName, kStagingName})
        if (want.isEmpty() && QFileInfo::exists(folder + QLatin1Char('/') + name))
            want = folder + QLatin1Char('/') + name;
    if (want.isEmpty() && starting) want = folder;
    const Kept kept = keptStock();
    if (want.isEmpty() || QDir::cleanPath(kept.text) == want) return out;
    const QString settings = shown(Settings::FilePath());
    QString why;
    if (!Settings::SetStockKeptAt(want, why)) {
        if (kept.text.isEmpty() && starting && want == folder)
            out.refusal = Failure(QStringLiteral("Where a new stock is kept cannot be remembered in %1: %2 Nothing "
                                                 "was converted: a stock whose place is not remembered could be "
                                                 "started again elsewhere. The program's folder must be writable.")
                                      .arg(settings, why));
        else
            out.told << QStringLiteral(
                            "Where the stock is kept (%1) could not be remembered in %2: %3 The "
                            "extractor tries again at its next step.")
                            .arg(shown(folder), settings, why);
        return out;
    }
    // The first time, or once the stock was moved here: a work file left in
    // an old place holds PINs in clear and goes.
    QStringList old;
    if (!places.movedFrom.isEmpty() && sameFolder(kept.folder, places.movedFrom)) {
        out.told << QStringLiteral("The stock was moved from %1 to %2: the extractor keeps it there from now on.")
                        .arg(shown(places.movedFrom), shown(folder));
        old << places.movedFrom;
    }
    if (kept.text.isEmpty())
        old << ShopFolder() << ProgramFolder() << places.baseFolder
            << QDir::homePath() + QStringLiteral("/Larkvane Extracts");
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

}  // namespace lv::extract
