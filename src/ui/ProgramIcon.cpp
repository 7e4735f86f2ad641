/*
 * Loads the built-in icon picture for each size into one QIcon and sets it as the application's
 * window icon.
 */
#include "ui/ProgramIcon.h"

#include <QApplication>

namespace lv {

QList<int> ProgramIconSizes() { return {16, 24, 32, 48, 64, 128, 256}; }

QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : ProgramIconSizes())
        icon.addFile(QStringLiteral(":/icons/larkvane-%1.png").arg(size), QSize(size, size));
    return icon;
}

void SetProgramIcon() { QApplication::setWindowIcon(ProgramIcon()); }

}  // namespace lv
