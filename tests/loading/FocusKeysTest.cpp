// The loading windows' key filters against the keys that move focus or leave,
// and their range boxes typed into with real keys.
#include "loading/Mtn17LoadingWindow.h"
#include "loading/LoadingWindow.h"
#include "LoadingSupport.h"
#include "support/ProgramFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace lv;
using lv::test::AirtelLine;
using lv::test::Lines;

namespace {

enum class Window { Create, NewPin };
enum class Outcome { FocusMovesOn, Typed, Dropped };

struct KeyCase {
    const char* name;
    Window window;
    const char* box;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* text;  // the character the key carries
    Outcome outcome;
};

// A loading window of the kind the case names (its `window`).
template <typename Case>
class EitherWindow : public lv::test::OwnSessionFixture, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        OwnSessionFixture::SetUp();
        if (this->GetParam().window == Window::Create)
            w = std::make_unique<LoadingWindow>(session(QStringLiteral("Ko-Vren")));
        else
            w = std::make_unique<Mtn17LoadingWindow>(session(QStringLiteral("Ko-Vren")));
    }
    void TearDown() override
    {
        w.reset();
        ProgramFixture::TearDown();
    }
    std::unique_ptr<LoadingWindowBase> w;
};

using FocusKeysTest = EitherWindow<KeyCase>;

TEST_P(FocusKeysTest, FiltersTypedCharactersButNeverFocusKeys)
{
    const KeyCase& k = GetParam();
    w->Check2->setChecked(true);  // LOAD RANGE: the range boxes take focus
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    auto* box = w->findChild<QLineEdit*>(QString::fromLatin1(k.box));
    ASSERT_NE(box, nullptr);
    box->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), box);
    box->setText(QStringLiteral("12"));
    box->end(false);

    QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers, QString::fromLatin1(k.text));
    QApplication::sendEvent(box, &press);

    switch (k.outcome) {
    case Outcome::FocusMovesOn:
        EXPECT_NE(QApplication::focusWidget(), box);
        EXPECT_EQ(box->text(), QStringLiteral("12"));
        break;
    case Outcome::Typed:
        EXPECT_EQ(QApplication::focusWidget(), box);
        EXPECT_EQ(box->text(), QStringLiteral("12") + QString::fromLatin1(k.text));
        break;
    case Outcome::Dropped:
        EXPECT_EQ(QApplication::focusWidget(), box);
        EXPECT_EQ(box->text(), QStringLiteral("12"));
        break;
    }
    EXPECT_TRUE(w->isVisible());  // Escape does not close a loading window
}

constexpr auto kNone = Qt::NoModifier;
constexpr auto kShift = Qt::ShiftModifier;

