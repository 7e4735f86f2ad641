/*
 * Checks the network table's naming helpers. Each code is tested against the names a banner, a
 * counter, a choice list and the network list show, and each choice is mapped back to its code.
 * Further cases check which names in a bulk file stand for which network. Table cases carry a
 * pointer to the helper under test, so one body runs all the name functions. The last two tests
 * walk Networks() to show that choices and codes map both ways, and that the counted codes follow
 * the table's order.
 */
#include "vouchers/Networks.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace lv::test {
namespace {

// One code as one window names it.
struct NameCase {
    const char* name;
    // Points at the helper under test; each one takes and returns a QString.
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

// The banner takes a code exactly, so a code in small letters comes back unchanged. The choice and
// list lookups also map the codes they rename when those are written in small letters. Unknown
// text, and a choice in small letters, are returned as given.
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

// The network a bulk file's records name: what the extractor writes them as.
struct BulkCase {
    const char* name;
    const char* text;
    const char* code;  // nullptr: no network
};
void PrintTo(const BulkCase& c, std::ostream* os) { *os << c.name; }

class BulkNameTest : public ::testing::TestWithParam<BulkCase> {};

TEST_P(BulkNameTest, StandsForItsNetwork)
{
    const BulkCase& c = GetParam();
    // The result is a pointer to a table row, or nullptr when no network matches.
    const Network* n = FindBulkNetwork(QString::fromLatin1(c.text));
    if (!c.code) {
        // gtest streams the message only when the check fails, that is when n is not null, so
        // dereferencing n there is reached only with a row.
        EXPECT_EQ(n, nullptr) << n->code.toStdString();
        return;
    }
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->code, QString::fromLatin1(c.code));
}

// Matching ignores case, blanks around the name, and spaces or tabs inside it; trailing words are
// allowed. The name must begin the text, and a name cut short matches nothing. The ten-digit code
// is filed under its parent code, and some networks in the table match no bulk name.
INSTANTIATE_TEST_SUITE_P(
    Names, BulkNameTest,
    ::testing::Values(BulkCase{"Mtn", "MTN", "MTN"}, BulkCase{"MtnWithItsCountry", "MTN Nigeria", "MTN"},
                      BulkCase{"TenDigitMtnIsMtnsStock", "MTNN", "MTN"}, BulkCase{"Airtel", "Airtel", "AIRTEL"},
                      BulkCase{"Glo", "glo mobile", "GLO"}, BulkCase{"NineMobile", "9mobile", "ETISALAT"},
                      BulkCase{"NineMobileSpaced", " 9 Mobile ", "ETISALAT"},
                      BulkCase{"Etisalat", "Etisalat", "ETISALAT"}, BulkCase{"Emts", "EMTS", "ETISALAT"},
                      BulkCase{"EmtsWithTabs", "e\tmts ltd", "ETISALAT"}, BulkCase{"Visafone", "VISAFONE", nullptr},
                      BulkCase{"Starcomms", "Starcomms", nullptr}, BulkCase{"Unknown", "Vodacom", nullptr},
                      BulkCase{"Empty", "", nullptr}, BulkCase{"CutShort", "MT", nullptr},
                      BulkCase{"NotAtTheStart", "Old MTN", nullptr}),
    [](const ::testing::TestParamInfo<BulkCase>& i) { return std::string(i.param.name); });

// A load stores what its choice stands for, and says so by the same choice.
TEST(NetworksTest, EveryChoiceStandsForItsOwnNetwork)
{
    // FindNetwork is compared by address, so it must return the table row itself.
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
    // Compared as a list, so the order counts as well as the members.
    EXPECT_EQ(CountedNetworks(),
              QStringList({QStringLiteral("MTN"), QStringLiteral("AIRTEL"), QStringLiteral("ETISALAT"),
                           QStringLiteral("GLO"), QStringLiteral("MTNN"), QStringLiteral("STARCOMMS")}));
}

}  // namespace
}  // namespace lv::test
