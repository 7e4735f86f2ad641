// A program that remembers one printer in the larkvane.ini of a folder: the
// settings tests kill it, or fail its system calls, at each step of the write.
// It ends as the program does: waiting for the value first (up to <ms>, a
// minute when not given, without a window), else keeping it for the next
// start; or, given "killed", it is killed the moment the window would go on.
//   remember_printer <program folder> <printer name> [<ms>|killed]
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"

#include <QString>
#include <csignal>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) return 2;
    lv::SetProgramFolder(QString::fromLocal8Bit(argv[1]));
    lv::Settings::SetLastPrinter(QString::fromUtf8(argv[2]));
    if (argc == 4 && std::strcmp(argv[3], "killed") == 0) std::raise(SIGKILL);
    (void)lv::Settings::WaitForLaterWrites(std::chrono::milliseconds(argc == 4 ? std::atoi(argv[3]) : 60000));
    return 0;
}
