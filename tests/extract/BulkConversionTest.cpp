/*
 * Tests how a dealer's bulk PIN file becomes stock. ReadBulkLine sorts one CSV or TXT line into a
 * record, a line without a PIN, or a refusal with its reason, and StockText writes a record back
 * as stock text. Stock(places).convert reads a whole file, appends its records to the staging
 * stock and renames the file in its own folder. ConvertTest fixes the clock so renamed names can
 * be predicted, and it builds a fresh Stock on the fixture's places at each call, so all shared
 * state lives in files: the staging stock, the record of extracted PINs and the extract files.
 * Later suites chain conversions with extractions to check that no PIN stands twice across stock
 * and extract files, that repeats are set aside or refused by line number, and that a refused file
 * leaves both the stock and the bulk file as they were. A seeded round of 400 generated, damaged
 * files then compares every stored record, digit for digit, with the vouchers the files were made
 * from.
 */
#include "extract/Stock.h"
#include "extract/BulkConversion.h"

#include "ExtractSupport.h"
#include "extract/ExtractFileLine.h"
#include "extract/ExtractedRecord.h"
#include "extract/SellableRecord.h"
#include "extract/StockLine.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <tuple>
#include <sys/stat.h>

using namespace lv;
using namespace lv::extract;
using namespace lv::test;

namespace {

// ---- One line of a dealer's file ----

constexpr char kSerial[] = "1111222233334444";
// The voucher every Csv and Txt line case carries: a 16-digit serial and a 17-digit PIN, both
// lengths an MTN card may have. A case that keeps its fields must read back exactly these two
// strings.
constexpr char kPin[] = "98765432109876543";

struct LineCase {
    // Names the generated test and is all PrintTo prints for the case.
    const char* name;
    BulkLayout layout;
    // The raw bytes of one line, with no line end, passed to ReadBulkLine as they stand.
    QByteArray line;
    // The outcome the case expects; the test stops checking fields for NoPin and Refused.
    BulkLineReading::Kind kind;
    const char* says = "";  // for a refusal: part of why
    // The batch the record must carry; "B1" unless the case moves or quotes it, so NoBatch expects
    // "" and a quoted "B,""1" expects B"1 with its doubled quote undone.
    const char* batch = "B1";
};

// GoogleTest calls this to name a parameter in failure output, so a failure shows the case name
// rather than the line's bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

// An empty parametrised fixture: each LineCase runs alone, with no files involved.
class BulkLineTest : public ::testing::TestWithParam<LineCase> {};

// A line that holds a digit gives one record with the line's own serial and
// PIN, which the stock line reads back whole, or it says why it gives none
// (a heading without digits, a blank line and a total give nothing).
TEST_P(BulkLineTest, GivesOneRecordDigitForDigitOrSaysWhy)
{
    const LineCase& c = GetParam();
    // Only the line and its layout go in, so the reading cannot depend on neighbouring lines or on
    // the stock.
    const BulkLineReading r = ReadBulkLine(c.line, c.layout);
    // The kind is asserted first, because every later check assumes it; a wrong kind prints the
    // reason the reader gave.
    ASSERT_EQ(r.kind, c.kind) << r.why.toStdString();
    if (r.kind == BulkLineReading::Kind::Refused) {
        // Only a fragment of the reason is matched, so a case can pin the part that matters, such
        // as a field count or a digit count, without repeating the whole sentence.
        EXPECT_TRUE(r.why.contains(QString::fromLatin1(c.says))) << r.why.toStdString();
        // A refusal's reason is shown to the user, so it must never repeat the PIN, even when the
        // line was refused for its PIN.
        EXPECT_FALSE(r.why.contains(QString::fromLatin1(kPin)));
        return;
    }
    // A heading, a blank line or a total gives no record, so there is nothing to compare.
    if (r.kind == BulkLineReading::Kind::NoPin) return;
    EXPECT_EQ(r.record.serial, kSerial);
    EXPECT_EQ(r.record.pin, kPin);
    EXPECT_EQ(r.record.network, "MTN");
    // The amount is kept as written ("100.00"), while the stock line below reads back "100":
    // reading and stock writing differ in amount form but not in value.
    EXPECT_EQ(r.record.amount, "100.00");
    EXPECT_EQ(r.record.batch, c.batch);
    // StockText ends every line with CR LF, so splitting on '\n' leaves an empty last element and
    // the record line is the one before it; chopped(1) drops its CR. For example,
    // "12,VORNA\r\n,MTN,...\r\n" splits into three parts, and part 1 is ",MTN,...\r".
    const QList<QByteArray> lines = StockText(r.record, c.layout).split('\n');
    const QByteArray stockLine = CleanLine(lines[lines.size() - 2].chopped(1));
    // The stock line must pass the same test the extraction uses to tell a record from any other
    // line, or the card would sit in stock unread.
    ASSERT_TRUE(IsRecord(stockLine)) << stockLine.constData();
    // The round trip closes here: what SplitRecord finds must equal the dealer's digits, not
    // merely what ReadBulkLine produced.
    const auto back = SplitRecord(stockLine);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->serial, kSerial);
    EXPECT_EQ(back->pin, kPin);
    EXPECT_EQ(back->network, "MTN");
    EXPECT_EQ(back->amount, "100");
}

using K = BulkLineReading::Kind;

