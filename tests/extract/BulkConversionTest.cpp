#include "extract/Stock.h"
#include "extract/BulkConversion.h"

#include "ExtractSupport.h"
#include "extract/ExtractedRecord.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace lv;
using namespace lv::extract;
using namespace lv::test;

namespace {

struct RuleCase {
    const char* name;
    QByteArray line;
    qint64 number;                     // the TXT line number
    std::optional<QByteArray> result;  // nothing: skipped
};

class CsvRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(CsvRuleTest, TurnsABulkLineIntoStagingText) { EXPECT_EQ(CsvRule(GetParam().line), GetParam().result); }

// A CSV record is batch, network, denomination, serial, PIN.
INSTANTIATE_TEST_SUITE_P(
    Lines, CsvRuleTest,
    ::testing::Values(
        RuleCase{"FiveFieldsAndATrailingComma", "B1,MTN,100.00,1111222233334444,98765432109876543,", 0,
                 QByteArray("B1,MTN,100.00,1111222233334444,98765432109876543")},
        RuleCase{"LastPinDigitStays", "B1,MTN,100.00,1111222233334444,98765432109876543", 0,
                 QByteArray("B1,MTN,100.00,1111222233334444,98765432109876543")},
        RuleCase{"TrailingMarkAfterThePinGoes", "B1,MTN,100.00,1111222233334444,98765432109876543;", 0,
                 QByteArray("B1,MTN,100.00,1111222233334444,98765432109876543")},
        RuleCase{"TrailingBlankGoes", "B1,MTN,100.00,1111222233334444,98765432109876543 ", 0,
                 QByteArray("B1,MTN,100.00,1111222233334444,98765432109876543")},
        RuleCase{"SixthFieldLosesItsLastCharacter", "B1,MTN,100.00,S1,P1,XY", 0, QByteArray("B1,MTN,100.00,S1,P1,X")},
        RuleCase{"LineEndingAtTheFourthComma", "B1,MTN,100.00,S1,", 0, QByteArray("B1,MTN,100.00,S1,")},
        RuleCase{"BatchWithBTBreaksTheLine", "BT0001,MTN,100.00,S1,P1,", 0, QByteArray("\r\n0001,MTN,100.00,S1,P1")},
        RuleCase{"HeaderWithAMarkBecomesEmpty", "Batch No.,Network,Denomination,Serial No.,PIN,", 0, QByteArray("")},
        RuleCase{"HeaderBecomesEmpty", "Batch No.,Network,Denomination,Serial No.,PIN", 0, QByteArray("")},
        RuleCase{"EmptyFieldsCloseUp", "B1,,MTN,100.00,S1,P1,", 0, QByteArray("B1,MTN,100.00,S1,P1")},
        RuleCase{"ThreeCommasAreSkipped", "B1,MTN,100.00,S1", 0, std::nullopt},
        RuleCase{"BlankLineIsSkipped", "", 0, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

class TxtRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(TxtRuleTest, TurnsABulkLineIntoStagingText)
{
    QString problem;
    EXPECT_EQ(TxtRule(GetParam().line, &problem), GetParam().result);
    EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
}

// A TXT record is its line number, a 10-character batch, network,
// denomination, serial and PIN, separated by tabs.
INSTANTIATE_TEST_SUITE_P(
    Lines, TxtRuleTest,
    ::testing::Values(
        RuleCase{"NumberedLineAndOneMoreCharacter", "1\t0000012345\tMTN\t100.00\t1111222233334444\t98765432109876543\t",
                 1, QByteArray("1,VORNA\r\n,MTN,100.00,1111222233334444,98765432109876543")},
        RuleCase{"LastPinDigitStays", "1\t0000012345\tMTN\t100.00\t1111222233334444\t98765432109876543", 1,
                 QByteArray("1,VORNA\r\n,MTN,100.00,1111222233334444,98765432109876543")},
        RuleCase{"TwoDigitLineNumber", "12\tABCDEFGHIJ\tGLO\t200.00\t123456789012345\t123456789012345\t", 12,
                 QByteArray("12,VORNA\r\n,GLO,200.00,123456789012345,123456789012345")},
        // The batch goes as a field, wherever else its text stands.
        RuleCase{"BatchTextAlsoInTheSerial", "3\t1000000010\tMTN\t100.00\t1000000010000002\t77835555000123456", 3,
                 QByteArray("3,VORNA\r\n,MTN,100.00,1000000010000002,77835555000123456")},
        RuleCase{"BatchShorterThanTenCharacters", "1\tB0001\tMTN\t100.00\t1111222233334444\t98765432109876543\t", 1,
                 QByteArray("1,VORNA\r\n,MTN,100.00,1111222233334444,98765432109876543")},
        RuleCase{"BlanksAroundFields", "7 \t B1 \t MTN \t100.00\t 1111222233334444 \t98765432109876543 \t\t", 7,
                 QByteArray("7,VORNA\r\n,MTN,100.00,1111222233334444,98765432109876543")},
        RuleCase{"HeadingIsSkipped", "S/N\tBatch\tNetwork\tDenomination\tSerial\tPIN", 1, std::nullopt},
        RuleCase{"ThreeTabsAreSkipped", "1\t0000012345\tMTN\t100.00", 1, std::nullopt},
        RuleCase{"CommasAreNoSeparators", "1,0000012345,MTN,100.00,S,P", 1, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct BrokenTxtLine {
    const char* name;
    QByteArray line;
    const char* says;
};

class BrokenTxtLineTest : public ::testing::TestWithParam<BrokenTxtLine> {};

// A line that holds a PIN but not the six fields gives no record and says why.
TEST_P(BrokenTxtLineTest, GivesNoRecordAndSaysWhy)
{
    QString problem;
    EXPECT_FALSE(TxtRule(GetParam().line, &problem));
    EXPECT_TRUE(problem.contains(QString::fromLatin1(GetParam().says))) << problem.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BrokenTxtLineTest,
    ::testing::Values(
        BrokenTxtLine{"NoLineNumber", "0000012345\tMTN\t100.00\t1111222233334444\t98765432109876543", "5 fields"},
        BrokenTxtLine{"AColumnMore", "1\tB1\tMTN\t100.00\t1111222233334444\t98765432109876543\t31/12/2029", "7 fields"},
        BrokenTxtLine{"NumberIsNotANumber", "x1\tB1\tMTN\t100.00\t1111222233334444\t98765432109876543",
                      "not the line's number"},
        BrokenTxtLine{"EmptySerial", "1\tB1\tMTN\t100.00\t \t98765432109876543", "serial is empty"},
        BrokenTxtLine{"CommaInThePin", "1\tB1\tMTN\t100.00\t1111222233334444\t9876543210,9876543",
                      "PIN holds a comma"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StagingText, EveryResultEndsItsLineExceptALoneLineBreak)
{
    EXPECT_EQ(StagingText("a,b"), QByteArray("a,b\r\n"));
    EXPECT_EQ(StagingText(""), QByteArray("\r\n"));
    EXPECT_EQ(StagingText(" \r\n "), QByteArray());
    EXPECT_EQ(StagingText("\r\nx"), QByteArray("\r\nx\r\n"));
}

TEST(NameProblem, RefusesNamesThatCouldSteerAPath)
{
    const QString what = QStringLiteral("business name");
    EXPECT_FALSE(NameProblem(QStringLiteral("Corner Shop"), what));
    for (const char* bad : {"", "   ", "a/b", "..", "up..", "a\\b", "tab\there", "new\nline", ".shop", " .shop"})
        EXPECT_TRUE(NameProblem(QString::fromLatin1(bad), what)) << bad;
}

TEST(ConvertedBulkName, CarriesTheNameTheDateAndTheTimeWithoutLeadingZeros)
{
    const QDateTime when(QDate(2026, 3, 5), QTime(9, 4, 7));
    EXPECT_EQ(ConvertedBulkName(QStringLiteral("corner shop"), when, BulkLayout::Csv),
              QStringLiteral("corner shop_3.5.26_9.4.7.csv"));
    EXPECT_EQ(ConvertedBulkName(QStringLiteral("X"), QDateTime(QDate(2026, 12, 14), QTime(23, 59, 0)), BulkLayout::Txt),
              QStringLiteral("X_12.14.26_23.59.0.txt"));
}

class ConvertTest : public ExtractFixture {
protected:
    const QDateTime when{QDate(2026, 12, 14), QTime(10, 20, 30)};
    ConversionResult convert(const QString& bulk, BulkLayout layout = BulkLayout::Csv,
                             const QString& business = QStringLiteral("Corner Shop"))
    {
        return Stock(places).convert(layout, bulk, business, when);
    }
};

TEST_F(ConvertTest, AppendsTheRecordsAndRenamesTheBulkFileInItsFolder)
{
    const QString bulk = writeFile(QStringLiteral("in/bulk.csv"),
                                   "Batch No.,Network,Denomination,Serial No.,PIN,\r\n"
                                   "B1,MTN,100.00,1111222233334444,98765432109876543,\r\n"
                                   "B1,MTN,100.00,1111222233334445,98765432109876544\r\n");
    const auto r = convert(bulk);
    ASSERT_FALSE(r.refusal) << r.refusal->text.toStdString();
    EXPECT_EQ(r.records, 2);
    EXPECT_EQ(Lines(places.staging), (QList<QByteArray>{"", "B1,MTN,100.00,1111222233334444,98765432109876543",
                                                        "B1,MTN,100.00,1111222233334445,98765432109876544"}));
    EXPECT_EQ(Mode(places.staging), 0600);
    EXPECT_FALSE(QFile::exists(bulk));
    EXPECT_EQ(r.renamedTo, file(QStringLiteral("in/Corner Shop_12.14.26_10.20.30.csv")));
    EXPECT_TRUE(QFile::exists(r.renamedTo));
}

TEST_F(ConvertTest, TwoFilesAccumulateInTheirOrder)
{
    const QString a =
        writeFile(QStringLiteral("a.csv"), StagingLine("MTN", 100, SerialFor("MTN", 1), PinFor("MTN", 1)) + ",\n");
    const QString b =
        writeFile(QStringLiteral("b.csv"), StagingLine("MTN", 100, SerialFor("MTN", 2), PinFor("MTN", 2)) + ",\n");
    ASSERT_FALSE(convert(a, BulkLayout::Csv, QStringLiteral("one")).refusal);
    ASSERT_FALSE(convert(b, BulkLayout::Csv, QStringLiteral("two")).refusal);
    const auto lines = Lines(places.staging);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains(SerialFor("MTN", 1)));
    EXPECT_TRUE(lines[1].contains(SerialFor("MTN", 2)));
}

TEST_F(ConvertTest, LineEndsAndAByteOrderMarkDoNotChangeTheRecords)
{
    const QByteArray a = StagingLine("MTN", 100, SerialFor("MTN", 1), PinFor("MTN", 1));
    const QByteArray b = StagingLine("MTN", 200, SerialFor("MTN", 2), PinFor("MTN", 2));
    QList<QList<QByteArray>> seen;
    int n = 0;
    for (const QByteArray& text :
         {a + "\n" + b + "\n", a + "\r\n" + b + "\r\n", a + "\r" + b + "\r", "\xEF\xBB\xBF" + a + "\r\n" + b}) {
        QFile::remove(places.staging);
        const QString bulk = writeFile(QStringLiteral("bulk%1.csv").arg(n), text);
        ASSERT_FALSE(convert(bulk, BulkLayout::Csv, QStringLiteral("shop%1").arg(n++)).refusal);
        seen.append(Lines(places.staging));
    }
    for (const auto& lines : seen) EXPECT_EQ(lines, (QList<QByteArray>{a, b}));
}

struct BadFile {
    const char* name;
    QByteArray bytes;
    const char* says;
};

class ConvertBadFileTest : public ConvertTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(ConvertBadFileTest, IsRefusedWithNothingAppendedAndTheFileKept)
{
    writeStaging({StagingLine("MTN", 100, SerialFor("MTN", 9), PinFor("MTN", 9))});
    const QByteArray before = ReadAll(places.staging);
    const QString bulk = writeFile(QStringLiteral("bulk.csv"), GetParam().bytes);
    const auto r = convert(bulk);
    ASSERT_TRUE(r.refusal);
    EXPECT_TRUE(r.refusal->text.contains(QString::fromLatin1(GetParam().says))) << r.refusal->text.toStdString();
    EXPECT_EQ(ReadAll(places.staging), before);
    EXPECT_TRUE(QFile::exists(bulk));
}

INSTANTIATE_TEST_SUITE_P(
    Files, ConvertBadFileTest,
    ::testing::Values(BadFile{"Empty", "", "is empty"}, BadFile{"OnlyBlankLines", "\r\n  \r\n", "is empty"},
                      BadFile{"Binary", QByteArray("B1,MTN,100.00,S,P\0\x01\x02", 20), "not a plain text file"},
                      BadFile{"Utf16",
                              QByteArray("\xFF\xFE"
                                         "B\0"
                                         "1\0",
                                         6),
                              "not a plain text file"},
                      BadFile{"ThreeCommasOnEveryLine", "B1,MTN,100.00,1111222233334444987654321098765\r\n",
                              "holds no PIN record"},
                      BadFile{"ShortLinesOnly", "a,b,c,d,e\r\n", "fewer than 45 characters"},
                      BadFile{"RecordWithFourFields",
                              "B1,MTN,100.00,1111222233334444,98765432109876543,\r\n"
                              ",,,,MTN100.00 1111222233334444 98765432109876543 and more\r\n",
                              "fewer than five fields"},
                      BadFile{"RecordTooShortToExtract",
                              "B1,MTN,100.00,1111222233334444,98765432109876543,\r\n"
                              "B1,GLO,100.00,12345,67890,\r\n",
                              "fewer than 45 characters"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConvertTest, ARenameOntoAnExistingNameAppendsNothing)
{
    const QString bulk =
        writeFile(QStringLiteral("bulk.csv"), StagingLine("MTN", 100, SerialFor("MTN", 1), PinFor("MTN", 1)) + ",\r\n");
    writeFile(QStringLiteral("Corner Shop_12.14.26_10.20.30.csv"), "someone else's file");
    const auto r = convert(bulk);
    ASSERT_TRUE(r.refusal);
    EXPECT_EQ(r.refusal->icon, MsgIcon::Critical);
    EXPECT_FALSE(QFile::exists(places.staging));
    EXPECT_TRUE(QFile::exists(bulk));
    EXPECT_EQ(ReadAll(file(QStringLiteral("Corner Shop_12.14.26_10.20.30.csv"))), QByteArray("someone else's file"));
}

TEST_F(ConvertTest, ABusinessNameThatCouldSteerThePathIsRefused)
{
    const QString bulk =
        writeFile(QStringLiteral("bulk.csv"), StagingLine("MTN", 100, SerialFor("MTN", 1), PinFor("MTN", 1)) + ",\r\n");
    for (const char* bad : {"../evil", "a/b", "   "}) {
        const auto r = convert(bulk, BulkLayout::Csv, QString::fromLatin1(bad));
        ASSERT_TRUE(r.refusal) << bad;
        EXPECT_EQ(r.refusal->focus, ExtractField::Business);
    }
    EXPECT_TRUE(QFile::exists(bulk));
    EXPECT_FALSE(QFile::exists(places.staging));
    EXPECT_EQ(QDir(folder()).entryList({QStringLiteral("*.csv")}), QStringList{QStringLiteral("bulk.csv")});
}

TEST_F(ConvertTest, AStagingFolderThatCannotBeWrittenLeavesTheBulkFileAlone)
{
    const QString bulk =
        writeFile(QStringLiteral("bulk.csv"), StagingLine("MTN", 100, SerialFor("MTN", 1), PinFor("MTN", 1)) + ",\r\n");
    writeFile(QStringLiteral("notafolder"), "x");
    places.staging = file(QStringLiteral("notafolder/aPins.txt"));
    const auto r = convert(bulk);
    ASSERT_TRUE(r.refusal);
    EXPECT_EQ(r.refusal->icon, MsgIcon::Critical);
    EXPECT_TRUE(QFile::exists(bulk));
}

TEST_F(ConvertTest, TxtFileBecomesRecordsWithAnEmptyBatch)
{
    const QString bulk = writeFile(QStringLiteral("bulk.txt"),
                                   "1\t0000012345\tMTN\t100.00\t1111222233334444\t98765432109876543\t\r\n"
                                   "2\t0000012345\tMTN\t100.00\t1111222233334445\t98765432109876544\t\r\n");
    const auto r = convert(bulk, BulkLayout::Txt);
    ASSERT_FALSE(r.refusal) << r.refusal->text.toStdString();
    EXPECT_EQ(r.records, 2);
    EXPECT_EQ(Lines(places.staging), (QList<QByteArray>{"1,VORNA", ",MTN,100.00,1111222233334444,98765432109876543",
                                                        "2,VORNA", ",MTN,100.00,1111222233334445,98765432109876544"}));
    EXPECT_TRUE(r.renamedTo.endsWith(QStringLiteral(".txt")));
}

}  // namespace

namespace {

TEST_F(ConvertTest, AFolderOrAPipeIsNoBulkFile)
{
    QDir().mkpath(file(QStringLiteral("afolder.csv")));
    auto r = convert(file(QStringLiteral("afolder.csv")));
    ASSERT_TRUE(r.refusal);
    EXPECT_TRUE(r.refusal->text.contains(QStringLiteral("is not a file")));
    const QByteArray fifo = QFile::encodeName(file(QStringLiteral("pipe.csv")));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    r = convert(file(QStringLiteral("pipe.csv")));
    ASSERT_TRUE(r.refusal);
    EXPECT_FALSE(QFile::exists(places.staging));
}

}  // namespace

namespace {

// ---- A PIN under two serials ----

// Stock, record and bulk lines by number: MTN 100 with SerialFor(s), PinFor(p).
struct Voucher {
    int serial, pin;
};

struct RepeatCase {
    const char* name;
    QList<Voucher> stock;
    QList<Voucher> extracted;  // recorded with their PIN's digest
    QList<int> extractedBare;  // serials recorded alone, as before digests were kept
    QList<Voucher> bulk;       // after the header line
    const char* says;          // "" when the file is converted
    int setAside = 0;          // lines of the file not converted, as they stand already
    const char* asideSays = "";
};

void PrintTo(const RepeatCase& c, std::ostream* os) { *os << c.name; }

class ConvertRepeatTest : public ConvertTest, public ::testing::WithParamInterface<RepeatCase> {
protected:
    static QByteArray line(Voucher v)
    {
        return StagingLine("MTN", 100, SerialFor("MTN", v.serial), PinFor("MTN", v.pin));
    }
};

TEST_P(ConvertRepeatTest, RefusesTheFileNamingTheLineOrSetsRepeatsAside)
{
    const RepeatCase& c = GetParam();
    QList<QByteArray> stock;
    QSet<int> stockPins;
    for (Voucher v : c.stock) {
        stock << line(v);
        if (stockPins.contains(v.pin)) pinTwiceOnPurpose = true;
        stockPins.insert(v.pin);
    }
    if (!stock.isEmpty()) writeStaging(stock);
    QByteArray record;
    for (Voucher v : c.extracted) record += RecordLine("MTN", SerialFor("MTN", v.serial), PinFor("MTN", v.pin));
    for (int s : c.extractedBare) record += SerialFor("MTN", s) + '\n';
    if (!record.isEmpty()) writeFile(QStringLiteral("aPins.extracted"), record);
    QByteArray text = "Batch No.,Network,Denomination,Serial No.,PIN,\r\n";
    for (Voucher v : c.bulk) text += line(v) + ",\r\n";
    const QString bulk = writeFile(QStringLiteral("in/bulk.csv"), text);
    const QByteArray stockBefore = ReadAll(places.staging);

    const auto r = convert(bulk);
    if (!*c.says) {
        ASSERT_FALSE(r.refusal) << r.refusal->text.toStdString();
        EXPECT_EQ(r.records, c.bulk.size() - c.setAside);
        EXPECT_EQ(r.setAside, c.setAside);
        EXPECT_TRUE(r.setAsideText.contains(QString::fromLatin1(c.asideSays))) << r.setAsideText.toStdString();
        EXPECT_FALSE(QFile::exists(bulk));
        // The stock holds each PIN once.
        QMap<QByteArray, int> held;
        for (const QByteArray& l : Lines(places.staging))
            if (const auto f = SplitRecord(CleanLine(l))) ++held[f->pin];
        for (auto it = held.cbegin(); it != held.cend(); ++it) EXPECT_EQ(it.value(), 1) << it.key().constData();
        return;
    }
    ASSERT_TRUE(r.refusal);
    EXPECT_EQ(r.refusal->icon, MsgIcon::Critical);
    const QString says = QString::fromLatin1(c.says)
                             .replace(QStringLiteral("%1"), QDir::toNativeSeparators(bulk))
                             .replace(QStringLiteral("%2"), QString::fromLatin1(SerialFor("MTN", 9)));
    EXPECT_TRUE(r.refusal->text.startsWith(says)) << r.refusal->text.toStdString() << "\nnot\n" << says.toStdString();
    EXPECT_FALSE(r.refusal->text.contains(QString::fromLatin1(PinFor("MTN", 9))));
    EXPECT_EQ(ReadAll(places.staging), stockBefore);
    EXPECT_EQ(ReadAll(places.extracted), record);
    EXPECT_TRUE(QFile::exists(bulk));
}

INSTANTIATE_TEST_SUITE_P(
    Files, ConvertRepeatTest,
    ::testing::Values(RepeatCase{"OnePinUnderTwoSerialsInTheFile",
                                 {},
                                 {},
                                 {},
                                 {{1, 1}, {2, 2}, {3, 2}},
                                 "Line 4 of %1 holds the PIN of line 3 under another serial."},
                      RepeatCase{"OneSerialOverTwoPinsInTheFile",
                                 {},
                                 {},
                                 {},
                                 {{1, 1}, {2, 2}, {2, 3}},
                                 "Line 4 of %1 holds the serial of line 3 with another PIN."},
                      RepeatCase{"APinAlreadyInTheStock",
                                 {{9, 9}},
                                 {},
                                 {},
                                 {{1, 1}, {2, 9}},
                                 "Line 3 of %1 holds a PIN that is already in the stock under serial %2."},
                      RepeatCase{"ASerialAlreadyInTheStockWithAnotherPin",
                                 {{9, 9}},
                                 {},
                                 {},
                                 {{9, 1}},
                                 "Line 2 of %1 holds serial %2, which is already in the stock with another PIN."},
                      RepeatCase{"APinExtractedBefore",
                                 {},
                                 {{9, 9}},
                                 {},
                                 {{1, 1}, {2, 2}, {3, 9}},
                                 "Line 4 of %1 holds a PIN that was extracted before under serial %2."},
                      RepeatCase{"ASerialExtractedBeforeWithAnotherPin",
                                 {},
                                 {{9, 9}},
                                 {},
                                 {{9, 1}},
                                 "Line 2 of %1 holds serial %2, which was extracted before with another PIN."},
                      RepeatCase{"TheFirstLineThatClashesIsNamed",
                                 {},
                                 {},
                                 {},
                                 {{1, 1}, {2, 2}, {3, 1}, {4, 2}, {5, 1}},
                                 "Line 4 of %1 holds the PIN of line 2 under another serial."},
                      RepeatCase{"AnExactRepeatOfAPinHeldUnderTwoSerials",
                                 {{9, 9}, {8, 9}},
                                 {},
                                 {},
                                 {{9, 9}},
                                 "Line 2 of %1 holds a PIN that is already in the stock under serial"},
                      RepeatCase{"AnExactRepeatInTheFileIsSetAside",
                                 {},
                                 {},
                                 {},
                                 {{1, 1}, {2, 2}, {2, 2}},
                                 "",
                                 1,
                                 "were set aside: repeated within the file (line 4)."},
                      RepeatCase{"AnExactRepeatOfTheStockIsSetAside",
                                 {{9, 9}},
                                 {},
                                 {},
                                 {{1, 1}, {9, 9}},
                                 "",
                                 1,
                                 "were set aside: already in the stock (line 3)."},
                      RepeatCase{"RepeatsOfTheStockAndOfExtractedPinsAreNamedByLine",
                                 {{7, 7}, {8, 8}, {9, 9}},
                                 {{4, 4}},
                                 {},
                                 {{7, 7}, {8, 8}, {1, 1}, {4, 4}, {9, 9}},
                                 "",
                                 4,
                                 "were set aside: already in the stock (lines 2-3 and 6); extracted before (line 5)."},
                      RepeatCase{"AFileOfPinsExtractedBeforeIsRefused",
                                 {},
                                 {{9, 9}},
                                 {},
                                 {{9, 9}},
                                 "1 PIN(s) of %1 were set aside: extracted before (line 2). The file holds no other "
                                 "PIN: nothing was converted."},
                      RepeatCase{"ASerialRecordedWithoutItsPinIsSetAside",
                                 {},
                                 {},
                                 {9},
                                 {{9, 1}, {2, 2}},
                                 "",
                                 1,
                                 "extracted before (line 2)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// ---- A bulk file seen before ----

class SeenBeforeTest : public ConvertTest {
protected:
    // A dealer's bulk file: a header, then `count` MTN N100 PINs from `first` on.
    QByteArray bulkOf(int first, int count)
    {
        QByteArray text = "Batch No.,Network,Denomination,Serial No.,PIN,\r\n";
        for (int i = first; i < first + count; ++i)
            text += StagingLine("MTN", 100, SerialFor("MTN", i), PinFor("MTN", i)) + ",\r\n";
        return text;
    }
    ExtractResult extract(int amount, qint64 quantity)
    {
        ExtractRequest r;
        r.denomination = QString::number(amount);
        r.quantity = quantity;
        r.business = QStringLiteral("kiosk");
        r.today = QDate(2026, 12, 14);
        return Stock(places).extract(r);
    }
    // How often each PIN stands in the stock and in the extract files.
    QMap<QByteArray, int> census()
    {
        QMap<QByteArray, int> seen;
        for (const QByteArray& l : Lines(places.staging))
            if (const auto f = SplitRecord(CleanLine(l))) ++seen[f->pin];
        for (const QString& f : extractFiles())
            for (const QByteArray& record : Lines(f)) ++seen[record.mid(16, 17)];
        return seen;
    }
};

// 100 PINs converted, 50 and 10 extracted, then the same file converted
// again: nothing joins the stock twice, and every count told is true.
TEST_F(SeenBeforeTest, TheSameFileConvertedAgainIsRefusedNamingItsLines)
{
    ASSERT_FALSE(convert(writeFile(QStringLiteral("in/bulk.csv"), bulkOf(1, 100))).refusal);
    ASSERT_FALSE(extract(100, 50).refusal);
    ASSERT_FALSE(extract(100, 10).refusal);
    const QByteArray stockBefore = ReadAll(places.staging);
    ASSERT_EQ(Lines(places.staging).size(), 41);

    const QString again = writeFile(QStringLiteral("in/again.csv"), bulkOf(1, 100));
    const auto r = convert(again, BulkLayout::Csv, QStringLiteral("again"));
    ASSERT_TRUE(r.refusal);
    EXPECT_EQ(r.refusal->text,
              QStringLiteral("100 PIN(s) of %1 were set aside: already in the stock (lines 62-101); extracted before "
                             "(lines 2-61). The file holds no other PIN: nothing was converted.")
                  .arg(QDir::toNativeSeparators(again)));
    EXPECT_EQ(ReadAll(places.staging), stockBefore);
    EXPECT_TRUE(QFile::exists(again));

    const auto n200 = extract(200, 10);
    ASSERT_TRUE(n200.refusal);
    EXPECT_EQ(n200.refusal->text, QStringLiteral("No PIN of the chosen network and amount was found."));
    const auto n100 = extract(100, 40);
    ASSERT_FALSE(n100.refusal) << n100.refusal->text.toStdString();
    EXPECT_EQ(
        n100.message(),
        QStringLiteral("40 Pins extracted successfully.\r\n\r\nSaved as %1").arg(QDir::toNativeSeparators(n100.file)));
    const auto seen = census();
    EXPECT_EQ(seen.size(), 100);
    for (auto it = seen.cbegin(); it != seen.cend(); ++it) EXPECT_EQ(it.value(), 1) << it.key().constData();
}

TEST_F(SeenBeforeTest, OnlyTheNewLinesOfAFileSeenBeforeJoinTheStock)
{
    ASSERT_FALSE(convert(writeFile(QStringLiteral("in/bulk.csv"), bulkOf(1, 20))).refusal);
    ASSERT_FALSE(extract(100, 10).refusal);
    // The dealer's next file repeats the first 20 and brings 10 more.
    const auto r =
        convert(writeFile(QStringLiteral("in/next.csv"), bulkOf(1, 30)), BulkLayout::Csv, QStringLiteral("next"));
    ASSERT_FALSE(r.refusal) << r.refusal->text.toStdString();
    EXPECT_EQ(r.records, 10);
    EXPECT_EQ(r.setAside, 20);
    EXPECT_TRUE(
        r.setAsideText.contains(QStringLiteral("already in the stock (lines 12-21); extracted before "
                                               "(lines 2-11).")))
        << r.setAsideText.toStdString();
    const auto all = extract(100, 20);
    ASSERT_FALSE(all.refusal) << all.refusal->text.toStdString();
    EXPECT_EQ(all.droppedExtracted + all.droppedRepeated + all.droppedClashing, 0);
    const auto seen = census();
    EXPECT_EQ(seen.size(), 30);
    for (auto it = seen.cbegin(); it != seen.cend(); ++it) EXPECT_EQ(it.value(), 1) << it.key().constData();
}

// Serials are a network's own; a PIN is one PIN whatever the network.
// Found by fuzzing: a stock line with a blank or a tab at its ends, named in
// a clash message (an AddressSanitizer build reads freed memory here when the
// cleaned line does not outlive its fields).
TEST_F(ConvertTest, AClashWithAPaddedStockLineNamesItsSerial)
{
    writeFile(QStringLiteral("aPins.txt"),
              " " + StagingLine("MTN", 100, SerialFor("MTN", 9), PinFor("MTN", 9)) + "\t\r\n");
    const QString bulk = writeFile(QStringLiteral("bulk.csv"),
                                   StagingLine("MTN", 100, SerialFor("MTN", 10), PinFor("MTN", 9)) + ",\r\n");
    const auto r = convert(bulk);
    ASSERT_TRUE(r.refusal);
    EXPECT_TRUE(r.refusal->text.contains(
        QStringLiteral("is already in the stock under serial %1").arg(QString::fromLatin1(SerialFor("MTN", 9)))))
        << r.refusal->text.toStdString();
}

struct NetworkCase {
    const char* name;
    QByteArray extracted;  // the network of the PIN extracted before: serial 7, PIN 7
    QByteArray network;    // the bulk line's network
    int serial, pin;
    const char* says;  // "" when converted
};

void PrintTo(const NetworkCase& c, std::ostream* os) { *os << c.name; }

class ConvertNetworkTest : public ConvertTest, public ::testing::WithParamInterface<NetworkCase> {};

TEST_P(ConvertNetworkTest, KeysTheSerialByNetworkAndThePinByNothing)
{
    const NetworkCase& c = GetParam();
    writeFile(QStringLiteral("aPins.extracted"), RecordLine(c.extracted, SerialFor("MTN", 7), PinFor("MTN", 7)));
    const QString bulk =
        writeFile(QStringLiteral("bulk.csv"),
                  StagingLine(c.network, 100, SerialFor("MTN", c.serial), PinFor("MTN", c.pin)) + ",\r\n" +
                      StagingLine(c.network, 100, SerialFor("MTN", 30), PinFor("MTN", 30)) + ",\r\n");
    const auto r = convert(bulk);
    if (!*c.says) {
        ASSERT_FALSE(r.refusal) << r.refusal->text.toStdString();
        EXPECT_EQ(r.records, 2);
        return;
    }
    ASSERT_TRUE(r.refusal);
    EXPECT_TRUE(r.refusal->text.contains(QString::fromLatin1(c.says))) << r.refusal->text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Networks, ConvertNetworkTest,
                         ::testing::Values(NetworkCase{"AnotherNetworksSerialIsNoClash", "MTN", "AIRTEL", 7, 8, ""},
                                           NetworkCase{"TheSameNetworksSerialWithAnotherPinIsRefused", "MTN", "MTN", 7,
                                                       8, "which was extracted before with another PIN"},
                                           NetworkCase{"ANetworkNamedOtherwiseIsTheSameNetwork", "9MOBILE", "ETISALAT",
                                                       7, 8, "which was extracted before with another PIN"},
                                           NetworkCase{"APinUnderAnotherSerialIsRefusedWhateverTheNetwork", "MTN",
                                                       "AIRTEL", 8, 7,
                                                       "holds a PIN that was extracted before under serial"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every PIN line of a TXT file becomes one whole record, whatever its batch.
TEST_F(ConvertTest, EveryTxtLineBecomesOneWholeRecord)
{
    QByteArray bulk = "S/N\tBatch\tNetwork\tDenomination\tSerial\tPIN\r\n";
    QSet<QByteArray> pins;
    for (int i = 1; i <= 4; ++i) {
        // The batch stands again inside line 3's serial; a short batch runs into nothing.
        const QByteArray batch = i <= 2 ? "1000000010" : i == 3 ? "1000000010" : "B0001";
        const QByteArray serial = i == 3 ? "1000000010000002" : SerialFor("MTN", i);
        const QByteArray pin = i == 3 ? "77835555000123456" : PinFor("MTN", i);
        pins.insert(pin);
        bulk += QByteArray::number(i) + '\t' + batch + "\tMTN\t100.00\t" + serial + '\t' + pin + "\t\r\n";
    }
    const QString path = writeFile(QStringLiteral("bulk.txt"), bulk);
    const auto r = convert(path, BulkLayout::Txt);
    ASSERT_FALSE(r.refusal) << r.refusal->text.toStdString();
    EXPECT_EQ(r.records, 4);
    QSet<QByteArray> stocked;
    for (const QByteArray& line : Lines(places.staging))
        if (const auto f = SplitRecord(CleanLine(line)); f && IsRecord(CleanLine(line))) {
            EXPECT_EQ(f->network, "MTN");
            EXPECT_EQ(f->amount, "100");
            stocked.insert(f->pin);
        }
    EXPECT_EQ(stocked, pins);
}

struct LostLineCase {
    const char* name;
    BulkLayout layout;
    QByteArray bytes;
    const char* says;
};

class ConvertLostLineTest : public ConvertTest, public ::testing::WithParamInterface<LostLineCase> {};

// A line that holds a PIN but would give no record is named by its number,
// and nothing is converted: no PIN is left behind in silence.
TEST_P(ConvertLostLineTest, IsNamedAndNothingIsConverted)
{
    writeStaging({StagingLine("MTN", 100, SerialFor("MTN", 9), PinFor("MTN", 9))});
    const QByteArray before = ReadAll(places.staging);
    const QString bulk = writeFile(QStringLiteral("bulk.in"), GetParam().bytes);
    const auto r = convert(bulk, GetParam().layout);
    ASSERT_TRUE(r.refusal);
    EXPECT_TRUE(r.refusal->text.contains(QString::fromLatin1(GetParam().says))) << r.refusal->text.toStdString();
    EXPECT_EQ(ReadAll(places.staging), before);
    EXPECT_TRUE(QFile::exists(bulk));
}

INSTANTIATE_TEST_SUITE_P(Files, ConvertLostLineTest,
                         ::testing::Values(LostLineCase{"TxtLineWithoutItsNumber", BulkLayout::Txt,
                                                        "1\tB1\tMTN\t100.00\t1111222233334444\t98765432109876543\r\n"
                                                        "B1\tMTN\t100.00\t1111222233334445\t98765432109876544\r\n",
                                                        "Line 2 of"},
                                           LostLineCase{
                                               "TxtLineWithAColumnMore", BulkLayout::Txt,
                                               "1\tB1\tMTN\t100.00\t1111222233334444\t98765432109876543\r\n"
                                               "2\tB1\tMTN\t100.00\t1111222233334445\t98765432109876544\r\n"
                                               "3\tB1\tMTN\t100.00\t1111222233334446\t98765432109876545\tx\r\n",
                                               "Line 3 of"},
                                           LostLineCase{"CsvSerialHoldingBT", BulkLayout::Csv,
                                                        "B1,MTN,100.00,1111222233334444,98765432109876543,\r\n"
                                                        "B1,MTN,100.00,11112222BT334445,98765432109876544,\r\n",
                                                        "Line 2 of"},
                                           LostLineCase{"CsvLineMissingAComma", BulkLayout::Csv,
                                                        "B1,MTN,100.00,1111222233334444,98765432109876543,\r\n"
                                                        "B1,MTN,100.00,1111222233334445 98765432109876544\r\n",
                                                        "Line 2 of"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConvertTest, ATxtFileWithoutItsLineNumbersIsToldWhatTheLayoutNeeds)
{
    const QString bulk =
        writeFile(QStringLiteral("bulk.txt"), "0000012345\tMTN\t100.00\t1111222233334444\t98765432109876543\r\n");
    const auto r = convert(bulk, BulkLayout::Txt);
    ASSERT_TRUE(r.refusal);
    EXPECT_TRUE(
        r.refusal->text.contains(QStringLiteral("no line has the six fields of one (a line number, then "
                                                "batch, network, denomination, serial, PIN), separated by "
                                                "tabs")))
        << r.refusal->text.toStdString();
}

}  // namespace
