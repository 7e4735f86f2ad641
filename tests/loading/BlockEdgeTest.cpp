// Every reading of a PIN file gives what reading it one byte at a time gives.
// The reader's block is made a few bytes small, so that each line end, comma,
// quote, blank and tab of a small file falls at every offset around a block
// edge; a block of one byte is the byte-by-byte reading.
#include "loading/NewPinLoader.h"
#include "loading/PinLoad.h"
#include "loading/PinReading.h"
#include "vouchers/PinRegister.h"

#include "LoadingSupport.h"
#include "support/ProgramFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <sstream>

using namespace lv;

namespace {

// The ways the loading windows read a file.
enum class Reading {
    Lines,        // LoadingWindow, comma networks: ReadPinLine
    Items,        // LoadingWindow, MTN and MTNN: ReadMtnItem
    ItemViews,    // the same as views into the block
    NewPinItems,  // Mtn17LoadingWindow, MTN: its record source
    NewPinLines,  // Mtn17LoadingWindow, comma networks: its record source
};
constexpr Reading kReadings[] = {Reading::Lines, Reading::Items, Reading::ItemViews, Reading::NewPinItems,
                                 Reading::NewPinLines};

const char* NameOf(Reading r)
{
    switch (r) {
    case Reading::Lines:
        return "lines";
    case Reading::Items:
        return "items";
    case Reading::ItemViews:
        return "item views";
    case Reading::NewPinItems:
        return "17-digit window's MTN records";
    case Reading::NewPinLines:
        return "17-digit window's lines";
    }
    return "";
}

struct Unit {
    QByteArray text;
    qint64 from = 0;  // where the reading of it began
    qint64 to = 0;    // position() after it; -1 once the reading failed
};

struct Readout {
    std::vector<Unit> units;
    QString error;  // the file's, at the end
};

Readout ReadAll(const QString& path, Reading how, size_t block)
{
    PinFile file(path, block);
    NewPinRecordSource source;
    if (how == Reading::NewPinItems) source = NewPinSource(QStringLiteral("MTN"), file);
    if (how == Reading::NewPinLines) source = NewPinSource(QStringLiteral("AIRTEL"), file);
    Readout out;
    QString text;
    for (;;) {
        Unit u;
        u.from = file.position();
        if (source.next) {
            NewPinRecordText record;
            try {
                if (!source.next(record)) break;
            } catch (const PinFileError&) {
                break;
            }
            u.text = record.isLatin1 ? record.latin1.toByteArray() : record.text.toLatin1();
        } else {
            if (file.AtEnd()) break;
            if (how == Reading::Lines) {
                file.ReadPinLine(text);
                u.text = text.toLatin1();
            } else if (how == Reading::Items) {
                file.ReadMtnItem(text);
                u.text = text.toLatin1();
            } else {
                u.text = file.ReadMtnItemView().toByteArray();
            }
        }
        // Where a failed reading stopped depends on the block.
        u.to = file.error().isEmpty() ? file.position() : -1;
        out.units.push_back(u);
    }
    out.error = file.error();
    return out;
}

std::string Shown(const QByteArray& bytes)
{
    std::string out;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (u < 0x20 || u >= 0x7F)
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0')).toStdString();
        else
            out += c;
    }
    return out;
}

// The fast reading of `path` with blocks of `block` bytes against the
// byte-by-byte one; a difference is named by the byte of the file where the
// unit began and its offset in its block.
::testing::AssertionResult ReadsAsByteByByte(const QString& path, const QByteArray& bytes, Reading how, size_t block,
                                             const Readout& slow)
{
    const Readout fast = ReadAll(path, how, block);
    // A UTF-8 mark is passed over before the first block is read.
    const qint64 shift = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const auto where = [&](const Unit& u) {
        std::ostringstream s;
        s << "the unit that begins at byte " << u.from << " (offset " << (u.from - shift) % qint64(block)
          << " of its block)";
        return s.str();
    };
    const size_t common = std::min(slow.units.size(), fast.units.size());
    for (size_t i = 0; i < common; ++i) {
        const Unit& s = slow.units[i];
        const Unit& f = fast.units[i];
        if (s.text != f.text || s.from != f.from || s.to != f.to)
            return ::testing::AssertionFailure()
                   << NameOf(how) << " in blocks of " << block << ": " << where(s) << ", unit " << i << ", reads \""
                   << Shown(f.text) << "\" (to byte " << f.to << ") instead of \"" << Shown(s.text) << "\" (to byte "
                   << s.to << ")";
    }
    if (slow.units.size() != fast.units.size()) {
        const Unit& at = slow.units.size() > common ? slow.units[common] : fast.units[common];
        return ::testing::AssertionFailure()
               << NameOf(how) << " in blocks of " << block << ": " << where(at) << " is read "
               << (slow.units.size() > common ? "byte by byte" : "fast") << " only (" << slow.units.size()
               << " units byte by byte, " << fast.units.size() << " fast)";
    }
    if (slow.error != fast.error)
        return ::testing::AssertionFailure()
               << NameOf(how) << " in blocks of " << block << " ends with \"" << fast.error.toStdString()
               << "\" instead of \"" << slow.error.toStdString() << "\"";
    return ::testing::AssertionSuccess();
}