// The same MTN voucher as dealers' files hold it, kept or damaged.
INSTANTIATE_TEST_SUITE_P(
    Csv, BulkLineTest,
    ::testing::Values(
        LineCase{"FiveFields", BulkLayout::Csv, "B1,MTN,100.00,1111222233334444,98765432109876543", K::Record},
        LineCase{"ATrailingComma", BulkLayout::Csv, "B1,MTN,100.00,1111222233334444,98765432109876543,", K::Record},
        LineCase{"ATrailingMark", BulkLayout::Csv, "B1,MTN,100.00,1111222233334444,98765432109876543;", K::Record},
        LineCase{"BlanksAroundFields", BulkLayout::Csv, " B1 , MTN,100.00 ,\t1111222233334444 ,98765432109876543 ",
                 K::Record},
        LineCase{"AnEmptyFirstColumn", BulkLayout::Csv, ",B1,MTN,100.00,1111222233334444,98765432109876543", K::Record},
        LineCase{"AnEmptyColumnAfterTheBatch", BulkLayout::Csv, "B1,,MTN,100.00,1111222233334444,98765432109876543",
                 K::Record},
        LineCase{"AnEmptyColumnAfterTheNetwork", BulkLayout::Csv, "B1,MTN,,100.00,1111222233334444,98765432109876543",
                 K::Record},
        LineCase{"AnEmptyColumnAfterTheAmount", BulkLayout::Csv, "B1,MTN,100.00,,1111222233334444,98765432109876543",
                 K::Record},
        LineCase{"AnEmptyColumnBeforeThePinAsTheHeadingHasIt", BulkLayout::Csv,
                 "B1,MTN,100.00,1111222233334444,,98765432109876543", K::Record},
        LineCase{"TwoEmptyColumnsAfterThePin", BulkLayout::Csv, "B1,MTN,100.00,1111222233334444,98765432109876543,,",
                 K::Record},
        LineCase{"EveryFieldQuoted", BulkLayout::Csv,
                 "\"B1\",\"MTN\",\"100.00\",\"1111222233334444\",\"98765432109876543\"", K::Record},
        LineCase{"AQuotedBatchHoldingACommaAndAQuote", BulkLayout::Csv,
                 "\"B,\"\"1\",MTN,100.00,1111222233334444,98765432109876543", K::Record, "", "B\"1"},
        LineCase{"NoBatch", BulkLayout::Csv, "MTN,100.00,1111222233334444,98765432109876543", K::Record, "", ""},
        LineCase{"ABatchHoldingBT", BulkLayout::Csv, "BT00012345,MTN,100.00,1111222233334444,98765432109876543",
                 K::Record, "", "BT00012345"},
        LineCase{"TheHeading", BulkLayout::Csv, "Batch No.,Network,Denomination,Serial No.,,PIN", K::NoPin},
        LineCase{"AHeadingWordedOtherwise", BulkLayout::Csv, "\"Batch\",\"Net\",\"Amount (N)\",\"Serial #\",\"PIN\"",
                 K::NoPin},
        LineCase{"SemicolonsForCommas", BulkLayout::Csv, "B1;MTN;100.00;1111222233334444;98765432109876543", K::Refused,
                 "its fields are separated by \";\", not commas"},
        LineCase{"TabsForCommas", BulkLayout::Csv, "B1\tMTN\t100.00\t1111222233334444\t98765432109876543", K::Refused,
                 "separated by tabs, not commas"},
        LineCase{"SpacesForCommas", BulkLayout::Csv, "B1 MTN 100.00 1111222233334444 98765432109876543", K::Refused,
                 "separated by spaces, not commas"},
        LineCase{"ASpaceForTheLastComma", BulkLayout::Csv, "B1,MTN,100.00,1111222233334444 98765432109876543",
                 K::Refused, "some of its fields are separated by spaces, not commas"},
        LineCase{"APinWithABlankInside", BulkLayout::Csv, "B1,MTN,100.00,1111222233334444,9876543 2109876543",
                 K::Refused, "its PIN holds a blank"},
        LineCase{"AQuotedPinWithABlankInside", BulkLayout::Csv, "B1,MTN,100.00,1111222233334444,\"98765432 109876543\"",
                 K::Refused, "its PIN holds a blank"},
        LineCase{"ASerialHoldingLetters", BulkLayout::Csv, "B1,MTN,100.00,11112222BT334445,98765432109876543",
                 K::Refused, "its serial \"11112222BT334445\" is not digits alone"},
        LineCase{"AnAmountHoldingAComma", BulkLayout::Csv, "B1,MTN,\"1,000.00\",1111222233334444,98765432109876543",
                 K::Refused, "its amount \"1,000.00\" is not a whole number of naira written in digits"},
        LineCase{"AQuoteNotClosed", BulkLayout::Csv, "B1,\"MTN,100.00,1111222233334444,98765432109876543", K::Refused,
                 "a quote in it is not closed"},
        LineCase{"TextAfterAClosingQuote", BulkLayout::Csv, "B1,\"MTN\"x,100.00,1111222233334444,98765432109876543",
                 K::Refused, "text follows the closing quote"},
        LineCase{"AColumnMore", BulkLayout::Csv, "B1,MTN,100.00,1111222233334444,98765432109876543,31/12/2029",
                 K::Refused, "it has 6 fields, where a PIN line has five"},
        LineCase{"NoNetwork", BulkLayout::Csv, "B1,100.00,1111222233334444,98765432109876543", K::Refused,
                 "it has 4 fields"},
        // Every line that holds a digit is a record or says why.
        LineCase{"APinInGroupsOfDashes", BulkLayout::Csv, "B1,MTN,100.00,1111222233334444,9876-5432-1098-76543",
                 K::Record},
        LineCase{"SerialAndPinInGroupsOfBlanks", BulkLayout::Csv,
                 "B1,MTN,100.00,1111 2222 3333 4444,9876 5432 1098 76543", K::Record},
        LineCase{"AQuotedPinInGroups", BulkLayout::Csv, "B1,MTN,100.00,1111222233334444,\"987-6543-2109-876-543\"",
                 K::Record},
        LineCase{"GroupsOfTwoAreNoGroups", BulkLayout::Csv, "B1,MTN,100.00,1111222233334444,98-76-54-32-10-98-76-54-3",
                 K::Refused, "its PIN holds a dash where no group of 3 to 5 digits ends"},
        LineCase{"DashesAndBlanksMixed", BulkLayout::Csv, "B1,MTN,100.00,1111222233334444,9876-5432 1098-76543",
                 K::Refused, "its PIN holds a blank"},
        LineCase{"ASpreadsheetsENotation", BulkLayout::Csv, "B1,MTN,100.00,1.11122E+15,9.87654E+16", K::Refused,
                 "its serial was written by a spreadsheet as 1.11122E+15: its digits are lost; ask the dealer for the "
                 "file as text"},
        LineCase{"APinInENotation", BulkLayout::Csv, "B1,MTN,100.00,1111222233334444,9.87654E+16", K::Refused,
                 "its PIN was written by a spreadsheet as a number like 1.0E+15"},
        LineCase{"NineDigitSerialAndPin", BulkLayout::Csv, "B1,MTN,100.00,111122223,987654321", K::Refused,
                 "its PIN has 9 digits, where MTN PINs have 16 or 17"},
        LineCase{"ASerialWhoseLeadingZeroASpreadsheetDropped", BulkLayout::Csv,
                 "B1,MTN,100.00,111222233334444,98765432109876543", K::Refused,
                 "its serial has 15 digits, where MTN serials have 16 or 17"},
        LineCase{"AnEighteenDigitPin", BulkLayout::Csv, "B1,MTN,100.00,1111222233334444,998765432109876543",
                 K::Refused, "its PIN has 18 digits, where MTN PINs have 16 or 17"},
        LineCase{"ThreeDecimals", BulkLayout::Csv, "B1,MTN,100.000,1111222233334444,98765432109876543", K::Refused,
                 "its amount \"100.000\" is not a whole number of naira written in digits, as 100 or 100.00"},
        LineCase{"OneDecimal", BulkLayout::Csv, "B1,MTN,100.0,1111222233334444,98765432109876543", K::Refused,
                 "its amount \"100.0\""},
        LineCase{"ACurrencyWord", BulkLayout::Csv, "B1,MTN,N100,1111222233334444,98765432109876543", K::Refused,
                 "its amount \"N100\""},
        LineCase{"ACurrencyCode", BulkLayout::Csv, "B1,MTN,NGN 100.00,1111222233334444,98765432109876543", K::Refused,
                 "its amount \"NGN 100.00\""},
        LineCase{"AnAmountNoButtonSells", BulkLayout::Csv, "B1,MTN,50.00,1111222233334444,98765432109876543",
                 K::Refused, "its amount 50 is not one the extractor sells (100, 200, 400, 500, 750, 1000 or 1500)"},
        LineCase{"SerialAndPinSwapped", BulkLayout::Csv, "B1,MTN,100.00,98765432109876543,1111222233334444", K::Refused,
                 "its serial has 17 digits and its PIN 16, where MTN cards with a 17-digit serial have a PIN of 17 "
                 "digits (its serial and PIN seem to be swapped)"},
        LineCase{"NetworkAndAmountSwapped", BulkLayout::Csv, "B1,100.00,MTN,1111222233334444,98765432109876543",
                 K::Refused, "(its network and amount columns seem to be swapped)"},
        LineCase{"ANetworkTheExtractorDoesNotSell", BulkLayout::Csv,
                 "B1,VISAFONE,100.00,1111222233334444,98765432109876543", K::Refused,
                 "its network \"VISAFONE\" is not one the extractor sells"},
        LineCase{"ANetworkTheExtractorDoesNotSellWithoutBatch", BulkLayout::Csv,
                 "VISAFONE,100.00,1111222233334444,98765432109876543", K::Refused,
                 "its network \"VISAFONE\" is not one the extractor sells"},
        LineCase{"ATotal", BulkLayout::Csv, "Total,,,,12", K::NoPin},
        LineCase{"ATotalInWords", BulkLayout::Csv, "TOTAL: 12 PINs", K::NoPin},
        LineCase{"ABatchCalledTotalIsARecord", BulkLayout::Csv, "Total,MTN,100.00,1111222233334444,98765432109876543",
                 K::Record, "", "Total"},
        LineCase{"DigitsOutsideAnyRecord", BulkLayout::Csv, "Printed on 14/12/2026", K::Refused,
                 "its fields are separated by spaces, not commas"}),
    [](const auto& info) { return std::string(info.param.name); });

// The TXT layout adds a leading line number, so a record line has six fields against the CSV's
// five. A batch made of digits, even one that recurs inside the serial, stays the batch; a line
// holding only its number, or a total with or without a number, gives no PIN; and a missing line
// number refuses the line even though its other five fields are sound.
INSTANTIATE_TEST_SUITE_P(
    Txt, BulkLineTest,
    ::testing::Values(
        LineCase{"SixFields", BulkLayout::Txt, "3\tB1\tMTN\t100.00\t1111222233334444\t98765432109876543", K::Record},
        LineCase{"ATrailingTab", BulkLayout::Txt, "3\tB1\tMTN\t100.00\t1111222233334444\t98765432109876543\t",
                 K::Record},
        LineCase{"BlanksAroundFields", BulkLayout::Txt,
                 "3 \t B1 \t MTN \t100.00\t 1111222233334444 \t98765432109876543 \t\t", K::Record},
        LineCase{"AnEmptyColumnAfterTheNumber", BulkLayout::Txt,
                 "3\t\tB1\tMTN\t100.00\t1111222233334444\t98765432109876543", K::Record},
        LineCase{"AnEmptyColumnAfterTheNetwork", BulkLayout::Txt,
                 "3\tB1\tMTN\t\t100.00\t1111222233334444\t98765432109876543", K::Record},
        LineCase{"AnEmptyColumnBeforeThePin", BulkLayout::Txt,
                 "3\tB1\tMTN\t100.00\t1111222233334444\t\t98765432109876543", K::Record},
        LineCase{"AnEmptyFirstColumn", BulkLayout::Txt, "\t3\tB1\tMTN\t100.00\t1111222233334444\t98765432109876543",
                 K::Record},
        LineCase{"QuotedFields", BulkLayout::Txt,
                 "\"3\"\t\"B1\"\t\"MTN\"\t\"100.00\"\t\"1111222233334444\"\t\"98765432109876543\"", K::Record},
        LineCase{"ABatchThatStandsInTheSerial", BulkLayout::Txt,
                 "3\t1111222233\tMTN\t100.00\t1111222233334444\t98765432109876543", K::Record, "", "1111222233"},
        LineCase{"NoBatch", BulkLayout::Txt, "3\tMTN\t100.00\t1111222233334444\t98765432109876543", K::Record, "", ""},
        LineCase{"TheHeading", BulkLayout::Txt, "S/N\tBatch\tNetwork\tDenomination\tSerial\tPIN", K::NoPin},
        LineCase{"SpacesForTabs", BulkLayout::Txt, "3 B1 MTN 100.00 1111222233334444 98765432109876543", K::Refused,
                 "its fields are separated by spaces, not tabs"},
        LineCase{"TwoTabs", BulkLayout::Txt, "3\tB1 MTN 100.00\t1111222233334444 98765432109876543", K::Refused,
                 "some of its fields are separated by spaces, not tabs"},
        LineCase{"ThreeTabs", BulkLayout::Txt, "3\tB1\tMTN 100.00\t1111222233334444 98765432109876543", K::Refused,
                 "some of its fields are separated by spaces, not tabs"},
        LineCase{"Semicolons", BulkLayout::Txt, "3;B1;MTN;100.00;1111222233334444;98765432109876543", K::Refused,
                 "its fields are separated by \";\", not tabs"},
        LineCase{"Commas", BulkLayout::Txt, "3,B1,MTN,100.00,1111222233334444,98765432109876543", K::Refused,
                 "its fields are separated by commas, not tabs"},
        LineCase{"NoLineNumber", BulkLayout::Txt, "B1\tMTN\t100.00\t1111222233334444\t98765432109876543", K::Refused,
                 "its first field is not the line's number"},
        LineCase{"AColumnMore", BulkLayout::Txt, "3\tB1\tMTN\t100.00\t1111222233334444\t98765432109876543\t31/12/2029",
                 K::Refused, "it has 7 fields, where a PIN line has six"},
        LineCase{"ACommaInThePin", BulkLayout::Txt, "3\tB1\tMTN\t100.00\t1111222233334444\t987654321,09876543",
                 K::Refused, "its PIN holds a character other than a digit"},
        LineCase{"ALineOfItsNumberAlone", BulkLayout::Txt, "3\t\t\t\t\t", K::NoPin},
        LineCase{"APinInGroups", BulkLayout::Txt, "3\tB1\tMTN\t100.00\t1111-2222-3333-4444\t9876-5432-1098-76543",
                 K::Record},
        LineCase{"ATotal", BulkLayout::Txt, "\tTotal\t\t\t\t12", K::NoPin},
        LineCase{"ANumberedTotal", BulkLayout::Txt, "13\tTotal\t12", K::NoPin},
        LineCase{"AShortPin", BulkLayout::Txt, "3\tB1\tMTN\t100.00\t1111222233334444\t987654321098", K::Refused,
                 "its PIN has 12 digits, where MTN PINs have 16 or 17"}),
    [](const auto& info) { return std::string(info.param.name); });

