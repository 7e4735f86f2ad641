#include "platform/TextValue.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace lv;

TEST(TextValue, NumericValueOfTexts)
{
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"", 0},        {"abc", 0},     {"12", 12},      {"  12  ", 12},  {"1 2 3", 123},
        {"007", 7},     {"12abc", 12},  {"1500 naira", 1500}, {"-5", -5}, {"3.5x", 3.5},
        {"N100", 0},    {".", 0},       {"99999999999999999999", 1e20},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(NumericValue(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(TextValue, WrittenBackAsPlainDigits)
{
    EXPECT_EQ(NumberText(NumericValue(QStringLiteral("0100"))), QStringLiteral("100"));
    EXPECT_EQ(NumberText(0), QStringLiteral("0"));
    EXPECT_EQ(NumericInteger(QStringLiteral("99999999999999999999999")), 9000000000000000000LL);
}
