#include "platform/Settings.h"

#include "support/ProgramFixture.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace lv;

namespace {

class SettingsTest : public lv::test::ProgramFixture {};

TEST_F(SettingsTest, DefaultsWithoutAFile)
{
    EXPECT_EQ(Settings::DatabasePassword(), QStringLiteral("hQUOL#RTX847362"));
    EXPECT_FALSE(Settings::SupplierWebAddress().isEmpty());
    EXPECT_NO_THROW(Settings::Check());
}

struct FileCase {
    const char* name;
    QByteArray text;
    const char* password;  // nullptr: the file cannot be read as a whole
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

const FileCase kFiles[] = {
    {"known keys", "[General]\nDatabasePassword=other#pw\nSupplierWebAddress=https://shop.example/\n", "other#pw"},
    {"unknown keys are harmless", "[General]\nBogus=1\nDatabasePassword=k1\nAnother = x\n", "k1"},
    {"no section", "DatabasePassword=k2\r\n", "k2"},
    {"comments and blank lines", "; made by the dealer\n# key below\n\n[General]\nDatabasePassword = k3 \n", "k3"},
    {"value kept whole", "[General]\nDatabasePassword=a,b;c=d \"e\"\n", "a,b;c=d \"e\""},
    {"quotes removed", "[General]\nDatabasePassword=\"  spaced  \"\n", "  spaced  "},
    {"other section's key not ours", "[Other]\nDatabasePassword=elsewhere\n", "hQUOL#RTX847362"},
    {"key letter case", "[General]\ndatabasepassword=k4\n", "k4"},
    {"utf8 mark", "\xEF\xBB\xBF[General]\nDatabasePassword=k5\n", "k5"},
    {"a line that is no setting", "[General]\nDatabasePassword=k6\nthis is not a setting\n", nullptr},
    {"garbage bytes", "[General]\nDatabasePassword=k7\n\x01\x02garbage[[\n", nullptr},
    {"not utf-8", "[General]\nDatabasePassword=caf\xe9\n", nullptr},
    {"nul bytes", QByteArray("[General]\nDatabasePassword=k8\n\0\0", 32), nullptr},
    {"empty password", "[General]\nDatabasePassword=\n", nullptr},
};

class SettingsFileTest : public lv::test::ProgramFixture, public ::testing::WithParamInterface<FileCase> {};

TEST_P(SettingsFileTest, APresentPasswordIsUsedAndABrokenFileIsNeverReadAsDefaults)
{
    const FileCase& c = GetParam();
    writeFile(QStringLiteral("larkvane.ini"), c.text);
    if (c.password) {
        EXPECT_EQ(Settings::DatabasePassword(), QString::fromUtf8(c.password));
        return;
    }
    try {
        Settings::DatabasePassword();
        ADD_FAILURE() << "a broken settings file gave a key";
    } catch (const SettingsError& e) {
        EXPECT_TRUE(e.description().contains(file(QStringLiteral("larkvane.ini")))) << e.description().toStdString();
    }
    // The other settings keep their defaults.
    EXPECT_EQ(Settings::SupplierPhone(), QStringLiteral("+234 800 000 0000"));
}

INSTANTIATE_TEST_SUITE_P(Files, SettingsFileTest, ::testing::ValuesIn(kFiles), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST_F(SettingsTest, RememberingWritesOneLineAndNeverRewritesABrokenFile)
{
    const QByteArray kept = "; the dealer's notes\r\n[General]\r\nDatabasePassword=\"  key \"\r\n[Other]\r\nx=1\r\n";
    const QString ini = writeFile(QStringLiteral("larkvane.ini"), kept);
    Settings::SetLastPrinter(QStringLiteral("Shop Laser"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("; the dealer's notes\r\n[General]\r\nDatabasePassword=\"  key \"\r\n"
                                      "LastPrinter=Shop Laser\r\n[Other]\r\nx=1\r\n"));
    f.close();
    EXPECT_EQ(Settings::DatabasePassword(), QStringLiteral("  key "));

    const QByteArray broken = "[General]\nDatabasePassword=k\nnot a setting\n";
    writeFile(QStringLiteral("larkvane.ini"), broken);
    Settings::SetLastPrinter(QStringLiteral("Other"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), broken);
}

TEST_F(SettingsTest, AFileThatCannotBeOpenedIsNamed)
{
    if (::geteuid() == 0) GTEST_SKIP() << "the owner of every file can read it";
    const QString ini = writeFile(QStringLiteral("larkvane.ini"), "[General]\nDatabasePassword=k\n");
    QFile::setPermissions(ini, QFile::WriteOwner);
    EXPECT_THROW(Settings::Check(), SettingsError);
}

TEST_F(SettingsTest, EmptyOrMissingOtherValuesFallBack)
{
    writeFile(QStringLiteral("larkvane.ini"), "[General]\nSupplierPhone=\nSupplierWebAddress=https://a.example//\n");
    EXPECT_EQ(Settings::SupplierPhone(), QStringLiteral("+234 800 000 0000"));
    EXPECT_EQ(Settings::SupplierWebAddress(), QStringLiteral("https://a.example"));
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
