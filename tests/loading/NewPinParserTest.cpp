#include "support/ProgramFixture.h"

#include "loading/NewPinParser.h"

#include <memory>
#include <string>
#include <tuple>

namespace lv {
namespace {

struct Case {
    const char* name;
    const char* network;
    NewPinMode mode;
    QString record;
    bool accepted;
    const char* serial;
    const char* pin;
    const char* denom;      // of the voucher
    const char* leftDenom;  // what the record leaves for the completion message; nullptr: nothing
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const QString kMtn = QStringLiteral(
    "1234567890123456"
    "11112222333344445"
    "000000100");
const QString kGlo = QStringLiteral(
    "ref=\"R1\",batch=\"B\",pin=\"1234567890\",scnum=\"2468024680135\",senum=\"97531975319712345\",SCRPREF=\"100\"");

const Case kCases[] = {
    {"mtn44", "MTN", NewPinMode::LoadAll, kMtn + "XY", true, "1234567890123456", "1111-2222-3333-44445", "100", "100"},
    {"mtn43Refused", "MTN", NewPinMode::LoadAll, kMtn + "X", false, "", "", "", nullptr},
    {"mtnBlanksTrimmed", "MTN", NewPinMode::LoadRange, "  " + kMtn + "XY  ", true, "1234567890123456",
     "1111-2222-3333-44445", "100", "100"},
    {"mtnBlanksDoNotCount", "MTN", NewPinMode::LoadAll, "  " + kMtn + "X  ", false, "", "", "", nullptr},
    {"mtnTabRemoved", "MTN", NewPinMode::LoadAll,
     "12345678\t90123456"
     "11112222333344445"
     "000001500"
     "XY",
     true, "1234567890123456", "1111-2222-3333-44445", "1500", "1500"},
    {"mtnTabShortens", "MTN", NewPinMode::LoadAll, "\t" + kMtn + "X", false, "", "", "", nullptr},
    {"mtnDenomNotANumber", "MTN", NewPinMode::LoadAll,
     "1234567890123456"
     "11112222333344445"
     "ABCDEFGHI"
     "XY",
     true, "1234567890123456", "1111-2222-3333-44445", "0", "0"},
    {"mtnLetterPinRefused", "MTN", NewPinMode::LoadAll,
     "SSSSSSSSSSSSSSSS"
     "ABCDEFGHIJKLMNOPQ"
     "000000200"
     "01",
     false, "", "", "", nullptr},
    {"mtnOneLetterInTheSerialRefused", "MTN", NewPinMode::LoadAll,
     "123456789012345O"
     "11112222333344445"
     "000000200"
     "01",
     false, "", "", "", nullptr},

    {"airtel", "AIRTEL", NewPinMode::LoadAll, "1234567890123456,7777770001,ABCD100XYZ", true, "7777770001",
     "1234-5678-9012-3456", "100", "100"},
    {"airtelLongPinCut", "AIRTEL", NewPinMode::LoadRange, "12345678901234567890,7777770001,ABCD200XYZ", true,
     "7777770001", "1234-5678-9012-3456", "200", "200"},
    {"airtelShortRefusedLeavesDenom", "AIRTEL", NewPinMode::LoadAll, "1234,71,ABCD500", false, "", "", "", "500"},
    {"airtelNoCommasRefused", "AIRTEL", NewPinMode::LoadAll, "123456789012345678901234567890AB", false, "", "", "",
     nullptr},
    {"airtelNoDenomFieldRefused", "AIRTEL", NewPinMode::LoadAll, "1234567890123456,777777000000001", false, "", "", "",
     nullptr},
    {"airtelShortDenomField", "AIRTEL", NewPinMode::LoadAll, "1234567890123456,7777770000000001,ABC", true,
     "7777770000000001", "1234-5678-9012-3456", "", ""},
    {"airtelSerialWithBlanksRefused", "AIRTEL", NewPinMode::LoadAll, "1234567890123456, 7777 01 ,ABCD100XYZ", false, "",
     "", "", "100"},
    {"airtelHeadingRefused", "AIRTEL", NewPinMode::LoadAll, "PIN Number------,Serial Number,Amount,Expiry", false, "",
     "", "", "nt"},
    {"airtelLettersInThePinRefused", "AIRTEL", NewPinMode::LoadAll, "12345678ABCDEFGH,77777700001,0000100,00000", false,
     "", "", "", "100"},

    {"etisalat", "ETISALAT", NewPinMode::LoadAll, "123456789012345,7777770002,ABCDEFG200XYZ", true, "7777770002",
     "1234-5678-9012-345", "200", "200"},
    {"etisalatLeadingZeros", "ETISALAT", NewPinMode::LoadAll, "123456789012345,7777770002,ABCDEFG050XYZ", true,
     "7777770002", "1234-5678-9012-345", "050", "050"},
    {"visafone", "VISAFONE", NewPinMode::LoadAll, "12345678901234,7777770003,ABCDEFG750XYZ", true, "7777770003",
     "1234-5678-9012-34", "750", "750"},
    {"visafoneShortPin", "VISAFONE", NewPinMode::LoadAll, "12345,777777000000000003,ABCDEFG750XYZ", true,
     "777777000000000003", "1234-5--", "750", "750"},

    {"glo", "GLO", NewPinMode::LoadAll, kGlo, true, "975319753197123", "246-8024-6801-2345", "100", "100"},
    {"gloMissingField5Refused", "GLO", NewPinMode::LoadAll,
     "ref=\"R1\",batch=\"B\",pin=\"1234567890\",scnum=\"2468024680135\",senum=\"97531975319712345\"", false, "", "", "",
     nullptr},
    {"gloShortRefusedLeavesDenom", "GLO", NewPinMode::LoadAll, "a,b,c,d,e,SCRPREF=\"200\"", false, "", "", "", "200"},

    {"starAllShortLineLongPin", "STARCOMMS", NewPinMode::LoadAll, "123456789012,71,ABCDEFG050", true, "71",
     "1234-5678-9012-", "050", "050"},
    {"starRangeShortLineRefused", "STARCOMMS", NewPinMode::LoadRange, "123456789012,71,ABCDEFG050", false, "", "", "",
     "050"},
    {"starAllSevenCharPin", "STARCOMMS", NewPinMode::LoadAll, "1234567,71,ABCDEFG100", true, "71", "1234-567--", "100",
     "100"},
    {"starAllSixCharPinRefused", "STARCOMMS", NewPinMode::LoadAll, "123456,7777770000000000004,ABCDEFG100", false, "",
     "", "", "100"},
    {"starRangeSixCharPinLongLine", "STARCOMMS", NewPinMode::LoadRange, "123456,7777770000000000004,ABCDEFG100", true,
     "7777770000000000004", "1234-56--", "100", "100"},
    {"starAllMissingFieldRefused", "STARCOMMS", NewPinMode::LoadAll, "1234567890123", false, "", "", "", nullptr},

    {"emptyLine", "AIRTEL", NewPinMode::LoadAll, "", false, "", "", "", nullptr},
    {"binaryBytes", "AIRTEL", NewPinMode::LoadAll, QString::fromLatin1("\x01\xff\xfe\x00,\x80\x81,\x90", 9), false, "",
     "", "", nullptr},
    // Control characters come from a binary file: refused, leaving no amount.
    {"mtnControlCharacterRefused", "MTN", NewPinMode::LoadAll, kMtn + "X\x01", false, "", "", "", nullptr},
    {"airtelControlCharacterRefused", "AIRTEL", NewPinMode::LoadAll,
     QStringLiteral("1234567890123456,SER\x07"
                    "AL0001,0000100,00000"),
     false, "", "", "", nullptr},
    {"starControlCharacterRefused", "STARCOMMS", NewPinMode::LoadAll, QStringLiteral("1234567\x1b,71,0000000100"),
     false, "", "", "", nullptr},

    // Amounts are read whole, as the main loading window reads them.
    {"airtelFourDigitAmount", "AIRTEL", NewPinMode::LoadAll, "1234567890123456,7777770001,0001500,00000", true,
     "7777770001", "1234-5678-9012-3456", "1500", "1500"},
    {"etisalatFourDigitAmount", "ETISALAT", NewPinMode::LoadRange, "123456789012345,7777770002,0000001000,00000", true,
     "7777770002", "1234-5678-9012-345", "1000", "1000"},
    {"visafoneZeroPaddedAmount", "VISAFONE", NewPinMode::LoadAll, "12345678901234,7777770003,0000000750", true,
     "7777770003", "1234-5678-9012-34", "750", "750"},
    {"gloFourDigitAmount", "GLO", NewPinMode::LoadAll,
     "ref=\"R1\",batch=\"B\",pin=\"1234567890\",scnum=\"2468024680135\",senum=\"97531975319712345\",SCRPREF=\"1000\"",
     true, "975319753197123", "246-8024-6801-2345", "1000", "1000"},
    {"unknownNetwork", "MTNN", NewPinMode::LoadAll, kMtn + "XY", false, "", "", "", nullptr},
};

class NewPinParserTable : public ::testing::TestWithParam<Case> {};

TEST_P(NewPinParserTable, AcceptsOrRefusesAndCuts)
{
    const Case& c = GetParam();
    const NewPinRecord r = ParseNewPinRecord(QString::fromLatin1(c.network), c.record, c.mode);
    EXPECT_EQ(r.accepted, c.accepted);
    if (c.accepted) {
        EXPECT_EQ(r.voucher.serial, QString::fromLatin1(c.serial));
        EXPECT_EQ(r.voucher.pin, QString::fromLatin1(c.pin));
        EXPECT_EQ(r.voucher.denom, QString::fromLatin1(c.denom));
    }
    ASSERT_EQ(r.denom.has_value(), c.leftDenom != nullptr);
    if (c.leftDenom) {
        EXPECT_EQ(*r.denom, QString::fromLatin1(c.leftDenom));
    }
}

INSTANTIATE_TEST_SUITE_P(Records, NewPinParserTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The quick cut of plain ASCII records must give the bytes parse() gives.
struct QuickCase {
    const char* name;
    QString record;
    NewPinParser::Quick expected;
};

void PrintTo(const QuickCase& c, std::ostream* os) { *os << c.name; }

using Quick = NewPinParser::Quick;

const QuickCase kQuickCases[] = {
    {"plain", kMtn + "XY", Quick::Accepted},
    {"longer", kMtn + "XY1234", Quick::Accepted},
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
    {"short", kMtn + "X", Quick::Refused},
    {"blanksDoNotCount", "  " + kMtn + "X  ", Quick::Refused},
    {"empty", "", Quick::Refused},
    {"onlyBlanks", "      ", Quick::Refused},
    {"amountNotDigits",
     "1234567890123456"
     "11112222333344445"
     "0000AB100"
     "XY",
     Quick::General},
    {"amountSigned",
     "1234567890123456"
     "11112222333344445"
     "-00000100"
     "XY",
     Quick::General},
    {"amountBlank",
     "1234567890123456"
     "11112222333344445"
     "0000 0100"
     "XY",
     Quick::General},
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
    for (const NewPinMode mode : {NewPinMode::LoadAll, NewPinMode::LoadRange}) {
        const NewPinParser parser(QStringLiteral("MTN"), mode);
        // Buffers that held a longer record before, as they do in a load.
        QByteArray serial("previous serial that was longer"), pin("previous-pin-that-was-longer"), denom("123456789");
        const Quick quick = parser.parseQuick(c.record, serial, pin, denom);
        ASSERT_EQ(quick, c.expected);
        // A record read as bytes is cut the same.
        const QByteArray bytes = c.record.toLatin1();
        if (QString::fromLatin1(bytes) == c.record) {
            QByteArray serialB("previous serial that was longer"), pinB("p"), denomB("123456789");
            EXPECT_EQ(parser.parseQuick(QLatin1StringView(bytes), serialB, pinB, denomB), c.expected);
            if (quick == Quick::Accepted) {
                EXPECT_EQ(std::tie(serialB, pinB, denomB), std::tie(serial, pin, denom));
            }
        }
        const NewPinRecord general = parser.parse(c.record);
        if (quick == Quick::Accepted) {
            ASSERT_TRUE(general.accepted);
            EXPECT_EQ(serial, general.voucher.serial.toUtf8());
            EXPECT_EQ(pin, general.voucher.pin.toUtf8());
            EXPECT_EQ(denom, general.voucher.denom.toUtf8());
        } else if (quick == Quick::Refused) {
            EXPECT_FALSE(general.accepted);
            EXPECT_FALSE(general.denom.has_value());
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
    const char bytes[] = {'\x01', '\t', '\x1f', ' ', '0', 'A', '~', '\x7f', '\x80', '\xa0', '\xff'};
    for (const QByteArray& tail : {QByteArray("XY"), QByteArray("XYZ"), QByteArray("XY12345678")}) {
        for (int lead = 0; lead < 10; ++lead) {
            const QByteArray base = QByteArray(lead, ' ') + kMtn.toLatin1() + tail + QByteArray(lead % 3, ' ');
            for (qsizetype at = 0; at < base.size(); ++at) {
                for (const char b : bytes) {
                    QByteArray record = base;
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
                        ASSERT_EQ(std::tie(serial, pin, denom), std::tie(serialU, pinU, denomU)) << where;
                        ASSERT_EQ(serial, general.voucher.serial.toUtf8()) << where;
                        ASSERT_EQ(pin, general.voucher.pin.toUtf8()) << where;
                        ASSERT_EQ(denom, general.voucher.denom.toUtf8()) << where;
                    } else if (quick == Quick::Refused) {
                        ASSERT_FALSE(general.accepted) << where;
                        ASSERT_FALSE(general.denom.has_value()) << where;
                    }
                }
            }
        }
    }
}

// Other networks, and every record of the table above, agree too.
TEST_P(NewPinParserTable, QuickCutAgreesWhereItApplies)
{
    const Case& c = GetParam();
    const NewPinParser parser(QString::fromLatin1(c.network), c.mode);
    QByteArray serial, pin, denom;
    const Quick quick = parser.parseQuick(c.record, serial, pin, denom);
    if (quick == Quick::Accepted) {
        ASSERT_TRUE(c.accepted);
        EXPECT_EQ(serial, QByteArray(c.serial));
        EXPECT_EQ(pin, QByteArray(c.pin));
        EXPECT_EQ(denom, QByteArray(c.denom));
    } else if (quick == Quick::Refused) {
        EXPECT_FALSE(c.accepted);
        EXPECT_EQ(c.leftDenom, nullptr);
    }
}

}  // namespace
}  // namespace lv