// GLO and 9MOBILE records are shorter than the 45 characters the
// extraction takes for one: a field nothing reads makes them whole.
TEST(StockText, ARecordTooShortToBeReadIsMadeLongEnough)
{
    // GLO numbers are 15 digits each, and both layouts must pad such a record to a length the
    // extraction accepts while keeping serial and PIN unchanged.
    for (const BulkLayout layout : {BulkLayout::Txt, BulkLayout::Csv}) {
        // Fields by position as StockText takes them: line number, batch, network, amount, serial,
        // PIN; here the batch is empty.
        const BulkRecord r{"1", "", "GLO", "100", "300000000000001", "900000000000001"};
        const QList<QByteArray> lines = StockText(r, layout).split('\n');
        // The same slicing as in the line test: the next-to-last element after splitting on '\n',
        // with its CR dropped.
        const QByteArray stockLine = CleanLine(lines[lines.size() - 2].chopped(1));
        EXPECT_TRUE(IsRecord(stockLine)) << stockLine.constData();
        const auto back = SplitRecord(stockLine);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->pin, r.pin);
        EXPECT_EQ(back->serial, r.serial);
    }
    // The exact TXT output: a first line holding the record's number, then the record with an
    // empty batch, so the batch "B" given here is dropped. Both lines end in CR LF.
    EXPECT_EQ(StockText({"12", "B", "MTN", "100.00", kSerial, kPin}, BulkLayout::Txt),
              QByteArray("12,VORNA\r\n,MTN,100.00,1111222233334444,98765432109876543\r\n"));
}

TEST(IsDigitRunOf, FindsOnlyWholeRuns)
{
    // A match needs non-digits, or the ends of the text, on both sides: "123" stands whole in
    // "a,123,b" and at the end of "1234,123".
    EXPECT_TRUE(IsDigitRunOf("a,123,b", "123"));
    EXPECT_TRUE(IsDigitRunOf("1234,123", "123"));
    // "1234" and "0123" only contain "123" inside a longer run, so a shorter PIN or serial hidden
    // in a longer number does not count as present.
    EXPECT_FALSE(IsDigitRunOf("a,1234,b", "123"));
    EXPECT_FALSE(IsDigitRunOf("a,0123,b", "123"));
    // An empty run is never found, so an empty field cannot match everywhere.
    EXPECT_FALSE(IsDigitRunOf("a,b", ""));
    // A field in groups stands whole, and its digits in order are the PIN's.
    EXPECT_TRUE(StandsAsWritten("a,123-456,b", "123-456", "123456"));
    EXPECT_FALSE(StandsAsWritten("a,0123-456,b", "123-456", "123456"));
    // One digit short or one digit over both fail, so grouping cannot hide a lost or extra digit.
    EXPECT_FALSE(StandsAsWritten("a,123-456,b", "123-456", "12345"));
    EXPECT_FALSE(StandsAsWritten("a,123-456,b", "123-456", "1234567"));
}

TEST(NameProblem, RefusesNamesThatCouldSteerAPath)
{
    // The label NameProblem builds its message from; here only whether a problem is found is
    // checked.
    const QString what = QStringLiteral("business name");
    // A truthy result means a problem, so an ordinary name with a blank inside passes.
    EXPECT_FALSE(NameProblem(QStringLiteral("Corner Shop"), what));
    // Refused: empty or all-blank names, either slash, "..", a dot run at the end, control
    // characters, and a leading dot even after blanks, since any of these could change the folder
    // a renamed file lands in.
    for (const char* bad : {"", "   ", "a/b", "..", "up..", "a\\b", "tab\there", "new\nline", ".shop", " .shop"})
        EXPECT_TRUE(NameProblem(QString::fromLatin1(bad), what)) << bad;
}

TEST(ConvertedBulkName, CarriesTheNameTheDateAndTheTimeWithoutLeadingZeros)
{
    // 5 March 2026 at 09:04:07, chosen so every part has a leading zero to drop.
    const QDateTime when(QDate(2026, 3, 5), QTime(9, 4, 7));
    // Month.day.two-digit year, then hour.minute.second, with no zero padding: 3.5.26 and 9.4.7;
    // the layout only picks the extension.
    EXPECT_EQ(ConvertedBulkName(QStringLiteral("corner shop"), when, BulkLayout::Csv),
              QStringLiteral("corner shop_3.5.26_9.4.7.csv"));
    // A zero second is still written, as "0", rather than left out.
    EXPECT_EQ(ConvertedBulkName(QStringLiteral("X"), QDateTime(QDate(2026, 12, 14), QTime(23, 59, 0)), BulkLayout::Txt),
              QStringLiteral("X_12.14.26_23.59.0.txt"));
}

class ConvertTest : public ExtractFixture {
protected:
    // A fixed time, so every renamed file is "<business>_12.14.26_10.20.30" with the layout's
    // extension.
    const QDateTime when{QDate(2026, 12, 14), QTime(10, 20, 30)};
    ConversionResult convert(const QString& bulk, BulkLayout layout = BulkLayout::Csv,
                             const QString& business = QStringLiteral("Corner Shop"))
    {
        // A new Stock on the fixture's places for each call: nothing carries over between
        // conversions except what is already in the files.
        return Stock(places).convert(layout, bulk, business, when);
    }
};

TEST_F(ConvertTest, AppendsTheRecordsAndRenamesTheBulkFileInItsFolder)
{
    // The heading's trailing comma and the second line's missing one show that a trailing
    // separator changes nothing.
    const QString bulk = writeFile(QStringLiteral("in/bulk.csv"),
                                   "Batch No.,Network,Denomination,Serial No.,PIN,\r\n"
                                   "B1,MTN,100.00,1111222233334444,98765432109876543,\r\n"
                                   "B1,MTN,100.00,1111222233334445,98765432109876544\r\n");
    const auto r = convert(bulk);
    // The streamed text is only built when the assertion fails, that is, when a refusal is
    // present.
    ASSERT_FALSE(r.refusal) << r.refusal->text.toStdString();
    EXPECT_EQ(r.records, 2);
    // The heading gives no record, and the stock keeps the five fields without the trailing comma.
    EXPECT_EQ(Lines(places.staging), (QList<QByteArray>{"B1,MTN,100.00,1111222233334444,98765432109876543",
                                                        "B1,MTN,100.00,1111222233334445,98765432109876544"}));
    // The stock holds PINs, so it must be readable and writable by its owner alone.
    EXPECT_EQ(Mode(places.staging), 0600);
    EXPECT_FALSE(QFile::exists(bulk));
    // The renamed file stays in the bulk file's own folder "in/" and takes the business name and
    // the fixed time.
    EXPECT_EQ(r.renamedTo, file(QStringLiteral("in/Corner Shop_12.14.26_10.20.30.csv")));
    EXPECT_TRUE(QFile::exists(r.renamedTo));
}

TEST_F(ConvertTest, TwoFilesAccumulateInTheirOrder)
{
    // A stock line plus a comma is a valid CSV bulk line, so vouchers from SerialFor and PinFor
    // can feed both stock and bulk files.
    const QString a =
        writeFile(QStringLiteral("a.csv"), StagingLine("MTN", 100, SerialFor("MTN", 1), PinFor("MTN", 1)) + ",\n");
    const QString b =
        writeFile(QStringLiteral("b.csv"), StagingLine("MTN", 100, SerialFor("MTN", 2), PinFor("MTN", 2)) + ",\n");
    // Different business names give the two renamed files different names; with one name and the
    // fixed time the second rename would hit the first file.
    ASSERT_FALSE(convert(a, BulkLayout::Csv, QStringLiteral("one")).refusal);
    ASSERT_FALSE(convert(b, BulkLayout::Csv, QStringLiteral("two")).refusal);
    const auto lines = Lines(places.staging);
    // The second file appends after the first and does not replace it.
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
    // LF, CR LF, lone CR, and a byte order mark before CR LF with no final line end: four files
    // that must all give the same two records.
    for (const QByteArray& text :
         {a + "\n" + b + "\n", a + "\r\n" + b + "\r\n", a + "\r" + b + "\r", "\xEF\xBB\xBF" + a + "\r\n" + b}) {
        // Each file starts from an empty stock; otherwise the second pass would find its records
        // already in stock and set them aside.
        QFile::remove(places.staging);
        const QString bulk = writeFile(QStringLiteral("bulk%1.csv").arg(n), text);
        // n gives each conversion its own bulk file and business name, so no rename meets an
        // earlier renamed file.
        ASSERT_FALSE(convert(bulk, BulkLayout::Csv, QStringLiteral("shop%1").arg(n++)).refusal);
        seen.append(Lines(places.staging));
    }
    // All four readings must equal the two lines exactly, with no stray CR and no marker bytes
    // left at the start of the first record.
    for (const auto& lines : seen) EXPECT_EQ(lines, (QList<QByteArray>{a, b}));
}

