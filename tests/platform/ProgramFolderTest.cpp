// Where the shop's files are looked for: beside the program, or in the folder
// a shared install names in `shop-folder`, and never in a guessed place when
// that file says nothing usable.
#include "platform/ProgramFolder.h"

#include "platform/Settings.h"
#include "session/Shared.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lv;

namespace {

struct ShopFolderCase {
    const char* name;
    const char* written;   // the bytes of shop-folder, "%s" standing for a folder of the test; nullptr: no file
    const char* expected;  // "%p": the program folder; "%s": the test's folder; "%f": shop-folder itself
};

void PrintTo(const ShopFolderCase& c, std::ostream* os) { *os << c.name; }

const ShopFolderCase kShopFolderCases[] = {
    {"NoFileKeepsTheShopsFilesBesideTheProgram", nullptr, "%p"},
    {"AFullPathOnALine", "%s\n", "%s"},
    {"AFullPathWithoutALineEnd", "%s", "%s"},
    {"AFullPathEndingInCrLf", "%s\r\n", "%s"},
    {"AFullPathEndingInCrAlone", "%s\rsomething after", "%s"},
    {"AFullPathWithATrailingSlash", "%s/\n", "%s"},
    {"ARelativePathIsNoPlace", "shop\n", "%f"},
    {"AnEmptyFileIsNoPlace", "", "%f"},
    {"ABlankFirstLineIsNoPlace", "\n%s\n", "%f"},
};

class ShopFolderTest : public ::testing::TestWithParam<ShopFolderCase> {
protected:
    void TearDown() override { SetProgramFolder(QDir::currentPath()); }
    QTemporaryDir program_, shop_;
    QString expand(const char* text) const
    {
        return QString::fromUtf8(text)
            .replace(QStringLiteral("%p"), program_.path())
            .replace(QStringLiteral("%s"), shop_.path())
            .replace(QStringLiteral("%f"), program_.path() + QStringLiteral("/shop-folder"));
    }
};

TEST_P(ShopFolderTest, TheShopsFilesAreLookedForWhereTheInstallSaid)
{
    const ShopFolderCase& c = GetParam();
    if (c.written) {
        QFile f(program_.path() + QStringLiteral("/shop-folder"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(expand(c.written).toUtf8());
    }
    SetProgramFolder(program_.path());
    const QString expected = expand(c.expected);
    EXPECT_EQ(ShopFolder(), expected);
    // Every file of the shop's goes there; the program's own stay beside it.
    EXPECT_EQ(DatabaseFilePath(), expected + QStringLiteral("/Velmar.accdb"));
    EXPECT_EQ(Settings::FilePath(), expected + QStringLiteral("/larkvane.ini"));
    EXPECT_EQ(BesideProgram(QStringLiteral("fc.avi")), program_.path() + QStringLiteral("/fc.avi"));
}

INSTANTIATE_TEST_SUITE_P(Files, ShopFolderTest, ::testing::ValuesIn(kShopFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// larkvane-newdb --folder names the shop's folder whatever the install says;
// a new program folder is read afresh.
TEST(ShopFolder, ASetFolderWinsUntilTheProgramFolderChanges)
{
    QTemporaryDir program, shop, other;
    QFile f(program.path() + QStringLiteral("/shop-folder"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(shop.path().toUtf8());
    f.close();
    SetProgramFolder(program.path());
    EXPECT_EQ(ShopFolder(), shop.path());
    SetShopFolder(other.path());
    EXPECT_EQ(ShopFolder(), other.path());
    SetProgramFolder(other.path());
    EXPECT_EQ(ShopFolder(), other.path());
    SetProgramFolder(program.path());
    EXPECT_EQ(ShopFolder(), shop.path());
    SetProgramFolder(QDir::currentPath());
}

}  // namespace
