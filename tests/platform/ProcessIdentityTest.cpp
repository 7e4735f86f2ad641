// Whether the copy of the program that wrote a note still runs: a process
// that ended counts as gone even before its parent reaps it (a zombie).
#include "platform/ProcessIdentity.h"

#include <QFile>
#include <QStringList>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace lv {
namespace {

// The fields of /proc/<pid>/stat after the command name.
QStringList Stat(pid_t pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QString stat = QString::fromLatin1(f.readLine());
    return stat.mid(stat.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
}

TEST(ProcessIdentityTest, AProcessThatEndedCountsAsGoneBeforeItIsReaped)
{
    EXPECT_EQ(StateOfProcess(ThisProcessIdentity()), ProcessState::ThisProcess);
    pid_t child = 0;
    char sleep[] = "sleep";
    char seconds[] = "60";
    char* argv[] = {sleep, seconds, nullptr};
    ASSERT_EQ(posix_spawnp(&child, "sleep", nullptr, nullptr, argv, environ), 0);
    // Its identity as it would have written it: this machine and boot, its id and start.
    QStringList parts = ThisProcessIdentity().split(QLatin1Char('/'));
    ASSERT_EQ(parts.size(), 4);
    parts[2] = QString::number(child);
    parts[3] = Stat(child).value(19);
    const QString identity = parts.join(QLatin1Char('/'));
    EXPECT_EQ(StateOfProcess(identity), ProcessState::Running);

    ::kill(child, SIGKILL);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Stat(child).value(0) == QLatin1String("Z"); }, 10000));
    EXPECT_EQ(StateOfProcess(identity), ProcessState::Ended);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(StateOfProcess(identity), ProcessState::Ended);
}

}  // namespace
}  // namespace lv
