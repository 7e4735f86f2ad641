/*
 * Checks the voucher-line parsers against tables of raw lines, one table per network, plus the
 * helpers for cutting, trimming and grouping. Most tests pass their rows through expectCases,
 * which calls ParseUnit and compares the serial, dash-grouped PIN and denomination it returns, or
 * checks that a refusal gives a reason. Two further tests call ParseMtnLine and ParseDelimitedLine
 * directly to see what each leaves in the caller's denomination when it refuses a line. The tests
 * share no state beyond the constants kSerial16 and kPin17.
 */
#include "loading/PinParsing.h"

#include "support/ProgramFixture.h"

#include <gtest/gtest.h>

using namespace lv;

namespace {

// One table row: a label for failure messages, the raw line, whether it should parse, and the
// expected serial, grouped PIN and denomination. Refused rows leave the three fields empty because
// expectCases skips them.
struct Case {
    const char* name;
    QString unit;
    bool accepted;
    QString serial, pin, denom;
    const char* says = nullptr;  // for a refusal: part of why
};

// Because ASSERT_EQ returns from this helper on the first row whose acceptance is wrong, the rows
// after it go unchecked until that one passes.
void expectCases(const QString& network, const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        // loaddenom starts as a value no row expects, so the final check proves that ParseUnit
        // wrote the denomination into it. why starts empty, so the refusal check passes only if
        // the parser filled it in.
        QString loaddenom = QStringLiteral("untouched"), why;
        const auto v = ParseUnit(network, c.unit, loaddenom, &why);
        ASSERT_EQ(v.has_value(), c.accepted) << network.toStdString() << ": " << c.name;
        if (!v) {
            // Every refusal says why, never naming the PIN.
            EXPECT_FALSE(why.isEmpty()) << c.name;
            // Rows without says check only that some reason was given. Rows with says also require
            // that text to appear within the reason.
            if (c.says) {
                EXPECT_TRUE(why.contains(QString::fromLatin1(c.says))) << c.name << ": " << why.toStdString();
            }
            continue;
        }
        // An accepted row must match on all three fields, and the caller's loaddenom must end up
        // equal to the returned denom.
        EXPECT_EQ(v->serial, c.serial) << c.name;
        EXPECT_EQ(v->pin, c.pin) << c.name;
        EXPECT_EQ(v->denom, c.denom) << c.name;
        EXPECT_EQ(loaddenom, c.denom) << c.name;
    }
}

// The MTN item is 16 + 17 + 11 = 44 characters, so amount digits 34 to 42 follow the PIN directly.
const QString kSerial16 = QStringLiteral("1111222233334444");
const QString kPin17 = QStringLiteral("98765432109876543");

TEST(PinParsing, CutAndGroup)
{
    // CutView counts positions from 1 and includes both ends, so positions 2 to 4 of "abcdef" give
    // "bcd". An end past the string is clamped ("abc", 2 to 9 gives "bc"), and a start past the
    // end gives an empty string.
    EXPECT_EQ(CutView(u"abcdef", 2, 4).toString(), QStringLiteral("bcd"));
    EXPECT_EQ(CutView(u"abc", 2, 9).toString(), QStringLiteral("bc"));
    EXPECT_EQ(CutView(u"abc", 5, 9).toString(), QString());
    EXPECT_EQ(CleanUnit(QStringLiteral(" \ta b\t ")), QStringLiteral("a b"));
    // GroupPin writes a dash between the requested group sizes even when the digits run out, so 12
    // digits in groups of 4 leave a trailing dash and an empty PIN gives "--". Digits beyond the
    // sum of the sizes are dropped.
    EXPECT_EQ(GroupPin(QStringLiteral("123456789012"), {4, 4, 4, 4}), QStringLiteral("1234-5678-9012-"));
    EXPECT_EQ(GroupPin(QString(), {3, 4, 3}), QStringLiteral("--"));
    EXPECT_EQ(GroupPin(QStringLiteral("12345678901234567890"), {4, 4, 4, 4}), QStringLiteral("1234-5678-9012-3456"));
}

