// The keyboard road through every window: Tab and Shift+Tab leave every box
// (key filters or not), and every stop shows that it has the focus.
#include "ProgramWindows.h"

#include "controls/kvbutton/KvButton.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace lv::test {
namespace {

// Gives the text of a line edit or the current text of a combo box. Any other widget gives an
// empty string, so the text check before and after is trivially equal for it.
QString textOf(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    return {};
}

// Names a widget by its object name, or by its class name when it has none, for the failure
// messages.
std::string describe(QWidget* w)
{
    if (!w) return "nothing";
    return (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName())
        .toStdString();
}

// Sends the key to whatever has the focus now. An ASSERT failure inside this void helper only
// returns from the helper, and the test goes on.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* at = QApplication::focusWidget();
    ASSERT_NE(at, nullptr);
    QTest::keyClick(at, static_cast<Qt::Key>(key), modifiers);
}

struct BoxCase {
    const char* window;
    const char* box;
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.window << "." << c.box; }

class TabLeavesTheBox : public ProgramWindowsFixture, public ::testing::WithParamInterface<BoxCase> {};

// Tab and Shift+Tab carry a character ("\t"); a box that filters typed
// characters still lets them move the focus on, in both directions, and
// keeps its text.
TEST_P(TabLeavesTheBox, InBothDirections)
{
    const BoxCase& c = GetParam();
    // The checks run inside the callback passed to open, while the named window is up.
    WindowNamed(c.window).open([&](QWidget* window) {
        QWidget* box = Control(window, QString::fromLatin1(c.box));
        ASSERT_NE(box, nullptr) << c.box;
        ASSERT_TRUE(box->isEnabled()) << c.box << " is locked";
        // Giving the focus with TabFocusReason makes the box act as though it was reached by
        // keyboard.
        box->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), box);
        const QString before = textOf(box);

        press(Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), box) << "Tab stays in " << c.box;
        // The focus goes back to the box before Shift+Tab, so both directions start from the same
        // box.
        box->setFocus(Qt::TabFocusReason);
        // Qt delivers Shift+Tab as Key_Backtab with the Shift modifier, so that is the pair sent
        // here.
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_NE(QApplication::focusWidget(), box) << "Shift+Tab stays in " << c.box;
        EXPECT_EQ(textOf(box), before);
        EXPECT_TRUE(window->isVisible());
    });
}

const BoxCase kBoxes[] = {
    {"Login", "TUser"},       {"Login", "TPass"},           {"Loading", "Text1"},         {"Loading", "Text2"},
    {"Loading17", "Text1"},   {"Loading17", "Text2"},       {"Printing", "Combo2"},       {"Reprinting", "Combo1"},
    {"Reprinting", "Combo2"}, {"CompanySettings", "Text7"}, {"CompanySettings", "Text1"}, {"FlushPrinted", "Combo1"},
    {"NewStaff", "Text1"},    {"NewStaff", "t4"},           {"ChangePassword", "t4"},     {"Extractor", "Combo1"},
};

INSTANTIATE_TEST_SUITE_P(Boxes, TabLeavesTheBox, ::testing::ValuesIn(kBoxes),
                         [](const auto& info) { return std::string(info.param.window) + "_" + info.param.box; });

// The range boxes take the focus only in range mode.
class TabLeavesTheRangeBox : public ProgramWindowsFixture, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(TabLeavesTheRangeBox, InBothDirections)
{
    const BoxCase& c = GetParam();
    WindowNamed(c.window).open([&](QWidget* window) {
        // Check2 turns on range mode. The click lands 4 pixels in from its left edge, halfway
        // down.
        auto* range = Control(window, QStringLiteral("Check2"));
        ASSERT_NE(range, nullptr);
        QTest::mouseClick(range, Qt::LeftButton, {}, QPoint(4, range->height() / 2));
        QWidget* box = Control(window, QString::fromLatin1(c.box));
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isEnabled()) << c.box << " is locked in range mode";
        box->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), box);
        const QString before = textOf(box);
        press(Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), box) << "Tab stays in " << c.box;
        box->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_NE(QApplication::focusWidget(), box) << "Shift+Tab stays in " << c.box;
        EXPECT_EQ(textOf(box), before);
    });
}

const BoxCase kRangeBoxes[] = {
    {"Loading", "TextF"},  {"Loading", "TextT"},    {"Printing", "TextF"},
    {"Printing", "TextT"}, {"Reprinting", "TextF"}, {"Reprinting", "TextT"},
};

INSTANTIATE_TEST_SUITE_P(Boxes, TabLeavesTheRangeBox, ::testing::ValuesIn(kRangeBoxes),
                         [](const auto& info) { return std::string(info.param.window) + "_" + info.param.box; });

// Walking a window's whole Tab chain from where it opens: every Tab moves the
// focus on, and every stop is drawn differently while it has the focus, so a
// keyboard user can tell where Space will land.
class TabChain : public ProgramWindowsFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(TabChain, EveryStopMovesOnAndShowsItsFocus)
{
    WindowNamed(GetParam()).open([&](QWidget* window) {
        QWidget* first = QApplication::focusWidget();
        if (!first) {
            // A window that opens with no focus (the splash) has no chain.
            EXPECT_EQ(window->focusPolicy(), Qt::NoFocus);
            return;
        }
        std::vector<QWidget*> visited;
        const auto chain = [&] {
            std::string text = "after";
            for (QWidget* w : visited) text += " " + describe(w);
            return text;
        };
        // At most 60 stops. The walk ends early when the focus comes back to a widget already
        // visited, which closes the chain, or when Tab leaves the focus where it was.
        for (int step = 0; step < 60; ++step) {
            SCOPED_TRACE(chain());
            QWidget* at = QApplication::focusWidget();
            ASSERT_NE(at, nullptr) << "the focus left the window after " << visited.size() << " stops";
            if (std::find(visited.begin(), visited.end(), at) != visited.end()) break;
            visited.push_back(at);
            ASSERT_TRUE(window->isVisible()) << "the window closed at " << describe(at);
            // The image is grabbed while the widget has the focus, and again after Tab once it has
            // lost it. The two images must differ.
            const QImage focused = at->grab().toImage();
            press(Qt::Key_Tab);
            QWidget* next = QApplication::focusWidget();
            EXPECT_NE(next, at) << "Tab stays on " << describe(at);
            if (next == at) break;
            // Repainting first makes sure the second grab shows the widget without focus instead
            // of a stale picture.
            at->repaint();
            EXPECT_NE(at->grab().toImage(), focused) << describe(at) << " shows no focus";
        }
        // A chain needs at least two distinct stops; a single stop means Tab never moved anywhere
        // else.
        EXPECT_GE(visited.size(), 2u) << chain();
    });
}

INSTANTIATE_TEST_SUITE_P(Windows, TabChain,
                         ::testing::Values("Agreement", "AgreementChosen", "Login", "Loading", "Loading17", "Printing",
                                           "Reprinting", "CompanySettings", "FlushPrinted", "NewStaff",
                                           "ChangePassword", "StaffList", "BatchList", "About", "Extractor"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace lv::test
