#include "platform/Settings.h"

#include "support/ProgramFixture.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace lv;

namespace {

class SettingsTest : public lv::test::ProgramFixture {};

TEST_F(SettingsTest, DefaultsWithoutAFile)
{
    EXPECT_EQ(Settings::DatabasePassword(), QStringLiteral("hQUOL#RTX847362"));
    EXPECT_FALSE(Settings::SupplierWebAddress().isEmpty());
}

TEST_F(SettingsTest, ReadsKnownKeysAndIgnoresUnknownOrEmptyOnes)
{
    writeFile(QStringLiteral("larkvane.ini"),
              "[General]\nDatabasePassword=other#pw\nSupplierWebAddress=https://shop.example/\nBogus=1\n");
    EXPECT_EQ(Settings::DatabasePassword(), QStringLiteral("other#pw"));
    EXPECT_EQ(Settings::SupplierWebAddress(), QStringLiteral("https://shop.example"));

    writeFile(QStringLiteral("larkvane.ini"), "[General]\nDatabasePassword=\n\x01\x02garbage=[[\n");
    EXPECT_EQ(Settings::DatabasePassword(), QStringLiteral("hQUOL#RTX847362"));
}

struct PaperCase {
    const char* name;
    QByteArray ini;
    QPageSize::PageSizeId paper;
};

class LastPaper : public lv::test::ProgramFixture, public ::testing::WithParamInterface<PaperCase> {};

// The paper of the last print: A4 unless a paper the cards are made for is named.
TEST_P(LastPaper, ReadsAKnownPaperElseA4)
{
    if (!GetParam().ini.isNull()) writeFile(QStringLiteral("larkvane.ini"), GetParam().ini);
    EXPECT_EQ(Settings::LastPaper().id(), GetParam().paper);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, LastPaper,
    ::testing::Values(PaperCase{"NoFile", QByteArray(), QPageSize::A4},
                      PaperCase{"Letter", "[General]\nLastPaper=Letter\n", QPageSize::Letter},
                      PaperCase{"LowerCase", "[General]\nLastPaper=letter\n", QPageSize::Letter},
                      PaperCase{"Empty", "[General]\nLastPaper=\n", QPageSize::A4},
                      PaperCase{"Unknown", "[General]\nLastPaper=Tabloid\n", QPageSize::A4},
                      PaperCase{"Garbage", "[General]\nLastPaper=\x01\x02[[\n", QPageSize::A4}),
    [](const ::testing::TestParamInfo<PaperCase>& info) { return std::string(info.param.name); });

// Remembering the printer and paper keeps every other setting as it was,
// the database key above all.
TEST_F(SettingsTest, RememberingThePrinterKeepsTheOtherSettings)
{
    EXPECT_TRUE(Settings::LastPrinter().isEmpty());
    writeFile(QStringLiteral("larkvane.ini"),
              "[General]\nDatabasePassword=my key;#1 = two\nSupplierPhone=+234 1 234\nSomethingElse=kept\n");
    const QString key = Settings::DatabasePassword();
    ASSERT_FALSE(key.isEmpty());
    Settings::SetLastPrinter(QStringLiteral("Shop PDF"));
    Settings::SetLastPaper(QPageSize(QPageSize::Letter));
    EXPECT_EQ(Settings::LastPrinter(), QStringLiteral("Shop PDF"));
    EXPECT_EQ(Settings::LastPaper().id(), QPageSize::Letter);
    EXPECT_EQ(Settings::DatabasePassword(), key);
    EXPECT_EQ(Settings::SupplierPhone(), QStringLiteral("+234 1 234"));
    EXPECT_EQ(Settings::Value(QStringLiteral("SomethingElse"), QString()), QStringLiteral("kept"));
}

}  // namespace

namespace {

TEST_F(SettingsTest, ExtractFolderIsAnAbsolutePathOrTheOneInTheHomeFolder)
{
    const QString fallback = QDir::homePath() + QStringLiteral("/Larkvane Extracts");
    EXPECT_EQ(Settings::ExtractFolder(), fallback);
    writeFile(QStringLiteral("larkvane.ini"), "[General]\nExtractFolder=/srv/extracts/\n");
    EXPECT_EQ(Settings::ExtractFolder(), QStringLiteral("/srv/extracts"));
    for (const char* broken : {"[General]\nExtractFolder=\n", "[General]\nExtractFolder=relative/place\n"}) {
        writeFile(QStringLiteral("larkvane.ini"), broken);
        EXPECT_EQ(Settings::ExtractFolder(), fallback) << broken;
    }
}

// A file dialog opens where the operator last was, while that folder is there.
TEST_F(SettingsTest, LastFoldersAreRememberedAndFallBackToTheHomeFolder)
{
    EXPECT_EQ(Settings::LastExportFolder(), QDir::homePath());
    EXPECT_EQ(Settings::LastPinFolder(), QDir::homePath());
    Settings::SetLastExportFolder(folder());
    Settings::SetLastPinFolder(folder() + QStringLiteral("/."));
    EXPECT_EQ(Settings::LastExportFolder(), QDir(folder()).absolutePath());
    EXPECT_EQ(Settings::LastPinFolder(), QDir(folder()).absolutePath());
    for (const char* broken : {"[General]\nLastPinFolder=\n", "[General]\nLastPinFolder=relative/place\n",
                               "[General]\nLastPinFolder=/no/such/folder/here\n"}) {
        writeFile(QStringLiteral("larkvane.ini"), broken);
        EXPECT_EQ(Settings::LastPinFolder(), QDir::homePath()) << broken;
    }
}

}  // namespace