// MTNN items of 23 to 26 characters are accepted. The first 10 characters are the serial, and the
// next 10 are the PIN, grouped 3-4-3. The 23-character row reads denomination 100. The
// 26-character row reads four digits, 1500. The 25-character row reads three digits, "050", and
// returns "50" without the leading zero. A tab inside the item is passed over, so the tabbed row
// still parses as 23 characters.
TEST(PinParsing, MtnnItems)
{
    expectCases(
        QStringLiteral("MTNN"),
        {
            {"23 characters", QStringLiteral("13579135790123456789100"), true, QStringLiteral("1357913579"),
             QStringLiteral("012-3456-789"), QStringLiteral("100")},
            {"26 reads four digits", QStringLiteral("135791357901234567891500XY"), true, QStringLiteral("1357913579"),
             QStringLiteral("012-3456-789"), QStringLiteral("1500")},
            {"25 reads three", QStringLiteral("13579135790123456789050XY"), true, QStringLiteral("1357913579"),
             QStringLiteral("012-3456-789"), QStringLiteral("50")},
            {"blanks at the ends and tabs", QStringLiteral("  13\t579135790123456789200\t "), true,
             QStringLiteral("1357913579"), QStringLiteral("012-3456-789"), QStringLiteral("200")},
            {"27 characters", QStringLiteral("135791357901234567891500XYZ"), false, {}, {}, {}},
            {"22 characters", QStringLiteral("1357913579012345678910"), false, {}, {}, {}},
            {"empty", QString(), false, {}, {}, {}},
            {"letters in the serial", QStringLiteral("SERIAL00010123456789100"), false, {}, {}, {}},
            {"letter in the PIN", QStringLiteral("13579135790123456A89100"), false, {}, {}, {}},
            {"binary", QStringLiteral("13579135790123456789") + QChar(0) + QStringLiteral("00"), false, {}, {}, {}},
        });
}

// MTN items of 43, 44 or 45 characters are accepted. At 43 the PIN has 16 digits and at 44 it has
// 17, with the seventeenth digit joining the last group. At 45 a seventeenth character is added to
// the front of the serial. Each length ends in nine amount digits plus "DP", and leading zeros are
// stripped from the amount while a zero amount stays "0". A tab between serial and PIN is passed
// over, but a blank counts as a character: the blank row becomes 45 characters long, its serial
// takes in the blank, and the item is refused.
TEST(PinParsing, MtnItems)
{
    const QString item44 = kSerial16 + kPin17 + QStringLiteral("000000100DP");
    expectCases(
        QStringLiteral("MTN"),
        {
            {"43", kSerial16 + kPin17.left(16) + QStringLiteral("000000200DP"), true, kSerial16,
             QStringLiteral("9876-5432-1098-7654"), QStringLiteral("200")},
            {"44", item44, true, kSerial16, QStringLiteral("9876-5432-1098-76543"), QStringLiteral("100")},
            {"45", QStringLiteral("7") + kSerial16 + kPin17 + QStringLiteral("000001500DP"), true,
             QStringLiteral("7") + kSerial16, QStringLiteral("9876-5432-1098-76543"), QStringLiteral("1500")},
            {"zero amount", kSerial16 + kPin17 + QStringLiteral("000000000DP"), true, kSerial16,
             QStringLiteral("9876-5432-1098-76543"), QStringLiteral("0")},
            {"amount with a blank", kSerial16 + kPin17 + QStringLiteral("0000 0250DP"), false, {}, {}, {},
             "its amount (characters 34 to 42) is not written in digits"},
            {"amount without digits", kSerial16 + kPin17 + QStringLiteral("ABCDEFGHIDP"), false, {}, {}, {},
             "its amount (characters 34 to 42) is not written in digits"},
            {"tab between serial and PIN", kSerial16 + QStringLiteral("\t") + kPin17 + QStringLiteral("000000100DP"),
             true, kSerial16, QStringLiteral("9876-5432-1098-76543"), QStringLiteral("100")},
            {"inner blank makes it 45, the serial not digits",
             kSerial16 + QStringLiteral(" ") + kPin17 + QStringLiteral("000000100DP"),
             false,
             {},
             {},
             {}},
            {"blanks at the ends", QStringLiteral("   ") + item44 + QStringLiteral("  "), true, kSerial16,
             QStringLiteral("9876-5432-1098-76543"), QStringLiteral("100")},
            {"apostrophe and non-ASCII in the serial",
             QStringLiteral("O'Brien\u00e9ABCDEFGH") + kPin17 + QStringLiteral("000000100DP"),
             false,
             {},
             {},
             {}},
            {"non-ASCII digit in the PIN",
             kSerial16 + kPin17.left(16) + QChar(0x0663) + QStringLiteral("000000100DP"),
             false,
             {},
             {},
             {}},
            {"letters in the PIN",
             kSerial16 + QStringLiteral("9876-5432-1098-76") + QStringLiteral("000000100DP"),
             false,
             {},
             {},
             {}},
            {"42", item44.left(42), false, {}, {}, {}, "it has 42 characters, where MTN lines have 43, 44 or 45"},
            {"46", item44 + QStringLiteral("XY"), false, {}, {}, {}, "it has 46 characters"},
            {"a heading", QStringLiteral("Serial Number   PIN Number        Amount  DP."), false, {}, {}, {},
             "it holds no digit"},
            {"empty", QString(), false, {}, {}, {}},
            {"control character", item44.left(43) + QChar(0x01), false, {}, {}, {}},
        });
}

