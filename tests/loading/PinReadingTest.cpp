#include "loading/PinReading.h"

#include "support/ProgramFixture.h"

#include <gtest/gtest.h>

using namespace lv;

namespace {

class PinReadingTest : public lv::test::ProgramFixture {
protected:
    QStringList lines(const QByteArray& bytes)
    {
        PinFile f(writeFile(QStringLiteral("p.txt"), bytes));
        EXPECT_TRUE(f.isOpen());
        QStringList out;
        while (!f.AtEnd()) out << f.ReadPinLine();
        return out;
    }
    QStringList items(const QByteArray& bytes)
    {
        PinFile f(writeFile(QStringLiteral("p.txt"), bytes));
        EXPECT_TRUE(f.isOpen());
        QStringList out;
        while (!f.AtEnd()) out << f.ReadMtnItem();
        return out;
    }
};

TEST_F(PinReadingTest, LinesEndAtLfCrlfOrCr)
{
    const struct {
        QByteArray bytes;
        QStringList expected;
    } cases[] = {
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\n\r\n", {"a", ""}},
        {"", {}},
        {"\n", {""}},
        {"caf\xe9 \"x\",'y'\tz", {QStringLiteral("caf\u00e9 \"x\",'y'\tz")}},
    };
    for (const auto& c : cases) EXPECT_EQ(lines(c.bytes), c.expected) << c.bytes.toStdString();
}

TEST_F(PinReadingTest, ItemsEndAtCommasAndLineEnds)
{
    const struct {
        QByteArray bytes;
        QStringList expected;
    } cases[] = {
        {"abc\r\ndef", {"abc", "def"}},
        {"a,b\nc", {"a", "b", "c"}},
        {"a,b,\n", {"a", "b", ""}},
        {"a,", {"a", ""}},
        {"\n\nx\n", {"", "", "x"}},
        {"\"a,b\",c\n", {"a,b", "c"}},
        {"  \"quoted\"\r\n", {"quoted"}},
        {"\"a\" trailing,b", {"a", "b"}},
        {"ab\"c,d", {"ab\"c", "d"}},
        {"\"never closed\nnext", {"never closed", "next"}},
        {"\"open at the end", {"open at the end"}},
        {"x\ry\r\n", {"x", "y"}},
    };
    for (const auto& c : cases) EXPECT_EQ(items(c.bytes), c.expected) << c.bytes.toStdString();
}

TEST_F(PinReadingTest, PathsThatCannotBeReadDoNotOpen)
{
    for (const QString& path : {file(QStringLiteral("missing.txt")), folder()}) {
        PinFile f(path);
        EXPECT_FALSE(f.isOpen()) << path;
        EXPECT_FALSE(f.error().isEmpty()) << path;
        EXPECT_TRUE(f.AtEnd());
    }
}

}  // namespace