struct BadFile {
    const char* name;
    QByteArray bytes;
    // A fragment the refusal text must contain.
    const char* says;
};

// Combines the file-based fixture with a BadFile parameter.
class ConvertBadFileTest : public ConvertTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(ConvertBadFileTest, IsRefusedWithNothingAppendedAndTheFileKept)
{
    // A stock that already holds one record, so the test can tell "nothing appended" apart from
    // "stock rewritten empty".
    writeStaging({StagingLine("MTN", 100, SerialFor("MTN", 9), PinFor("MTN", 9))});
    const QByteArray before = ReadAll(places.staging);
    const QString bulk = writeFile(QStringLiteral("bulk.csv"), GetParam().bytes);
    const auto r = convert(bulk);
    ASSERT_TRUE(r.refusal);
    EXPECT_TRUE(r.refusal->text.contains(QString::fromLatin1(GetParam().says))) << r.refusal->text.toStdString();
    // The stock is compared byte for byte, so even a partial append of the lines before the bad
    // one fails.
    EXPECT_EQ(ReadAll(places.staging), before);
    // A refused file keeps its name, so the user can correct it and convert it again.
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
                              "Line 1 of"},
                      BadFile{"OnlyAHeadingAndATotal",
                              "Batch No.,Network,Denomination,Serial No.,PIN\r\nTotal,,,,12\r\n",
                              "holds no PIN record: its lines are blank, headings without digits, or totals"},
                      BadFile{"ShortSerialAndPinAreNamed", "a,b,c,d,e\r\nB1,GLO,100.00,12345,67890,\r\n",
                              "Line 2 of"},
                      BadFile{"RecordWithFourFields",
                              "B1,MTN,100.00,1111222233334444,98765432109876543,\r\n"
                              ",,,,MTN100.00 1111222233334444 98765432109876543 and more\r\n",
                              "Line 2 of"}),
    [](const auto& info) { return std::string(info.param.name); });

// Identical file name, business and fixed time make the rename target one that already exists.
TEST_F(ConvertTest, ARenameOntoAnExistingNameAppendsNothing)
{
    const QString bulk =
        writeFile(QStringLiteral("bulk.csv"), StagingLine("MTN", 100, SerialFor("MTN", 1), PinFor("MTN", 1)) + ",\r\n");
    // The existing file must come through byte for byte, so a clash is found before anything is
    // moved or written.
    writeFile(QStringLiteral("Corner Shop_12.14.26_10.20.30.csv"), "someone else's file");
    const auto r = convert(bulk);
    ASSERT_TRUE(r.refusal);
    EXPECT_EQ(r.refusal->icon, MsgIcon::Critical);
    // Not even an empty stock file may be created: the clash is found before the stock is touched.
    EXPECT_FALSE(QFile::exists(places.staging));
    EXPECT_TRUE(QFile::exists(bulk));
    EXPECT_EQ(ReadAll(file(QStringLiteral("Corner Shop_12.14.26_10.20.30.csv"))), QByteArray("someone else's file"));
}

TEST_F(ConvertTest, ABusinessNameThatCouldSteerThePathIsRefused)
{
    const QString bulk =
        writeFile(QStringLiteral("bulk.csv"), StagingLine("MTN", 100, SerialFor("MTN", 1), PinFor("MTN", 1)) + ",\r\n");
    // A parent step, a slash and a name of blanks; each refusal points the user at the business
    // name field.
    for (const char* bad : {"../evil", "a/b", "   "}) {
        const auto r = convert(bulk, BulkLayout::Csv, QString::fromLatin1(bad));
        ASSERT_TRUE(r.refusal) << bad;
        EXPECT_EQ(r.refusal->focus, ExtractField::Business);
    }
    EXPECT_TRUE(QFile::exists(bulk));
    EXPECT_FALSE(QFile::exists(places.staging));
    // Only the original CSV remains in the folder, so no renamed copy was made under any of the
    // bad names.
    EXPECT_EQ(QDir(folder()).entryList({QStringLiteral("*.csv")}), QStringList{QStringLiteral("bulk.csv")});
}

TEST_F(ConvertTest, AStagingFolderThatCannotBeWrittenLeavesTheBulkFileAlone)
{
    const QString bulk =
        writeFile(QStringLiteral("bulk.csv"), StagingLine("MTN", 100, SerialFor("MTN", 1), PinFor("MTN", 1)) + ",\r\n");
    // A plain file whose name is then used as the stock's folder, so the stock cannot be created
    // under it.
    writeFile(QStringLiteral("notafolder"), "x");
    // The staging path is moved under that file only for this test.
    places.staging = file(QStringLiteral("notafolder/aPins.txt"));
    const auto r = convert(bulk);
    ASSERT_TRUE(r.refusal);
    // A failure to write the stock is Critical, and the bulk file must keep its name so it can be
    // converted later.
    EXPECT_EQ(r.refusal->icon, MsgIcon::Critical);
    EXPECT_TRUE(QFile::exists(bulk));
}

TEST_F(ConvertTest, TxtFileBecomesRecordsWithAnEmptyBatch)
{
    // A batch made only of digits with leading zeros, and a trailing tab on each line.
    const QString bulk = writeFile(QStringLiteral("bulk.txt"),
                                   "1\t0000012345\tMTN\t100.00\t1111222233334444\t98765432109876543\t\r\n"
                                   "2\t0000012345\tMTN\t100.00\t1111222233334445\t98765432109876544\t\r\n");
    const auto r = convert(bulk, BulkLayout::Txt);
    ASSERT_FALSE(r.refusal) << r.refusal->text.toStdString();
    EXPECT_EQ(r.records, 2);
    // Each TXT record becomes two stock lines, its number with the marker text and then the record
    // with its batch left empty, as StockText's test shows for one record.
    EXPECT_EQ(Lines(places.staging), (QList<QByteArray>{"1,VORNA", ",MTN,100.00,1111222233334444,98765432109876543",
                                                        "2,VORNA", ",MTN,100.00,1111222233334445,98765432109876544"}));
    // The renamed file keeps the layout's extension.
    EXPECT_TRUE(r.renamedTo.endsWith(QStringLiteral(".txt")));
}

}  // namespace

namespace {

TEST_F(ConvertTest, AFolderOrAPipeIsNoBulkFile)
{
    // A folder named like a CSV file.
    QDir().mkpath(file(QStringLiteral("afolder.csv")));
    auto r = convert(file(QStringLiteral("afolder.csv")));
    ASSERT_TRUE(r.refusal);
    EXPECT_TRUE(r.refusal->text.contains(QStringLiteral("is not a file")));
    // QFile::encodeName gives the bytes the system call expects for the path.
    const QByteArray fifo = QFile::encodeName(file(QStringLiteral("pipe.csv")));
    // A POSIX named pipe. Opening one for reading blocks until a writer appears, so this test only
    // finishes if the conversion refuses the pipe without waiting for one.
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    r = convert(file(QStringLiteral("pipe.csv")));
    ASSERT_TRUE(r.refusal);
    // Neither refusal may create the stock.
    EXPECT_FALSE(QFile::exists(places.staging));
}

}  // namespace

namespace {

// ---- A PIN under two serials ----

// Stock, record and bulk lines by number: MTN 100 with SerialFor(s), PinFor(p).
struct Voucher {
    // Numbers passed to SerialFor and PinFor for MTN: equal numbers in two Vouchers mean the same
    // serial or the same PIN.
    int serial, pin;
};

struct RepeatCase {
    // Names the generated test; PrintTo prints only this.
    const char* name;
    // Written to the stock before conversion; a PIN may appear twice here on purpose.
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
    // The MTN N100 stock line for a voucher; with a trailing comma it also serves as a bulk line.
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
    // Builds the stock; one PIN under two serials in the case's stock is allowed only when
    // flagged.
    for (Voucher v : c.stock) {
        stock << line(v);
        // A fixture flag, raised only when the case's own stock repeats a PIN, as
        // AnExactRepeatOfAPinHeldUnderTwoSerials does.
        if (stockPins.contains(v.pin)) pinTwiceOnPurpose = true;
        stockPins.insert(v.pin);
    }
    // An empty case stock leaves the stock file absent rather than empty.
    if (!stock.isEmpty()) writeStaging(stock);
    QByteArray record;
    // Extracted PINs are recorded with their network, serial and PIN, so a clash can be found by
    // PIN as well as by serial.
    for (Voucher v : c.extracted) record += RecordLine("MTN", SerialFor("MTN", v.serial), PinFor("MTN", v.pin));
    // A serial alone on its line, with no PIN; such a record still marks the serial as extracted.
    for (int s : c.extractedBare) record += SerialFor("MTN", s) + '\n';
    if (!record.isEmpty()) writeFile(QStringLiteral("aPins.extracted"), record);
    QByteArray text = "Batch No.,Network,Denomination,Serial No.,PIN,\r\n";
    for (Voucher v : c.bulk) text += line(v) + ",\r\n";
    const QString bulk = writeFile(QStringLiteral("in/bulk.csv"), text);
    const QByteArray stockBefore = ReadAll(places.staging);

