// The keys no box's filter may keep: focus and dialog keys, whatever
// character they carry, and nothing that types.
#include "platform/KeyFilter.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {

// One key press and whether IsFocusOrDialogKey should answer true for it.
struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
    bool passes;
};

// Lets gtest name the case, not dump its bytes, in failure messages.
void PrintTo(const KeyCase& k, std::ostream* os) { *os << k.name; }

class FocusOrDialogKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(FocusOrDialogKey, IsLetThroughExactlyWhenItMovesFocusOrAnswersTheWindow)
{
    const KeyCase& k = GetParam();
    // The text is built with fromLatin1, so escapes such as "\x1b" arrive as single characters.
    const QKeyEvent e(QEvent::KeyPress, k.key, k.modifiers, QString::fromLatin1(k.text));
    EXPECT_EQ(lv::IsFocusOrDialogKey(e), k.passes);
}

// Tab, Backtab, Escape, Return, Enter and Alt with a letter or digit pass; typing keys, Backspace,
// Control keys, Control with Alt, and Alt with a comma do not.
const KeyCase kKeys[] = {
    {"Tab", Qt::Key_Tab, Qt::NoModifier, "\t", true},
    {"ShiftTab", Qt::Key_Backtab, Qt::ShiftModifier, "\t", true},
    {"Escape", Qt::Key_Escape, Qt::NoModifier, "\x1b", true},
    {"Return", Qt::Key_Return, Qt::NoModifier, "\r", true},
    {"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier, "\r", true},
    {"AltLetter", Qt::Key_P, Qt::AltModifier, "p", true},
    {"AltShiftLetter", Qt::Key_C, Qt::AltModifier | Qt::ShiftModifier, "C", true},
    {"AltDigit", Qt::Key_1, Qt::AltModifier, "1", true},
    {"Letter", Qt::Key_A, Qt::NoModifier, "a", false},
    {"Digit", Qt::Key_7, Qt::NoModifier, "7", false},
    {"Comma", Qt::Key_Comma, Qt::NoModifier, ",", false},
    {"Space", Qt::Key_Space, Qt::NoModifier, " ", false},
    {"Backspace", Qt::Key_Backspace, Qt::NoModifier, "\b", false},
    {"ControlV", Qt::Key_V, Qt::ControlModifier, "\x16", false},
    {"AltGrLetter", Qt::Key_E, Qt::ControlModifier | Qt::AltModifier, "e", false},
    {"AltComma", Qt::Key_Comma, Qt::AltModifier, ",", false},
};

INSTANTIATE_TEST_SUITE_P(Keys, FocusOrDialogKey, ::testing::ValuesIn(kKeys),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
