#include "ShellFixture.h"
#include "support/Pixels.h"

#include "app/LoginWindow.h"
#include "app/MainWindow.h"
#include "session/Shared.h"
#include "app/Startup.h"
#include "app/AgreementWindow.h"
#include "app/FirstRunWindow.h"
#include "app/SplashScreen.h"
#include "platform/Twips.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

using namespace lv;
using namespace lv::test;

namespace {

class SplashTest : public ShellFixture {
protected:
    // A started splash on an accepted database with its support files, its
    // timer stopped so the test steps it.
    SplashScreen* startComplete()
    {
        addAgreement();
        writeFile(QStringLiteral("fc.avi"), "RIFF");
        QDir().mkpath(file(QStringLiteral("tools")));
        SplashScreen* s = ShowSplash();
        s->Timer4->stop();
        return s;
    }
    // Ticks until the progress reads `value` (or the splash is gone).
    void tickTo(SplashScreen* s, int value)
    {
        while (s->P->value() < value && s->isVisible()) s->Timer4_Timer();
    }
};

struct Road {
    const char* name;
    bool agreement;
    bool animation;
    bool tools;
    // The windows visible once start-up has shown what it shows next.
    QStringList atStart;
    QStringList after65;
    QStringList after100;  // empty when the run stops at 65
};

class StartupRoad : public SplashTest, public ::testing::WithParamInterface<Road> {};

TEST_P(StartupRoad, LeadsToTheRightWindow)
{
    const Road& r = GetParam();
    if (r.agreement) addAgreement();
    if (r.animation) writeFile(QStringLiteral("fc.avi"), "RIFF");
    if (r.tools) QDir().mkpath(file(QStringLiteral("tools")));

    ASSERT_TRUE(Main());
    EXPECT_EQ(shownWindows(), r.atStart);
    auto* s = shown<SplashScreen>("splashh");
    if (!s) return;  // the agreement window took over; nothing else runs on this start
    s->Timer4->stop();
    tickTo(s, 65);
    EXPECT_EQ(shownWindows(), r.after65);
    if (r.after100.isEmpty()) {
        EXPECT_EQ(s->Label1->text(), QStringLiteral("Creating vital System Objects for first time use..."));
        EXPECT_FALSE(s->Timer4->isActive());
        return;
    }
    EXPECT_EQ(s->Label1->text(), QStringLiteral("Authenticating System Objects for safe running of Application..."));
    tickTo(s, 100);
    settle();
    EXPECT_EQ(shownWindows(), r.after100);
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_FALSE(ui.ended);
}

const QStringList kSplash{QStringLiteral("splashh")};
const QStringList kFirstRun{QStringLiteral("frminit"), QStringLiteral("splashh")};
const QStringList kMainAndLogin{QStringLiteral("Form1"), QStringLiteral("Form2")};

INSTANTIATE_TEST_SUITE_P(
    States, StartupRoad,
    ::testing::Values(Road{"NoAgreementEvenWithoutSupportFiles", false, false, false, {QStringLiteral("eula")}, {}, {}},
                      Road{"NoAgreement", false, true, true, {QStringLiteral("eula")}, {}, {}},
                      Road{"AgreedAndComplete", true, true, true, kSplash, kSplash, kMainAndLogin},
                      Road{"AnimationMissing", true, false, true, kSplash, kFirstRun, {}},
                      Road{"ToolsMissing", true, true, false, kSplash, kFirstRun, {}},
                      Road{"BothMissing", true, false, false, kSplash, kFirstRun, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SplashTest, TickTableSetsTheStatusTexts)
{
    SplashScreen* s = startComplete();
    const std::pair<int, const char*> steps[] = {
        {1, "Initializing..."},
        {29, "Initializing..."},
        {30, "Preparing your system for startup use, verifying components..."},
        {44, "Preparing your system for startup use, verifying components..."},
        {45, "Checking for vital files and folders..."},
        {65, "Authenticating System Objects for safe running of Application..."},
        {85, "Performing final verifications on Application Initialization..."},
        {95, "Ready..."},
        {99, "Ready..."},
    };
    for (const auto& [value, text] : steps) {
        tickTo(s, value);
        EXPECT_EQ(s->P->value(), value);
        EXPECT_EQ(s->Label3->text(), QString::number(value));
        EXPECT_EQ(s->Label1->text(), QString::fromLatin1(text)) << "at " << value;
    }
    // Nothing of the progress itself is seen.
    EXPECT_FALSE(s->P->isVisible());
    EXPECT_FALSE(s->Label3->isVisible());
}

TEST_F(SplashTest, MissingDatabaseAloneChangesNothingAt65)
{
    SplashScreen* s = startComplete();
    tickTo(s, 64);
    QFile::remove(file(QStringLiteral("Velmar.accdb")));
    s->Timer4_Timer();
    EXPECT_EQ(s->Label1->text(), QStringLiteral("Checking for vital files and folders..."));
    EXPECT_EQ(shown<FirstRunWindow>("frminit"), nullptr);
}

TEST_F(SplashTest, AgreementRemovedWhileRunningLeadsToTheAgreementAt100)
{
    SplashScreen* s = startComplete();
    tickTo(s, 99);
    db().exec(QStringLiteral("DELETE FROM Vorna"));
    s->Timer4_Timer();
    settle();
    EXPECT_EQ(shownWindows(), QStringList{QStringLiteral("eula")});
}

TEST_F(SplashTest, AnUnreadableAgreementAtTheEndStillOpensTheMainWindow)
{
    SplashScreen* s = startComplete();
    tickTo(s, 99);
    db().exec(QStringLiteral("DROP TABLE Vorna"));
    s->Timer4_Timer();
    settle();
    EXPECT_EQ(shownWindows(), kMainAndLogin);
}

TEST_F(SplashTest, AClosedConnectionIsOpenedAgainForTheCheck)
{
    addAgreement();
    DbConnection->close();
    SplashScreen* s = ShowSplash();
    EXPECT_TRUE(DbConnection->isOpen());
    EXPECT_TRUE(s->isVisible());
}

// Without a title bar the window manager gives the splash no border; its
// white half would run into a light desktop. One line of a colour that stands
// out from white closes it, outside the client area of the designed size.
TEST_F(SplashTest, AFixedSingleLineBorderClosesTheClientArea)
{
    SplashScreen* s = startComplete();
    EXPECT_EQ(SplashScreen::ClientSize(), QSize(TwipsToPixels(7440), TwipsToPixels(3885)));
    EXPECT_EQ(s->size(), SplashScreen::ClientSize() + QSize(2, 2));
    const QImage img = s->grab().toImage();
    const QRgb border = img.pixel(0, 0);
    EXPECT_GE(ContrastRatio(border, qRgb(255, 255, 255)), 3.0);
    int insideBorder = 0;
    for (int x = 0; x < img.width(); ++x) {
        for (int y : {0, img.height() - 1}) EXPECT_EQ(img.pixel(x, y), border) << x << "," << y;
        if (x > 0 && x < img.width() - 1 && img.pixel(x, img.height() - 2) == border) ++insideBorder;
    }
    for (int y = 0; y < img.height(); ++y)
        for (int x : {0, img.width() - 1}) EXPECT_EQ(img.pixel(x, y), border) << x << "," << y;
    // A single line: the client's white lower half starts right inside it.
    EXPECT_EQ(insideBorder, 0);
    EXPECT_EQ(img.pixel(img.width() / 2, img.height() - 2), qRgb(255, 255, 255));
    // The labels keep their places in the client area.
    EXPECT_EQ(s->Label2->geometry().topLeft(), TwipsRect(120, 3080, 5295, 495).topLeft() + QPoint(1, 1));
    s->close();
}

}  // namespace