    const auto r = convert(bulk);
    // An empty says means the file must convert, possibly with some lines set aside.
    if (!*c.says) {
        ASSERT_FALSE(r.refusal) << r.refusal->text.toStdString();
        // Set-aside lines are exact repeats and are not counted as records; for example, three
        // lines with one set aside give 2.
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
    // %1 becomes the bulk file's path in native form and %2 the serial of voucher 9, the one every
    // stock and extracted case uses, so an expected message names both exactly.
    const QString says = QString::fromLatin1(c.says)
                             .replace(QStringLiteral("%1"), QDir::toNativeSeparators(bulk))
                             .replace(QStringLiteral("%2"), QString::fromLatin1(SerialFor("MTN", 9)));
    // startsWith: the message may go on, but its opening must name the line and the clash.
    EXPECT_TRUE(r.refusal->text.startsWith(says)) << r.refusal->text.toStdString() << "\nnot\n" << says.toStdString();
    // A refusal names the serial that clashed and never the PIN.
    EXPECT_FALSE(r.refusal->text.contains(QString::fromLatin1(PinFor("MTN", 9))));
    // A refusal leaves the stock, the extracted record and the bulk file untouched.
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
        // Heading first, so voucher first + k stands on line k + 2.
        QByteArray text = "Batch No.,Network,Denomination,Serial No.,PIN,\r\n";
        for (int i = first; i < first + count; ++i)
            text += StagingLine("MTN", 100, SerialFor("MTN", i), PinFor("MTN", i)) + ",\r\n";
        return text;
    }
    // Extracts an MTN card (left to ExtractRequest's own default network) of the given amount; the
    // business name and date stay fixed.
    ExtractResult extract(int amount, qint64 quantity)
    {
        // Only these fields are set, so every call asks for the same network and differs only in
        // amount and quantity.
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
        // The stock part: each stock line that splits as a record counts its PIN once.
        QMap<QByteArray, int> seen;
        for (const QByteArray& l : Lines(places.staging))
            if (const auto f = SplitRecord(CleanLine(l))) ++seen[f->pin];
        // Each extract file's records count too; a PIN counted twice anywhere means a voucher
        // could be sold twice.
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
    // 50 then 10 are extracted, which the later message shows are vouchers 1 to 60, taken in stock
    // order.
    ASSERT_FALSE(extract(100, 10).refusal);
    const QByteArray stockBefore = ReadAll(places.staging);
    // 100 − 50 − 10 = 40 records left: vouchers 61 to 100.
    ASSERT_EQ(Lines(places.staging).size(), 40);

    const QString again = writeFile(QStringLiteral("in/again.csv"), bulkOf(1, 100));
    const auto r = convert(again, BulkLayout::Csv, QStringLiteral("again"));
    ASSERT_TRUE(r.refusal);
    EXPECT_EQ(r.refusal->text,
              QStringLiteral("100 PIN(s) of %1 were set aside: already in the stock (lines 62-101); extracted before "
                             "(lines 2-61). The file holds no other PIN: nothing was converted.")
                  .arg(QDir::toNativeSeparators(again)));
    EXPECT_EQ(ReadAll(places.staging), stockBefore);
    EXPECT_TRUE(QFile::exists(again));

    // No N200 card was ever stocked, so this is refused with the general "not found" text.
    const auto n200 = extract(200, 10);
    ASSERT_TRUE(n200.refusal);
    EXPECT_EQ(n200.refusal->text, QStringLiteral("No PIN of the chosen network and amount was found."));
    // The 40 left are extracted, none of them doubled by the second file.
    const auto n100 = extract(100, 40);
    ASSERT_FALSE(n100.refusal) << n100.refusal->text.toStdString();
    EXPECT_EQ(
        n100.message(),
        QStringLiteral("40 Pins extracted successfully.\r\n\r\nSaved as %1").arg(QDir::toNativeSeparators(n100.file)));
    const auto seen = census();
    // 100 distinct PINs, each counted once between the stock and the extract files.
    EXPECT_EQ(seen.size(), 100);
    for (auto it = seen.cbegin(); it != seen.cend(); ++it) EXPECT_EQ(it.value(), 1) << it.key().constData();
}

TEST_F(SeenBeforeTest, OnlyTheNewLinesOfAFileSeenBeforeJoinTheStock)
{
    // Vouchers 1 to 20 converted; then 1 to 10 extracted, leaving 11 to 20 in stock.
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
    // Takes every record now in stock: the 10 old ones and the 10 new ones.
    const auto all = extract(100, 20);
    ASSERT_FALSE(all.refusal) << all.refusal->text.toStdString();
    // The extraction found nothing to drop, so the conversion let in no repeat and no clash.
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
    // The stock written by hand, with a blank before and a tab plus CR LF after, so the clash
    // message must name a serial taken from a cleaned line.
    writeFile(QStringLiteral("aPins.txt"),
              " " + StagingLine("MTN", 100, SerialFor("MTN", 9), PinFor("MTN", 9)) + "\t\r\n");
    // Voucher 9's PIN under serial 10: a PIN clash with the padded stock line.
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
    // The network the earlier extraction was recorded under.
    QByteArray extracted;  // the network of the PIN extracted before: serial 7, PIN 7
    QByteArray network;    // the bulk line's network
    // Voucher numbers for the first bulk line; the second bulk line is always voucher 30, which
    // clashes with nothing.
    int serial, pin;
    const char* says;  // "" when converted
};

void PrintTo(const NetworkCase& c, std::ostream* os) { *os << c.name; }

class ConvertNetworkTest : public ConvertTest, public ::testing::WithParamInterface<NetworkCase> {};

TEST_P(ConvertNetworkTest, KeysTheSerialByNetworkAndThePinByNothing)
{
    const NetworkCase& c = GetParam();
    // PINs every network of the case sells: 16 digits (MTN and AIRTEL), 15 (9MOBILE).
    const auto pin = [&c](int n) { return PinFor(c.network == "ETISALAT" ? "9MOBILE" : "AIRTEL", n); };
    // The earlier extraction: serial 7, PIN 7, under c.extracted.
    writeFile(QStringLiteral("aPins.extracted"), RecordLine(c.extracted, SerialFor("MTN", 7), pin(7)));
    const QString bulk = writeFile(QStringLiteral("bulk.csv"),
                                   StagingLine(c.network, 100, SerialFor("MTN", c.serial), pin(c.pin)) + ",\r\n" +
                                       StagingLine(c.network, 100, SerialFor("MTN", 30), pin(30)) + ",\r\n");
    const auto r = convert(bulk);
    if (!*c.says) {
        ASSERT_FALSE(r.refusal) << r.refusal->text.toStdString();
        // Both lines convert, so no clash was seen.
        EXPECT_EQ(r.records, 2);
        return;
    }
    ASSERT_TRUE(r.refusal);
    EXPECT_TRUE(r.refusal->text.contains(QString::fromLatin1(c.says))) << r.refusal->text.toStdString();
}

// Serial 7 under AIRTEL is not MTN's serial 7, but serial 7 under MTN with another PIN clashes;
// ETISALAT is taken to be the same network as 9MOBILE; and PIN 7 under serial 8 clashes whatever
// the network.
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
    // The heading is the first line, so card i stands on line i + 1.
    QByteArray bulk = "S/N\tBatch\tNetwork\tDenomination\tSerial\tPIN\r\n";
    QSet<QByteArray> pins;
    for (int i = 1; i <= 4; ++i) {
        // The batch stands again inside line 3's serial; a short batch runs into nothing.
        const QByteArray batch = i <= 2 ? "1000000010" : i == 3 ? "1000000010" : "B0001";
        const QByteArray serial = i == 3 ? "1000000010000002" : SerialFor("MTN", i);
        const QByteArray pin = i == 3 ? "77835555000123456" : PinFor("MTN", i);
        pins.insert(pin);
        // Each line ends in a tab before CR LF, like the dealer's TXT lines above.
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
    // Each PIN in stock exactly once, none lost to the batch standing inside a serial.
    EXPECT_EQ(stocked, pins);
}

struct LostLineCase {
    const char* name;
    BulkLayout layout;
    QByteArray bytes;
    // The fragment the refusal must contain, usually the line number.
    const char* says;
};

class ConvertLostLineTest : public ConvertTest, public ::testing::WithParamInterface<LostLineCase> {};

// A line that holds digits but would give no record is named by its number,
// and nothing is converted: no PIN is left behind in silence.
TEST_P(ConvertLostLineTest, IsNamedAndNothingIsConverted)
{
    // A stock with one record, compared byte for byte after the refusal.
    writeStaging({StagingLine("MTN", 100, SerialFor("MTN", 9), PinFor("MTN", 9))});
    const QByteArray before = ReadAll(places.staging);
    // The ".in" extension shows the layout comes from the argument, not from the file name.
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
        writeFile(QStringLiteral("bulk.txt"), "B0001\tMTN\t100.00\t1111222233334444\t98765432109876543\r\n");
    const auto r = convert(bulk, BulkLayout::Txt);
    ASSERT_TRUE(r.refusal);
    // The whole sentence: line number, path, the line's own reason, and what the user should do
    // next.
    EXPECT_EQ(r.refusal->text, QStringLiteral("Line 1 of %1 holds digits but gives no PIN record the extractor sells: "
                                              "its first field is not the line's number. Nothing was converted: put "
                                              "the line right, or ask the dealer for the file again, and convert it "
                                              "again.")
                                   .arg(QDir::toNativeSeparators(bulk)));
}

}  // namespace

namespace {

// ---- The dealer lines a shop met ----

class DealerLineTest : public ConvertTest {
protected:
    // Like SeenBeforeTest's helper, but with the network chosen, so AIRTEL, GLO and 9MOBILE cards
    // can be extracted.
    ExtractResult extract(ExtractNetwork network, int amount, qint64 quantity)
    {
        ExtractRequest r;
        r.network = network;
        r.denomination = QString::number(amount);
        r.quantity = quantity;
        r.business = QStringLiteral("kiosk");
        r.today = QDate(2026, 12, 14);
        return Stock(places).extract(r);
    }
};

// A TXT line whose tabs became spaces, between good lines: the file is
// refused naming the line and why, and neither the stock nor the file moves.
TEST_F(DealerLineTest, ATxtLineWhoseTabsBecameSpacesRefusesTheFile)
{
    // A stock record kept only to prove the stock is left unchanged.
    writeStaging({StagingLine("MTN", 100, SerialFor("MTN", 9), PinFor("MTN", 9))});
    const QByteArray before = ReadAll(places.staging);
    const QString bulk = writeFile(QStringLiteral("in/bulk.txt"),
                                   "1\tBATCH00001\tMTN\t100.00\t1000000010000001\t77835555000123451\r\n"
                                   "2\tBATCH00001\tMTN\t100.00\t1000000010000002\t77835555000123452\r\n"
                                   "3 BATCH00001 MTN 100.00 1000000010000003 77835555000123453\r\n"
                                   "4\tBATCH00001\tMTN\t100.00\t1000000010000004\t77835555000123454\r\n");
    const auto r = convert(bulk, BulkLayout::Txt);
    ASSERT_TRUE(r.refusal);
    EXPECT_EQ(r.refusal->text, QStringLiteral("Line 3 of %1 holds digits but gives no PIN record the extractor sells: "
                                              "its fields are separated by spaces, not tabs. Nothing was converted: "
                                              "put the line right, or ask the dealer for the file again, and convert "
                                              "it again.")
                                   .arg(QDir::toNativeSeparators(bulk)));
    EXPECT_EQ(ReadAll(places.staging), before);
    EXPECT_TRUE(QFile::exists(bulk));
    // No renamed copy appears beside the bulk file.
    EXPECT_EQ(QDir(file(QStringLiteral("in"))).entryList(QDir::Files), QStringList{QStringLiteral("bulk.txt")});
}

// A CSV line with an empty column, and the heading as the README gives it:
// every PIN reaches the stock and the extract file with all its digits.
TEST_F(DealerLineTest, AnEmptyColumnLosesNoDigit)
{
    // Four places an empty column may fall: after the network, before the PIN, before the PIN with
    // a trailing comma, and on short AIRTEL and 9MOBILE cards.
    const QString bulk = writeFile(QStringLiteral("in/bulk.csv"),
                                   "Batch No.,Network,Denomination,Serial No.,,PIN\r\n"
                                   "BATCH1,MTN,,100.00,1000000030000000,39825979190748337\r\n"
                                   "BATCH1,MTN,100.00,1000000030000001,,39825979190748338\r\n"
                                   "BATCH1,AIRTEL,100.00,20000000000001,,1234567890123456,\r\n"
                                   "BATCH1,9MOBILE,100.00,50000000001,,123456789012345\r\n");
    const auto r = convert(bulk);
    ASSERT_FALSE(r.refusal) << r.refusal->text.toStdString();
    EXPECT_EQ(r.records, 4);
    // The empty columns are gone from every stock line, and serials and PINs keep all their
    // digits, including the 14-digit AIRTEL and 11-digit 9MOBILE serials.
    EXPECT_EQ(Lines(places.staging), (QList<QByteArray>{"BATCH1,MTN,100.00,1000000030000000,39825979190748337",
                                                        "BATCH1,MTN,100.00,1000000030000001,39825979190748338",
                                                        "BATCH1,AIRTEL,100.00,20000000000001,1234567890123456",
                                                        "BATCH1,9MOBILE,100.00,50000000001,123456789012345"}));
    const auto mtn = extract(ExtractNetwork::Mtn, 100, 2);
    ASSERT_FALSE(mtn.refusal) << mtn.refusal->text.toStdString();
    // The MTN extract line joins serial and PIN with no separator, so one lost or extra digit in
    // either would shift everything after it.
    EXPECT_EQ(Lines(mtn.file), (QList<QByteArray>{"100000003000000039825979190748337000000100DP",
                                                  "100000003000000139825979190748338000000100DP"}));
    const auto airtel = extract(ExtractNetwork::Airtel, 100, 1);
    ASSERT_FALSE(airtel.refusal) << airtel.refusal->text.toStdString();
    // AIRTEL and 9MOBILE extract lines start with the PIN, then the serial, separated by commas.
    EXPECT_TRUE(Lines(airtel.file).front().startsWith("1234567890123456,20000000000001,"));
    const auto nine = extract(ExtractNetwork::NineMobile, 100, 1);
    ASSERT_FALSE(nine.refusal) << nine.refusal->text.toStdString();
    EXPECT_TRUE(Lines(nine.file).front().startsWith("123456789012345,50000000001,"));
}

// Quoted fields: one record a card, and each of them found by the extraction.
TEST_F(DealerLineTest, AQuotedFileGivesOneRecordACard)
{
    // The heading is quoted too, and still gives no record.
    QByteArray text = "\"Batch No.\",\"Network\",\"Denomination\",\"Serial No.\",\"PIN\"\r\n";
    for (int i = 1; i <= 6; ++i)
        text += "\"B1\",\"MTN\",\"100.00\",\"" + SerialFor("MTN", i) + "\",\"" + PinFor("MTN", i) + "\"\r\n";
    const auto r = convert(writeFile(QStringLiteral("in/bulk.csv"), text));
    ASSERT_FALSE(r.refusal) << r.refusal->text.toStdString();
    EXPECT_EQ(r.records, 6);
    const auto e = extract(ExtractNetwork::Mtn, 100, 6);
    ASSERT_FALSE(e.refusal) << e.refusal->text.toStdString();
    // All six cards are found by the extraction, so quoting left no quote marks in any stock
    // field.
    EXPECT_EQ(e.written, 6);
}

// GLO and 9MOBILE TXT files in the README's layout convert, and their PINs
// are extracted whole.
TEST_F(DealerLineTest, GloAndNineMobileTxtFilesConvertAndExtract)
{
    QByteArray text = "S/N\tBatch\tNetwork\tDenomination\tSerial\tPIN\r\n";
    for (int i = 1; i <= 3; ++i)
        text += QByteArray::number(i) + "\tBATCH00001\tGLO\t100.00\t" + SerialFor("GLO", i) + '\t' + PinFor("GLO", i) +
                "\r\n";
    for (int i = 4; i <= 6; ++i)
        text += QByteArray::number(i) + "\tBATCH00001\t9MOBILE\t100.00\t" + SerialFor("9MOBILE", i) + '\t' +
                PinFor("9MOBILE", i) + "\r\n";
    const auto r = convert(writeFile(QStringLiteral("in/bulk.txt"), text), BulkLayout::Txt);
    ASSERT_FALSE(r.refusal) << r.refusal->text.toStdString();
    EXPECT_EQ(r.records, 6);
    const auto glo = extract(ExtractNetwork::Glo, 100, 3);
    ASSERT_FALSE(glo.refusal) << glo.refusal->text.toStdString();
    const auto nine = extract(ExtractNetwork::NineMobile, 100, 3);
    ASSERT_FALSE(nine.refusal) << nine.refusal->text.toStdString();
    QSet<QByteArray> pins;
    // Reads back every extract file the fixture finds, using ReadExtractRecord, the reader for
    // extract lines.
    for (const QString& f : extractFiles())
        for (const QByteArray& line : Lines(f))
            if (const auto rec = ReadExtractRecord(line)) pins.insert(rec->pin);
    QSet<QByteArray> expected;
    for (int i = 1; i <= 3; ++i) expected.insert(PinFor("GLO", i));
    for (int i = 4; i <= 6; ++i) expected.insert(PinFor("9MOBILE", i));
    // Three GLO and three 9MOBILE PINs, whole; no PIN was cut to fit the record length.
    EXPECT_EQ(pins, expected);
}

// ---- A seeded round of damaged dealer files ----

// What may happen to a dealer's line on its way to the shop: damage that
// keeps its fields readable, damage after which the line must be refused,
// and damage to a field whose outcome its network's cards decide.
enum class Damage {
    // The kinds from EmptyColumn to Grouped keep the line readable; the order matters, because
    // kKeptKinds and Refused split the list by position.
    EmptyColumn,
    Quotes,
    Blanks,
    TrailingMark,
    NoBatch,
    BatchOfDigits,
    // The conversion must join the groups back into the plain digits.
    Grouped,  // serial and PIN written in groups, as cards print them: joined
    // refused:
    SpacesForSeparators,
    OneSeparatorASpace,
    Semicolons,
    BlankInsideThePin,
    ColumnMore,
    ENotation,
    ThreeDecimals,
    OneDecimal,
    CurrencyWord,
    AnAmountNotSold,
    NetworkAndAmountSwapped,
    ANetworkNotSold,
    // decided by the network's cards:
    SerialAndPinSwapped,
    LeadingZeroDropped,
    PinDigitMore,
    PinDigitLess,
    SerialDigitMore,
    SerialDigitLess,
};
// 7: the kinds before SpacesForSeparators.
constexpr int kKeptKinds = int(Damage::SpacesForSeparators);
// 25 kinds in all, the size of the tally arrays.
constexpr int kDamageKinds = int(Damage::SerialDigitLess) + 1;
// Kinds 7 to 18; the network-decided kinds from 19 on are not refused by themselves.
bool Refused(Damage d) { return d >= Damage::SpacesForSeparators && d < Damage::SerialAndPinSwapped; }

// What each network's cards hold, {serial digits (0: any), PIN digits}, as
// the shop knows them.
bool AShopsCard(const QByteArray& key, qsizetype serial, qsizetype pin)
{
    // MTN allows serial/PIN lengths 16/16, 16/17 and 17/17; a 17-digit serial with a 16-digit PIN
    // is the pair a swap of a 16/17 card leaves.
    if (key == "MTN") return (serial == 16 && (pin == 16 || pin == 17)) || (serial == 17 && pin == 17);
    // AIRTEL and key "9" accept any serial length; only the PIN length is checked.
    if (key == "AIRTEL") return serial > 0 && pin == 16;
    if (key == "9") return serial > 0 && pin == 15;
    // Every other key, in practice GLO, needs 15 and 15.
    return serial == 15 && pin == 15;  // GLO
}

// One voucher as the file holds it: network key, serial, PIN and face value; the same type holds
// what the stock and extract files give back, for comparison.
struct Generated {
    QByteArray key, serial, pin;
    qint64 amount = 0;
    friend bool operator<(const Generated& a, const Generated& b)
    {
        // Sorting by serial first puts lists from the generator and from the files in the same
        // order, so whole lists can be compared.
        return std::tie(a.serial, a.pin, a.key, a.amount) < std::tie(b.serial, b.pin, b.key, b.amount);
    }
    // Defaulted equality over all four fields, which ASSERT_EQ on the sorted lists needs.
    friend bool operator==(const Generated&, const Generated&) = default;
};

// Several names for one network fold to one key: "ETISALAT", "Emts Nigeria" and "9MOBILE" all
// become "9", as does any name that does not start with MTN, AIRTEL or GLO.
QByteArray KeyOf(const QByteArray& network)
{
    const QByteArray upper = network.toUpper();
    return upper.startsWith("MTN") ? "MTN" : upper.startsWith("AIRTEL") ? "AIRTEL" : upper.startsWith("GLO") ? "GLO" : "9";
}

// In groups of 3 to 5 digits, separated by `sep`.
QByteArray InGroups(const QByteArray& digits, char sep)
{
    QByteArray out;
    qsizetype at = 0;
    while (digits.size() - at > 5) {
        // Takes 4 unless that would leave fewer than 3, i.e. when 6 remain, so no group is shorter
        // than 3 or longer than 5. For 17 digits: 4-4-4-5; for 16: 4-4-4-4; for 10: 4-3-3.
        const qsizetype g = digits.size() - at - 4 >= 3 ? 4 : 3;
        out += digits.mid(at, g) + sep;
        at += g;
    }
    // The remaining 3 to 5 digits, or the whole text if it was 5 digits or fewer.
    return out + digits.mid(at);
}

// Every line of a damaged file that holds a digit either reaches the stock
// with the file's own serial and PIN, digit for digit, at its face value,
// and is extracted so; or the file is refused naming its first line that
// cannot, with the stock unchanged: compared with the vouchers the files
// were made from and what a shop knows of each network's cards, never with
// what the conversion read.
TEST_F(ConvertTest, ASeededRoundOfDamagedDealerFilesKeepsEveryDigitOrNamesTheLine)
{
    // A fixed seed, so every run meets the same 400 files and a failure can be reproduced.
    QRandomGenerator random(55);
    // Six spellings that fold into four keys; ETISALAT and "Emts Nigeria" must be read as 9MOBILE.
    static const char* const networks[] = {"MTN", "AIRTEL", "GLO", "9MOBILE", "ETISALAT", "Emts Nigeria"};
    // Amounts with and without ".00", all of them face values the extractor sells.
    static const char* const amounts[] = {"100.00", "200", "1000.00", "100", "200.00", "500", "750.00", "1500", "400.00"};
    static const char* const ends[] = {"\n", "\r\n", "\r"};
    // Counts used at the end to show the round met both outcomes often enough.
    int refusedRounds = 0, convertedRounds = 0, censusRounds = 0;
    qint64 stockedAll = 0, extractedAll = 0;
    // For each damage kind, how many lines carrying it were refused and how many kept.
    qint64 refusedFor[kDamageKinds] = {}, keptWith[kDamageKinds] = {};
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Each round starts from no stock, so a refused file can be checked by the stock's
        // absence.
        QFile::remove(places.staging);
        const BulkLayout layout = random.bounded(2) ? BulkLayout::Txt : BulkLayout::Csv;
        const char sep = layout == BulkLayout::Csv ? ',' : '\t';
        // One file in four starts with the byte order mark.
        QByteArray text = random.bounded(4) == 0 ? "\xEF\xBB\xBF" : "";
        QList<Generated> made;
        // line counts every line written so far, headings and blank ones included; firstBad is the
        // number of the first line that must be refused, or 0.
        qint64 line = 0, firstBad = 0;
        // 1 to 10 voucher lines per file.
        const int count = 1 + random.bounded(10);
        // One line end a file: a blank line after a CR would join it as CR LF.
        const char* end = ends[random.bounded(3)];
        for (int i = 1; i <= count; ++i) {
            // One time in six a heading, in either layout's form, goes before the line; its line
            // has no digits and gives nothing.
            if (random.bounded(6) == 0) {
                text += random.bounded(2) ? QByteArray("Batch No.,Network,Denomination,Serial No.,,PIN")
                                          : QByteArray("S/N\tBatch\tNetwork\tAmount\tSerial\tPIN");
                text += end;
                ++line;
            }
            // One time in eight a blank line.
            if (random.bounded(8) == 0) {
                text += end;
                ++line;
            }
            const QByteArray network = networks[random.bounded(6)];
            const QByteArray key = KeyOf(network);
            // A card of the network: every one of its kinds, every serial length it takes.
            const int n = round * 100 + i;
            // GLO keeps 15/15; the "9" key keeps a 15-digit PIN and takes a 10- to 13-digit serial
            // below.
            int serialDigits = 15, pinDigits = 15;
            if (key == "MTN") {
                // kind 0 gives 16/16, kind 1 16/17, kind 2 17/17: each MTN card AShopsCard allows.
                const int kind = random.bounded(3);
                serialDigits = kind == 2 ? 17 : 16;
                pinDigits = kind == 0 ? 16 : 17;
            } else if (key == "AIRTEL") {
                serialDigits = 10 + random.bounded(7);
                pinDigits = 16;
            } else if (key == "9") {
                serialDigits = 10 + random.bounded(4);
            }
            // A first digit of 1, 2, 3 or 5 by network; the serial never starts with zero, and the
            // PIN starts with 9 followed by the same digit.
            const char lead = key == "MTN" ? '1' : key == "GLO" ? '3' : key == "AIRTEL" ? '2' : '5';
            Generated g{key, lead + QByteArray::number(n).rightJustified(serialDigits - 1, '0'),
                        "9" + QByteArray(1, lead) + QByteArray::number(n).rightJustified(pinDigits - 2, '0'), 0};
            const QByteArray amount = amounts[random.bounded(int(std::size(amounts)))];
            // The face value the stock must show: "750.00" gives 750 and "200" gives 200.
            g.amount = QByteArray(amount).replace(".00", "").toLongLong();
            QList<Damage> damage;
            // Damage after which a line is refused is rarer, so that whole files still convert.
            for (int d = random.bounded(3); d > 0; --d)
                damage << Damage(random.bounded(8) == 0 ? random.bounded(kKeptKinds, kDamageKinds)
                                                        : random.bounded(kKeptKinds));
            const auto has = [&](Damage d) { return damage.contains(d); };
            // The fields' own damage first: what the file then holds is what must reach the stock.
            QByteArray serialText = g.serial, pinText = g.pin, networkText = network, amountText = amount;
            if (has(Damage::LeadingZeroDropped)) {
                // A serial or PIN that began with a zero, as a spreadsheet leaves it.
                QByteArray& text = random.bounded(2) ? serialText : pinText;
                text = text.mid(1);
            }
            if (has(Damage::PinDigitMore)) pinText += '7';
            if (has(Damage::PinDigitLess)) pinText.chop(1);
            if (has(Damage::SerialDigitMore)) serialText += '7';
            if (has(Damage::SerialDigitLess)) serialText.chop(1);
            // Applied after the digit changes, so a swapped pair carries those changes with it.
            if (has(Damage::SerialAndPinSwapped)) std::swap(serialText, pinText);
            // The record the file now holds, digit for digit.
            const Generated held{key, serialText, pinText, g.amount};
            if (has(Damage::Grouped)) {
                const char by = random.bounded(2) ? '-' : ' ';
                serialText = InGroups(serialText, by);
                pinText = InGroups(pinText, by);
            }
            if (has(Damage::ENotation)) {
                (random.bounded(2) ? serialText : pinText) = random.bounded(2) ? "1.0E+15" : "2.91418E+16";
            }
            if (has(Damage::ThreeDecimals)) amountText = QByteArray::number(g.amount) + ".000";
            if (has(Damage::OneDecimal)) amountText = QByteArray::number(g.amount) + ".0";
            if (has(Damage::CurrencyWord)) amountText = (random.bounded(2) ? "N" : "NGN ") + amountText;
            if (has(Damage::AnAmountNotSold)) amountText = random.bounded(2) ? "50.00" : "0";
            if (has(Damage::ANetworkNotSold)) networkText = random.bounded(2) ? "VISAFONE" : "STARCOMMS";
            if (has(Damage::NetworkAndAmountSwapped)) std::swap(networkText, amountText);
            QList<QByteArray> fields;
            // TXT lines start with the line's number, counting voucher lines only.
            if (layout == BulkLayout::Txt) fields << QByteArray::number(i);
            // Fixed order: batch, network, amount, serial, PIN.
            fields << "BATCH00001" << networkText << amountText << serialText << pinText;
            // Where the batch stands: after the number in TXT, first in CSV.
            const int batchAt = layout == BulkLayout::Txt ? 1 : 0;
            bool quoted = false;
            QByteArray trailing;
            for (Damage d : damage) {
                switch (d) {
                case Damage::EmptyColumn:
                    // Inserts an empty or one-blank field at any position, including before the
                    // first and after the last.
                    fields.insert(random.bounded(int(fields.size()) + 1), random.bounded(2) ? "" : " ");
                    break;
                case Damage::Quotes:
                    quoted = true;
                    break;
                case Damage::Blanks:
                    for (QByteArray& f : fields)
                        if (random.bounded(2)) f = " " + f + "  ";
                    break;
                case Damage::TrailingMark:
                    // A trailing ';' or a trailing separator, added after the whole line.
                    trailing = random.bounded(2) ? ";" : QByteArray(1, sep);
                    break;
                case Damage::NoBatch:
                    // Only removes the batch if it is still in its place; an empty column inserted
                    // before it moves it and leaves it kept.
                    if (fields.size() > batchAt && fields[batchAt] == "BATCH00001") fields.removeAt(batchAt);
                    break;
                case Damage::BatchOfDigits:
                    if (fields.size() > batchAt && fields[batchAt] == "BATCH00001") fields[batchAt] = "2026121400017";
                    break;
                default:
                    break;
                }
            }
            // Splits the PIN field after its seventh character; PINs of 8 characters or fewer are
            // left alone and not refused for this.
            if (has(Damage::BlankInsideThePin))
                for (QByteArray& f : fields)
                    if (f.trimmed() == pinText && pinText.size() > 8)
                        f.replace(pinText, pinText.left(7) + ' ' + pinText.mid(7));
            if (has(Damage::ColumnMore)) fields << "EXTRA1";
            if (quoted)
                for (QByteArray& f : fields)
                    if (random.bounded(3) || f.contains(',')) f = '"' + f.trimmed() + '"';
            QByteArray l;
            QList<qsizetype> between;  // separators between two fields that hold bare text
            for (int k = 0; k < fields.size(); ++k) {
                if (k) {
                    char s = sep;
                    if (has(Damage::SpacesForSeparators)) s = ' ';
                    // Semicolons win when both separator damages are drawn.
                    if (has(Damage::Semicolons)) s = ';';
                    const auto bare = [](const QByteArray& f) {
                        return !f.isEmpty() && f.front() != ' ' && f.front() != '"' && f.back() != ' ' &&
                               f.back() != '"';
                    };
                    // Records the position of a separator only where neither neighbouring field is
                    // empty, blank-edged or quoted.
                    if (s == sep && bare(fields[k - 1]) && bare(fields[k])) between << l.size();
                    l += s;
                }
                l += fields[k];
            }
            // A separator made a space only where two bare fields meet; elsewhere it is no damage.
            bool spaced = false;
            if (has(Damage::OneSeparatorASpace) && !between.isEmpty()) {
                l[between[random.bounded(int(between.size()))]] = ' ';
                spaced = true;
            }
            // A line must be refused if it carries a refusing damage (OneSeparatorASpace only if
            // it was applied), or if its held serial and PIN lengths are not a card of its
            // network.
            const bool refused =
                std::any_of(damage.cbegin(), damage.cend(),
                            [&](Damage d) { return Refused(d) && (d != Damage::OneSeparatorASpace || spaced); }) ||
                (has(Damage::BlankInsideThePin) && pinText.size() > 8) ||
                !AShopsCard(key, held.serial.size(), held.pin.size());
            text += l + trailing + end;
            ++line;
            // Tallies every damage on the line under the line's outcome, so a kept kind on a
            // refused line counts as refused.
            for (Damage d : damage) (refused ? refusedFor : keptWith)[int(d)]++;
            made << held;
            // Only the first line that must be refused is expected in the message.
            if (refused && firstBad == 0) firstBad = line;
        }
        // Every file is named .csv; the layout comes only from the argument.
        const QString bulk = writeFile(QStringLiteral("in/bulk%1.csv").arg(round), text);
        const auto r = convert(bulk, layout, QStringLiteral("shop%1").arg(round));
        if (firstBad) {
            ++refusedRounds;
            ASSERT_TRUE(r.refusal) << text.toStdString();
            // The message names the first bad line, counting headings and blank lines, and the
            // native path.
            EXPECT_TRUE(r.refusal->text.startsWith(QStringLiteral("Line %1 of %2 holds digits but gives no PIN record")
                                                       .arg(firstBad)
                                                       .arg(QDir::toNativeSeparators(bulk))))
                << "line " << firstBad << ": " << r.refusal->text.toStdString() << "\n"
                << text.toStdString();
            // The stock was removed at the start of the round, so any stock file here means
            // something was appended.
            EXPECT_FALSE(QFile::exists(places.staging));
            EXPECT_TRUE(QFile::exists(bulk));
            continue;
        }
        ++convertedRounds;
        ASSERT_FALSE(r.refusal) << r.refusal->text.toStdString() << "\n" << text.toStdString();
        // Every voucher line converts; headings and blank lines add nothing.
        EXPECT_EQ(r.records, made.size());
        // The census of the stock: each record once, digit for digit, at its face value.
        QList<Generated> stocked;
        for (const QByteArray& l : Lines(places.staging))
            if (const QByteArray cleaned = CleanLine(l); IsRecord(cleaned)) {
                const auto f = SplitRecord(cleaned);
                ASSERT_TRUE(f);
                // An amount FaceValue cannot read becomes -1, which matches no voucher.
                stocked << Generated{KeyOf(f->network), f->serial, f->pin, FaceValue(f->amount).value_or(-1)};
            }
        std::sort(made.begin(), made.end());
        std::sort(stocked.begin(), stocked.end());
        // The stock equals the vouchers as the file held them, one for one.
        ASSERT_EQ(stocked, made) << text.toStdString();
        stockedAll += stocked.size();
        // Every fifth file is extracted whole, network by network and amount by amount:
        // the extract files hold the same records, read back as the loading windows read them.
        if (convertedRounds % 5) continue;
        ++censusRounds;
        QMap<std::pair<QByteArray, qint64>, int> asked;
        // One request per network key and face value, asking for as many cards as the file held.
        for (const Generated& g : made) ++asked[{g.key, g.amount}];
        const QStringList before = extractFiles();
        for (auto it = asked.cbegin(); it != asked.cend(); ++it) {
            ExtractRequest e;
            // Key "9" covers 9MOBILE, ETISALAT and "Emts Nigeria".
            e.network = it.key().first == "MTN"      ? ExtractNetwork::Mtn
                        : it.key().first == "AIRTEL" ? ExtractNetwork::Airtel
                        : it.key().first == "GLO"    ? ExtractNetwork::Glo
                                                     : ExtractNetwork::NineMobile;
            e.denomination = QString::number(it.key().second);
            e.quantity = it.value();
            e.business = QStringLiteral("census%1").arg(round);
            e.today = QDate(2026, 12, 14);
            const auto x = Stock(places).extract(e);
            ASSERT_FALSE(x.refusal) << x.refusal->text.toStdString() << "\n" << text.toStdString();
            // Each request is filled in full, so no card went missing from the stock.
            EXPECT_EQ(x.written, it.value());
        }
        QList<Generated> extracted;
        for (const QString& f : extractFiles()) {
            // Files from earlier rounds are skipped; only this round's extract files are read.
            if (before.contains(f)) continue;
            for (const QByteArray& l : Lines(f)) {
                const auto rec = ReadExtractRecord(l);
                ASSERT_TRUE(rec) << l.constData();
                extracted << Generated{KeyOf(rec->network.toLatin1()), rec->serial, rec->pin, rec->amount.toLongLong()};
            }
        }
        std::sort(extracted.begin(), extracted.end());
        // The extract files give back exactly the vouchers the file was made from; made was sorted
        // before the stock comparison.
        EXPECT_EQ(extracted, made) << text.toStdString();
        extractedAll += extracted.size();
    }
    // Both outcomes were met often, and every kind of damage both ways where it can go both ways.
    EXPECT_GT(refusedRounds, 50);
    EXPECT_GT(convertedRounds, 50);
    EXPECT_GT(censusRounds, 10);
    qint64 keptDecided = 0;
    for (int d = 0; d < kDamageKinds; ++d) {
        // Every damage kind must appear at least once.
        EXPECT_GT(refusedFor[d] + keptWith[d], 0) << "damage " << d;
        // Kept kinds must have been kept at least once; refusing and network-decided kinds must
        // have been refused at least once.
        if (d < kKeptKinds) {
            EXPECT_GT(keptWith[d], 0) << "damage " << d;
        } else {
            EXPECT_GT(refusedFor[d], 0) << "damage " << d;
        }
        // Network-decided damage that still converted, such as an MTN 16/17 card losing a PIN
        // digit to become 16/16, which AShopsCard accepts.
        if (!Refused(Damage(d)) && d >= kKeptKinds) keptDecided += keptWith[d];
    }
    EXPECT_GT(keptDecided, 10);
    // What the round met, for whoever reads the test's output.
    std::printf("census: %d files refused at their first bad line, %d converted (%lld PINs stocked digit for digit); "
                "%d of them extracted whole (%lld PINs read back from the extract files)\n",
                refusedRounds, convertedRounds, static_cast<long long>(stockedAll), censusRounds,
                static_cast<long long>(extractedAll));
}

}  // namespace
