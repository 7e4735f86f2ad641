// Every network's demo file loaded under every other network's option, in
// both loading windows: a PIN is taken whole at the chosen network's length
// or not at all, so nothing is stored, and the message names the first
// lines and whose PINs the file seems to hold.
#include "LoadingSupport.h"
#include "controls/kvbutton/KvButton.h"
#include "loading/Mtn17LoadingWindow.h"
#include "loading/LoadingWindow.h"
#include "support/ProgramFixture.h"
#include "vouchers/Networks.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <cctype>

using namespace lv;

namespace {

enum class Window { Main, SeventeenDigit };

struct DemoFile {
    const char* file;     // in data/pins
    const char* network;  // the option it is loaded under when right
    // Whose PINs the window says it seems to hold when loaded under another
    // option; "" where the window offers no option that takes it.
    const char* seemsMain;
    const char* seemsSeventeen;
};

const DemoFile kDemoFiles[] = {
    {"airtel.txt", "AIRTEL", "AIRTEL", "AIRTEL"},
    {"9mobile.txt", "ETISALAT", "9MOBILE", "9MOBILE or STARCOMMS"},
    {"glo.txt", "GLO", "GLO", "GLO"},
    {"visafone.txt", "VISAFONE", "VISAFONE", "VISAFONE"},
    {"mtn-10-digit.txt", "MTNN", "MTN 10 Digits", ""},
    {"mtn-16-digit-pin.txt", "MTN", "MTN", ""},
    {"mtn-17-digit-pin.txt", "MTN", "MTN", "MTN"},
    {"mtn-17-digit-pin-long-serial.txt", "MTN", "MTN", "MTN"},
    {"MTN_17digit_demo.txt", "MTN", "MTN", "MTN"},
};

struct Case {
    Window window;
    DemoFile demo;
    const char* option;  // the network chosen
    std::string name;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::vector<Case> AllCases()
{
    std::vector<Case> cases;
    for (const Window window : {Window::Main, Window::SeventeenDigit}) {
        const std::vector<const char*> options =
            window == Window::Main
                ? std::vector<const char*>{"AIRTEL", "ETISALAT", "GLO", "MTN", "MTNN", "VISAFONE"}
                : std::vector<const char*>{"AIRTEL", "ETISALAT", "GLO", "MTN", "STARCOMMS", "VISAFONE"};
        for (const DemoFile& d : kDemoFiles)
            for (const char* option : options) {
                const QString own = QString::fromLatin1(d.network), chosen = QString::fromLatin1(option);
                // A file loads under its own network; a 9MOBILE file is a
                // Starcomms file too (one layout, one PIN length); the
                // 17-digit window takes no 16-digit MTN PIN under MTN
                // either, and says so (below).
                if (chosen == own && !(window == Window::SeventeenDigit && QLatin1String(d.file) ==
                                                                              QLatin1String("mtn-16-digit-pin.txt")))
                    continue;
                if (own == QLatin1String("ETISALAT") && chosen == QLatin1String("STARCOMMS")) continue;
                std::string name = std::string(window == Window::Main ? "frmcreate_" : "frmNewPin_") + d.file +
                                   "_as_" + option;
                for (char& c : name)
                    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                cases.push_back({window, d, option, name});
            }
    }
    return cases;
}

class AnotherNetworksFileTest : public lv::test::OwnSessionFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(AnotherNetworksFileTest, StoresNothingAndSaysWhosePinsItSeemsToHold)
{
    const Case& c = GetParam();
    std::unique_ptr<LoadingWindowBase> w;
    QRadioButton* option = nullptr;
    const QString chosen = QString::fromLatin1(c.option);
    if (c.window == Window::Main) {
        auto m = std::make_unique<LoadingWindow>(session(QStringLiteral("Ko-Vren")));
        for (QRadioButton* o : {m->OptAir, m->OptEti, m->OptGlo, m->OptMtn, m->OptMT10, m->OptVisa})
            if (o->text() == NetworkDisplayName(chosen)) option = o;
        w = std::move(m);
    } else {
        auto n = std::make_unique<Mtn17LoadingWindow>(session(QStringLiteral("Ko-Vren")));
        for (QRadioButton* o : {n->OptAir, n->OptEti, n->OptGlo, n->OptMtn, n->OptStar, n->OptVisa})
            if (o->text() == NetworkDisplayName(chosen)) option = o;
        w = std::move(n);
    }
    ASSERT_NE(option, nullptr) << c.option;
    w->Text1->setText(lv::test::SourceFolder() + QStringLiteral("/data/pins/") + QLatin1String(c.demo.file));
    option->setChecked(true);
    w->Text2->setText(QStringLiteral("D1"));
    ui.AnswerNext(MsgResult::Yes);
    Q_EMIT w->kvbutton1->Click();
    w->waitForLoad();

    EXPECT_EQ(data().query(QStringLiteral("SELECT count(*) AS n FROM LoadedPin")).integer(0, QStringLiteral("n")), 0);
    EXPECT_FALSE(w->Timer1->isActive());
    const QString text = ui.last().text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("No %1 PINs were loaded: no line of the file fits the %1 layout")
                                    .arg(NetworkChoiceOf(chosen))))
        << text.toStdString();
    // The file's first lines are named with why; its PINs never.
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n   line 1: "))) << text.toStdString();
    const QString seems =
        QString::fromLatin1(c.window == Window::Main ? c.demo.seemsMain : c.demo.seemsSeventeen);
    if (seems.isEmpty() || chosen == QLatin1String(c.demo.network))
        EXPECT_TRUE(text.endsWith(QStringLiteral("Check that the file is of the network chosen."))) << text.toStdString();
    else
        EXPECT_TRUE(text.endsWith(QStringLiteral("The file seems to hold %1 PINs: load it as %1.").arg(seems)))
            << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(DemoFiles, AnotherNetworksFileTest, ::testing::ValuesIn(AllCases()),
                         [](const auto& info) { return info.param.name; });

class SeventeenDigitMtnTest : public lv::test::OwnSessionFixture {};

// The 17-digit window names why it takes no 16-digit MTN PIN.
TEST_F(SeventeenDigitMtnTest, SaysWhyA16DigitPinIsNoneOfItsOwn)
{
    Mtn17LoadingWindow w(session(QStringLiteral("Ko-Vren")));
    w.Text1->setText(lv::test::SourceFolder() + QStringLiteral("/data/pins/mtn-16-digit-pin.txt"));
    w.OptMtn->setChecked(true);
    w.Text2->setText(QStringLiteral("D1"));
    ui.AnswerNext(MsgResult::Yes);
    Q_EMIT w.kvbutton1->Click();
    w.waitForLoad();
    EXPECT_TRUE(ui.last().text.contains(
        QStringLiteral("line 1: its PIN has 16 digits, where this window loads MTN PINs of 17 digits")))
        << ui.last().text.toStdString();
}

}  // namespace
