#pragma once
// The program's windows opened the way the program opens them (the main
// window's openers, the start-up's own windows), on a folder with stock of
// every kind: what the keyboard, contrast and screen tests walk through.
#include "ShellFixture.h"

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

namespace lv::test {

struct ProgramWindow {
    const char* name;  // the test's name for it
    // Opens the window, hands it (active, its first work done) to `drive`,
    // and closes it again.
    std::function<void(const std::function<void(QWidget*)>& drive)> open;
};

// Every window named in the list, in the order the operator meets them.
const std::vector<ProgramWindow>& ProgramWindows();
const ProgramWindow& WindowNamed(const std::string& name);

// The fixture: stock for printing and re-printing, an administrator logged
// in, and every window the program opens watched as Main() has them watched.
class ProgramWindowsFixture : public ShellFixture {
protected:
    void SetUp() override;
};

// The control of `window` with that object name (the window itself for "").
QWidget* Control(QWidget* window, const QString& name);

}  // namespace lv::test
