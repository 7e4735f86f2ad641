// The settings side of a start of the program in the larkvane.ini of a
// folder: reads the settings as a start does, prints the printer it would
// offer, and ends as the program does, waiting up to <ms> for what waits.
//   settings_start <program folder> <ms>
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"

#include <QString>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3) return 2;
    lv::SetProgramFolder(QString::fromLocal8Bit(argv[1]));
    lv::Settings::Check();
    std::printf("%s\n", lv::Settings::LastPrinter().toUtf8().constData());
    std::fflush(stdout);
    (void)lv::Settings::WaitForLaterWrites(std::chrono::milliseconds(std::atoi(argv[2])));
    return 0;
}
