// A program that remembers one printer in the larkvane.ini of a folder: the
// settings tests kill it, or fail its system calls, at each step of the write.
//   remember_printer <program folder> <printer name>
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"

#include <QString>

int main(int argc, char** argv)
{
    if (argc != 3) return 2;
    lv::SetProgramFolder(QString::fromLocal8Bit(argv[1]));
    lv::Settings::SetLastPrinter(QString::fromUtf8(argv[2]));
    return 0;
}
