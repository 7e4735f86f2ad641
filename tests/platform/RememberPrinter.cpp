// A program that remembers one printer in the larkvane.ini of a folder: the
// settings tests kill it, or fail its system calls, at each step of the write.
// It ends as the program does: waiting for the value first (up to <ms>, a
// minute when not given, without a window), else keeping it for the next start.
//   remember_printer <program folder> <printer name> [<ms>]
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"

#include <QString>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) return 2;
    lv::SetProgramFolder(QString::fromLocal8Bit(argv[1]));
    lv::Settings::SetLastPrinter(QString::fromUtf8(argv[2]));
    (void)lv::Settings::WaitForLaterWrites(std::chrono::milliseconds(argc == 4 ? std::atoi(argv[3]) : 60000));
    return 0;
}
