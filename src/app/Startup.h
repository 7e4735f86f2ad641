#pragma once
class QWidget;

namespace lv {

// The program's entry: opens the shared connection, loads the hidden skin
// window and shows the first window. Returns false when start-up failed and
// the program must end.
bool Main();

// The window that never shows; it keeps the program alive while no other
// window is visible. Made by Main.
QWidget* SkinWindow();

// Places a window in front of all ordinary windows (or back among them) at its
// own position and size, shown and not activated.
void ShowOnTop(QWidget* window, bool topmost);

}  // namespace lv
