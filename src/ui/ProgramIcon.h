#pragma once
// The program's own icon, built into the program so every window carries it
// wherever the program folder lies.
#include <QIcon>
#include <QList>

namespace lv {

// The sizes (square, in pixels) the icon is drawn at; the desktop entry's
// files in data/icons are the same pictures.
QList<int> ProgramIconSizes();

// The icon at every size of ProgramIconSizes(). Null only when the program was
// linked without its pictures.
QIcon ProgramIcon();

// Makes the icon the one of every window the program shows from now on,
// message boxes included. Call right after the QApplication is made.
void SetProgramIcon();

}  // namespace lv
