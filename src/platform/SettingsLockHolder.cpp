#include "platform/SettingsLockHolder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringList>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace lv::Settings::detail {

namespace {

// A process as the system names it: "flock (process 4242)"; empty when it is gone.
QString ProcessName(const QString& pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly)) return {};
    const QString name = QString::fromUtf8(comm.readAll()).trimmed();
    return name.isEmpty() ? QStringLiteral("process %1").arg(pid) : QStringLiteral("%1 (process %2)").arg(name, pid);
}

}  // namespace

// The program that holds the OS lock on `path`, as the system names it
// ("flock (process 4242)"); empty when the system does not say.
QString LockHolder(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly)) return {};
    // "1: FLOCK  ADVISORY  WRITE 4242 08:02:131090 0 EOF"; waiters are marked "->".
    const QString file = QStringLiteral("%1:%2:%3")
                             .arg(major(st.st_dev), 2, 16, QLatin1Char('0'))
                             .arg(minor(st.st_dev), 2, 16, QLatin1Char('0'))
                             .arg(st.st_ino);
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields[1] == "->" || QString::fromLatin1(fields[5]) != file) continue;
        const QString taker = ProcessName(QString::fromLatin1(fields[4]));
        if (!taker.isEmpty()) return taker;
        // The one that took it ended and left it to a program it started
        // (`flock larkvane.ini.lock nano`): the programs that have it open.
        QStringList holders;
        const QString self = QString::number(::getpid());
        for (const QString& pid : QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs)) {
            if (pid == self) continue;
            for (const QFileInfo& fd : QDir(QStringLiteral("/proc/%1/fd").arg(pid))
                                           .entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
                struct stat open {};
                if (::stat(QFile::encodeName(fd.filePath()).constData(), &open) == 0 && open.st_dev == st.st_dev &&
                    open.st_ino == st.st_ino) {
                    holders.append(ProcessName(pid));
                    break;
                }
            }
        }
        holders.removeAll(QString());
        return holders.join(QStringLiteral(", "));
    }
    return {};
}

}  // namespace lv::Settings::detail
