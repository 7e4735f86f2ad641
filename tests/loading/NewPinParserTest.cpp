/*
 * Checks the voucher line parser for each network and load mode. Each table case gives a record
 * and either the serial, grouped PIN and denomination it must yield, or a phrase its refusal
 * reason must contain. A second table and an exhaustive byte sweep test parseQuick, the fast path
 * for fixed-width MTN lines. It writes into caller buffers and answers Accepted, Refused or
 * General, where General leaves the record to parse(). When the fast path accepts, its bytes must
 * equal the UTF-8 of the general result; when it refuses, parse() must refuse too; General
 * promises nothing.
 */
#include "support/ProgramFixture.h"

#include "loading/NewPinParser.h"

#include <memory>
#include <string>
#include <tuple>

namespace lv {
namespace {

// One parser case. serial, pin and denom are checked only when accepted is true, and says only
// when it is false.
struct Case {
    const char* name;
    const char* network;
    NewPinMode mode;
    QString record;
    bool accepted;
    const char* serial;
    const char* pin;
    const char* denom;  // of the voucher
    const char* says;   // for a refusal: part of why
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A 16-digit serial, a 17-digit PIN and a nine-digit amount, 42 characters in all. The cases add a
// tail, so kMtn + "XY" is the 44-character line.
const QString kMtn = QStringLiteral(
    "1234567890123456"
    "11112222333344445"
    "000000100");
// Expected GLO result: the serial is senum, and the PIN is scnum followed by pin, 15 digits
// grouped as "246-8024-6801-2345". The denomination is SCRPREF.
const QString kGlo =
    QStringLiteral("ref=\"R1\",batch=\"B\",pin=\"12345\",scnum=\"2468024680\",senum=\"975319753197123\",SCRPREF=\"100\"");

// Each field is taken whole, at the lengths the network's cards have: a
// record that would fit only once cut is refused, and says why.
const Case kCases[] = {
    {"mtn44", "MTN", NewPinMode::LoadAll, kMtn + "XY", true, "1234567890123456", "1111-2222-3333-44445", "100", ""},
    {"mtn43HoldsA16DigitPin", "MTN", NewPinMode::LoadAll, kMtn + "X", false, "", "", "",
     "its PIN has 16 digits, where this window loads MTN PINs of 17 digits"},
    {"mtn45IsTheLongSerialCard", "MTN", NewPinMode::LoadRange,
     "12345678901234567"
     "11112222333344445"
     "000000200"
     "DP",
     true, "12345678901234567", "1111-2222-3333-44445", "200", ""},
    {"mtn46Refused", "MTN", NewPinMode::LoadAll, kMtn + "XYZW", false, "", "", "",
     "it has 46 characters, where MTN lines have 43, 44 or 45"},
    {"mtn45NotReadAsA44WithATail", "MTN", NewPinMode::LoadAll, kMtn + "XYZ", false, "", "", "",
     "its amount (characters 35 to 43) is not written in digits"},
    {"mtnBlanksTrimmed", "MTN", NewPinMode::LoadRange, "  " + kMtn + "XY  ", true, "1234567890123456",
     "1111-2222-3333-44445", "100", ""},
    {"mtnBlanksDoNotCount", "MTN", NewPinMode::LoadAll, "  " + kMtn + "X  ", false, "", "", "", "16 digits"},
    {"mtnTabRemoved", "MTN", NewPinMode::LoadAll,
     "12345678\t90123456"
     "11112222333344445"
     "000001500"
     "XY",
     true, "1234567890123456", "1111-2222-3333-44445", "1500", ""},
    {"mtnTabShortens", "MTN", NewPinMode::LoadAll, "\t" + kMtn + "X", false, "", "", "", "16 digits"},
    {"mtnDenomNotANumber", "MTN", NewPinMode::LoadAll,
     "1234567890123456"
     "11112222333344445"
     "ABCDEFGHI"
     "XY",
     false, "", "", "", "its amount (characters 34 to 42) is not written in digits"},
    {"mtnLetterPinRefused", "MTN", NewPinMode::LoadAll,
     "SSSSSSSSSSSSSSSS"
     "ABCDEFGHIJKLMNOPQ"
     "000000200"
     "01",
     false, "", "", "", "hold a character other than a digit"},
    {"mtnOneLetterInTheSerialRefused", "MTN", NewPinMode::LoadAll,
     "123456789012345O"
     "11112222333344445"
     "000000200"
     "01",
     false, "", "", "", "hold a character other than a digit"},

    {"airtel", "AIRTEL", NewPinMode::LoadAll, "1234567890123456,7777770001,0000100,00000,31/12/2027", true,
     "7777770001", "1234-5678-9012-3456", "100", ""},
    {"airtelLongPinIsNeverCut", "AIRTEL", NewPinMode::LoadRange, "12345678901234567890,7777770001,0000200,00000", false,
     "", "", "", "its PIN has 20 digits, where AIRTEL PINs have 16"},
    {"airtelNineMobilePinRefused", "AIRTEL", NewPinMode::LoadAll,
     "123456789012345,77777700001,0000000200,00000,31/12/2027", false, "", "", "",
     "its PIN has 15 digits, where AIRTEL PINs have 16"},
    {"airtelShortRefused", "AIRTEL", NewPinMode::LoadAll, "1234,71,0000500", false, "", "", "", "4 digits"},
    {"airtelNoCommasRefused", "AIRTEL", NewPinMode::LoadAll, "123456789012345678901234567890AB", false, "", "", "",
     "it has 1 field, where AIRTEL lines have PIN, serial and amount"},
    {"airtelNoDenomFieldRefused", "AIRTEL", NewPinMode::LoadAll, "1234567890123456,777777000000001", false, "", "", "",
     "it has 2 fields, where"},
    {"airtelAmountNotInDigitsRefused", "AIRTEL", NewPinMode::LoadAll, "1234567890123456,7777770000000001,ABCD100XYZ",
     false, "", "", "", "its amount \"ABCD100XYZ\" is not written in 7 digits"},
    {"airtelSerialWithBlanksRefused", "AIRTEL", NewPinMode::LoadAll, "1234567890123456, 7777 01 ,0000100,00000", false,
     "", "", "", "its serial holds a blank"},
    {"airtelHeadingRefused", "AIRTEL", NewPinMode::LoadAll, "PIN Number------,Serial Number,Amount,Expiry", false, "",
     "", "", "it holds no digit"},
    {"airtelLettersInThePinRefused", "AIRTEL", NewPinMode::LoadAll, "12345678ABCDEFGH,77777700001,0000100,00000", false,
     "", "", "", "its PIN holds a character other than a digit"},

    {"etisalat", "ETISALAT", NewPinMode::LoadAll, "123456789012345,7777770002,0000000200,00000", true, "7777770002",
     "1234-5678-9012-345", "200", ""},
    {"etisalatLeadingZeros", "ETISALAT", NewPinMode::LoadAll, "123456789012345,7777770002,0000000050", true,
     "7777770002", "1234-5678-9012-345", "050", ""},
    {"etisalatAirtelPinRefused", "ETISALAT", NewPinMode::LoadAll, "4079767760823627,99990000000001,0000100,00000",
     false, "", "", "", "its PIN has 16 digits, where 9MOBILE PINs have 15"},
    {"visafone", "VISAFONE", NewPinMode::LoadAll, "12345678901234,7777770003,0000000750", true, "7777770003",
     "1234-5678-9012-34", "750", ""},
    {"visafoneShortPinRefused", "VISAFONE", NewPinMode::LoadAll, "12345,777777000000000003,0000000750", false, "", "",
     "", "its PIN has 5 digits, where VISAFONE PINs have 14"},

    {"glo", "GLO", NewPinMode::LoadAll, kGlo, true, "975319753197123", "246-8024-6801-2345", "100", ""},
    {"gloLongItemsAreNeverCut", "GLO", NewPinMode::LoadAll,
     "ref=\"R1\",batch=\"B\",pin=\"1234567890\",scnum=\"2468024680135\",senum=\"97531975319712345\",SCRPREF=\"100\"",
     false, "", "", "", "its PIN stands as 13 digits in scnum and 10 in pin, where GLO lines hold 10 and 5"},
    {"gloLongSerialRefused", "GLO", NewPinMode::LoadAll,
     QString(kGlo).replace(QStringLiteral("975319753197123"), QStringLiteral("9753197531971234")), false, "", "", "",
     "its serial has 16 digits, where GLO serials have 15"},
    {"gloMissingField5Refused", "GLO", NewPinMode::LoadAll,
     "ref=\"R1\",batch=\"B\",pin=\"12345\",scnum=\"2468024680\",senum=\"975319753197123\"", false, "", "", "",
     "it has 5 fields, where GLO lines have at least 6"},
    {"gloShortRefused", "GLO", NewPinMode::LoadAll, "a,b,c,d,e,SCRPREF=\"200\"", false, "", "", "",
     "one of its fields 3 to 6 holds no key=\"value\" item"},

    {"starAllShortLine", "STARCOMMS", NewPinMode::LoadAll, "123456789012345,71,0000000050", true, "71",
     "1234-5678-9012-345", "050", ""},
    {"starRangeShortLineRefused", "STARCOMMS", NewPinMode::LoadRange, "123456789012345,71,0000000050", false, "", "",
     "", "it has 29 characters, where STARCOMMS lines have at least 30"},
    {"starAllTwelveDigitPinRefused", "STARCOMMS", NewPinMode::LoadAll, "123456789012,71,0000000050", false, "", "", "",
     "its PIN has 12 digits, where STARCOMMS PINs have 15"},
    {"starAllMissingFieldRefused", "STARCOMMS", NewPinMode::LoadAll, "1234567890123", false, "", "", "",
     "it has 1 field, where"},

    {"emptyLine", "AIRTEL", NewPinMode::LoadAll, "", false, "", "", "", "it holds no digit"},
    {"binaryBytes", "AIRTEL", NewPinMode::LoadAll, QString::fromLatin1("\x01\xff\xfe\x00,\x80\x81,\x90", 9), false, "",
     "", "", "it holds a control character"},
    // Control characters come from a binary file.
    {"mtnControlCharacterRefused", "MTN", NewPinMode::LoadAll, kMtn + "X\x01", false, "", "", "",
     "it holds a control character"},
    {"airtelControlCharacterRefused", "AIRTEL", NewPinMode::LoadAll,
     QStringLiteral("1234567890123456,SER\x07"
                    "AL0001,0000100,00000"),
     false, "", "", "", "it holds a control character"},
    {"starControlCharacterRefused", "STARCOMMS", NewPinMode::LoadAll,
     QStringLiteral("1234567890123\x1b,71,0000000100"), false, "", "", "", "it holds a control character"},

    // Amounts are read whole, as the main loading window reads them.
    {"airtelFourDigitAmount", "AIRTEL", NewPinMode::LoadAll, "1234567890123456,7777770001,0001500,00000", true,
     "7777770001", "1234-5678-9012-3456", "1500", ""},
    {"etisalatFourDigitAmount", "ETISALAT", NewPinMode::LoadRange, "123456789012345,7777770002,0000001000,00000", true,
     "7777770002", "1234-5678-9012-345", "1000", ""},
    {"gloFourDigitAmount", "GLO", NewPinMode::LoadAll, QString(kGlo).replace("\"100\"", "\"1000\""), true,
     "975319753197123", "246-8024-6801-2345", "1000", ""},
    {"unknownNetwork", "MTNN", NewPinMode::LoadAll, kMtn + "XY", false, "", "", "",
     "this window does not load MTNN PINs"},
};

class NewPinParserTable : public ::testing::TestWithParam<Case> {};

TEST_P(NewPinParserTable, TakesEachFieldWholeOrSaysWhy)
{
    const Case& c = GetParam();
    QString why;
    // parse writes its refusal reason into why, and the free function ParseNewPinRecord must agree
    // with it on acceptance.
    const NewPinRecord r = NewPinParser(QString::fromLatin1(c.network), c.mode).parse(c.record, &why);
    // The reason is printed when acceptance differs from the table.
    EXPECT_EQ(r.accepted, c.accepted) << why.toStdString();
    EXPECT_EQ(ParseNewPinRecord(QString::fromLatin1(c.network), c.record, c.mode).accepted, c.accepted);
    if (c.accepted) {
        EXPECT_EQ(r.voucher.serial, QString::fromLatin1(c.serial));
        // PINs are grouped in fours with the remainder on the last group: 16 digits give
        // "1234-5678-9012-3456", 15 give "1234-5678-9012-345" and 17 give "1111-2222-3333-44445".
        EXPECT_EQ(r.voucher.pin, QString::fromLatin1(c.pin));
        // Leading zeros are dropped down to three digits: "0000000050" gives "050" and "0001500"
        // gives "1500".
        EXPECT_EQ(r.voucher.denom, QString::fromLatin1(c.denom));
        return;
    }
    // The reason need only contain the case's phrase. For example, a 45-character MTN line is read
    // with a 17-digit serial, so its amount is characters 35 to 43. kMtn + "XYZ" puts "X" at
    // character 43 and is refused, not read as a 44-character line with a tail.
    EXPECT_TRUE(why.contains(QString::fromLatin1(c.says))) << why.toStdString();
}

// Names each instance after its case.
INSTANTIATE_TEST_SUITE_P(Records, NewPinParserTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The quick cut of plain ASCII records must give the bytes parse() gives.
struct QuickCase {
    const char* name;
    QString record;
    // The answer parseQuick must give for this record in both load modes.
    NewPinParser::Quick expected;
};

void PrintTo(const QuickCase& c, std::ostream* os) { *os << c.name; }

using Quick = NewPinParser::Quick;

// Only a line that is 44 characters after trimming outer blanks and holds only printable ASCII is
// cut. A non-digit in the serial, PIN or amount then gives Refused. The 45-character card, short
// lines, tabs, control or delete characters and non-ASCII characters all go General. For example,
// "0000AB100" in the amount is Refused, while a tab, which parse() removes, goes General.
const QuickCase kQuickCases[] = {
    {"plain", kMtn + "XY", Quick::Accepted},
    {"longerIsAnotherLayout", kMtn + "XY1234", Quick::General},
    {"theLongSerialCard",
     "12345678901234567"
     "11112222333344445"
     "000000200"
     "DP",
     Quick::General},
    {"blanksTrimmed", "   " + kMtn + "XY ", Quick::Accepted},
    {"innerBlanksRefused",
     "1234 67890123456"
     "1111 222333344445"
     "000000100"
     "XY  ",
     Quick::Refused},
    {"amountAllZeros",
     "1234567890123456"
     "11112222333344445"
     "000000000"
     "XY",
     Quick::Accepted},
    {"amountNoLeadingZero",
     "1234567890123456"
     "11112222333344445"
     "123456789"
     "XY",
     Quick::Accepted},
    {"letters",
     "SSSSSSSSSSSSSSSS"
     "ABCDEFGHIJKLMNOPQ"
     "000000200"
     "01",
     Quick::Refused},
    {"letterAtTheLastPinDigit",
     "1234567890123456"
     "1111222233334444Q"
     "000000200"
     "01",
     Quick::Refused},
    {"letterAtTheFirstSerialDigit",
     "A234567890123456"
     "11112222333344445"
     "000000200"
     "01",
     Quick::Refused},
    {"short", kMtn + "X", Quick::General},
    {"blanksDoNotCount", "  " + kMtn + "X  ", Quick::General},
    {"empty", "", Quick::General},
    {"onlyBlanks", "      ", Quick::General},
    {"amountNotDigits",
     "1234567890123456"
     "11112222333344445"
     "0000AB100"
     "XY",
     Quick::Refused},
    {"amountSigned",
     "1234567890123456"
     "11112222333344445"
     "-00000100"
     "XY",
     Quick::Refused},
    {"amountBlank",
     "1234567890123456"
     "11112222333344445"
     "0000 0100"
     "XY",
     Quick::Refused},
    {"tab",
     "12345678\t90123456"
     "11112222333344445"
     "000001500"
     "XY",
     Quick::General},
    {"tabShortens", "\t" + kMtn + "X", Quick::General},
    {"control", kMtn + "X\x01", Quick::General},
    {"delete", kMtn + "X\x7f", Quick::General},
    {"controlInTheFirstEightBytes", QString(kMtn).replace(3, 1, QChar(0x01)), Quick::General},
    {"deleteInTheMiddle", QString(kMtn).replace(20, 1, QChar(0x7f)), Quick::General},
    {"latin1InTheAmount", QString(kMtn).replace(36, 1, QChar(0xa0)), Quick::General},
    {"latin1Serial",
     QString::fromLatin1("12345678901234\xe9"
                         "6"
                         "11112222333344445"
                         "000000100"
                         "XY"),
     Quick::General},
    {"wideInPin",
     QString::fromUtf8("1234567890123456"
                       "1111\xe2\x82\xac"
                       "222333344445"
                       "000000100"
                       "XY"),
     Quick::General},
};

class NewPinQuickTable : public ::testing::TestWithParam<QuickCase> {};

TEST_P(NewPinQuickTable, GivesTheBytesOfTheGeneralPath)
{
    const QuickCase& c = GetParam();
    // Both modes must give the same answer for MTN lines.
    for (const NewPinMode mode : {NewPinMode::LoadAll, NewPinMode::LoadRange}) {
        const NewPinParser parser(QStringLiteral("MTN"), mode);
        // Buffers that held a longer record before, as they do in a load.
        QByteArray serial("previous serial that was longer"), pin("previous-pin-that-was-longer"), denom("123456789");
        const Quick quick = parser.parseQuick(c.record, serial, pin, denom);
        ASSERT_EQ(quick, c.expected);
        // A record read as bytes is cut the same.
        const QByteArray bytes = c.record.toLatin1();
        // Only records whose text survives a Latin-1 round trip unchanged are also passed as
        // bytes; wideInPin does not.
        if (QString::fromLatin1(bytes) == c.record) {
            // pinB starts as a single byte, shorter than the result, so the buffer must grow as
            // well as shrink.
            QByteArray serialB("previous serial that was longer"), pinB("p"), denomB("123456789");
            EXPECT_EQ(parser.parseQuick(QLatin1StringView(bytes), serialB, pinB, denomB), c.expected);
            if (quick == Quick::Accepted) {
                // On acceptance, the byte and text overloads must write the same bytes.
                EXPECT_EQ(std::tie(serialB, pinB, denomB), std::tie(serial, pin, denom));
            }
        }
        // The general parser is the reference the quick answer is held to.
        const NewPinRecord general = parser.parse(c.record);
        if (quick == Quick::Accepted) {
            ASSERT_TRUE(general.accepted);
            EXPECT_EQ(serial, general.voucher.serial.toUtf8());
            EXPECT_EQ(pin, general.voucher.pin.toUtf8());
            EXPECT_EQ(denom, general.voucher.denom.toUtf8());
        } else if (quick == Quick::Refused) {
            EXPECT_FALSE(general.accepted);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Records, NewPinQuickTable, ::testing::ValuesIn(kQuickCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The quick cut checks a record eight bytes at a time: a byte of any kind at
// any offset of the record, whatever blanks stand around it, is cut as the
// general path cuts it, or left to it.
TEST(NewPinQuickCut, AgreesWithTheGeneralPathWhateverByteStandsAtAnyOffset)
{
    const NewPinParser parser(QStringLiteral("MTN"), NewPinMode::LoadAll);
    // Eleven bytes: control characters, tab, blank, digit, letter, tilde, delete and high Latin-1
    // values.
    const char bytes[] = {'\x01', '\t', '\x1f', ' ', '0', 'A', '~', '\x7f', '\x80', '\xa0', '\xff'};
    // The tails make 44-, 45- and 52-character records.
    for (const QByteArray& tail : {QByteArray("XY"), QByteArray("XYZ"), QByteArray("XY12345678")}) {
        for (int lead = 0; lead < 10; ++lead) {
            // From 0 to 9 blanks lead and lead % 3 blanks trail, so each field shifts across
            // eight-byte block boundaries from one base to the next.
            const QByteArray base = QByteArray(lead, ' ') + kMtn.toLatin1() + tail + QByteArray(lead % 3, ' ');
            for (qsizetype at = 0; at < base.size(); ++at) {
                for (const char b : bytes) {
                    QByteArray record = base;
                    // Every offset, blanks included, takes each of the eleven bytes in turn, over
                    // 30 base records.
                    record[at] = b;
                    const QString text = QString::fromLatin1(record);
                    QByteArray serial, pin, denom, serialU, pinU, denomU;
                    // The bytes end where the record ends: nothing past it may count.
                    const auto owned = std::make_unique<char[]>(static_cast<size_t>(record.size()));
                    std::copy(record.begin(), record.end(), owned.get());
                    const auto quick =
                        parser.parseQuick(QLatin1StringView(owned.get(), record.size()), serial, pin, denom);
                    const std::string where = "byte " + std::to_string(static_cast<unsigned char>(b)) + " at offset " +
                                              std::to_string(at) + " of \"" + record.toStdString() + "\"";
                    ASSERT_EQ(parser.parseQuick(text, serialU, pinU, denomU), quick) << where;
                    const NewPinRecord general = parser.parse(text);
                    if (quick == Quick::Accepted) {
                        ASSERT_TRUE(general.accepted) << where;
                        // On acceptance, both overloads must write identical buffers, equal to the
                        // general parser's UTF-8.
                        ASSERT_EQ(std::tie(serial, pin, denom), std::tie(serialU, pinU, denomU)) << where;
                        ASSERT_EQ(serial, general.voucher.serial.toUtf8()) << where;
                        ASSERT_EQ(pin, general.voucher.pin.toUtf8()) << where;
                        ASSERT_EQ(denom, general.voucher.denom.toUtf8()) << where;
                    } else if (quick == Quick::Refused) {
                        ASSERT_FALSE(general.accepted) << where;
                    }
                }
            }
        }
    }
}

// Other networks, and every record of the table above, agree too.
TEST_P(NewPinParserTable, QuickCutAgreesWhereItApplies)
{
    // Runs parseQuick for every network and mode in the parser table. An Accepted answer must come
    // with the case's expected fields, and a Refused answer only for a refused case; General is
    // not checked.
    const Case& c = GetParam();
    const NewPinParser parser(QString::fromLatin1(c.network), c.mode);
    // The buffers start empty here, unlike in the quick table.
    QByteArray serial, pin, denom;
    const Quick quick = parser.parseQuick(c.record, serial, pin, denom);
    if (quick == Quick::Accepted) {
        ASSERT_TRUE(c.accepted);
        EXPECT_EQ(serial, QByteArray(c.serial));
        EXPECT_EQ(pin, QByteArray(c.pin));
        EXPECT_EQ(denom, QByteArray(c.denom));
    } else if (quick == Quick::Refused) {
        EXPECT_FALSE(c.accepted);
    }
}

}  // namespace
}  // namespace lv
