#include "platform/ProcessIdentity.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QSysInfo>
#include <unistd.h>

namespace lv {

namespace {

QString FirstLine(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(f.readLine()).trimmed();
}

QString Machine()
{
    const QString id = QString::fromLatin1(QSysInfo::machineUniqueId());
    return id.isEmpty() ? QSysInfo::machineHostName() : id;
}

QString Boot() { return FirstLine(QStringLiteral("/proc/sys/kernel/random/boot_id")); }

// The fields of /proc/<pid>/stat after the command name, from the state on
// (field 3 of the whole line); empty when there is no such process.
QStringList StatFields(qint64 pid)
{
    const QString stat = FirstLine(QStringLiteral("/proc/%1/stat").arg(pid));
    // The command name in parentheses may hold blanks: count from its end.
    const qsizetype close = stat.lastIndexOf(QLatin1Char(')'));
    if (close < 0) return {};
    return stat.mid(close + 2).split(QLatin1Char(' '));
}

// The process's start time in clock ticks since boot: with its id it names
// one process, even after the id is used again.
QString StartTime(const QStringList& fields)
{
    return fields.size() > 19 ? fields[19] : QString();  // field 22 of the whole line
}

// The hardware addresses the computer's network cards were made with, in
// order: a card of its own (one the kernel found on a bus) whose address is
// its maker's, not one chosen at random or set by hand.
QStringList HardwareAddresses()
{
    const QString net = QStringLiteral("/sys/class/net");
    QStringList addresses;
    for (const QString& card : QDir(net).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        const QString place = net + QLatin1Char('/') + card;
        if (!QFileInfo::exists(place + QStringLiteral("/device"))) continue;
        const QString assigned = FirstLine(place + QStringLiteral("/addr_assign_type"));
        if (!assigned.isEmpty() && assigned != QLatin1String("0")) continue;
        const QString address = FirstLine(place + QStringLiteral("/address"));
        if (QString(address).remove(QLatin1Char(':')).remove(QLatin1Char('0')).isEmpty()) continue;
        addresses << address;
    }
    addresses.sort();
    return addresses;
}

}  // namespace

QString ThisProcessIdentity()
{
    const qint64 pid = ::getpid();
    return QStringList{Machine(), Boot(), QString::number(pid), StartTime(StatFields(pid))}.join(QLatin1Char('/'));
}

QString ThisComputer()
{
    static const QString computer = [] {
        const QStringList cards = HardwareAddresses();
        const QString own = cards.isEmpty() ? QStringLiteral("boot ") + Boot() : cards.join(QLatin1Char(' '));
        const QByteArray digest = QCryptographicHash::hash(own.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
        return Machine() + QLatin1Char('/') + QString::fromLatin1(digest);
    }();
    return computer;
}

QString ComputerName() { return QSysInfo::machineHostName(); }

}  // namespace lv
