// The one fit rule of card texts, measured with a width of one unit a
// character (two for "W"), so each case shows exactly where a text is cut.
#include "platform/report/TextFit.h"

#include <gtest/gtest.h>

namespace lv::test {
namespace {

using report::CutAtWord;
using report::FitText;

// One unit a character at 100 pixels, scaled with the size; "W" counts twice.
double Width(const QFont& font, const QString& text)
{
    double units = 0;
    for (QChar c : text) units += c == QLatin1Char('W') ? 2 : 1;
    return units * font.pixelSize() / 100.0;
}

struct CutCase {
    const char* name;
    const char* text;
    int room;  // characters that fit
    const char* kept;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class CutCases : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutCases, CutsAfterAWordNeverInsideANumber)
{
    const CutCase& c = GetParam();
    const QString kept =
        CutAtWord(QString::fromUtf8(c.text), [&](const QString& part) { return part.size() <= c.room; });
    EXPECT_EQ(kept, QString::fromUtf8(c.kept));
}

INSTANTIATE_TEST_SUITE_P(
    TextFit, CutCases,
    ::testing::Values(
        CutCase{"WholeWhenItFits", "Customer care line: 111", 30, "Customer care line: 111"},
        CutCase{"NumberGoesWhole", "Customer care line: 333 or 07025000000", 33, "Customer care line: 333 or"},
        CutCase{"NoDanglingBlank", "Dial *999* OR *333*(Recharge PIN) Send", 35, "Dial *999* OR *333*(Recharge PIN)"},
        CutCase{"NumbersJoinedBySlash", "Customer care lines: 333/07025000000", 30, "Customer care lines:"},
        CutCase{"FirstWordCutBetweenLetters", "Oluwaseun-Adebayo-Okonkwo", 12, "Oluwaseun-Ad"},
        CutCase{"FirstWordStopsBeforeANumber", "Tel:07028000123", 9, "Tel:"},
        CutCase{"ADashedPinIsOneNumber", "7310-0000-0001-2345", 12, ""},
        CutCase{"ADateIsOneNumber", "14/03/2024", 5, ""}, CutCase{"AccentStaysWithItsLetter", "Adébáyọ̀", 7, "Adébáy"},
        CutCase{"NothingFits", "Send", 0, ""}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

QFont At(int pixels)
{
    QFont f;
    f.setPixelSize(pixels);
    return f;
}

// Smaller before anything is cut: the largest size that fits.
TEST(TextFit, ShrinksToTheLargestSizeThatFits)
{
    const QString text = QStringLiteral("Dial *999* OR *333*(Recharge PIN) Send");  // 38 units
    const auto fit = FitText(At(100), text, 34.2, 0.6, Width);
    EXPECT_EQ(fit.text, text);
    EXPECT_EQ(fit.font.pixelSize(), 90);
    EXPECT_EQ(FitText(At(100), text, 38, 0.6, Width).font.pixelSize(), 100);
}

// Too long even at the smallest size: drawn at that size, cut after a word.
TEST(TextFit, CutsAtTheSmallestSizeOnlyWhenShrinkingIsNotEnough)
{
    const QString text = QStringLiteral("Customer care lines: 333 or 07025000000");  // 39 units
    const auto fit = FitText(At(100), text, 18, 0.6, Width);                         // 30 units at 60 pixels
    EXPECT_EQ(fit.font.pixelSize(), 60);
    EXPECT_EQ(fit.text, QStringLiteral("Customer care lines: 333 or"));
    EXPECT_LE(Width(fit.font, fit.text), 18);
    // A text that may not shrink is cut at its designed size.
    const auto fixed = FitText(At(100), text, 30, 1.0, Width);
    EXPECT_EQ(fixed.font.pixelSize(), 100);
    EXPECT_EQ(fixed.text, QStringLiteral("Customer care lines: 333 or"));
}

TEST(TextFit, WideLettersCountAsTheyAreDrawn)
{
    const auto fit = FitText(At(100), QStringLiteral("WWW Ltd"), 8, 1.0, Width);  // 10 units
    EXPECT_EQ(fit.text, QStringLiteral("WWW"));
}

}  // namespace
}  // namespace lv::test
