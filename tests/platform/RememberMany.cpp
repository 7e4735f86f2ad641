// A copy of the program remembering one setting again and again in the
// larkvane.ini of a folder: the settings tests run two at once.
//   remember_many <program folder> printer|pinfolder <times>
// The printer is "Printer <n>", the PIN folder "<program folder>/pins-<n>",
// for n from 1 to <times>; what is not remembered is logged on stderr.
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"

#include <QString>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 4) return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const bool printer = std::strcmp(argv[2], "printer") == 0;
    const int times = std::atoi(argv[3]);
    lv::SetProgramFolder(folder);
    for (int n = 1; n <= times; ++n) {
        if (printer)
            lv::Settings::SetLastPrinter(QStringLiteral("Printer %1").arg(n));
        else
            lv::Settings::SetLastPinFolder(folder + QStringLiteral("/pins-%1").arg(n));
    }
    // As the program ends: what still waits is written first.
    (void)lv::Settings::WaitForLaterWrites(std::chrono::minutes(1));
    return 0;
}
