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

}  // namespace
