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
    // The same items as views, where they lie in the reader's block or not.
    QStringList itemViews(const QByteArray& bytes)
    {
        PinFile f(writeFile(QStringLiteral("v.txt"), bytes));
        EXPECT_TRUE(f.isOpen());
        QStringList out;
        while (!f.AtEnd()) out << QString::fromLatin1(f.ReadMtnItemView());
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
        {"  x ,y", {"  x ", "y"}},
        {"a b\"c,\td\n", {"a b\"c", "\td"}},
        // Bytes past ASCII read as Latin-1.
        {"caf\xe9,x\xff\x80\n", {QString::fromLatin1("caf\xe9"), QString::fromLatin1("x\xff\x80")}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(items(c.bytes), c.expected) << c.bytes.toStdString();
        EXPECT_EQ(itemViews(c.bytes), c.expected) << c.bytes.toStdString();
    }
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

// The file is read in blocks: lines and items that straddle a block's edge,
// a CR at the end of a block whose LF opens the next, and a NUL far into the
// file read exactly as they would one byte at a time.
TEST_F(PinReadingTest, UnitsAcrossTheReadersBlocksComeWhole)
{
    const char* const ends[] = {"\r\n", "\n", "\r"};
    QByteArray bytes;
    QStringList expectedLines;
    QStringList expectedItems;
    for (int n = 0; bytes.size() < 300000; ++n) {
        // Lengths that shift against the block size, so every offset of a
        // line end (CR LF split included) falls on an edge somewhere.
        const QByteArray first = QByteArray(1 + n % 53, char('a' + n % 26));
        const QByteArray second = QByteArray::number(n);
        const QByteArray line = n % 4 == 0 ? first + ',' + "\"" + second + ",x\"z" : first + ',' + second;
        bytes += line + ends[n % 3];
        expectedLines << QString::fromLatin1(line);
        expectedItems << QString::fromLatin1(first)
                      << (n % 4 == 0 ? QString::fromLatin1(second + ",x") : QString::fromLatin1(second));
    }
    EXPECT_EQ(lines(bytes), expectedLines);
    EXPECT_EQ(items(bytes), expectedItems);
    EXPECT_EQ(itemViews(bytes), expectedItems);

    QByteArray withNul = bytes;
    const qsizetype at = withNul.indexOf('\n', 200000) + 1;  // a line that begins with the NUL
    withNul.insert(at, '\0');
    PinFile f(writeFile(QStringLiteral("p.txt"), withNul));
    qsizetype read = 0;
    while (!f.AtEnd()) {
        f.ReadPinLine();
        ++read;
    }
    EXPECT_EQ(read, withNul.left(at).count('\n') + withNul.left(at).count('\r') - withNul.left(at).count("\r\n"));
    EXPECT_EQ(f.error(), kNotPlainTextPinFile);
}

}  // namespace
