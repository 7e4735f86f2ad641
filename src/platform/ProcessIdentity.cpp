#include "platform/ProcessIdentity.h"

#include <QFile>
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

// A process that has ended but is not reaped yet (a zombie) runs no more.
bool HasEnded(const QStringList& fields)
{
    return !fields.isEmpty() && (fields[0] == QLatin1String("Z") || fields[0] == QLatin1String("X"));
}

QString Separator() { return QStringLiteral("/"); }

}  // namespace

QString ThisProcessIdentity()
{
    const qint64 pid = ::getpid();
    return QStringList{Machine(), Boot(), QString::number(pid), StartTime(StatFields(pid))}.join(Separator());
}

QString ThisMachine() { return Machine(); }

ProcessState StateOfProcess(const QString& identity)
{
    const QStringList parts = identity.split(Separator());
    if (parts.size() != 4) return ProcessState::Ended;
    if (identity == ThisProcessIdentity()) return ProcessState::ThisProcess;
    if (parts[0] != Machine()) return ProcessState::Elsewhere;
    if (parts[1] != Boot()) return ProcessState::Ended;
    bool ok = false;
    const qint64 pid = parts[2].toLongLong(&ok);
    if (!ok || pid <= 0) return ProcessState::Ended;
    const QStringList fields = StatFields(pid);
    const QString started = StartTime(fields);
    return !started.isEmpty() && started == parts[3] && !HasEnded(fields) ? ProcessState::Running : ProcessState::Ended;
}

}  // namespace lv
