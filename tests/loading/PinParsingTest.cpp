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
            {"23 characters", QStringLiteral("ABCDEFGHIJ0123456789100"), true, QStringLiteral("ABCDEFGHIJ"),
             QStringLiteral("012-3456-789"), QStringLiteral("100")},
            {"26 reads four digits", QStringLiteral("ABCDEFGHIJ01234567891500XY"), true, QStringLiteral("ABCDEFGHIJ"),
             QStringLiteral("012-3456-789"), QStringLiteral("1500")},
            {"25 reads three", QStringLiteral("ABCDEFGHIJ0123456789050XY"), true, QStringLiteral("ABCDEFGHIJ"),
             QStringLiteral("012-3456-789"), QStringLiteral("50")},
            {"blanks at the ends and tabs", QStringLiteral("  AB\tCDEFGHIJ0123456789200\t "), true,
             QStringLiteral("ABCDEFGHIJ"), QStringLiteral("012-3456-789"), QStringLiteral("200")},
            {"27 characters", QStringLiteral("ABCDEFGHIJ01234567891500XYZ"), false, {}, {}, {}},
            {"22 characters", QStringLiteral("ABCDEFGHIJ012345678910"), false, {}, {}, {}},
            {"empty", QString(), false, {}, {}, {}},
            {"binary", QStringLiteral("ABCDEFGHIJ0123456789") + QChar(0) + QStringLiteral("00"), false, {}, {}, {}},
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
            {"inner blank makes it 45", kSerial16 + QStringLiteral(" ") + kPin17 + QStringLiteral("000000100DP"), true,
             kSerial16 + QStringLiteral(" "), QStringLiteral("9876-5432-1098-76543"), QStringLiteral("100")},
            {"blanks at the ends", QStringLiteral("   ") + item44 + QStringLiteral("  "), true, kSerial16,
             QStringLiteral("9876-5432-1098-76543"), QStringLiteral("100")},
            {"apostrophe and non-ASCII kept",
             QStringLiteral("O'Brien\u00e9ABCDEFGH") + kPin17 + QStringLiteral("000000100DP"), true,
             QStringLiteral("O'Brien\u00e9ABCDEFGH"), QStringLiteral("9876-5432-1098-76543"), QStringLiteral("100")},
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
    const QString serial = QStringLiteral("SN000000000001");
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
            {"heading line is a voucher", QStringLiteral("Pins,Serial Number,Amount of card,Expiry"), true,
             QStringLiteral("Serial Number"), QStringLiteral("Pins---"), QStringLiteral("nt ")},
            {"apostrophe in serial", pin + QStringLiteral(",O'Neil-0000001,0000200"), true,
             QStringLiteral("O'Neil-0000001"), QStringLiteral("1234-5678-9012-3456"), QStringLiteral("200")},
            {"exactly 30", pin + QStringLiteral(",SN000,0000100"), true, QStringLiteral("SN000"),
             QStringLiteral("1234-5678-9012-3456"), QStringLiteral("100")},
            {"29", pin + QStringLiteral(",SN00,0000100"), false, {}, {}, {}},
            {"30 only with tabs", pin + QStringLiteral(",SN\t0\t0,0000100"), false, {}, {}, {}},
            {"blanks at the ends do not count",
             QStringLiteral("   ") + pin + QStringLiteral(",SN00,0000100  "),
             false,
             {},
             {},
             {}},
            {"too few fields", pin + QStringLiteral(",") + serial + QStringLiteral("0000100"), false, {}, {}, {}},
            {"no PIN", QStringLiteral(",") + serial + QStringLiteral(",0000100,000000000"), false, {}, {}, {}},
            {"many fields, the first three read", line(QStringLiteral("0000100")) + QStringLiteral(",a,b,c,d,e,f"),
             true, serial, QStringLiteral("1234-5678-9012-3456"), QStringLiteral("100")},
            {"empty fields count", pin + QStringLiteral(",,0000100,,,,,,,,,,,"), true, QString(),
             QStringLiteral("1234-5678-9012-3456"), QStringLiteral("100")},
            {"empty amount at the end", pin + QStringLiteral(",") + serial + QStringLiteral("XXXXXXXXX,"), true,
             serial + QStringLiteral("XXXXXXXXX"), QStringLiteral("1234-5678-9012-3456"), QString()},
            {"empty", QString(), false, {}, {}, {}},
            {"blanks and tabs only", QStringLiteral(" \t  \t "), false, {}, {}, {}},
            {"binary", line(QStringLiteral("0000100")).replace(3, 1, QChar(0)), false, {}, {}, {}},
        });
}

TEST(PinParsing, EtisalatVisafoneAndGloLines)
{
    expectCases(QStringLiteral("ETISALAT"),
                {
                    {"worked example", QStringLiteral("123456789012345,SN123456789,0000000200,00000,31/12/2027"), true,
                     QStringLiteral("SN123456789"), QStringLiteral("1234-5678-9012-345"), QStringLiteral("200")},
                    {"four digits", QStringLiteral("123456789012345,SN123456789,0000001000"), true,
                     QStringLiteral("SN123456789"), QStringLiteral("1234-5678-9012-345"), QStringLiteral("1000")},
                });
    expectCases(QStringLiteral("VISAFONE"),
                {
                    {"worked example", QStringLiteral("12345678901234,SN123456789,0000000750"), true,
                     QStringLiteral("SN123456789"), QStringLiteral("1234-5678-9012-34"), QStringLiteral("750")},
                    {"1500", QStringLiteral("12345678901234,SN123456789,0000001500"), true,
                     QStringLiteral("SN123456789"), QStringLiteral("1234-5678-9012-34"), QStringLiteral("1500")},
                });
    const QString glo = QStringLiteral(
        "X,end_date=\"31/12/2027\",pin=\"bbbbb\",scnum=\"aaaaaaaaaa\",senum=\"sssssssssssssss\",SCRPREF=\"1000\","
        "SUSP_F=\"0\";");
    expectCases(QStringLiteral("GLO"),
                {
                    {"worked example", glo, true, QStringLiteral("sssssssssssssss"),
                     QStringLiteral("aaa-aaaa-aaab-bbbb"), QStringLiteral("1000")},
                    {"short serial takes the quote",
                     QString(glo).replace(QStringLiteral("sssssssssssssss"), QStringLiteral("123456789012")), true,
                     QStringLiteral("123456789012\""), QStringLiteral("aaa-aaaa-aaab-bbbb"), QStringLiteral("1000")},
                    {"no denomination item",
                     QString(glo).replace(QStringLiteral("SCRPREF=\"1000\""), QStringLiteral("SCRPREF")),
                     false,
                     {},
                     {},
                     {}},
                    {"too few fields",
                     QStringLiteral("X,end_date=\"31/12/2027\",pin=\"bbbbb\",scnum=\"aaaaaaaaaa\""),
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
