/*
 * Tests the first-run window that comes up while the splash screen runs, which copies an animation
 * file and a tools folder from a folder the operator names into the program folder. Each test
 * steps the splash by hand until the window shows, types a folder and presses OK. It then checks
 * which files landed, the message boxes recorded in the fixture's ui, whether the window stays,
 * and whether the splash timer runs again. A source lacking either item, holding an unreadable
 * file, left empty or naming the program folder itself copies nothing.
 */
#include "ShellFixture.h"

#include "app/FirstRunWindow.h"
#include "app/SplashScreen.h"
#include "controls/kvbutton/KvButton.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

using namespace lv;
using namespace lv::test;

namespace {

// An unopenable file reads as "<missing>", so a failed expectation tells a missing file apart from
// an empty one.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class FirstRunTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        addAgreement();
        splash = ShowSplash();
        // With Timer4 stopped the splash moves only when the test calls Timer4_Timer. The loop
        // ticks until the progress bar reaches 65, and the next line expects the first-run window
        // to be showing by then.
        splash->Timer4->stop();
        while (splash->P->value() < 65) splash->Timer4_Timer();
        window = shown<FirstRunWindow>("frminit");
        ASSERT_NE(window, nullptr);
    }

    // A source folder outside the program folder.
    QString source(bool animation, bool tools)
    {
        // src is a fresh temporary folder for each test, so with both flags false the source stays
        // empty. The second tools file sits one folder deeper, which makes the copy descend into
        // subfolders.
        const QString s = src.path();
        if (animation) write(s + QStringLiteral("/fc.avi"), "new animation");
        if (tools) {
            write(s + QStringLiteral("/tools/mtnS.jpg"), "new mtn");
            write(s + QStringLiteral("/tools/more/gloS.jpg"), "new glo");
        }
        return s;
    }
    // Missing parent folders are made first. An ASSERT here returns only from this helper, not
    // from the calling test.
    static void write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Goes through the same Click the button gives, not through a direct call to the copy.
    void ok(const QString& text)
    {
        window->text1->setText(text);
        window->cmdOK->Click();
    }
    // The splash timer was stopped in SetUp and a good copy restarts it, so a timer that is still
    // stopped shows the splash was held back.
    void expectNothingCopied()
    {
        EXPECT_FALSE(QFile::exists(file(QStringLiteral("fc.avi"))));
        EXPECT_FALSE(QFile::exists(file(QStringLiteral("tools/mtnS.jpg"))));
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(splash->Timer4->isActive());
    }

    QTemporaryDir src;
    SplashScreen* splash = nullptr;
    FirstRunWindow* window = nullptr;
};

// A file already in the tools folder is overwritten and a file the source lacks is kept, so the
// copy merges into the folder rather than replacing it.
TEST_F(FirstRunTest, CopiesBothItemsAndLetsTheSplashGoOn)
{
    writeFile(QStringLiteral("tools/mtnS.jpg"), "old mtn");
    writeFile(QStringLiteral("tools/own.txt"), "kept");
    ok(source(true, true));
    EXPECT_TRUE(ui.shown.empty()) << ui.texts().join(u'|').toStdString();
    EXPECT_EQ(readAll(file(QStringLiteral("fc.avi"))), "new animation");
    EXPECT_EQ(readAll(file(QStringLiteral("tools/mtnS.jpg"))), "new mtn");
    EXPECT_EQ(readAll(file(QStringLiteral("tools/more/gloS.jpg"))), "new glo");
    EXPECT_EQ(readAll(file(QStringLiteral("tools/own.txt"))), "kept");
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(splash->Timer4->isActive());
    // The source is left as it was.
    EXPECT_EQ(readAll(src.path() + QStringLiteral("/fc.avi")), "new animation");
}

// A copy stopped half way (the program killed) left its temporary file
// beside the file it was to become: the next copy takes it away, and no copy
// leaves one of its own.
TEST_F(FirstRunTest, ACopyLeftHalfDoneIsClearedByTheNext)
{
    // The leftover's name starts with a dot, so the scan below has to include hidden files to see
    // it.
    const QString left = writeFile(QStringLiteral("tools/.mtnS.jpg.a1B2c3.copying"), "half");
    ok(source(true, true));
    EXPECT_TRUE(ui.shown.empty()) << ui.texts().join(u'|').toStdString();
    EXPECT_FALSE(QFile::exists(left));
    EXPECT_EQ(readAll(file(QStringLiteral("tools/mtnS.jpg"))), "new mtn");
    // All three destination folders are scanned: file(QString()) is the program folder itself.
    for (const QString& folder : {file(QString()), file(QStringLiteral("tools")), file(QStringLiteral("tools/more"))})
        EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*.copying")}, QDir::Files | QDir::Hidden).isEmpty())
            << folder.toStdString();
}

struct BadSource {
    const char* name;
    bool animation;
    bool tools;
};

