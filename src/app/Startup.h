#pragma once
#include <QString>

class QWidget;

namespace lv {

// The program's entry: opens the shared connection, loads the hidden skin
// window and shows the first window. Returns false when start-up failed and
// the program must end.
bool Main();

// What start-up reports when the database does not open: the engine's
// description and, when there is no database file, the path looked for and
// the command that makes one.
QString StartupFailureText(const QString& description);
// `word` as one word of a POSIX shell command line: as it stands when it
// holds nothing the shell reads, else in single quotes.
QString ShellWord(const QString& word);

// The window that never shows; it keeps the program alive while no other
// window is visible. Made by Main.
QWidget* SkinWindow();

// Places a window in front of all ordinary windows (or back among them) at its
// own position and size, shown and not activated.
void ShowOnTop(QWidget* window, bool topmost);

}  // namespace lv
