/*
 * Tests reading numbers from text. NumericValue reads a leading signed decimal, skipping blanks
 * among its characters, stops at the first other character, and gives 0 when no digit starts the
 * text. NumberText writes a value back as plain digits, and NumericInteger caps large readings.
 * The parameterized cases check that the fast path for plain whole numbers matches
 * GeneralNumericValue bit for bit.
 */
#include "platform/TextValue.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <bit>

using namespace lv;

TEST(TextValue, NumericValueOfTexts)
{
    struct Case {
        const char* text;
        double value;
    };
    // "1 2 3" gives 123 because blanks between digits are skipped; "N100" gives 0 because a letter
    // comes first.
    const Case cases[] = {
        {"", 0},
        {"abc", 0},
        {"12", 12},
        {"  12  ", 12},
        {"1 2 3", 123},
        {"007", 7},
        {"12abc", 12},
        {"1500 naira", 1500},
        {"-5", -5},
        {"3.5x", 3.5},
        {"N100", 0},
        {".", 0},
        {"99999999999999999999", 1e20},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(NumericValue(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(TextValue, WrittenBackAsPlainDigits)
{
    EXPECT_EQ(NumberText(NumericValue(QStringLiteral("0100"))), QStringLiteral("100"));
    EXPECT_EQ(NumberText(0), QStringLiteral("0"));
    // Twenty-three nines come out as 9000000000000000000, the largest value returned here.
    EXPECT_EQ(NumericInteger(QStringLiteral("99999999999999999999999")), 9000000000000000000LL);
}

// Plain whole numbers take a shortcut: it must give the general reading's
// value to the bit, sign of zero included, and leave every other text to it.
struct ReadingCase {
    const char* name;
    const char* text;
    double value;
};

void PrintTo(const ReadingCase& c, std::ostream* os) { *os << c.name; }

class ShortcutReading : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(ShortcutReading, GivesTheGeneralReadingsValue)
{
    const QString text = QString::fromUtf8(GetParam().text);
    const double shortcut = NumericValue(text);
    const double general = GeneralNumericValue(text);
    EXPECT_DOUBLE_EQ(shortcut, GetParam().value);
    // A bit compare tells -0.0 from 0.0, which EXPECT_DOUBLE_EQ counts as equal, and it also
    // catches rounding differences within that check's tolerance.
    EXPECT_EQ(std::bit_cast<quint64>(shortcut), std::bit_cast<quint64>(general));
    EXPECT_EQ(NumberText(shortcut), NumberText(general));
}

// "+-5" gives 0 because only one sign is read; "1e5" gives 1 because no exponent is read. Sixteen
// digits, 9007199254740993, is 2^53 + 1, which no double holds exactly, so both readings must
// round it the same way.
const ReadingCase kReadingCases[] = {
    {"empty", "", 0},
    {"onlyBlanks", " \t\r\n", 0},
    {"amount", "000000100", 100},
    {"zeros", "000000000", 0},
    {"plus", "+250", 250},
    {"minus", "-250", -250},
    {"minusZero", "-0", -0.0},
    {"signAlone", "-", 0},
    {"twoSigns", "+-5", 0},
    {"blankAfterSign", "- 5", -5},
    {"innerBlanks", " 1\t2\r\n3 ", 123},
    {"decimal", "12.50", 12.5},
    {"blankBeforePoint", "12 .5", 12.5},
    {"pointWithoutDigits", "100.", 100},
    {"pointThenLetter", "100.x", 100},
    {"leadingPoint", ".5", 0.5},
    {"exponentNotRead", "1e5", 1},
    {"letterAfter", "1500 naira", 1500},
    {"letterFirst", "N100", 0},
    {"fifteenDigits", "999999999999999", 999999999999999.0},
    {"fifteenZerosThenOne", "0000000000000001", 1},
    {"sixteenDigits", "9007199254740993", 9007199254740993.0},
    {"twentyDigits", "99999999999999999999", 1e20},
    {"fourHundredDigits",
     "1000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000",
     0},
    {"arabicIndicDigit", "\xd9\xa1", 0},
};

// Each case is named after its name field, so a failure shows which text it was.
INSTANTIATE_TEST_SUITE_P(Texts, ShortcutReading, ::testing::ValuesIn(kReadingCases),
                         [](const auto& info) { return std::string(info.param.name); });