// The small blocks, and the one the program reads with.
const size_t kBlocks[] = {2, 3, 4, 5, 6, 7, 8, 9, 13, TextLineReader::kBlockSize};

// Every reading of the file, in every block size, against byte by byte.
void ExpectEveryReadingAsByteByByte(const QString& path, const QByteArray& bytes, const std::string& file)
{
    for (const Reading how : kReadings) {
        const Readout slow = ReadAll(path, how, 1);
        for (const size_t block : kBlocks)
            ASSERT_TRUE(ReadsAsByteByByte(path, bytes, how, block, slow))
                << "file \"" << Shown(bytes) << "\" (" << file << ")";
    }
}

// A few bytes that trip readers, set at every offset of a file.
struct Token {
    const char* name;
    QByteArray bytes;
};

void PrintTo(const Token& t, std::ostream* os) { *os << t.name; }

const Token kTokens[] = {
    {"CR", "\r"},
    {"LF", "\n"},
    {"CRLF", "\r\n"},
    {"LFCR", "\n\r"},
    {"CRCR", "\r\r"},
    {"TwoCRLF", "\r\n\r\n"},
    {"Comma", ","},
    {"TwoCommas", ",,"},
    {"CommaCR", ",\r"},
    {"CommaCRLF", ",\r\n"},
    {"Quote", "\""},
    {"TwoQuotes", "\"\""},
    {"CommaQuote", ",\""},
    {"QuoteComma", "\","},
    {"QuoteCR", "\"\r"},
    {"QuoteCRLF", "\"\r\n"},
    {"CRQuote", "\r\""},
    {"Blank", " "},
    {"Blanks", "  "},
    {"Tab", "\t"},
    {"BlankTab", " \t"},
    {"CommaBlank", ", "},
    {"CommaTab", ",\t"},
    {"CRLFBlank", "\r\n "},
    {"CRLFTabQuote", "\r\n\t\""},
    {"Nul", QByteArray("\0", 1)},
    {"CRNul", QByteArray("\r\0", 2)},
};

class BlockEdgeTest : public lv::test::ProgramFixture, public ::testing::WithParamInterface<Token> {};

