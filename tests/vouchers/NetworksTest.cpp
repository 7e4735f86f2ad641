#include "vouchers/Networks.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace lv::test {
namespace {

// One code as one window names it.
struct NameCase {
    const char* name;
    QString (*nameOf)(const QString&);
    const char* text;
    const char* expected;
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class NetworkNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(NetworkNameTest, ReadsAsTheWindowNamesIt)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(c.nameOf(QString::fromLatin1(c.text)), QString::fromLatin1(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Names, NetworkNameTest,
    ::testing::Values(NameCase{"BannerOfTenDigitMtn", NetworkDisplayName, "MTNN", "MTN 10 Digits"},
                      NameCase{"BannerOf9Mobile", NetworkDisplayName, "ETISALAT", "9MOBILE"},
                      NameCase{"BannerTakesTheCodeExactly", NetworkDisplayName, "mtnn", "mtnn"},
                      NameCase{"CounterOfTenDigitMtn", NetworkCounterCaption, "MTNN", "MTN 10"},
                      NameCase{"CounterOf9Mobile", NetworkCounterCaption, "ETISALAT", "9MOBILE"},
                      NameCase{"ChoiceOf9Mobile", NetworkChoiceOf, "ETISALAT", "9MOBILE"},
                      NameCase{"ChoiceOf9MobileStoredInSmallLetters", NetworkChoiceOf, "etisalat", "9MOBILE"},
                      NameCase{"ChoiceOfTenDigitMtnIsItsCode", NetworkChoiceOf, "MTNN", "MTNN"},
                      NameCase{"ChoiceKeepsACodeAsStored", NetworkChoiceOf, "mtn", "mtn"},
                      NameCase{"ListNameOfTenDigitMtnInSmallLetters", NetworkListName, "mtnn", "MTN 10 Digits"},
                      NameCase{"ListKeeps9MobilesCode", NetworkListName, "ETISALAT", "ETISALAT"},
                      NameCase{"CodeOfThe9MobileChoice", NetworkCodeOf, "9MOBILE", "ETISALAT"},
                      NameCase{"CodeOfTheTenDigitMtnChoice", NetworkCodeOf, "MTNN", "MTNN"},
                      NameCase{"AnUnknownTextAsGiven", NetworkDisplayName, "ORANGE", "ORANGE"},
                      NameCase{"AnUnknownChoiceAsGiven", NetworkCodeOf, "9mobile", "9mobile"}),
    [](const ::testing::TestParamInfo<NameCase>& i) { return std::string(i.param.name); });

// A load stores what its choice stands for, and says so by the same choice.
TEST(NetworksTest, EveryChoiceStandsForItsOwnNetwork)
{
    for (const Network& n : Networks()) {
        EXPECT_EQ(NetworkCodeOf(n.choice), n.code) << n.code.toStdString();
        EXPECT_EQ(NetworkChoiceOf(n.code), n.choice) << n.code.toStdString();
        EXPECT_EQ(FindNetwork(n.code), &n);
    }
}

// Visafone has no counters; the others are counted in the table's order,
// which the main window's note of held vouchers follows.
TEST(NetworksTest, TheCountersLeaveVisafoneOut)
{
    EXPECT_EQ(CountedNetworks(),
              QStringList({QStringLiteral("MTN"), QStringLiteral("AIRTEL"), QStringLiteral("ETISALAT"),
                           QStringLiteral("GLO"), QStringLiteral("MTNN"), QStringLiteral("STARCOMMS")}));
}

}  // namespace
}  // namespace lv::test
