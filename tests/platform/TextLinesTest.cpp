#include "platform/DateText.h"
#include "platform/TextLines.h"

#include "support/ProgramFixture.h"

#include <gtest/gtest.h>

using namespace lv;

namespace {

class TextLinesTest : public lv::test::ProgramFixture {
protected:
    QStringList readAll(const QByteArray& bytes)
    {
        TextLineReader r(writeFile(QStringLiteral("f.txt"), bytes));
        QStringList out;
        QString line;
        while (r.nextLine(line)) out << line;
        return out;
    }
};

TEST_F(TextLinesTest, EveryLineEndSplitsAndALastLineWithoutEndCounts)
{
    struct Case {
        QByteArray bytes;
        QStringList lines;
    };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\rc", {"a", "b", "c"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"caf\xe9\n", {QStringLiteral("caf\u00e9")}},
    };
    for (const Case& c : cases) EXPECT_EQ(readAll(c.bytes), c.lines) << c.bytes.toStdString();
}

TEST_F(TextLinesTest, AMissingFileSaysWhy)
{
    TextLineReader r(file(QStringLiteral("absent.txt")));
    EXPECT_FALSE(r.isOpen());
    EXPECT_FALSE(r.error().isEmpty());
    QString line;
    EXPECT_FALSE(r.nextLine(line));
}

TEST(DateText, StoredForms)
{
    EXPECT_EQ(LoadDateText(QDate(2026, 3, 7)), QStringLiteral("07/03/2026"));
    EXPECT_EQ(LoadTimeText(QTime(14, 5, 9)), QStringLiteral("02:05:09 PM"));
    EXPECT_EQ(LoadTimeText(QTime(0, 0, 1)), QStringLiteral("12:00:01 AM"));
    EXPECT_EQ(ParseLoadDate(QStringLiteral("07/03/2026")), QDate(2026, 3, 7));
}

}  // namespace