// Unlike the delimited parser, ParseMtnLine leaves the caller's denomination unchanged when it
// refuses an item.
TEST(PinParsing, RefusedMtnItemLeavesDenominationAlone)
{
    QString loaddenom = QStringLiteral("750");
    EXPECT_FALSE(ParseMtnLine(QStringLiteral("TOTAL 12"), loaddenom));
    EXPECT_EQ(loaddenom, QStringLiteral("750"));
}

// AIRTEL lines are comma-separated as PIN, serial and a 7-digit amount, and any later fields are
// ignored. The 16-digit PIN is grouped 4-4-4-4. "0000100" reads as 100 and "0001000" as 1000,
// while "0000050" keeps its leading zero as "050". A PIN of any other length is refused rather
// than cut. After the ends are trimmed, the line must have at least 30 characters, and tabs inside
// it still count toward that. The shortest case, 16 + 1 + 5 + 1 + 7 = 30, is accepted, while 29 is
// refused.
TEST(PinParsing, AirtelLines)
{
    const QString pin = QStringLiteral("1234567890123456");
    const QString serial = QStringLiteral("00000000000001");
    const QString tail = QStringLiteral(",00000,31/12/2027");
    // Builds an AIRTEL line whose only varying part is the amount field, with a fixed PIN, serial
    // and trailing batch and expiry fields.
    auto line = [&](const QString& amount) {
        return pin + QLatin1Char(',') + serial + QLatin1Char(',') + amount + tail;
    };
    expectCases(
        QStringLiteral("AIRTEL"),
        {
            {"worked example", line(QStringLiteral("0000100")), true, serial, QStringLiteral("1234-5678-9012-3456"),
             QStringLiteral("100")},
            {"leading zeros of a short amount stay", line(QStringLiteral("0000050")), true, serial,
             QStringLiteral("1234-5678-9012-3456"), QStringLiteral("050")},
            {"four digits read whole", line(QStringLiteral("0001000")), true, serial,
             QStringLiteral("1234-5678-9012-3456"), QStringLiteral("1000")},
            {"1500 read whole", line(QStringLiteral("0001500")), true, serial, QStringLiteral("1234-5678-9012-3456"),
             QStringLiteral("1500")},
            {"a blank after a comma is no digit", line(QStringLiteral(" 0000100")), false, {}, {}, {},
             "its amount \" 0000100\" is not written in 7 digits"},
            {"a quoted amount is no digits", line(QStringLiteral("\"0000100\"")), false, {}, {}, {},
             "is not written in 7 digits"},
            {"a long PIN is never cut", QStringLiteral("12345678901234567890,") + serial + QStringLiteral(",0000100"),
             false, {}, {}, {}, "its PIN has 20 digits, where AIRTEL PINs have 16"},
            {"a 9MOBILE PIN", QStringLiteral("123456789012345,") + serial + QStringLiteral(",0000100") + tail, false,
             {}, {}, {}, "its PIN has 15 digits, where AIRTEL PINs have 16"},
            {"serial and PIN swapped", serial + QLatin1Char(',') + pin + QStringLiteral(",0000100") + tail, false, {},
             {}, {}, "its PIN has 14 digits, where AIRTEL PINs have 16"},
            {"heading line is no voucher",
             QStringLiteral("Pins,Serial Number,Amount of card,Expiry"),
             false,
             {},
             {},
             {}},
            {"heading as long as a voucher line",
             QStringLiteral("PIN------------,Serial--------,Amount,Batch,Expiry"),
             false,
             {},
             {},
             {}},
            {"apostrophe in serial", pin + QStringLiteral(",O'Neil-0000001,0000200"), false, {}, {}, {}},
            {"letters in the PIN",
             QStringLiteral("12345678ABCDEFGH,") + serial + QStringLiteral(",0000100") + tail,
             false,
             {},
             {},
             {}},
            {"dashes in the PIN",
             QStringLiteral("1234-5678-9012-3,") + serial + QStringLiteral(",0000100") + tail,
             false,
             {},
             {},
             {},
             "its PIN holds a dash"},
            {"blank inside the serial", pin + QStringLiteral(",0000000 0000001,0000100") + tail, false, {}, {}, {}},
            {"exactly 30", pin + QStringLiteral(",00000,0000100"), true, QStringLiteral("00000"),
             QStringLiteral("1234-5678-9012-3456"), QStringLiteral("100")},
            {"29", pin + QStringLiteral(",0000,0000100"), false, {}, {}, {}},
            {"30 only with tabs", pin + QStringLiteral(",00\t0\t0,0000100"), false, {}, {}, {}},
            {"blanks at the ends do not count",
             QStringLiteral("   ") + pin + QStringLiteral(",0000,0000100  "),
             false,
             {},
             {},
             {}},
            {"too few fields", pin + QStringLiteral(",") + serial + QStringLiteral("0000100"), false, {}, {}, {}},
            {"no PIN", QStringLiteral(",") + serial + QStringLiteral(",0000100,000000000"), false, {}, {}, {}},
            {"many fields, the first three read", line(QStringLiteral("0000100")) + QStringLiteral(",a,b,c,d,e,f"),
             true, serial, QStringLiteral("1234-5678-9012-3456"), QStringLiteral("100")},
            {"empty serial", pin + QStringLiteral(",,0000100,,,,,,,,,,,"), false, {}, {}, {}},
            {"empty amount at the end", pin + QStringLiteral(",") + serial + QStringLiteral("999999999,"), false, {},
             {}, {}, "its amount \"\" is not written in 7 digits"},
            {"empty", QString(), false, {}, {}, {}},
            {"blanks and tabs only", QStringLiteral(" \t  \t "), false, {}, {}, {}},
            {"binary", line(QStringLiteral("0000100")).replace(3, 1, QChar(0)), false, {}, {}, {}},
        });
}

