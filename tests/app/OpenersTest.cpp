#include "app/MainWindowOpeners.h"
#include "loading/frmcreate.h"

#include "support/ProgramFixture.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace lv;

namespace {

class OpenersTest : public lv::test::ProgramFixture {
protected:
    void TearDown() override
    {
        LoadingWindowOpened = nullptr;
        ProgramFixture::TearDown();
    }
};

TEST_F(OpenersTest, EveryWindowThatExistsIsWired)
{
    const MainWindowOpeners o = ProgramOpeners();
    EXPECT_TRUE(o.loading && o.loading17 && o.print && o.reprint);
}

// The print item hands its network to the printing window, whose offer to
// import PINs leads to the loading window.
TEST_F(OpenersTest, PrintingANetworkWithoutPinsLeadsToTheLoadingWindow)
{
    frmcreate* opened = nullptr;
    LoadingWindowOpened = [&](frmcreate* w) { opened = w; };
    ui.AnswerNext(MsgResult::Yes);
    ProgramOpeners().print(nullptr, QStringLiteral("GLO"));
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_TRUE(ui.shown.front().text.startsWith(QStringLiteral("No GLO PINs available for printing!")));
    ASSERT_NE(opened, nullptr);
    opened->close();
}

TEST_F(OpenersTest, ReprintingANetworkWithoutPrintedPinsOpensNothing)
{
    ProgramOpeners().reprint(nullptr, QStringLiteral("AIRTEL"));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.last().text, QStringLiteral("No previously printed AIRTEL PINs available for re-printing!"));
}

}  // namespace