// The token after 0..19 plain bytes, so it begins at every offset of every
// small block, with more units after it; with and without a UTF-8 mark.
TEST_P(BlockEdgeTest, EveryReadingGivesWhatByteByByteGivesWithTheTokenAtEveryOffset)
{
    const QByteArray tail = "Y1,\"q,r\"s\r\nZ2 , \"u\r\nW\rV\n\"end";
    for (const bool mark : {false, true}) {
        for (int lead = 0; lead < 20; ++lead) {
            const QByteArray bytes =
                (mark ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + QByteArray(lead, 'X') + GetParam().bytes + tail;
            const QString path = writeFile(QStringLiteral("edge.txt"), bytes);
            ExpectEveryReadingAsByteByByte(path, bytes, "token at byte " + std::to_string(lead));
            if (HasFatalFailure()) return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tokens, BlockEdgeTest, ::testing::ValuesIn(kTokens),
                         [](const auto& info) { return std::string(info.param.name); });

// Files of the pieces PIN files are made of, in random order and lengths.
QByteArray RandomFile(std::mt19937& rng)
{
    static const char* const kPieces[] = {
        "\r",
        "\n",
        "\r\n",
        ",",
        "\"",
        " ",
        "\t",
        "x",
        "0123",
        "ab\"cd",
        "\"a,b\"z",
        "1234567890123456"
        "11112222333344445"
        "000000100"
        "DP",
        "\r\n",
        ",\r\n",
        "\r\r\n",
        "  \"",
    };
    auto pick = [&rng](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    QByteArray out;
    if (pick(4) == 0) out += "\xEF\xBB\xBF";
    const size_t pieces = 50 + pick(300);
    for (size_t i = 0; i < pieces; ++i) out += kPieces[pick(std::size(kPieces))];
    if (pick(8) == 0) out.insert(static_cast<qsizetype>(pick(static_cast<size_t>(out.size()))), '\0');
    return out;
}

class RandomFilesTest : public lv::test::ProgramFixture {};

TEST_F(RandomFilesTest, EveryReadingGivesWhatByteByByteGives)
{
    std::mt19937 rng(34);
    for (int n = 0; n < 60; ++n) {
        const QByteArray bytes = RandomFile(rng);
        const QString path = writeFile(QStringLiteral("random.txt"), bytes);
        ExpectEveryReadingAsByteByByte(path, bytes, "random file " + std::to_string(n));
        if (HasFatalFailure()) return;
    }
}

// A network's records as a loading window takes them.
struct Layout {
    const char* name;
    const char* network;
    bool newPin;  // the 17-digit window's loader, else the main window's
    QByteArray (*record)(int n);
};

void PrintTo(const Layout& l, std::ostream* os) { *os << l.name; }

QByteArray Mtn(int n)
{
    // 44 characters mostly, 43 and 45 now and then.
    const QByteArray r = lv::test::MtnRecord(n, n % 3 ? "000000100" : "000001500");
    return n % 7 == 0 ? r.left(43) : n % 11 == 0 ? r + "Z" : r;
}
QByteArray Mtnn(int n)
{
    return QStringLiteral("%1%2").arg(n, 10, 10, QLatin1Char('0')).arg(n, 10, 10, QLatin1Char('5')).toLatin1() + "100";
}
QByteArray Airtel(int n) { return lv::test::AirtelLine(n); }
QByteArray Etisalat(int n)
{
    return QStringLiteral("%1,777%2,0000000500,XYZ")
        .arg(100000000000000LL + n)
        .arg(n, 8, 10, QLatin1Char('0'))
        .toLatin1();
}
QByteArray Visafone(int n)
{
    return QStringLiteral("%1,777777%2,0000000750,XYZ")
        .arg(10000000000000LL + n)
        .arg(n, 6, 10, QLatin1Char('0'))
        .toLatin1();
}
QByteArray Glo(int n)
{
    return QStringLiteral("ref=\"R1\",batch=\"B\",pin=\"%1\",scnum=\"24680%2\",senum=\"97531%3\",SCRPREF=\"100\"")
        .arg(10000 + n)
        .arg(n, 5, 10, QLatin1Char('0'))
        .arg(n, 10, 10, QLatin1Char('0'))
        .toLatin1();
}
QByteArray Starcomms(int n) { return QStringLiteral("%1,7%2,0000000050").arg(100000000000000LL + n).arg(n).toLatin1(); }

const Layout kLayouts[] = {
    {"MainWindowMtn", "MTN", false, Mtn},
    {"MainWindowMtn10", "MTNN", false, Mtnn},
    {"MainWindowAirtel", "AIRTEL", false, Airtel},
    {"MainWindow9mobile", "ETISALAT", false, Etisalat},
    {"MainWindowGlo", "GLO", false, Glo},
    {"MainWindowVisafone", "VISAFONE", false, Visafone},
    {"NewPinMtn", "MTN", true, Mtn},
    {"NewPinAirtel", "AIRTEL", true, Airtel},
    {"NewPin9mobile", "ETISALAT", true, Etisalat},
    {"NewPinGlo", "GLO", true, Glo},
    {"NewPinStarcomms", "STARCOMMS", true, Starcomms},
    {"NewPinVisafone", "VISAFONE", true, Visafone},
};

// A file of the layout's records with every line end, blanks and tabs around
// records, blank lines, a stray line and, for the item networks, commas and
// quotes between records.
QByteArray LayoutFile(const Layout& layout)
{
    const bool items = QByteArray(layout.network).startsWith("MTN");
    std::mt19937 rng(static_cast<unsigned>(std::strlen(layout.name)));
    auto pick = [&rng](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    static const char* const kAround[] = {"", "", "", " ", "\t", "  ", " \t"};
    static const char* const kEnds[] = {"\r\n", "\n", "\r"};
    QByteArray out;
    for (int n = 1; n <= 200; ++n) {
        QByteArray unit = kAround[pick(std::size(kAround))] + layout.record(n) + kAround[pick(std::size(kAround))];
        if (items && pick(4) == 0) unit = (pick(2) ? "\"" : " \"") + layout.record(n) + "\"" + (pick(2) ? "" : " x");
        out += unit;
        out += items && pick(3) == 0 ? "," : kEnds[pick(std::size(kEnds))];
        if (pick(15) == 0) out += kEnds[pick(std::size(kEnds))];
        if (pick(20) == 0) out += QByteArray("Total,") + QByteArray::number(n) + kEnds[pick(std::size(kEnds))];
    }
    return out;
}

class LoaderEdgeTest : public lv::test::ProgramFixture, public ::testing::WithParamInterface<Layout> {
protected:
    // What a load of the file in blocks of `block` bytes stored and counted;
    // the voucher tables are emptied again after it.
    QStringList load(const QString& path, size_t block)
    {
        const Layout& layout = GetParam();
        const QString network = QString::fromLatin1(layout.network);
        const LoadBatch batch{network, QStringLiteral("EDGE1"), QStringLiteral("14/12/2026"),
                              QStringLiteral("03:15:40 PM"), QStringLiteral("ZAV")};
        PinFile file(path, block);
        LoadTally tally;
        QStringList out;
        if (layout.newPin) {
            NewPinLoader loader(db());
            tally = loader.LoadAllPins(NewPinSource(network, file), batch);
        } else {
            PinLoadRequest request;
            request.batch = batch;
            tally = LoadPinFile(db(), file, request);
        }
        accepted_ = tally.loadcount;
        out << QStringLiteral("accepted %1, stored %2, passed over %3, loaded before %4")
                   .arg(tally.loadcount)
                   .arg(tally.stored)
                   .arg(tally.passedOver)
                   .arg(tally.alreadyLoaded);
        out << QStringLiteral("denomination ") + tally.loaddenom;
        for (const char* table : {"LoadedPin", "LoadedPin_Suppl", "LoadedPin_Suppl_2"}) {
            const ResultSet rows =
                db().query(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(table)));
            for (int r = 0; r < rows.size(); ++r) {
                QStringList cells;
                for (int c = 0; c < rows.columns().size(); ++c)
                    if (rows.columns()[c].compare(QLatin1String("id"), Qt::CaseInsensitive) != 0)
                        cells << rows.value(r, c).toString();
                out << QLatin1String(table) + QLatin1Char(' ') + cells.join(QLatin1Char('|'));
            }
            db().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        }
        // The PINs stored and the index used go with them, so the next load
        // stores them again under the same index.
        for (KeyKind kind : {KeyKind::Pin, KeyKind::Serial})
            for (const QString& table : RegisterTables(kind)) db().exec(QStringLiteral("DELETE FROM %1").arg(table));
        db().exec(QStringLiteral("DELETE FROM %1").arg(UsedIndexTable()));
        return out;
    }

    qint64 accepted_ = 0;  // by the last load
};

TEST_P(LoaderEdgeTest, StoresWhatTheByteByByteReadingStoresInEveryBlockSize)
{
    const QByteArray bytes = LayoutFile(GetParam());
    const QString path = writeFile(QStringLiteral("pins.txt"), bytes);
    const QStringList slow = load(path, 1);
    // Most records are taken (a record of 45 characters that holds a 44's
    // fields and a mark is no card's, and the 17-digit window takes no 43).
    ASSERT_GE(accepted_, 150);
    // Blocks smaller than a record, and blocks that hold a few whole.
    for (const size_t block : {size_t(2), size_t(3), size_t(5), size_t(8), size_t(13), size_t(31), size_t(45),
                               size_t(46), size_t(47), size_t(61), size_t(97), TextLineReader::kBlockSize}) {
        const QStringList fast = load(path, block);
        for (qsizetype i = 0; i < std::min(slow.size(), fast.size()); ++i)
            ASSERT_EQ(fast[i].toStdString(), slow[i].toStdString())
                << "blocks of " << block << ", line " << i << " of what was stored";
        ASSERT_EQ(fast.size(), slow.size()) << "blocks of " << block;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, LoaderEdgeTest, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
