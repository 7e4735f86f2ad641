// The names a copy of the program writes down: this computer is told apart
// from another made from the same disk image, and stays the same while it runs.
#include "platform/ProcessIdentity.h"

#include <QStringList>
#include <QSysInfo>
#include <gtest/gtest.h>

namespace lv {
namespace {

TEST(ProcessIdentityTest, ThisComputerStartsWithItsMachineIdAndIsTheSameEachTime)
{
    const QString computer = ThisComputer();
    const QString machine = QString::fromLatin1(QSysInfo::machineUniqueId());
    ASSERT_FALSE(machine.isEmpty());
    EXPECT_TRUE(computer.startsWith(machine + QLatin1Char('/'))) << computer.toStdString();
    // More than the machine id: a disk image carries that to every computer made from it.
    EXPECT_EQ(computer.size(), machine.size() + 1 + 32) << computer.toStdString();
    EXPECT_EQ(ThisComputer(), computer);
    EXPECT_EQ(ThisProcessIdentity().split(QLatin1Char('/')).size(), 4);
    EXPECT_FALSE(ComputerName().isEmpty());
}

}  // namespace
}  // namespace lv