const KeyCase kKeys[] = {
    {"CreateIndexTab", Window::Create, "Text2", Qt::Key_Tab, kNone, "\t", Outcome::FocusMovesOn},
    {"CreateIndexShiftTab", Window::Create, "Text2", Qt::Key_Backtab, kShift, "\t", Outcome::FocusMovesOn},
    {"CreateIndexEscape", Window::Create, "Text2", Qt::Key_Escape, kNone, "\x1b", Outcome::Dropped},
    {"CreateIndexEnter", Window::Create, "Text2", Qt::Key_Return, kNone, "\r", Outcome::Dropped},
    {"CreateIndexLetter", Window::Create, "Text2", Qt::Key_A, kNone, "a", Outcome::Typed},
    {"CreateIndexSlash", Window::Create, "Text2", Qt::Key_Slash, kNone, "/", Outcome::Dropped},
    {"CreateFromTab", Window::Create, "TextF", Qt::Key_Tab, kNone, "\t", Outcome::FocusMovesOn},
    {"CreateToShiftTab", Window::Create, "TextT", Qt::Key_Backtab, kShift, "\t", Outcome::FocusMovesOn},
    {"CreateToDigit", Window::Create, "TextT", Qt::Key_7, kNone, "7", Outcome::Typed},
    {"CreateToLetter", Window::Create, "TextT", Qt::Key_A, kNone, "a", Outcome::Dropped},
    {"NewPinIndexTab", Window::NewPin, "Text2", Qt::Key_Tab, kNone, "\t", Outcome::FocusMovesOn},
    {"NewPinIndexShiftTab", Window::NewPin, "Text2", Qt::Key_Backtab, kShift, "\t", Outcome::FocusMovesOn},
    {"NewPinIndexEscape", Window::NewPin, "Text2", Qt::Key_Escape, kNone, "\x1b", Outcome::Dropped},
    {"NewPinIndexEnter", Window::NewPin, "Text2", Qt::Key_Return, kNone, "\r", Outcome::Dropped},
    {"NewPinIndexDigit", Window::NewPin, "Text2", Qt::Key_3, kNone, "3", Outcome::Typed},
    {"NewPinFromTab", Window::NewPin, "TextF", Qt::Key_Tab, kNone, "\t", Outcome::FocusMovesOn},
    {"NewPinFromShiftTab", Window::NewPin, "TextF", Qt::Key_Backtab, kShift, "\t", Outcome::FocusMovesOn},
    {"NewPinToTab", Window::NewPin, "TextT", Qt::Key_Tab, kNone, "\t", Outcome::FocusMovesOn},
    {"NewPinToMinus", Window::NewPin, "TextT", Qt::Key_Minus, kNone, "-", Outcome::Dropped},
};

INSTANTIATE_TEST_SUITE_P(Keys, FocusKeysTest, ::testing::ValuesIn(kKeys),
                         [](const auto& info) { return std::string(info.param.name); });

// The range boxes as the operator types into them with real keys: a box
// keeps what is typed, and its rules (a start of nothing is 1, an end of
// nothing one past the start) apply once the operator leaves it, presses
// Enter there or starts the load.
enum class Leave { Tab, Enter, Load };

struct TypingCase {
    const char* name;
    Window window;
    const char* from;       // typed over FROM's text, then left by Tab
    const char* fromAfter;  // FROM once left
    const char* to;         // typed over TO's text, key by key ("\b" is Backspace)
    Leave leave;            // how TO is left
    const char* after;      // TO once left
    int stored;             // vouchers the load stores (from a file of 40)
};

void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.name; }

class RangeTyping : public EitherWindow<TypingCase> {
protected:
    // Selects the box's text with Ctrl+A and types `keys` over it, checking
    // after each key that the box shows what was typed and the other box is
    // as it was.
    void typeOver(QLineEdit* box, const char* keys)
    {
        QLineEdit* other = box == w->TextF ? w->TextT : w->TextF;
        const QString otherText = other->text();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(box->selectedText(), box->text()) << "Ctrl+A selects the box's text";
        QString typed = box->text();
        bool first = true;
        for (const char* k = keys; *k; ++k) {
            if (*k == '\b') {
                QTest::keyClick(box, Qt::Key_Backspace);
                typed = first ? QString() : typed.chopped(1);
            } else {
                QTest::keyClicks(box, QString(QLatin1Char(*k)));
                typed = first ? QString(QLatin1Char(*k)) : typed + QLatin1Char(*k);
            }
            first = false;
            EXPECT_EQ(box->text(), typed) << "after the key " << int(*k);
            EXPECT_EQ(other->text(), otherText);
        }
    }
};