// Each BadSource row runs the test below once; its name becomes the instance's name through the
// lambda in the instantiation.
class FirstRunBadSource : public FirstRunTest, public ::testing::WithParamInterface<BadSource> {};

TEST_P(FirstRunBadSource, CopiesNothingAndSaysSo)
{
    ok(source(GetParam().animation, GetParam().tools));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.last().text, QStringLiteral("Invalid directory specified. Some files may not be copied."));
    EXPECT_EQ(ui.last().icon, MsgIcon::Critical);
    EXPECT_EQ(ui.last().title, QStringLiteral("Hallvorn"));
    expectNothingCopied();
}

// The three rows cover neither item, only the animation, and only the tools folder.
INSTANTIATE_TEST_SUITE_P(Sources, FirstRunBadSource,
                         ::testing::Values(BadSource{"Neither", false, false}, BadSource{"NoTools", true, false},
                                           BadSource{"NoAnimation", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A folder that does not exist gets the same message as an incomplete one.
TEST_F(FirstRunTest, AMissingFolderIsInvalid)
{
    ok(src.path() + QStringLiteral("/not-there"));
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Invalid directory specified. Some files may not be copied.")});
    expectNothingCopied();
}

TEST_F(FirstRunTest, AnUnreadableSourceFileCopiesNothing)
{
    // Root ignores file permissions, so this case cannot be built as root.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    const QString s = source(true, true);
    // Only the nested tools file becomes unreadable, yet the animation is not copied either:
    // nothing is written unless everything can be read.
    QFile::setPermissions(s + QStringLiteral("/tools/more/gloS.jpg"), QFileDevice::WriteOwner);
    ok(s);
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Invalid directory specified. Some files may not be copied.")});
    expectNothingCopied();
}

// An empty field has its own message, with a different icon and title from the invalid-folder
// message.
TEST_F(FirstRunTest, EmptyFolderFieldIsRefused)
{
    ok(QString());
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.last().text, QStringLiteral("Directory field can not be empty."));
    EXPECT_EQ(ui.last().icon, MsgIcon::Information);
    EXPECT_EQ(ui.last().title, QStringLiteral("VornaSoft Package"));
    expectNothingCopied();
}

// The program folder is given both items so that only the same-folder rule can refuse it. Four
// spellings are tried: plain, trailing slash, through "tools/..", and a symbolic link. All are
// refused, so the check compares resolved paths.
TEST_F(FirstRunTest, TheProgramFolderIsRefusedHoweverItIsSpelt)
{
    writeFile(QStringLiteral("fc.avi"), "own");
    QDir().mkpath(file(QStringLiteral("tools")));
    const QString link = src.path() + QStringLiteral("/link");
    ASSERT_TRUE(QFile::link(folder(), link));
    for (const QString& spelling :
         {folder(), folder() + QStringLiteral("/"), folder() + QStringLiteral("/tools/.."), link}) {
        // Cleared for each spelling so that the count of one belongs to this attempt alone.
        ui.shown.clear();
        ok(spelling);
        ASSERT_EQ(ui.shown.size(), 1u) << spelling.toStdString();
        EXPECT_EQ(ui.last().text,
                  QStringLiteral("Application cannot copy from root directory. Select another directory"));
        EXPECT_EQ(ui.last().title, QStringLiteral("VornaSoft Package"));
    }
    EXPECT_EQ(readAll(file(QStringLiteral("fc.avi"))), "own");
    EXPECT_TRUE(window->isVisible());
}

TEST_F(FirstRunTest, ThePickerFillsTheBoxAndACancelKeepsIt)
{
    window->text1->setText(QStringLiteral("typed"));
    // No folder has been chosen yet, so the picker comes back empty and the typed text stays;
    // ui.ChooseFolder then gives it an answer.
    window->cmdLoadPicture->Click();
    EXPECT_EQ(window->text1->text(), QStringLiteral("typed"));
    ui.ChooseFolder(src.path());
    window->cmdLoadPicture->Click();
    EXPECT_EQ(window->text1->text(), src.path());
}

TEST_F(FirstRunTest, CancelAsksAndYesEndsTheProgram)
{
    // No keeps the window open and the program running; the later Yes sets ui.ended.
    ui.AnswerNext(MsgResult::No);
    window->cmdCancel->Click();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.last().text, QStringLiteral("This will terminate System Initialization Process. Proceed anyway?"));
    EXPECT_EQ(ui.last().title, QStringLiteral("Initializing System :: QVX"));
    EXPECT_EQ(ui.last().buttons, MsgButtons::YesNo);
    EXPECT_FALSE(ui.ended);
    EXPECT_TRUE(window->isVisible());

    // The title bar's close asks the same.
    ui.AnswerNext(MsgResult::Yes);
    // A second recorded question shows the close went through the same prompt.
    window->close();
    EXPECT_EQ(ui.shown.size(), 2u);
    EXPECT_TRUE(ui.ended);
}

}  // namespace
