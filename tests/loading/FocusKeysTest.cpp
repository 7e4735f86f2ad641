// The loading windows' key filters against the keys that move focus or leave.
#include "loading/frmNewPin.h"
#include "loading/frmcreate.h"
#include "LoadingSupport.h"
#include "support/ProgramFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace lv;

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

class FocusKeysTest : public lv::test::OwnSessionFixture, public ::testing::WithParamInterface<KeyCase> {
protected:
    void SetUp() override
    {
        OwnSessionFixture::SetUp();
        if (GetParam().window == Window::Create)
            w = std::make_unique<frmcreate>(session(QStringLiteral("Ko-Vren")));
        else
            w = std::make_unique<frmNewPin>(session(QStringLiteral("Ko-Vren")));
    }
    void TearDown() override
    {
        w.reset();
        ProgramFixture::TearDown();
    }
    std::unique_ptr<LoadingWindowBase> w;
};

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

class LoadingWindowPlace : public lv::test::OwnSessionFixture, public ::testing::WithParamInterface<Window> {};

// The test screen (800 x 600) is smaller than any a shop uses: a loading
// window still opens whole on it, Refresh and Done reachable.
TEST_P(LoadingWindowPlace, OpensWholeOnTheScreen)
{
    std::unique_ptr<LoadingWindowBase> w;
    if (GetParam() == Window::Create)
        w = std::make_unique<frmcreate>(session(QStringLiteral("Ko-Vren")));
    else
        w = std::make_unique<frmNewPin>(session(QStringLiteral("Ko-Vren")));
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