// ETISALAT lines take a 15-digit PIN grouped 4-4-4-3 and a 10-digit amount, so "0000000200" reads
// as 200. A refusal under the ETISALAT network speaks of 9MOBILE PINs. VISAFONE lines take a
// 14-digit PIN grouped 4-4-4-2. Each network refuses the other's PIN length.
TEST(PinParsing, EtisalatVisafoneAndGloLines)
{
    expectCases(QStringLiteral("ETISALAT"),
                {
                    {"worked example", QStringLiteral("123456789012345,77123456789,0000000200,00000,31/12/2027"), true,
                     QStringLiteral("77123456789"), QStringLiteral("1234-5678-9012-345"), QStringLiteral("200")},
                    {"four digits", QStringLiteral("123456789012345,77123456789,0000001000"), true,
                     QStringLiteral("77123456789"), QStringLiteral("1234-5678-9012-345"), QStringLiteral("1000")},
                    {"an AIRTEL line", QStringLiteral("4079767760823627,99990000000001,0000100,00000,31/12/2027"),
                     false,
                     {},
                     {},
                     {},
                     "its PIN has 16 digits, where 9MOBILE PINs have 15"},
                });
    expectCases(QStringLiteral("VISAFONE"),
                {
                    {"worked example", QStringLiteral("12345678901234,77123456789,0000000750"), true,
                     QStringLiteral("77123456789"), QStringLiteral("1234-5678-9012-34"), QStringLiteral("750")},
                    {"1500", QStringLiteral("12345678901234,77123456789,0000001500"), true,
                     QStringLiteral("77123456789"), QStringLiteral("1234-5678-9012-34"), QStringLiteral("1500")},
                    {"a 9MOBILE line", QStringLiteral("123456789012345,77123456789,0000000200,00000,31/12/2027"),
                     false,
                     {},
                     {},
                     {},
                     "its PIN has 15 digits, where VISAFONE PINs have 14"},
                });
    // GLO lines hold key="value" items. The PIN is scnum followed by pin, which here gives 10 + 5
    // = 15 digits grouped 3-4-4-4 as "246-8024-6801-3579". senum gives the serial, which must have
    // 15 digits, and SCRPREF gives the denomination. A line with too few items, or without a
    // SCRPREF value, is refused.
    const QString glo = QStringLiteral(
        "X,end_date=\"31/12/2027\",pin=\"13579\",scnum=\"2468024680\",senum=\"975319753197531\",SCRPREF=\"1000\","
        "SUSP_F=\"0\";");
    expectCases(QStringLiteral("GLO"),
                {
                    {"worked example", glo, true, QStringLiteral("975319753197531"),
                     QStringLiteral("246-8024-6801-3579"), QStringLiteral("1000")},
                    {"a short serial is no GLO serial",
                     QString(glo).replace(QStringLiteral("975319753197531"), QStringLiteral("123456789012")),
                     false,
                     {},
                     {},
                     {},
                     "its serial has 12 digits, where GLO serials have 15"},
                    {"a long scnum is never cut",
                     QString(glo).replace(QStringLiteral("2468024680"), QStringLiteral("24680246801")),
                     false,
                     {},
                     {},
                     {},
                     "its PIN stands as 11 digits in scnum and 5 in pin"},
                    {"letters in the PIN",
                     QString(glo).replace(QStringLiteral("2468024680"), QStringLiteral("24680ABCDE")),
                     false,
                     {},
                     {},
                     {}},
                    {"no denomination item",
                     QString(glo).replace(QStringLiteral("SCRPREF=\"1000\""), QStringLiteral("SCRPREF")),
                     false,
                     {},
                     {},
                     {}},
                    {"too few fields",
                     QStringLiteral("X,end_date=\"31/12/2027\",pin=\"13579\",scnum=\"2468024680\""),
                     false,
                     {},
                     {},
                     {}},
                });
}

// ParseDelimitedLine sets the caller's denomination from the third field even when it refuses the
// line: "tot,al,0000200" leaves "200". A line with no third field leaves the denomination empty,
// so the denomination is never kept from an earlier line.
TEST(PinParsing, EveryDelimitedLineLeavesItsDenomination)
{
    QString loaddenom = QStringLiteral("100");
    EXPECT_FALSE(ParseDelimitedLine(QStringLiteral("AIRTEL"), QStringLiteral("tot,al,0000200"), loaddenom));
    EXPECT_EQ(loaddenom, QStringLiteral("200"));
    EXPECT_FALSE(ParseDelimitedLine(QStringLiteral("AIRTEL"), QStringLiteral("Total 20"), loaddenom));
    EXPECT_EQ(loaddenom, QString());
}

}  // namespace
