#include "app/MainWindowOpeners.h"
#include "loading/Mtn17LoadingWindow.h"
#include "loading/LoadingWindow.h"

#include "support/ModalWindows.h"
#include "support/ProgramFixture.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace lv;

namespace {

// The openers hand each window the program-wide connection and login.
class OpenersTest : public lv::test::ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        useSharedConnection();
    }
    void TearDown() override
    {
        Openers() = ProgramOpeners();
        ProgramFixture::TearDown();
    }
};

TEST_F(OpenersTest, EveryWindowThatExistsIsWired)
{
    const MainWindowOpeners o = ProgramOpeners();
    EXPECT_TRUE(o.loading && o.loading17 && o.print && o.reprint);
}

// Both loading windows open modal, and the opener returns once they have
// closed and are gone.
TEST_F(OpenersTest, TheLoadingWindowsOpenModal)
{
    QPointer<LoadingWindow> loading;
    lv::test::WhenShown<LoadingWindow>([&](LoadingWindow* w) {
        loading = w;
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isModal());
    });
    EXPECT_EQ(ProgramOpeners().loading(nullptr), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(loading.isNull());

    QPointer<Mtn17LoadingWindow> loading17;
    lv::test::WhenShown<Mtn17LoadingWindow>([&](Mtn17LoadingWindow* w) {
        loading17 = w;
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isModal());
    });
    EXPECT_EQ(ProgramOpeners().loading17(nullptr), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(loading17.isNull());
}

// The print item hands its network to the printing window, whose offer to
// import PINs goes to the loading window's opener.
TEST_F(OpenersTest, PrintingANetworkWithoutPinsLeadsToTheLoadingWindow)
{
    int opened = 0;
    Openers().loading = [&](QWidget*) -> QWidget* {
        ++opened;
        return nullptr;
    };
    ui.AnswerNext(MsgResult::Yes);
    ProgramOpeners().print(nullptr, QStringLiteral("GLO"));
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_TRUE(ui.shown.front().text.startsWith(QStringLiteral("No GLO PINs available for printing!")));
    EXPECT_EQ(opened, 1);
}

TEST_F(OpenersTest, ReprintingANetworkWithoutPrintedPinsOpensNothing)
{
    ProgramOpeners().reprint(nullptr, QStringLiteral("AIRTEL"));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.last().text, QStringLiteral("No previously printed AIRTEL PINs available for re-printing!"));
}

}  // namespace
