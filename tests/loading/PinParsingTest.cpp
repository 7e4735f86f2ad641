#include "loading/PinParsing.h"

#include "support/ProgramFixture.h"

#include <gtest/gtest.h>

using namespace lv;

namespace {

struct Case {
    const char* name;
    QString unit;
    bool accepted;
    QString serial, pin, denom;
};

void expectCases(const QString& network, const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        QString loaddenom = QStringLiteral("untouched");
        const auto v = ParseUnit(network, c.unit, loaddenom);
        ASSERT_EQ(v.has_value(), c.accepted) << network.toStdString() << ": " << c.name;
        if (!v) continue;
        EXPECT_EQ(v->serial, c.serial) << c.name;
        EXPECT_EQ(v->pin, c.pin) << c.name;
        EXPECT_EQ(v->denom, c.denom) << c.name;
        EXPECT_EQ(loaddenom, c.denom) << c.name;
    }
}

const QString kSerial16 = QStringLiteral("1111222233334444");
const QString kPin17 = QStringLiteral("98765432109876543");

TEST(PinParsing, CutAndGroup)
{
    EXPECT_EQ(CutView(u"abcdef", 2, 4).toString(), QStringLiteral("bcd"));
    EXPECT_EQ(CutView(u"abc", 2, 9).toString(), QStringLiteral("bc"));
    EXPECT_EQ(CutView(u"abc", 5, 9).toString(), QString());
    EXPECT_EQ(CleanUnit(QStringLiteral(" \ta b\t ")), QStringLiteral("a b"));
    EXPECT_EQ(GroupPin(QStringLiteral("123456789012"), {4, 4, 4, 4}), QStringLiteral("1234-5678-9012-"));
    EXPECT_EQ(GroupPin(QString(), {3, 4, 3}), QStringLiteral("--"));
    EXPECT_EQ(GroupPin(QStringLiteral("12345678901234567890"), {4, 4, 4, 4}), QStringLiteral("1234-5678-9012-3456"));
}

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
            {"amount with a blank", kSerial16 + kPin17 + QStringLiteral("0000 0250DP"), true, kSerial16,
             QStringLiteral("9876-5432-1098-76543"), QStringLiteral("250")},
            {"amount without digits", kSerial16 + kPin17 + QStringLiteral("ABCDEFGHIDP"), true, kSerial16,
             QStringLiteral("9876-5432-1098-76543"), QStringLiteral("0")},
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
            {"42", item44.left(42), false, {}, {}, {}},
            {"46", item44 + QStringLiteral("XY"), false, {}, {}, {}},
            {"empty", QString(), false, {}, {}, {}},
            {"control character", item44.left(43) + QChar(0x01), false, {}, {}, {}},
        });
}

TEST(PinParsing, RefusedMtnItemLeavesDenominationAlone)
{
    QString loaddenom = QStringLiteral("750");
    EXPECT_FALSE(ParseMtnLine(QStringLiteral("TOTAL 12"), loaddenom));
    EXPECT_EQ(loaddenom, QStringLiteral("750"));
}

TEST(PinParsing, AirtelLines)
{
    const QString pin = QStringLiteral("1234567890123456");
    const QString serial = QStringLiteral("00000000000001");
    const QString tail = QStringLiteral(",00000,31/12/2027");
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
            {"blank after comma shifts the cut", line(QStringLiteral(" 0000100")), true, serial,
             QStringLiteral("1234-5678-9012-3456"), QStringLiteral("010")},
            {"quoted field keeps its quotes", line(QStringLiteral("\"0000100\"")), true, serial,
             QStringLiteral("1234-5678-9012-3456"), QStringLiteral("010")},
            {"long PIN keeps 16", QStringLiteral("12345678901234567890,") + serial + QStringLiteral(",0000100"), true,
             serial, QStringLiteral("1234-5678-9012-3456"), QStringLiteral("100")},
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
             {}},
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
            {"empty amount at the end", pin + QStringLiteral(",") + serial + QStringLiteral("999999999,"), true,
             serial + QStringLiteral("999999999"), QStringLiteral("1234-5678-9012-3456"), QString()},
            {"empty", QString(), false, {}, {}, {}},
            {"blanks and tabs only", QStringLiteral(" \t  \t "), false, {}, {}, {}},
            {"binary", line(QStringLiteral("0000100")).replace(3, 1, QChar(0)), false, {}, {}, {}},
        });
}

TEST(PinParsing, EtisalatVisafoneAndGloLines)
{
    expectCases(QStringLiteral("ETISALAT"),
                {
                    {"worked example", QStringLiteral("123456789012345,77123456789,0000000200,00000,31/12/2027"), true,
                     QStringLiteral("77123456789"), QStringLiteral("1234-5678-9012-345"), QStringLiteral("200")},
                    {"four digits", QStringLiteral("123456789012345,77123456789,0000001000"), true,
                     QStringLiteral("77123456789"), QStringLiteral("1234-5678-9012-345"), QStringLiteral("1000")},
                });
    expectCases(QStringLiteral("VISAFONE"),
                {
                    {"worked example", QStringLiteral("12345678901234,77123456789,0000000750"), true,
                     QStringLiteral("77123456789"), QStringLiteral("1234-5678-9012-34"), QStringLiteral("750")},
                    {"1500", QStringLiteral("12345678901234,77123456789,0000001500"), true,
                     QStringLiteral("77123456789"), QStringLiteral("1234-5678-9012-34"), QStringLiteral("1500")},
                });
    const QString glo = QStringLiteral(
        "X,end_date=\"31/12/2027\",pin=\"13579\",scnum=\"2468024680\",senum=\"975319753197531\",SCRPREF=\"1000\","
        "SUSP_F=\"0\";");
    expectCases(QStringLiteral("GLO"),
                {
                    {"worked example", glo, true, QStringLiteral("975319753197531"),
                     QStringLiteral("246-8024-6801-3579"), QStringLiteral("1000")},
                    {"short serial takes the quote, no voucher",
                     QString(glo).replace(QStringLiteral("975319753197531"), QStringLiteral("123456789012")),
                     false,
                     {},
                     {},
                     {}},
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

TEST(PinParsing, EveryDelimitedLineLeavesItsDenomination)
{
    QString loaddenom = QStringLiteral("100");
    EXPECT_FALSE(ParseDelimitedLine(QStringLiteral("AIRTEL"), QStringLiteral("tot,al,0000200"), loaddenom));
    EXPECT_EQ(loaddenom, QStringLiteral("200"));
    EXPECT_FALSE(ParseDelimitedLine(QStringLiteral("AIRTEL"), QStringLiteral("Total 20"), loaddenom));
    EXPECT_EQ(loaddenom, QString());
}

}  // namespace
