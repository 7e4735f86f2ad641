/*
 * Finds the program's folder and the shop's folder, each of which can be set by hand. The program
 * folder is the one set, else the application's folder, else the working folder. The shop folder
 * is the one set, else the first line of the program folder's shop-folder file, read once and
 * cached under a lock until the program folder changes or SetShopFolder clears the cache.
 */
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

namespace lv {

namespace {
QString& overrideFolder()
{
    static QString folder;
    return folder;
}

// The shop's folder: set by hand, or read once for the program folder it was
// read for. The settings writer asks from its own thread.
struct ShopPlace {
    QMutex lock;
    QString set;
    // The program folder the cached read belongs to; clearing it forces a fresh read.
    QString readFor;
    QString read;
};

ShopPlace& shopPlace()
{
    static ShopPlace p;
    return p;
}

QString readShopFolder(const QString& programFolder)
{
    const QString named = programFolder + QStringLiteral("/shop-folder");
    QFile file(named);
    if (!file.exists()) return programFolder;
    QString first;
    if (file.open(QIODevice::ReadOnly)) {
        // A line ends at LF, CRLF or CR.
        const QByteArray bytes = file.read(64 * 1024);
        qsizetype end = 0;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r') ++end;
        // Only the first 64 KiB are read; a file without a line break gives its whole content as
        // the path.
        first = QFile::decodeName(bytes.left(end));
    }
    if (QDir::isAbsolutePath(first)) return QDir::cleanPath(first);
    qWarning().noquote() << named << "names no full path of a folder for the shop's files (the database,"
                         << "larkvane.ini): nothing of the shop's is opened until it does.";
    return named;
}
}  // namespace

QString ProgramFolder()
{
    if (!overrideFolder().isEmpty()) return overrideFolder();
    if (QCoreApplication::instance()) return QDir::cleanPath(QCoreApplication::applicationDirPath());
    return QDir::cleanPath(QDir::currentPath());
}

void SetProgramFolder(const QString& folder)
{
    overrideFolder() = QDir::cleanPath(folder);
    // Dropping any set shop folder and its cache makes the next ShopFolder read the new program
    // folder's file.
    SetShopFolder({});
}

QString BesideProgram(const QString& name) { return ProgramFolder() + QLatin1Char('/') + name; }

QString ShopFolder()
{
    const QString program = ProgramFolder();
    ShopPlace& p = shopPlace();
    const QMutexLocker hold(&p.lock);
    if (!p.set.isEmpty()) return p.set;
    if (p.readFor != program) {
        p.read = readShopFolder(program);
        p.readFor = program;
    }
    return p.read;
}

void SetShopFolder(const QString& folder)
{
    ShopPlace& p = shopPlace();
    const QMutexLocker hold(&p.lock);
    p.set = folder.isEmpty() ? QString() : QDir::cleanPath(folder);
    p.readFor.clear();
}

QString InShopFolder(const QString& name) { return ShopFolder() + QLatin1Char('/') + name; }

}  // namespace lv
