#include "platform/Settings.h"

#include "platform/ProgramFolder.h"
#include "support/ProgramFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <random>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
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
    // Backslashes and the escape mark's look-alikes read as they stand, as they always did.
    {"backslashes as they stand", "DatabasePassword=C:\\new\\u0041\\\"x\n", "C:\\new\\u0041\\\"x"},
    {"escape mark at one end only", "DatabasePassword=@Escaped(\"k\\n\n", "@Escaped(\"k\\n"},
    {"escape mark in quotes", "DatabasePassword=\"@Escaped(\"k\")\"\n", "@Escaped(\"k\")"},
    {"escaped value", "DatabasePassword=@Escaped(\"k\\u00e9y\\t\\\\\\\"\")\n", "k\xC3\xA9y\t\\\""},
    {"escape not known", "DatabasePassword=@Escaped(\"k\\q\")\n", nullptr},
    {"escape cut short", "DatabasePassword=@Escaped(\"k\\u12\")\n", nullptr},
    {"backslash at the end of an escaped value", "DatabasePassword=@Escaped(\"k\\\")\n", nullptr},
    {"cr line ends", "; the dealer's key\rDatabasePassword=k9\r", "k9"},
    {"section without a name is General", "[Other]\nDatabasePassword=no\n[]\nDatabasePassword=k10\n", "k10"},
    {"blank section name is General", "[ ]\r\nDatabasePassword=k11\r\n", "k11"},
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