TEST_P(RangeTyping, KeepsWhatIsTypedUntilTheBoxIsLeft)
{
    const TypingCase& c = GetParam();
    installSupportFiles();
    w->Text1->setText(writeFile(QStringLiteral("airtel.txt"), Lines(1, 40, [](int n) { return AirtelLine(n); })));
    w->findChild<QRadioButton*>(QStringLiteral("OptAir"))->setChecked(true);
    w->Text2->setText(QStringLiteral("R1"));
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->Check2->click();  // LOAD RANGE
    ASSERT_TRUE(w->TextF->isEnabled());

    w->TextF->setFocus(Qt::TabFocusReason);
    typeOver(w->TextF, c.from);
    QTest::keyClick(w->TextF, Qt::Key_Tab);
    EXPECT_FALSE(w->TextF->hasFocus());
    EXPECT_EQ(w->TextF->text(), QString::fromLatin1(c.fromAfter));

    w->TextT->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(w->TextT->hasFocus());
    typeOver(w->TextT, c.to);
    switch (c.leave) {
    case Leave::Tab:
        QTest::keyClick(w->TextT, Qt::Key_Tab);
        EXPECT_FALSE(w->TextT->hasFocus());
        break;
    case Leave::Enter:
        QTest::keyClick(w->TextT, Qt::Key_Return);
        break;
    case Leave::Load:
        break;
    }
    if (c.leave != Leave::Load) {
        EXPECT_EQ(w->TextT->text(), QString::fromLatin1(c.after));
    }

    // Alt+L, as the operator starts the load from the keyboard.
    ui.AnswerNext(MsgResult::Yes);
    QTest::keyClick(w.get(), Qt::Key_L, Qt::AltModifier);
    w->waitForLoad();
    EXPECT_EQ(w->TextT->text(), QString::fromLatin1(c.after));
    EXPECT_EQ(w->lastRun().stored, c.stored) << (ui.shown.empty() ? "" : ui.last().text.toStdString());
}

const TypingCase kCases[] = {
    // LOAD RANGE, FROM 2, TO typed as 10: 9 vouchers, not 29.
    {"CreateToTenByTab", Window::Create, "2", "2", "10", Leave::Tab, "10", 9},
    {"CreateToTenByEnter", Window::Create, "2", "2", "10", Leave::Enter, "10", 9},
    {"CreateToTenByLoad", Window::Create, "2", "2", "10", Leave::Load, "10", 9},
    {"CreateToOfAHundredAndOne", Window::Create, "30", "30", "101", Leave::Tab, "101", 11},
    {"CreateToEmptiedByLoad", Window::Create, "2", "2", "\b", Leave::Load, "3", 2},
    {"CreateToOfNothingByTab", Window::Create, "5", "5", "0", Leave::Tab, "6", 2},
    {"CreateFromOfNothing", Window::Create, "0", "1", "4", Leave::Enter, "4", 4},
    {"NewPinToTenByTab", Window::NewPin, "2", "2", "10", Leave::Tab, "10", 9},
    {"NewPinToTenByLoad", Window::NewPin, "2", "2", "10", Leave::Load, "10", 9},
    {"NewPinFromEmptied", Window::NewPin, "\b", "1", "12", Leave::Tab, "12", 12},
    {"NewPinToOfNothingByEnter", Window::NewPin, "5", "5", "1", Leave::Enter, "6", 2},
};

INSTANTIATE_TEST_SUITE_P(Keys, RangeTyping, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class LoadingWindowPlace : public lv::test::OwnSessionFixture, public ::testing::WithParamInterface<Window> {};

// The test screen (800 x 600) is smaller than any a shop uses: a loading
// window still opens whole on it, Refresh and Done reachable.
TEST_P(LoadingWindowPlace, OpensWholeOnTheScreen)
{
    std::unique_ptr<LoadingWindowBase> w;
    if (GetParam() == Window::Create)
        w = std::make_unique<LoadingWindow>(session(QStringLiteral("Ko-Vren")));
    else
        w = std::make_unique<Mtn17LoadingWindow>(session(QStringLiteral("Ko-Vren")));
    w->show();
    QApplication::processEvents();
    const QRect avail = w->screen()->availableGeometry();
    EXPECT_TRUE(avail.contains(w->frameGeometry()))
        << "window " << w->frameGeometry().x() << "," << w->frameGeometry().y() << " " << w->frameGeometry().width()
        << "x" << w->frameGeometry().height() << " on " << avail.width() << "x" << avail.height();
}

INSTANTIATE_TEST_SUITE_P(Windows, LoadingWindowPlace, ::testing::Values(Window::Create, Window::NewPin),
                         [](const auto& info) { return info.param == Window::Create ? "frmcreate" : "frmNewPin"; });

}  // namespace
