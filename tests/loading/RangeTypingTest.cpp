// The loading windows' range boxes as the operator types into them with real
// keys: a box keeps what is typed, and its rules (a start of nothing is 1, an
// end of nothing one past the start) apply once the operator leaves it,
// presses Enter there or starts the load.
#include "loading/frmNewPin.h"
#include "loading/frmcreate.h"
#include "LoadingSupport.h"
#include "support/ProgramFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace lv;
using lv::test::AirtelLine;
using lv::test::Lines;

namespace {

enum class Window { Create, NewPin };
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

class RangeTyping : public lv::test::OwnSessionFixture, public ::testing::WithParamInterface<TypingCase> {
protected:
    void SetUp() override
    {
        OwnSessionFixture::SetUp();
        installSupportFiles();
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
    std::unique_ptr<LoadingWindowBase> w;
};

TEST_P(RangeTyping, KeepsWhatIsTypedUntilTheBoxIsLeft)
{
    const TypingCase& c = GetParam();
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

}  // namespace