INSTANTIATE_TEST_SUITE_P(Settings, LastPaper,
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

// A relative StockFolder is read as written, so the extractor can refuse it
// rather than quietly keep a second stock in its default place.
TEST_F(SettingsTest, StockFolderIsReadAsWrittenOrNoneChosen)
{
    EXPECT_EQ(Settings::StockFolder(), QString());
    writeFile(QStringLiteral("larkvane.ini"), "[General]\nStockFolder=/srv/stock/\n");
    EXPECT_EQ(Settings::StockFolder(), QStringLiteral("/srv/stock"));
    writeFile(QStringLiteral("larkvane.ini"), "[General]\nStockFolder=\n");
    EXPECT_EQ(Settings::StockFolder(), QString());
    writeFile(QStringLiteral("larkvane.ini"), "[General]\nStockFolder= relative/place \n");
    EXPECT_EQ(Settings::StockFolder(), QStringLiteral("relative/place"));
}

// Where the extractor keeps its stock is remembered at once and read back
// equal, every other line kept; an empty or broken file reads as none kept,
// and a file that cannot be written says so rather than seem to remember.
TEST_F(SettingsTest, TheStockKeptIsRememberedAtOnceOrSaysWhyNot)
{
    const auto bytes = [this] {
        QFile f(file(QStringLiteral("larkvane.ini")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EXPECT_EQ(Settings::StockKeptAt(), QString());
    writeFile(QStringLiteral("larkvane.ini"), "; shop\n[General]\nStockFolder=/srv/stock\n");
    QString why;
    const QString kept = QStringLiteral("/srv/stock \"two\"/aPins.extracted");
    ASSERT_TRUE(Settings::SetStockKeptAt(kept, why)) << why.toStdString();
    EXPECT_EQ(Settings::StockKeptAt(), kept);
    EXPECT_EQ(Settings::StockFolder(), QStringLiteral("/srv/stock"));
    EXPECT_TRUE(bytes().startsWith("; shop\n[General]\nStockFolder=/srv/stock\n"));
    for (const char* broken : {"[General]\nStockKeptAt=\n", "[General]\nStockKeptAt\n"}) {
        writeFile(QStringLiteral("larkvane.ini"), broken);
        EXPECT_EQ(Settings::StockKeptAt(), QString()) << broken;
    }
    // A broken file is never written over.
    writeFile(QStringLiteral("larkvane.ini"), "[General]\nnot a setting\n");
    EXPECT_FALSE(Settings::SetStockKeptAt(kept, why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(bytes(), QByteArray("[General]\nnot a setting\n"));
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

namespace {

// What stays beside the program once the settings were written: the file and
// the lock file of its writers, no temporary file.
const QStringList kSettingsAndLock{QStringLiteral("larkvane.ini"), QStringLiteral("larkvane.ini.lock")};

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<cannot be read>");
}

// A value in a failure message: printable ASCII as it stands, the rest as \uXXXX.
std::string Shown(const QString& v)
{
    std::string out;
    for (const QChar c : v) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
            out += char(c.unicode());
        else
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toStdString();
    }
    return out;
}

// The lines of a file (ends at LF, CRLF or CR), without those that set
// LastPrinter, one to a line.
std::string LinesBesidesThePrinter(const QByteArray& bytes)
{
    QStringList lines = QString::fromUtf8(bytes).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    lines.removeIf([](const QString& l) { return l.startsWith(QLatin1String("LastPrinter=")); });
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return Shown(lines.join(QLatin1Char('\n')));
}

// Other settings as a shop's own file holds them, with the lines a writer can trip on.
struct ShopFile {
    const char* name;
    QByteArray text;
};

const ShopFile kShopFiles[] = {
    {"LF",
     "; dealer's notes = keep\n[General]\nDatabasePassword=my key;#1 = two\nSupplierPhone=\"  +234 1 234 \"\n"
     "SomethingElse=C:\\shop\\\"x\" @Escaped(\n[Other]\nLastPrinter=not ours\n"},
    {"CRLF and a mark",
     "\xEF\xBB\xBF[General]\r\nDatabasePassword=\"  key \"\r\nSupplierPhone=+234 1 234\r\n"
     "SomethingElse=a\\nb\r\n"},
    {"CR", "DatabasePassword=k\\u0041\rSupplierPhone=+234 1 234\r[]\rSomethingElse=x=y\r"},
    {"top level and an empty section",
     "DatabasePassword=pw\nLastPrinter=top\n[]\nSupplierPhone=1\nLastPrinter=old\n"
     "[Other]\nSomethingElse=ignored\n[general]\nSomethingElse=z\n"},
    {"no end after the last line", "[ General ]\nDatabasePassword=pw\nSupplierPhone=1\nSomethingElse=kept"},
    {"CR first, then a blank LF line after General",
     "; dealer\rDatabasePassword=pw\nSupplierPhone=1\nSomethingElse=kept\n\n[Other]\nLastPrinter=not ours\n"},
};

// A random value built from what trips writers of settings files: control
// characters, line ends, quotes, blanks at the ends, ; # = [ ], backslashes
// and the escape mark, non-ASCII text and halves of surrogate pairs.
QString RandomValue(std::mt19937& rng)
{
    static const char16_t* const kPieces[] = {
        u"\\",     u"\"",     u" ",      u"\t",        u"\u00A0",      u"\u3000",
        u"\u2028", u";",      u"#",      u"=",         u"[",           u"]",
        u"[]",     u"\r",     u"\n",     u"\r\n",      u"@Escaped(\"", u"\")",
        u"\\u00",  u"\\n",    u"\\\"",   u"caf\u00E9", u"\u4E2D",      u"\U0001F600",
        u"\uFEFF", u"\uFFFE", u"\uFFFF", u"\u0085",    u"Shop Laser",  u"/home/shop/PDF",
        u"a",      u"0"};
    auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    QString v;
    const int parts = pick(12);
    for (int i = 0; i < parts; ++i) {
        switch (pick(4)) {
        case 0:
            v += QString::fromUtf16(kPieces[pick(std::size(kPieces))]);
            break;
        case 1:  // C0, DEL, C1
            v += QChar(char16_t(pick(2) ? pick(0x20) : 0x7F + pick(0x21)));
            break;
        case 2:  // a half of a surrogate pair, alone
            v += QChar(char16_t(0xD800 + pick(0x800)));
            break;
        default:
            v += QChar(char16_t(0x20 + pick(0xD800 - 0x20)));
            break;
        }
    }
    switch (pick(6)) {
    case 0:
        return QLatin1Char('"') + v + QLatin1Char('"');
    case 1:
        return QStringLiteral("@Escaped(\"") + v + QStringLiteral("\")");
    case 2:
        return QStringLiteral("  ") + v + QLatin1Char(' ');
    default:
        return v;
    }
}

// Whatever the program remembers it reads back equal, and the shop's other
// settings read as before, whatever the file and the value.
TEST_F(SettingsTest, RememberedValuesReadBackEqualAndLeaveTheOtherSettings)
{
    // Thousands of synced writes: in memory where the system offers a place,
    // so they take seconds rather than the disk's time.
    QTemporaryDir memory(QStringLiteral("/dev/shm/larkvane-settings-XXXXXX"));
    if (memory.isValid()) SetProgramFolder(memory.path());
    std::mt19937 rng(25);
    for (const ShopFile& shop : kShopFiles) {
        SCOPED_TRACE(shop.name);
        const QString ini = Settings::FilePath();
        {
            QFile f(ini);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(f.write(shop.text), shop.text.size());
        }
        const QString key = Settings::DatabasePassword();
        const QString phone = Settings::SupplierPhone();
        const QString other = Settings::Value(QStringLiteral("SomethingElse"), QString());
        const std::string kept = LinesBesidesThePrinter(shop.text);
        for (int i = 0; i < 800; ++i) {
            const QString value = RandomValue(rng);
            Settings::SetLastPrinter(value);
            ASSERT_EQ(Settings::LastPrinter(), value) << "value " << i << ": " << Shown(value);
            ASSERT_NO_THROW(Settings::Check()) << Shown(value);
            ASSERT_EQ(Settings::DatabasePassword(), key) << Shown(value);
            ASSERT_EQ(Settings::SupplierPhone(), phone) << Shown(value);
            ASSERT_EQ(Settings::Value(QStringLiteral("SomethingElse"), QString()), other) << Shown(value);
            ASSERT_EQ(LinesBesidesThePrinter(ReadBytes(ini)), kept) << Shown(value);
        }
    }
}

enum class Remembered { Printer, ExportFolder, PinFolder };

struct RememberCase {
    const char* name;
    QByteArray before;  // "" for no file
    Remembered what;
    QString value;     // a printer, or a folder made in the program folder
    QByteArray after;  // the file afterwards; %F stands for the program folder
};

void PrintTo(const RememberCase& c, std::ostream* os) { *os << c.name; }

const RememberCase kRememberCases[] = {
    {"FolderNameWithAControlCharacter", "[General]\nDatabasePassword=shop key\n", Remembered::ExportFolder,
     QStringLiteral("PDF\x01out"),
     "[General]\nDatabasePassword=shop key\nLastExportFolder=@Escaped(\"%F/PDF\\u0001out\")\n"},
    {"FolderNameWithALineEnd", "DatabasePassword=shop key\r\n", Remembered::PinFolder,
     QStringLiteral("Dealer\r\nFiles"),
     "DatabasePassword=shop key\r\nLastPinFolder=@Escaped(\"%F/Dealer\\r\\nFiles\")\r\n"},
    {"PrinterNameWithAControlCharacter", "DatabasePassword=shop key\nLastPrinter=Old\n", Remembered::Printer,
     QStringLiteral("Shop\x1bLaser"), "DatabasePassword=shop key\nLastPrinter=@Escaped(\"Shop\\u001BLaser\")\n"},
    {"PrinterNameWithACarriageReturnInACrFile", "DatabasePassword=k\r", Remembered::Printer, QStringLiteral("HP\r2"),
     "DatabasePassword=k\rLastPrinter=@Escaped(\"HP\\r2\")\r"},
    {"SectionWithoutANameIsUpdated", "[]\nLastPrinter=Old\n", Remembered::Printer, QStringLiteral("New"),
     "[]\nLastPrinter=New\n"},
    {"TheLineReadLastIsUpdated", "LastPrinter=A\n[ ]\nLastPrinter=B\n[Other]\nLastPrinter=C\n", Remembered::Printer,
     QStringLiteral("New"), "LastPrinter=A\n[ ]\nLastPrinter=New\n[Other]\nLastPrinter=C\n"},
    {"AddedAfterTheLastSettingOfGeneral", "DatabasePassword=k\n[Other]\nx=1\n[general]\ny=2\n; end\n",
     Remembered::Printer, QStringLiteral("New"),
     "DatabasePassword=k\n[Other]\nx=1\n[general]\ny=2\nLastPrinter=New\n; end\n"},
    {"AddedBeforeTheFirstSectionWithoutGeneral", "; notes\n[Other]\nLastPrinter=theirs\n", Remembered::Printer,
     QStringLiteral("New"), "; notes\nLastPrinter=New\n[Other]\nLastPrinter=theirs\n"},
    {"LastLineWithoutAnEnd", "DatabasePassword=k", Remembered::Printer, QStringLiteral("New"),
     "DatabasePassword=k\nLastPrinter=New\n"},
    {"BlankLfLineAfterTheValueInAFileThatStartsWithCr", "; notes\rDatabasePassword=k\n\n[Other]\nx=1\n",
     Remembered::Printer, QStringLiteral("New"), "; notes\rDatabasePassword=k\nLastPrinter=New\r\n\n[Other]\nx=1\n"},
    {"MarkAndCrLfKept", "\xEF\xBB\xBF[General]\r\nDatabasePassword=k\r\n", Remembered::Printer, QStringLiteral("New"),
     "\xEF\xBB\xBF[General]\r\nDatabasePassword=k\r\nLastPrinter=New\r\n"},
    {"ValueThatLooksEscaped", "", Remembered::Printer, QStringLiteral("@Escaped(\"x\")"),
     "LastPrinter=@Escaped(\"@Escaped(\\\"x\\\")\")\n"},
    {"BackslashesAndQuotesAsTheyStand", "", Remembered::Printer, QStringLiteral("\\\\srv\\HP \"Queue\""),
     "LastPrinter=\\\\srv\\HP \"Queue\"\n"},
    {"BlanksAtTheEndsInQuotes", "", Remembered::Printer, QStringLiteral(" HP "), "LastPrinter=\" HP \"\n"},
};

class RememberingInAFile : public lv::test::ProgramFixture, public ::testing::WithParamInterface<RememberCase> {};

TEST_P(RememberingInAFile, WritesALineTheReaderReadsBackEqual)
{
    const RememberCase& c = GetParam();
    const QString ini = file(QStringLiteral("larkvane.ini"));
    if (!c.before.isEmpty()) writeFile(QStringLiteral("larkvane.ini"), c.before);
    QString value = c.value;
    switch (c.what) {
    case Remembered::Printer:
        Settings::SetLastPrinter(value);
        break;
    case Remembered::ExportFolder:
    case Remembered::PinFolder:
        value = file(c.value);
        ASSERT_TRUE(QDir().mkpath(value));
        if (c.what == Remembered::ExportFolder)
            Settings::SetLastExportFolder(value);
        else
            Settings::SetLastPinFolder(value);
        break;
    }
    EXPECT_EQ(ReadBytes(ini), QByteArray(c.after).replace("%F", folder().toUtf8()));
    EXPECT_NO_THROW(Settings::Check());
    switch (c.what) {
    case Remembered::Printer:
        EXPECT_EQ(Settings::LastPrinter(), value);
        break;
    case Remembered::ExportFolder:
        EXPECT_EQ(Settings::LastExportFolder(), value);
        break;
    case Remembered::PinFolder:
        EXPECT_EQ(Settings::LastPinFolder(), value);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, RememberingInAFile, ::testing::ValuesIn(kRememberCases),
                         [](const ::testing::TestParamInfo<RememberCase>& info) {
                             return std::string(info.param.name);
                         });

// What the log says while `work` runs.
QStringList Logged(const std::function<void()>& work)
{
    static QStringList* seen = nullptr;
    QStringList lines;
    seen = &lines;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { seen->append(text); });
    work();
    qInstallMessageHandler(previous);
    seen = nullptr;
    return lines;
}

TEST_F(SettingsTest, AReadOnlyFileIsLeftAsItIsAndTheLogSaysSo)
{
    const QByteArray before = "DatabasePassword=k\nLastPrinter=Old\n";
    const QString ini = writeFile(QStringLiteral("larkvane.ini"), before);
    QFile::setPermissions(ini, QFile::ReadOwner | QFile::ReadGroup);
    const QStringList log = Logged([] { Settings::SetLastPrinter(QStringLiteral("New")); });
    EXPECT_EQ(ReadBytes(ini), before);
    EXPECT_EQ(Settings::LastPrinter(), QStringLiteral("Old"));
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(QLatin1String("LastPrinter is not remembered"))) << log[0].toStdString();
    EXPECT_TRUE(log[0].contains(QLatin1String("read-only"))) << log[0].toStdString();
}

// The file system refuses the write half-way (a full disk): the old file
// stays whole, no temporary file stays behind, and the log says so.
TEST_F(SettingsTest, AWriteRefusedHalfWayLeavesTheOldFile)
{
    const QByteArray before =
        "; a shop's settings, long enough to be cut short\n[General]\nDatabasePassword=k\n"
        "SupplierPhone=+234 1 234\nLastPrinter=Old\n";
    const QString ini = writeFile(QStringLiteral("larkvane.ini"), before);
    struct rlimit was {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &was), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = was;
    small.rlim_cur = 40;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const QStringList log = Logged([] { Settings::SetLastPrinter(QStringLiteral("New")); });
    ::setrlimit(RLIMIT_FSIZE, &was);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(ReadBytes(ini), before);
    EXPECT_EQ(QDir(folder()).entryList({QStringLiteral("larkvane.ini*")}, QDir::Files | QDir::Hidden),
              kSettingsAndLock);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(QLatin1String("LastPrinter is not remembered"))) << log[0].toStdString();
}

mode_t ModeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST_F(SettingsTest, ANewFileIsTheOwnersAloneAndAnOldOneKeepsItsMode)
{
    const QString ini = file(QStringLiteral("larkvane.ini"));
    Settings::SetLastPrinter(QStringLiteral("First"));
    EXPECT_EQ(ModeOf(ini), 0600u);
    ASSERT_EQ(::chmod(QFile::encodeName(ini).constData(), 0640), 0);
    Settings::SetLastPrinter(QStringLiteral("Second"));
    EXPECT_EQ(ModeOf(ini), 0640u);
    EXPECT_EQ(Settings::LastPrinter(), QStringLiteral("Second"));
}

TEST_F(SettingsTest, ALinkedFileIsChangedWhereItLies)
{
    ASSERT_TRUE(QDir().mkpath(file(QStringLiteral("kept"))));
    const QString real = writeFile(QStringLiteral("kept/shop.ini"), "DatabasePassword=k\n");
    ASSERT_TRUE(QFile::link(real, file(QStringLiteral("larkvane.ini"))));
    Settings::SetLastPrinter(QStringLiteral("New"));
    EXPECT_TRUE(QFileInfo(file(QStringLiteral("larkvane.ini"))).isSymLink());
    EXPECT_EQ(ReadBytes(real), QByteArray("DatabasePassword=k\nLastPrinter=New\n"));
}

// A write killed half-way leaves its temporary file; the next write removes
// it, but never one that another copy of the program is still writing, nor a
// file of the shop's own.
TEST_F(SettingsTest, TemporaryFilesOfAKilledWriteAreRemovedByTheNext)
{
    const QString stale = writeFile(QStringLiteral("larkvane.ini.being-written-Ab12Cd"), "DatabasePassword=k\n");
    const QString busy = writeFile(QStringLiteral("larkvane.ini.being-written-Xy34Zw"), "DatabasePassword=k\n");
    const QString backup = writeFile(QStringLiteral("larkvane.ini.backup"), "DatabasePassword=k\n");
    const int fd = ::open(QFile::encodeName(busy).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    Settings::SetLastPrinter(QStringLiteral("New"));
    ::close(fd);
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_TRUE(QFile::exists(busy));
    EXPECT_TRUE(QFile::exists(backup));
    EXPECT_EQ(Settings::LastPrinter(), QStringLiteral("New"));
}

// Each step of the write as the system sees it: the n-th call of a system call.
struct WriteStep {
    QString call;
    int nth = 0;
    QString shown;  // the call as traced, for failure messages
};

// Runs remember_printer under strace, with `strace` options added and `more`
// after the printer; false when it could not be started.
bool RunUnderStrace(const QStringList& options, const QString& folder, const QString& printer, QProcess& p,
                    const QStringList& more = {})
{
    const QString child = QCoreApplication::applicationDirPath() + QStringLiteral("/remember_printer");
    p.start(QStringLiteral("strace"), QStringList{QStringLiteral("-f"), QStringLiteral("-qq")} + options +
                                          QStringList{QStringLiteral("--"), child, folder, printer} + more);
    return p.waitForStarted() && p.waitForFinished(60000);
}

const QString kTraced =
    QStringLiteral("openat,flock,fchmod,fchown,write,fsync,fdatasync,close,rename,renameat,renameat2");

// The system calls of `traced` on files of `folder` that remember_printer
// makes (given `more`), from the first one whose line (paths shown for
// descriptors) holds `first`.
std::vector<WriteStep> WriteSteps(const QString& folder, const QString& printer, const QString& traced,
                                  const std::function<bool(const QString& line)>& first, const QStringList& more = {})
{
    const QString log = folder + QStringLiteral("/trace");
    QProcess p;
    if (!RunUnderStrace(
            {QStringLiteral("-y"), QStringLiteral("-o"), log, QStringLiteral("-e"), QStringLiteral("trace=") + traced},
            folder, printer, p, more))
        return {};
    std::map<QString, int> seen;
    std::vector<WriteStep> steps;
    const QRegularExpression call(QStringLiteral("^(?:\\d+\\s+)?(\\w+)\\("));
    for (const QString& line : QString::fromUtf8(ReadBytes(log)).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = call.match(line);
        if (!m.hasMatch()) continue;
        const int nth = ++seen[m.captured(1)];
        if (steps.empty() && !first(line)) continue;
        // Only calls on the program folder's files: a runtime's own (a sanitizer's pipe) are no step of the write.
        if (!line.contains(folder)) continue;
        steps.push_back({m.captured(1), nth, line.left(140)});
    }
    QFile::remove(log);
    return steps;
}

// The system calls of the write, from the one that makes the temporary file to the last.
std::vector<WriteStep> WriteSteps(const QString& folder, const QString& printer)
{
    return WriteSteps(folder, printer, kTraced, [&](const QString& line) {
        return line.contains(folder) && line.contains(QLatin1String("O_CREAT"));
    });
}

// A kill, or a failed system call, at any step of remembering a setting
// leaves the file whole: the old one until the rename, the new one after.
// A failure is logged, and never once the new file is in place.
TEST_F(SettingsTest, AKillOrAFailureAtAnyStepOfTheWriteLeavesAWholeFile)
{
    if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty()) GTEST_SKIP() << "strace is not installed";
    if (QProcess::execute(QStringLiteral("strace"),
                          {QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("true")}) != 0)
        GTEST_SKIP() << "strace may not trace here";
    const QByteArray before =
        "; notes\r\n[General]\r\nDatabasePassword=\"  shop key \"\r\nLastPrinter=Old Printer\r\n"
        "[Other]\r\nx=1\r\n";
    const QString printer = QStringLiteral("New\x01Printer");
    const QString ini = writeFile(QStringLiteral("larkvane.ini"), before);
    const std::vector<WriteStep> steps = WriteSteps(folder(), printer);
    ASSERT_EQ(Settings::LastPrinter(), printer) << "remember_printer did not remember under strace";
    const auto renamed = std::find_if(steps.begin(), steps.end(),
                                      [](const WriteStep& s) { return s.call.startsWith(QLatin1String("rename")); });
    ASSERT_NE(renamed, steps.end());
    ASSERT_GE(steps.size(), 6u);  // make, lock, mode, write, sync, close, rename, ...

    for (const bool kill : {true, false}) {
        for (auto step = steps.begin(); step != steps.end(); ++step) {
            SCOPED_TRACE(QStringLiteral("%1 at %2")
                             .arg(kill ? QStringLiteral("killed") : QStringLiteral("EIO"), step->shown)
                             .toStdString());
            writeFile(QStringLiteral("larkvane.ini"), before);
            // The call is not made: the fault lands before it.
            const QString inject = QStringLiteral("inject=%1:error=EIO%2:when=%3")
                                       .arg(step->call, kill ? QStringLiteral(":signal=SIGKILL") : QString())
                                       .arg(step->nth);
            QProcess p;
            ASSERT_TRUE(RunUnderStrace({QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-e"),
                                        QStringLiteral("trace=") + step->call, QStringLiteral("-e"), inject},
                                       folder(), printer, p));
            EXPECT_EQ(p.exitStatus() == QProcess::CrashExit, kill);
            const bool done = step > renamed;
            ASSERT_NO_THROW(Settings::Check());
            EXPECT_EQ(Settings::DatabasePassword(), QStringLiteral("  shop key "));
            EXPECT_EQ(Settings::LastPrinter(), done ? printer : QStringLiteral("Old Printer"));
            if (!done) {
                EXPECT_EQ(ReadBytes(ini), before);
            }
            const QByteArray said = p.readAllStandardError();
            if (!kill) {
                EXPECT_EQ(said.contains("LastPrinter is not remembered"), !done) << said.constData();
            }
            // Whatever a kill left behind goes with the next write.
            Settings::SetLastPrinter(QStringLiteral("Next"));
            EXPECT_EQ(QDir(folder()).entryList({QStringLiteral("larkvane.ini*")}, QDir::Files | QDir::Hidden),
                      kSettingsAndLock);
        }
    }
}

// A key names a setting by one rule, for reading and writing alike: letter
// case does not count, as case folding has it ("ſ" is "s").
struct KeyCase {
    const char* name;
    QByteArray line;  // the printer's line as the shop wrote it
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyLetterCase : public lv::test::ProgramFixture, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyLetterCase, NamesTheSameSettingForTheReaderAndTheWriter)
{
    const QString ini = writeFile(QStringLiteral("larkvane.ini"), "DatabasePassword=k\n" + GetParam().line + "\n");
    EXPECT_EQ(Settings::LastPrinter(), QStringLiteral("Old"));
    const QStringList log = Logged([] { Settings::SetLastPrinter(QStringLiteral("New")); });
    EXPECT_EQ(log, QStringList());
    EXPECT_EQ(Settings::LastPrinter(), QStringLiteral("New"));
    EXPECT_EQ(ReadBytes(ini), QByteArray("DatabasePassword=k\nLastPrinter=New\n"));
}

INSTANTIATE_TEST_SUITE_P(Settings, KeyLetterCase,
                         ::testing::Values(KeyCase{"AsWritten", "LastPrinter=Old"},
                                           KeyCase{"Capitals", "LASTPRINTER=Old"}, KeyCase{"Small", "lastprinter=Old"},
                                           KeyCase{"LongS", "La\xC5\xBFtPrinter=Old"},
                                           KeyCase{"LongSInCapitals", "LA\xC5\xBFTPRINTER=Old"}),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// The test programs beside this one.
QString Helper(const char* name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name);
}

// Waits until `path` holds `text`; false after ten seconds.
bool WaitFor(const QString& path, const QByteArray& text)
{
    QElapsedTimer t;
    t.start();
    while (!ReadBytes(path).contains(text)) {
        if (t.elapsed() > 10000) return false;
        QThread::msleep(1);
    }
    return true;
}

// One copy of the program remembers its PIN folder again and again while
// another remembers the printer once: neither value is lost, nor the shop's
// other settings, and neither copy fails.
TEST_F(SettingsTest, TwoCopiesRememberingAtOnceLoseNothing)
{
    // Fast writes, so that the two meet many times: in memory where the system offers a place.
    QTemporaryDir memory(QStringLiteral("/dev/shm/larkvane-settings-XXXXXX"));
    if (memory.isValid()) SetProgramFolder(memory.path());
    const QString where = QFileInfo(Settings::FilePath()).absolutePath();
    const QByteArray shop =
        "; the dealer's notes\r\n[General]\r\nDatabasePassword=\"  key \"\r\nSupplierPhone=+234 1 234\r\n";
    for (int trial = 1; trial <= 10; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        {
            QFile f(Settings::FilePath());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(f.write(shop), shop.size());
        }
        QProcess folders, printer;
        folders.start(Helper("remember_many"), {where, QStringLiteral("pinfolder"), QStringLiteral("3000")});
        ASSERT_TRUE(WaitFor(Settings::FilePath(), "LastPinFolder="));
        printer.start(Helper("remember_many"), {where, QStringLiteral("printer"), QStringLiteral("1")});
        ASSERT_TRUE(printer.waitForFinished(30000));
        EXPECT_NE(folders.state(), QProcess::NotRunning) << "the printer was not remembered while the folder was";
        ASSERT_TRUE(folders.waitForFinished(60000));
        for (QProcess* p : {&folders, &printer}) {
            EXPECT_EQ(p->exitCode(), 0);
            EXPECT_EQ(p->readAllStandardError(), QByteArray());
        }
        EXPECT_EQ(Settings::LastPrinter(), QStringLiteral("Printer 1"));
        EXPECT_EQ(Settings::Value(QStringLiteral("LastPinFolder"), QString()), where + QStringLiteral("/pins-3000"));
        EXPECT_EQ(Settings::DatabasePassword(), QStringLiteral("  key "));
        EXPECT_EQ(Settings::SupplierPhone(), QStringLiteral("+234 1 234"));
        EXPECT_EQ(QDir(where).entryList({QStringLiteral("larkvane.ini*")}, QDir::Files | QDir::Hidden),
                  kSettingsAndLock);
    }
}

// A hand edit made under the lock (as `flock larkvane.ini.lock nano
// larkvane.ini` makes it) is waited for, then kept.
TEST_F(SettingsTest, AHandEditMadeUnderTheLockIsWaitedForAndKept)
{
    const QString ini = writeFile(QStringLiteral("larkvane.ini"), "DatabasePassword=k\r\nLastPrinter=Old\r\n");
    const int fd =
        ::open(QFile::encodeName(ini + QStringLiteral(".lock")).constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const QByteArray opened = ReadBytes(ini);  // the editor reads the file
    QProcess p;
    p.start(Helper("remember_printer"), {folder(), QStringLiteral("New")});
    EXPECT_FALSE(p.waitForFinished(500)) << "the program did not wait for the lock";
    writeFile(QStringLiteral("larkvane.ini"), opened + "SupplierPhone=+234 9 999\r\n");  // and saves it
    ::close(fd);
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(p.readAllStandardError(), QByteArray());
    EXPECT_EQ(ReadBytes(ini), QByteArray("DatabasePassword=k\r\nLastPrinter=New\r\nSupplierPhone=+234 9 999\r\n"));
}

// While the lock is held past a moment (a hand edit), remembering the printer
// and the paper after a print does not wait for it: both are read back at
// once, and written, in order, once the lock is free.
TEST_F(SettingsTest, ALockHeldByAnotherNeverHoldsTheAskerAndTheValuesFollow)
{
    const QString ini = writeFile(QStringLiteral("larkvane.ini"), "DatabasePassword=k\r\nLastPrinter=Old\r\n");
    const int fd =
        ::open(QFile::encodeName(ini + QStringLiteral(".lock")).constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    // The lock is ours until these return: were they to wait for it, they
    // would give up and remember nothing.
    Settings::SetLastPrinter(QStringLiteral("First"));
    Settings::SetLastPaper(QPageSize(QPageSize::Letter));
    Settings::SetLastPrinter(QStringLiteral("Office Laser"));
    EXPECT_EQ(Settings::LastPrinter(), QStringLiteral("Office Laser"));
    EXPECT_EQ(Settings::LastPaper().id(), QPageSize::Letter);
    EXPECT_EQ(ReadBytes(ini), QByteArray("DatabasePassword=k\r\nLastPrinter=Old\r\n"));
    ::close(fd);
    Settings::WaitForLaterWrites();
    EXPECT_EQ(ReadBytes(ini), QByteArray("DatabasePassword=k\r\nLastPrinter=Office Laser\r\nLastPaper=Letter\r\n"));
}

// Holds the settings lock as another program does (`flock larkvane.ini.lock ...`)
// while it lives, or until release().
class HeldLock {
public:
    explicit HeldLock(const QString& ini)
        : fd_(::open(QFile::encodeName(ini + QStringLiteral(".lock")).constData(), O_RDONLY | O_CREAT | O_CLOEXEC,
                     0644))
    {
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) release();
    }
    ~HeldLock() { release(); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    bool held() const { return fd_ >= 0; }
    void release()
    {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// The extractor goes on only once its stock's place stands in the file: under
// a lock another keeps it is refused at once, and never lands afterwards,
// while what was asked before it still does.
TEST_F(SettingsTest, TheStockKeptThatCouldNotBeWrittenNeverLandsLater)
{
    const QString ini = writeFile(QStringLiteral("larkvane.ini"), "DatabasePassword=k\n");
    HeldLock lock(ini);
    ASSERT_TRUE(lock.held());
    Settings::SetLastPrinter(QStringLiteral("Shop"));
    QString why;
    EXPECT_FALSE(Settings::SetStockKeptAt(QStringLiteral("/srv/stock/aPins.extracted"), why));
    EXPECT_TRUE(why.contains(QStringLiteral("larkvane.ini.lock"))) << why.toStdString();
    lock.release();
    ASSERT_TRUE(Settings::WaitForLaterWrites(std::chrono::seconds(10)));
    EXPECT_EQ(ReadBytes(ini), QByteArray("DatabasePassword=k\nLastPrinter=Shop\n"));
    EXPECT_EQ(Settings::StockKeptAt(), QString());
    ASSERT_TRUE(Settings::SetStockKeptAt(QStringLiteral("/srv/stock/aPins.extracted"), why)) << why.toStdString();
    EXPECT_EQ(ReadBytes(ini),
              QByteArray("DatabasePassword=k\nLastPrinter=Shop\nStockKeptAt=/srv/stock/aPins.extracted\n"));
}

// The settings a file holds as `key=value` lines, by key.
std::map<QString, QString> SettingsIn(const QByteArray& bytes)
{
    std::map<QString, QString> r;
    for (const QByteArray& line : bytes.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0) r[QString::fromUtf8(line.left(eq))] = QString::fromUtf8(line.mid(eq + 1)).trimmed();
    }
    return r;
}

// One action of a window: the settings it remembers, together or one by one.
struct Action {
    std::vector<std::pair<QString, QString>> settings;  // key and value as the file holds it
    bool together = false;
};

void Perform(const Action& a, const QString& folder)
{
    std::optional<Settings::WrittenTogether> together;
    if (a.together) together.emplace();
    for (const auto& [key, value] : a.settings) {
        if (key == QLatin1String("LastPrinter"))
            Settings::SetLastPrinter(value);
        else if (key == QLatin1String("LastPaper"))
            Settings::SetLastPaper(QPageSize(value == QLatin1String("Letter") ? QPageSize::Letter : QPageSize::A4));
        else if (key == QLatin1String("LastExportFolder"))
            Settings::SetLastExportFolder(folder + QLatin1Char('/') + value);
        else
            Settings::SetLastPinFolder(folder + QLatin1Char('/') + value);
    }
}

// Runs `actions` one after another, a pause of `pauses[i]` ms after each,
// while another program takes the lock between writes, holding it as long as
// `holds` says in turn (the first hold begins before the first action), and
// looks at the file each time it holds the lock. Returns every version of the
// file seen, in the order seen, the last once every value was written.
std::vector<std::map<QString, QString>> VersionsSeen(const QString& ini, const std::vector<Action>& actions,
                                                     const std::vector<int>& pauses, const std::vector<int>& holds,
                                                     const QString& folder)
{
    std::vector<std::map<QString, QString>> seen;
    std::atomic<bool> stop{false};
    std::promise<void> firstHold;
    std::thread other([&] {
        std::size_t turn = 0;
        bool first = true;
        while (!stop) {
            HeldLock lock(ini);
            std::map<QString, QString> now = SettingsIn(ReadBytes(ini));
            if (seen.empty() || seen.back() != now) seen.push_back(std::move(now));
            const int hold = holds.empty() ? 0 : holds[turn++ % holds.size()];
            if (first) {
                firstHold.set_value();
                first = false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(hold));
            lock.release();
            // Time for a waiting writer to take the lock, and soon back to see what it wrote.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    firstHold.get_future().wait();
    for (std::size_t i = 0; i < actions.size(); ++i) {
        Perform(actions[i], folder);
        std::this_thread::sleep_for(std::chrono::milliseconds(pauses[i % pauses.size()]));
    }
    const bool written = Settings::WaitForLaterWrites(std::chrono::seconds(30));
    stop = true;
    other.join();
    if (!written) return {};
    const std::map<QString, QString> last = SettingsIn(ReadBytes(ini));
    if (seen.back() != last) seen.push_back(last);
    return seen;
}

// Fails unless every version seen is the file after the actions up to some
// point (never in the middle of an action written together), and each is
// further along than the one before: the file takes the values in the order
// asked, and ends with all of them.
void ExpectInOrder(const std::map<QString, QString>& before, const std::vector<Action>& actions,
                   const std::vector<std::map<QString, QString>>& seen, const QString& folder)
{
    // The file after each whole action; after each value of one that is not together.
    std::vector<std::map<QString, QString>> states{before};
    std::vector<QString> names{QStringLiteral("before any")};
    for (std::size_t i = 0; i < actions.size(); ++i) {
        for (std::size_t j = 0; j < actions[i].settings.size(); ++j) {
            auto [key, value] = actions[i].settings[j];
            if (key == QLatin1String("LastExportFolder") || key == QLatin1String("LastPinFolder"))
                value = folder + QLatin1Char('/') + value;
            std::map<QString, QString> next = states.back();
            next[key] = value;
            if (actions[i].together && j + 1 < actions[i].settings.size()) {
                states.push_back(next);
                names.push_back(QStringLiteral("inside action %1").arg(i + 1));
                continue;
            }
            states.push_back(next);
            names.push_back(QStringLiteral("action %1, value %2").arg(i + 1).arg(j + 1));
        }
    }
    ASSERT_FALSE(seen.empty()) << "the values were not all written within 30 s";
    const auto inside = [&](std::size_t i) { return names[i].startsWith(QLatin1String("inside")); };
    std::size_t at = 0;
    for (std::size_t v = 0; v < seen.size(); ++v) {
        // The earliest point still to come that the version is: always the best choice for the rest.
        std::size_t found = at;
        while (found < states.size() && (states[found] != seen[v] || inside(found))) ++found;
        if (found == states.size()) {
            std::size_t half = at;
            while (half < states.size() && states[half] != seen[v]) ++half;
            ASSERT_EQ(half, states.size())
                << "version " << v + 1 << " holds half of an action written together: " << names[half].toStdString();
            FAIL() << "version " << v + 1 << " of the file is no point of the asks in order";
        }
        at = found;
    }
    EXPECT_EQ(seen.back(), states.back()) << "the file does not end with every value asked";
}

// The issue's case: another program keeps the lock 290 ms while a window
// remembers the printer, then the paper, one by one. The paper never reaches
// the file before the printer asked first.
TEST_F(SettingsTest, APrinterAndPaperAskedWhileAnotherKeepsTheLockReachTheFileInOrder)
{
    const QString ini =
        writeFile(QStringLiteral("larkvane.ini"), "DatabasePassword=k\nLastPrinter=Old\nLastPaper=A4\n");
    const std::map<QString, QString> before = SettingsIn(ReadBytes(ini));
    const std::vector<Action> actions{{{{QStringLiteral("LastPrinter"), QStringLiteral("New")}}, false},
                                      {{{QStringLiteral("LastPaper"), QStringLiteral("Letter")}}, false}};
    for (int run = 1; run <= 5; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        writeFile(QStringLiteral("larkvane.ini"), "DatabasePassword=k\nLastPrinter=Old\nLastPaper=A4\n");
        ExpectInOrder(before, actions, VersionsSeen(ini, actions, {0}, {290, 0}, folder()), folder());
    }
}

// A seeded round of actions (a value, or several written together) asked
// while another program takes the lock for a moment or for long between
// them: whatever the timing, every version of the file is the asks up to
// some point, in order.
TEST_F(SettingsTest, EveryVersionOfTheFileHoldsTheAsksUpToSomePointInOrder)
{
    const QString ini = writeFile(QStringLiteral("larkvane.ini"), "DatabasePassword=k\n");
    const QStringList keys{QStringLiteral("LastPrinter"), QStringLiteral("LastPaper"),
                           QStringLiteral("LastExportFolder"), QStringLiteral("LastPinFolder")};
    std::mt19937 random(5101);
    int versions = 0, actionsAsked = 0;
    for (int trial = 1; trial <= 12; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        writeFile(QStringLiteral("larkvane.ini"), "DatabasePassword=k\n");
        std::vector<Action> actions(2 + random() % 6);
        for (Action& a : actions) {
            a.together = random() % 2 == 0;
            const int count = 1 + random() % (a.together ? 3 : 1);
            for (int i = 0; i < count; ++i) {
                const QString key = keys[random() % keys.size()];
                const QString value = key == QLatin1String("LastPaper")
                                          ? QString::fromLatin1(random() % 2 ? "Letter" : "A4")
                                          : QStringLiteral("v%1").arg(random() % 1000);
                a.settings.emplace_back(key, value);
            }
        }
        std::vector<int> pauses, holds;
        for (int i = 0; i < 5; ++i) pauses.push_back(random() % 120);
        for (int i = 0; i < 5; ++i) holds.push_back(random() % 3 == 0 ? 150 + random() % 250 : random() % 5);
        const auto seen = VersionsSeen(ini, actions, pauses, holds, folder());
        ExpectInOrder(SettingsIn("DatabasePassword=k\n"), actions, seen, folder());
        versions += static_cast<int>(seen.size());
        actionsAsked += static_cast<int>(actions.size());
    }
    // The census: the round saw the file pass through many versions.
    RecordProperty("actions", actionsAsked);
    RecordProperty("versions", versions);
    EXPECT_GT(versions, 12);
}

// The window's thread waits once per action while another program keeps the
// lock: a printer and its paper, together or one by one, cost no more than
// one value does (measured side by side), and no wait is long.
TEST_F(SettingsTest, AnActionWaitsOnceWhileAnotherKeepsTheLock)
{
    const QString ini = writeFile(QStringLiteral("larkvane.ini"), "DatabasePassword=k\n");
    const auto timed = [&](const std::function<void()>& action) {
        HeldLock lock(ini);
        QElapsedTimer t;
        t.start();
        action();
        const qint64 spent = t.elapsed();
        lock.release();
        EXPECT_TRUE(Settings::WaitForLaterWrites(std::chrono::seconds(10)));
        return spent;
    };
    const qint64 one = timed([] { Settings::SetLastPrinter(QStringLiteral("One")); });
    const qint64 together = timed([] {
        const Settings::WrittenTogether both;
        Settings::SetLastPrinter(QStringLiteral("Two"));
        Settings::SetLastPaper(QPageSize(QPageSize::Letter));
    });
    const qint64 oneByOne = timed([] {
        Settings::SetLastPrinter(QStringLiteral("Three"));
        Settings::SetLastPaper(QPageSize(QPageSize::A4));
        Settings::SetLastExportFolder(QDir::homePath());
    });
    EXPECT_GE(one, 200) << "the asker did not wait its moment";
    EXPECT_LT(one, 1000);
    EXPECT_LT(together, one * 3 / 2) << together << " ms against " << one << " ms for one value";
    EXPECT_LT(oneByOne, one * 3 / 2) << oneByOne << " ms against " << one << " ms for one value";
    EXPECT_EQ(SettingsIn(ReadBytes(ini)),
              (std::map<QString, QString>{{QStringLiteral("DatabasePassword"), QStringLiteral("k")},
                                          {QStringLiteral("LastPrinter"), QStringLiteral("Three")},
                                          {QStringLiteral("LastPaper"), QStringLiteral("A4")},
                                          {QStringLiteral("LastExportFolder"), QDir::homePath()}}));
}

// WaitForLaterWrites returns when told, the values still waiting, and true
// once they are written.
TEST_F(SettingsTest, WaitingForLaterWritesIsBounded)
{
    const QString ini = writeFile(QStringLiteral("larkvane.ini"), "DatabasePassword=k\n");
    HeldLock lock(ini);
    Settings::SetLastPrinter(QStringLiteral("Office Laser"));
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(Settings::WaitForLaterWrites(std::chrono::milliseconds(300)));
    EXPECT_LT(t.elapsed(), 5000);
    const Settings::WaitingWrites waiting = Settings::LaterWrites();
    EXPECT_EQ(waiting.keys, QStringList{QStringLiteral("LastPrinter")});
    EXPECT_EQ(waiting.lock, ini + QStringLiteral(".lock"));
    EXPECT_EQ(waiting.kept, ini + QStringLiteral(".waiting"));
    lock.release();
    EXPECT_TRUE(Settings::WaitForLaterWrites(std::chrono::seconds(10)));
    EXPECT_TRUE(Settings::LaterWrites().keys.isEmpty());
    EXPECT_EQ(ReadBytes(ini), QByteArray("DatabasePassword=k\nLastPrinter=Office Laser\n"));
}

// A copy of the program that ends (or is killed) while another keeps the
// lock drops nothing: the value is kept beside the settings, read back as
// remembered, and the next start writes it once the lock is free, after
// which nothing of it is left. Killed the moment the window goes on (the
// asker's wait over, the value not written) loses nothing either.
enum class End { Ending, KilledWhileWaiting, KilledAsTheWindowGoesOn };

struct EndCase {
    const char* name;
    End end;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class EndingWhileLocked : public lv::test::ProgramFixture, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndingWhileLocked, KeepsTheValueForTheNextStartWhichWritesIt)
{
    const QString ini = writeFile(QStringLiteral("larkvane.ini"), "DatabasePassword=k\r\nLastPrinter=Old\r\n");
    const QString kept = ini + QStringLiteral(".waiting");
    auto lock = std::make_unique<HeldLock>(ini);
    QProcess first;
    const End end = GetParam().end;
    first.start(Helper("remember_printer"), {folder(), QStringLiteral("Office Laser"),
                                             end == End::Ending               ? QStringLiteral("0")
                                             : end == End::KilledWhileWaiting ? QStringLiteral("60000")
                                                                              : QStringLiteral("killed")});
    if (end == End::KilledWhileWaiting) {
        ASSERT_TRUE(WaitFor(kept, "LastPrinter=Office Laser\n"));
        first.kill();
    }
    ASSERT_TRUE(first.waitForFinished(30000));
    const QByteArray said = first.readAllStandardError();
    if (end == End::Ending) {
        EXPECT_EQ(first.exitCode(), 0);
        EXPECT_TRUE(said.contains("LastPrinter is kept in " + kept.toUtf8())) << said.constData();
    } else {
        EXPECT_EQ(first.exitStatus(), QProcess::CrashExit);
    }
    EXPECT_EQ(ReadBytes(ini), QByteArray("DatabasePassword=k\r\nLastPrinter=Old\r\n"));
    EXPECT_EQ(ReadBytes(kept), QByteArray("LastPrinter=Office Laser\n"));

    // Started while the lock is still kept: offered the kept printer, and it keeps it.
    QProcess early;
    early.start(Helper("settings_start"), {folder(), QStringLiteral("0")});
    ASSERT_TRUE(early.waitForFinished(30000));
    EXPECT_EQ(early.readAllStandardOutput(), QByteArray("Office Laser\n"));
    EXPECT_EQ(ReadBytes(ini), QByteArray("DatabasePassword=k\r\nLastPrinter=Old\r\n"));
    EXPECT_TRUE(ReadBytes(kept).endsWith("LastPrinter=Office Laser\n"));

    lock.reset();
    QProcess next;
    next.start(Helper("settings_start"), {folder(), QStringLiteral("30000")});
    ASSERT_TRUE(next.waitForFinished(60000));
    EXPECT_EQ(next.readAllStandardOutput(), QByteArray("Office Laser\n"));
    EXPECT_EQ(next.readAllStandardError(), QByteArray());
    EXPECT_EQ(ReadBytes(ini), QByteArray("DatabasePassword=k\r\nLastPrinter=Office Laser\r\n"));
    EXPECT_EQ(QDir(folder()).entryList({QStringLiteral("larkvane.ini*")}, QDir::Files | QDir::Hidden),
              kSettingsAndLock);
}

INSTANTIATE_TEST_SUITE_P(Settings, EndingWhileLocked,
                         ::testing::Values(EndCase{"Ending", End::Ending},
                                           EndCase{"KilledWhileWaiting", End::KilledWhileWaiting},
                                           EndCase{"KilledAsTheWindowGoesOn", End::KilledAsTheWindowGoesOn}),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// Values kept for the next start come before what that start asks itself.
TEST_F(SettingsTest, KeptValuesComeBeforeTheNextStartsOwn)
{
    const QString ini = writeFile(QStringLiteral("larkvane.ini"), "DatabasePassword=k\nLastPrinter=Old\n");
    writeFile(QStringLiteral("larkvane.ini.waiting"), "LastPrinter=Kept\nLastPaper=Letter\n");
    EXPECT_EQ(Settings::LastPrinter(), QStringLiteral("Kept"));
    EXPECT_EQ(Settings::LastPaper().id(), QPageSize::Letter);
    Settings::SetLastPrinter(QStringLiteral("Own"));
    ASSERT_TRUE(Settings::WaitForLaterWrites(std::chrono::seconds(10)));
    EXPECT_EQ(ReadBytes(ini), QByteArray("DatabasePassword=k\nLastPrinter=Own\nLastPaper=Letter\n"));
    EXPECT_FALSE(QFile::exists(ini + QStringLiteral(".waiting")));
}

// A kept file as a hand edit leaves it: lines ending at LF, CRLF or CR, the
// last one perhaps without an end. Every line of it is read; a value kept
// after them stands on a line of its own, in the file's line end; the next
// start writes them all and removes it.
struct HandEditCase {
    const char* name;
    QByteArray kept;   // as the shop saved it
    QByteArray after;  // once LastPaper is kept after it
};

void PrintTo(const HandEditCase& c, std::ostream* os) { *os << c.name; }

class KeptByHand : public lv::test::ProgramFixture, public ::testing::WithParamInterface<HandEditCase> {};

TEST_P(KeptByHand, EveryLineIsReadAndWritten)
{
    const QString ini = writeFile(QStringLiteral("larkvane.ini"), "DatabasePassword=k\nLastPrinter=Old\n");
    const QString kept = ini + QStringLiteral(".waiting");
    HeldLock lock(ini);
    ASSERT_TRUE(lock.held());
    writeFile(QStringLiteral("larkvane.ini.waiting"), GetParam().kept);
    EXPECT_EQ(Settings::LastPrinter(), QStringLiteral("Kept"));
    EXPECT_EQ(Settings::SupplierPhone(), QStringLiteral("+234 5"));
    Settings::SetLastPaper(QPageSize(QPageSize::Letter));
    EXPECT_EQ(ReadBytes(kept), GetParam().after);
    EXPECT_EQ(Settings::LastPaper().id(), QPageSize::Letter);
    lock.release();
    ASSERT_TRUE(Settings::WaitForLaterWrites(std::chrono::seconds(10)));
    EXPECT_EQ(ReadBytes(ini),
              QByteArray("DatabasePassword=k\nLastPrinter=Kept\nSupplierPhone=+234 5\nLastPaper=Letter\n"));
    EXPECT_FALSE(QFile::exists(kept));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, KeptByHand,
    ::testing::Values(HandEditCase{"LastLineWithoutAnEnd", "LastPrinter=Kept\nSupplierPhone=+234 5",
                                   "LastPrinter=Kept\nSupplierPhone=+234 5\nLastPaper=Letter\n"},
                      HandEditCase{"CrLineEnds", "LastPrinter=Kept\rSupplierPhone=+234 5\r",
                                   "LastPrinter=Kept\rSupplierPhone=+234 5\rLastPaper=Letter\r"},
                      HandEditCase{"CrAndNoEndAtTheLast", "LastPrinter=Kept\rSupplierPhone=+234 5",
                                   "LastPrinter=Kept\rSupplierPhone=+234 5\rLastPaper=Letter\r"},
                      HandEditCase{"CrLfLineEnds", "LastPrinter=Kept\r\nSupplierPhone=+234 5\r\n",
                                   "LastPrinter=Kept\r\nSupplierPhone=+234 5\r\nLastPaper=Letter\r\n"},
                      HandEditCase{"ABlankLastLine", "LastPrinter=Kept\nSupplierPhone=+234 5\n\n",
                                   "LastPrinter=Kept\nSupplierPhone=+234 5\n\nLastPaper=Letter\n"}),
    [](const ::testing::TestParamInfo<HandEditCase>& info) { return std::string(info.param.name); });

// A kept file that is no settings (a hand edit gone wrong) is never added
// to, nor taken for settings; the log names it, the value asked is written
// once the lock is free, and the file goes with that write.
TEST_F(SettingsTest, AKeptFileThatIsNoSettingsIsLeftAsItStandsAndNamed)
{
    const QString ini = writeFile(QStringLiteral("larkvane.ini"), "DatabasePassword=k\nLastPrinter=Old\n");
    const QString kept = writeFile(QStringLiteral("larkvane.ini.waiting"), "LastPrinter=Kept\nLastPri");
    HeldLock lock(ini);
    // What the log says of this folder's files (the writer may still say something of an earlier test's).
    const auto ours = [this](QStringList lines) {
        lines.removeIf([this](const QString& l) { return !l.contains(folder()); });
        return lines;
    };
    const QStringList asked = ours(Logged([] { Settings::SetLastPaper(QPageSize(QPageSize::Letter)); }));
    EXPECT_EQ(ReadBytes(kept), QByteArray("LastPrinter=Kept\nLastPri"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains(QLatin1String("cannot be kept"))) << asked[0].toStdString();
    EXPECT_TRUE(asked[0].contains(QLatin1String("line 2"))) << asked[0].toStdString();
    EXPECT_EQ(Settings::LastPrinter(), QStringLiteral("Old"));
    const QStringList written = ours(Logged([&] {
        lock.release();
        ASSERT_TRUE(Settings::WaitForLaterWrites(std::chrono::seconds(10)));
    }));
    EXPECT_EQ(ReadBytes(ini), QByteArray("DatabasePassword=k\nLastPrinter=Old\nLastPaper=Letter\n"));
    EXPECT_FALSE(QFile::exists(kept));
    // How often the writer's thread speaks while the lock is let go depends
    // on when it runs; what counts is that the write names the file it leaves out.
    EXPECT_TRUE(std::any_of(written.begin(), written.end(),
                            [](const QString& l) { return l.contains(QLatin1String("are not written")); }))
        << written.join(QLatin1Char('\n')).toStdString();
}

// Keeping values for the next start replaces the kept file whole: a kill,
// or a failed system call, at any step of a keep leaves what the file held
// or all of it with the value added, never a part; the next start writes
// what it finds, and nothing of the keep is left behind.
TEST_F(SettingsTest, AKillOrAFailureAtAnyStepOfAKeepLeavesTheKeptFileWhole)
{
    if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty()) GTEST_SKIP() << "strace is not installed";
    if (QProcess::execute(QStringLiteral("strace"),
                          {QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("true")}) != 0)
        GTEST_SKIP() << "strace may not trace here";
    const QByteArray before = "DatabasePassword=k\nLastPrinter=Old\n";
    const QByteArray byHand = "LastPaper=Letter";
    const QByteArray added = byHand + "\nLastPrinter=New\n";
    const QString ini = writeFile(QStringLiteral("larkvane.ini"), before);
    const QString kept = ini + QStringLiteral(".waiting");
    // Only calls the keep alone makes while the writer's thread waits for the lock.
    const QString traced = QStringLiteral("write,fsync,fdatasync,rename,renameat,renameat2");
    const QStringList killed{QStringLiteral("killed")};
    std::vector<WriteStep> steps;
    {
        HeldLock lock(ini);
        writeFile(QStringLiteral("larkvane.ini.waiting"), byHand);
        steps = WriteSteps(
            folder(), QStringLiteral("New"), traced,
            [](const QString& line) { return line.contains(QLatin1String(".waiting.being-written-")); }, killed);
        ASSERT_EQ(ReadBytes(kept), added) << "remember_printer did not keep under strace";
    }
    ASSERT_GE(steps.size(), 3u);  // write, sync, rename, ...

    for (const bool kill : {true, false}) {
        for (const WriteStep& step : steps) {
            SCOPED_TRACE(QStringLiteral("%1 at %2")
                             .arg(kill ? QStringLiteral("killed") : QStringLiteral("EIO"), step.shown)
                             .toStdString());
            writeFile(QStringLiteral("larkvane.ini"), before);
            {
                HeldLock lock(ini);
                writeFile(QStringLiteral("larkvane.ini.waiting"), byHand);
                const QString inject = QStringLiteral("inject=%1:error=EIO%2:when=%3")
                                           .arg(step.call, kill ? QStringLiteral(":signal=SIGKILL") : QString())
                                           .arg(step.nth);
                QProcess p;
                ASSERT_TRUE(RunUnderStrace({QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-e"),
                                            QStringLiteral("trace=") + step.call, QStringLiteral("-e"), inject},
                                           folder(), QStringLiteral("New"), p, killed));
            }
            const QByteArray left = ReadBytes(kept);
            EXPECT_TRUE(left == byHand || left == added) << left.toStdString();
            QProcess next;
            next.start(Helper("settings_start"), {folder(), QStringLiteral("10000")});
            ASSERT_TRUE(next.waitForFinished(30000));
            EXPECT_EQ(ReadBytes(ini),
                      before.chopped(4) + (left == added ? "New\nLastPaper=Letter\n" : "Old\nLastPaper=Letter\n"));
            EXPECT_EQ(QDir(folder()).entryList({QStringLiteral("larkvane.ini*")}, QDir::Files | QDir::Hidden),
                      kSettingsAndLock);
        }
    }
}

// A program killed once it wrote the kept values and its own into the
// settings file, before it removed the kept file: the next start writes the
// kept values again, and what was asked after them still stands.
TEST_F(SettingsTest, AKillBeforeTheKeptFileGoesLeavesTheNewerValueStanding)
{
    if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty()) GTEST_SKIP() << "strace is not installed";
    if (QProcess::execute(QStringLiteral("strace"),
                          {QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("true")}) != 0)
        GTEST_SKIP() << "strace may not trace here";
    const QString ini = writeFile(QStringLiteral("larkvane.ini"), "DatabasePassword=k\nLastPrinter=Old\n");
    writeFile(QStringLiteral("larkvane.ini.waiting"), "LastPrinter=Kept\nLastPaper=Letter\n");
    QProcess killed;
    killed.start(QStringLiteral("strace"),
                 {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                  QStringLiteral("-e"), QStringLiteral("trace=unlink"), QStringLiteral("-e"),
                  QStringLiteral("inject=unlink:signal=SIGKILL:when=1"), QStringLiteral("--"),
                  Helper("remember_printer"), folder(), QStringLiteral("Own"), QStringLiteral("10000")});
    ASSERT_TRUE(killed.waitForFinished(30000));
    ASSERT_EQ(ReadBytes(ini), QByteArray("DatabasePassword=k\nLastPrinter=Own\nLastPaper=Letter\n"));
    ASSERT_TRUE(QFile::exists(ini + QStringLiteral(".waiting"))) << "not killed between the two steps";

    QProcess next;
    next.start(Helper("settings_start"), {folder(), QStringLiteral("10000")});
    ASSERT_TRUE(next.waitForFinished(30000));
    EXPECT_EQ(next.readAllStandardOutput(), QByteArray("Own\n"));
    EXPECT_EQ(ReadBytes(ini), QByteArray("DatabasePassword=k\nLastPrinter=Own\nLastPaper=Letter\n"));
    EXPECT_FALSE(QFile::exists(ini + QStringLiteral(".waiting")));
}

// A value that cannot be written while values kept for the next start wait
// is not remembered, and not kept for the next start either.
TEST_F(SettingsTest, AValueNotWrittenBesideKeptOnesIsNotKeptEither)
{
    const QString ini = writeFile(QStringLiteral("larkvane.ini"), "DatabasePassword=k\nLastPrinter=Old\n");
    const QString kept = writeFile(QStringLiteral("larkvane.ini.waiting"), "LastPrinter=Kept\n");
    ASSERT_TRUE(QFile::setPermissions(ini, QFileDevice::ReadOwner));
    Settings::SetLastPaper(QPageSize(QPageSize::Letter));
    ASSERT_TRUE(Settings::WaitForLaterWrites(std::chrono::seconds(10)));
    EXPECT_EQ(ReadBytes(kept), QByteArray("LastPrinter=Kept\n"));
    EXPECT_EQ(Settings::LastPaper().id(), QPageSize::A4);
    ASSERT_TRUE(QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
}

// A hand edit saved without the lock while the program writes the file (its
// temporary file made, not yet renamed) is read again, not written over.
TEST_F(SettingsTest, AHandEditSavedWhileTheProgramWritesIsNotWrittenOver)
{
    if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty()) GTEST_SKIP() << "strace is not installed";
    if (QProcess::execute(QStringLiteral("strace"),
                          {QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("true")}) != 0)
        GTEST_SKIP() << "strace may not trace here";
    const QString ini = writeFile(QStringLiteral("larkvane.ini"), "DatabasePassword=k\nLastPrinter=Old\n");
    QProcess p;
    // The temporary file's sync is held up for a while: time for the edit.
    p.start(QStringLiteral("strace"),
            {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
             QStringLiteral("-e"), QStringLiteral("trace=fsync"), QStringLiteral("-e"),
             QStringLiteral("inject=fsync:delay_enter=1000000:when=1"), QStringLiteral("--"),
             Helper("remember_printer"), folder(), QStringLiteral("New")});
    ASSERT_TRUE(p.waitForStarted());
    QElapsedTimer t;
    t.start();
    while (QDir(folder()).entryList({QStringLiteral("larkvane.ini.being-written-*")}, QDir::Files).isEmpty()) {
        ASSERT_LT(t.elapsed(), 10000) << "the program did not start writing";
        QThread::msleep(1);
    }
    writeFile(QStringLiteral("larkvane.ini"), "DatabasePassword=k\nLastPrinter=Old\nSupplierPhone=+234 9 999\n");
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(ReadBytes(ini), QByteArray("DatabasePassword=k\nLastPrinter=New\nSupplierPhone=+234 9 999\n"));
}

}  // namespace
