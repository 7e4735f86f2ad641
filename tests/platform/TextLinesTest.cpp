/*
 * Tests TextLineReader on files the fixture writes. Each of \n, \r\n and a lone \r ends a line,
 * and a last line without an end still counts. A single non-ASCII byte reads as one character, so
 * 0xE9 becomes é. A UTF-8 byte order mark is skipped only at the very start. UTF-16 or UTF-32
 * marks, or a NUL byte, stop the reading with NotPlainText, keeping only the lines read before the
 * fault. Pipes and devices are refused as not regular. The file ends with the stored date and time
 * text forms.
 */
#include "platform/DateText.h"
#include "platform/TextLines.h"

#include "support/ProgramFixture.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace lv;

namespace {

class TextLinesTest : public lv::test::ProgramFixture {
protected:
    // Writes the bytes to f.txt and gathers lines until nextLine returns false.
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
    // "a\n\rb" gives an empty middle line because \n\r is two ends, not one pair; a trailing end
    // adds no empty line, and empty input gives no lines.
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
    // A missing file is not open, has an error text, and nextLine fails on its first call.
    TextLineReader r(file(QStringLiteral("absent.txt")));
    EXPECT_FALSE(r.isOpen());
    EXPECT_FALSE(r.error().isEmpty());
    QString line;
    EXPECT_FALSE(r.nextLine(line));
}

TEST_F(TextLinesTest, AByteOrderMarkIsSkippedAndOtherTextStopsTheReading)
{
    using Fault = TextLineReader::Fault;
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList lines;  // read before the reading stopped
        Fault fault;
    };
    // The same three mark bytes after the first line are not skipped; each reads as one character.
    // A NUL in the third line keeps "a" and "b" and drops the line that holds the NUL.
    const Case cases[] = {
        {"utf8 mark",
         "\xEF\xBB\xBF"
         "a\nb",
         {"a", "b"},
         Fault::None},
        {"utf8 mark alone", "\xEF\xBB\xBF", {}, Fault::None},
        {"mark-like bytes later",
         "a\n\xEF\xBB\xBF"
         "b",
         {"a", QStringLiteral("\u00ef\u00bb\u00bf"
                              "b")},
         Fault::None},
        {"utf16 le",
         "\xFF\xFE"
         "a\0",
         {},
         Fault::NotPlainText},
        {"utf16 be", "\xFE\xFF\0a", {}, Fault::NotPlainText},
        {"utf32 le", QByteArray("\xFF\xFE\0\0a\0\0\0", 8), {}, Fault::NotPlainText},
        {"utf32 be", QByteArray("\0\0\xFE\xFF", 4), {}, Fault::NotPlainText},
        {"nul in the third line", QByteArray("a\nb\nc\0d\ne\n", 11), {"a", "b"}, Fault::NotPlainText},
    };
    for (const Case& c : cases) {
        TextLineReader r(writeFile(QStringLiteral("f.txt"), c.bytes));
        QStringList lines;
        QString line;
        while (r.nextLine(line)) lines << line;
        EXPECT_EQ(lines, c.lines) << c.name;
        EXPECT_EQ(r.fault(), c.fault) << c.name;
        // The reader counts as open exactly when no fault was set.
        EXPECT_EQ(r.isOpen(), c.fault == Fault::None) << c.name;
    }
}

TEST_F(TextLinesTest, OnlyRegularFilesAreOpened)
{
    const QString pipe = file(QStringLiteral("pipe.txt"));
    // The pipe is made with no writer, so a plain blocking open would wait.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Opening a named pipe with no writer must not block.
    TextLineReader fromPipe(pipe);
    EXPECT_EQ(fromPipe.fault(), TextLineReader::Fault::NotRegular);
    TextLineReader fromDevice(QStringLiteral("/dev/null"));
    EXPECT_EQ(fromDevice.fault(), TextLineReader::Fault::NotRegular);
    TextLineReader fromMissing(file(QStringLiteral("absent.txt")));
    // A refused pipe gives the same error text as a missing file.
    EXPECT_EQ(fromPipe.error(), fromMissing.error());
    TextLineReader fromFolder(folder());
    // A folder gets CannotOpen rather than NotRegular.
    EXPECT_EQ(fromFolder.fault(), TextLineReader::Fault::CannotOpen);
    // /proc/self/mem is a regular file whose first read fails.
    TextLineReader failing(QStringLiteral("/proc/self/mem"));
    EXPECT_EQ(failing.fault(), TextLineReader::Fault::ReadError);
    EXPECT_FALSE(failing.error().isEmpty());
}

TEST(DateText, StoredForms)
{
    // Dates are day/month/year with two digits each; times use a 12-hour clock, so 14:05:09
    // becomes 02 PM and hour 0 becomes 12 AM.
    EXPECT_EQ(LoadDateText(QDate(2026, 3, 7)), QStringLiteral("07/03/2026"));
    EXPECT_EQ(LoadTimeText(QTime(14, 5, 9)), QStringLiteral("02:05:09 PM"));
    EXPECT_EQ(LoadTimeText(QTime(0, 0, 1)), QStringLiteral("12:00:01 AM"));
    EXPECT_EQ(ParseLoadDate(QStringLiteral("07/03/2026")), QDate(2026, 3, 7));
}

}  // namespace
