// A PIN is stored once: through both loading windows, a repeated line, a PIN
// under another serial, a PIN printed before, printed and flushed, or of a
// batch flushed unprinted, whole files and ranges; a database made before
// the register gains it; and a seeded round of generated files, loaded,
// printed and flushed in turn, held against what the files say.
#include "LoadingSupport.h"
#include "support/ProgramFixture.h"
#include "support/VoucherRows.h"

#include "admin/VoucherFlush.h"
#include "controls/kvbutton/KvButton.h"
#include "loading/LoadChecks.h"
#include "loading/NewPinLoader.h"
#include "loading/PinLoad.h"
#include "loading/PinReading.h"
#include "loading/Mtn17LoadingWindow.h"
#include "loading/LoadingWindow.h"
#include "printing/VoucherMarking.h"
#include "vouchers/PinRegister.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <set>

using namespace lv;
using lv::test::AirtelLine;
using lv::test::Lines;

namespace {

const QString kAirtel = QStringLiteral("AIRTEL");

// An AIRTEL line of the PIN of AirtelLine(pin) under the serial of AirtelLine(serial).
QByteArray AirtelPinUnder(int pin, int serial) { return AirtelLine(pin).left(16) + AirtelLine(serial).mid(16); }

// The PINs of a batch as the windows number them: "1:7000-0000-0000-0001", ...
QStringList BatchVouchers(Database& db, const QString& batch)
{
    const ResultSet r = db.query(
        QStringLiteral("SELECT counta AS n, RPin AS pin FROM LoadedPin WHERE indexrt = ?1 AND counta > 0 UNION ALL "
                       "SELECT counta1, RPin1 FROM LoadedPin WHERE indexrt = ?1 AND counta1 > 0 ORDER BY 1"),
        {batch});
    QStringList out;
    for (int i = 0; i < r.size(); ++i) out << QStringLiteral("%1:%2").arg(r.integer(i, "n")).arg(r.text(i, "pin"));
    return out;
}

// PINs (their digits) and serials (per network) that more than one voucher of
// any table holds: none, whatever was loaded, printed or flushed.
QStringList StoredTwice(Database& db)
{
    QStringList twice;
    for (const VoucherTable& t : VoucherTables()) {
        QStringList pins, serials;
        for (int k = 0; k < t.slots; ++k) {
            pins << QStringLiteral("SELECT replace(%1, '-', '') AS v FROM %2 WHERE %3 > 0")
                        .arg(SlotColumn(QStringLiteral("RPin"), k), t.name, SlotColumn(QStringLiteral("counta"), k));
            serials << QStringLiteral("SELECT upper(tnetwork) || ' ' || %1 AS v FROM %2 WHERE %3 > 0")
                           .arg(SlotColumn(QStringLiteral("serial"), k), t.name,
                                SlotColumn(QStringLiteral("counta"), k));
        }
        for (const QStringList& parts : {pins, serials}) {
            const ResultSet r = db.query(QStringLiteral("SELECT v FROM (%1) GROUP BY v HAVING count(*) > 1")
                                             .arg(parts.join(QStringLiteral(" UNION ALL "))));
            for (int i = 0; i < r.size(); ++i) twice << t.name + QLatin1Char(' ') + r.text(i, "v");
        }
    }
    return twice;
}

// ---------------------------------------------------------------------------
// Both windows, case by case.

enum class Window { Main, SeventeenDigit };

// What stands in the database before the window's load, made through the
// program's own steps.
struct Earlier {
    enum Step { Load, PrintAll, FlushPrinted, FlushUnprinted } step;
    QString network;
    QString batch;
    QByteArray file = {};
};

struct WindowCase {
    const char* name;
    std::vector<Earlier> earlier;
    QByteArray file;  // loaded through the window as batch NEW
    int from = 0;     // a range when set
    int to = 0;
    QStringList stored;  // BatchVouchers of NEW
    QString message;     // the last message: the completion, or why nothing was loaded
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

QString Completion(int units, int passedOver, int already)
{
    return LoadCompletionText(kAirtel, units, QStringLiteral("100"), passedOver, already);
}

QString Pin(int n)
{
    const QString p = QString::fromLatin1(AirtelLine(n).left(16));
    return p.mid(0, 4) + '-' + p.mid(4, 4) + '-' + p.mid(8, 4) + '-' + p.mid(12, 4);
}

class StoredOnceWindowTest : public lv::test::OwnSessionFixture,
                             public ::testing::WithParamInterface<std::tuple<Window, WindowCase>> {
protected:
    void arrange(const Earlier& e)
    {
        switch (e.step) {
        case Earlier::Load: {
            PinFile file(writeFile(QStringLiteral("earlier.txt"), e.file));
            PinLoadRequest request;
            request.batch = {e.network, e.batch, QStringLiteral("14/12/2026"), QStringLiteral("09:00:00 AM"),
                             QStringLiteral("ZAV")};
            ASSERT_GT(LoadPinFile(data(), file, request).stored, 0) << e.batch.toStdString();
            break;
        }
        case Earlier::PrintAll: {
            std::vector<printing::VoucherKey> keys;
            for (const QString& v : BatchVouchers(data(), e.batch))
                keys.push_back({e.network, e.batch, v.section(':', 0, 0).toLongLong()});
            printing::MarkVouchersPrinted(data(), keys, QStringLiteral("ZAV"));
            break;
        }
        case Earlier::FlushPrinted:
        case Earlier::FlushUnprinted:
            admin::FlushVouchers(
                data(), {e.step == Earlier::FlushPrinted ? admin::FlushMode::Printed : admin::FlushMode::Loaded, false,
                         e.network, e.batch});
            ASSERT_TRUE(BatchVouchers(data(), e.batch).isEmpty());
            break;
        }
    }
};

TEST_P(StoredOnceWindowTest, EachPinIsStoredOnce)
{
    const auto& [window, c] = GetParam();
    installSupportFiles();
    for (const Earlier& e : c.earlier) arrange(e);
    std::unique_ptr<LoadingWindowBase> w;
    if (window == Window::Main)
        w = std::make_unique<LoadingWindow>(session(QStringLiteral("Ko-Vren")));
    else
        w = std::make_unique<Mtn17LoadingWindow>(session(QStringLiteral("Ko-Vren")));
    w->Text1->setText(writeFile(QStringLiteral("pins.txt"), c.file));
    w->OptAir->setChecked(true);
    w->Text2->setText(QStringLiteral("NEW"));
    if (c.from) {
        w->Check2->setChecked(true);
        w->TextF->setText(QString::number(c.from));
        w->TextT->setText(QString::number(c.to));
    }
    ui.AnswerNext(MsgResult::Yes);
    Q_EMIT w->kvbutton1->Click();
    w->waitForLoad();
    // The completion, 2.5 s on.
    if (w->Timer1->isActive()) {
        if (window == Window::Main)
            static_cast<LoadingWindow&>(*w).Timer1_Timer();
        else
            static_cast<Mtn17LoadingWindow&>(*w).Timer1_Timer();
    }

    EXPECT_EQ(BatchVouchers(data(), QStringLiteral("NEW")), c.stored);
    EXPECT_EQ(ui.last().text, c.message);
    EXPECT_EQ(StoredTwice(data()), QStringList());
}

std::vector<Earlier> PrintedBatch(const QByteArray& file)
{
    return {{Earlier::Load, kAirtel, QStringLiteral("E1"), file}, {Earlier::PrintAll, kAirtel, QStringLiteral("E1")}};
}

const auto kOneToFour = Lines(1, 4, [](int n) { return AirtelLine(n); });

const WindowCase kWindowCases[] = {
    {"ARepeatedLine",
     {},
     AirtelLine(1) + "\n" + AirtelLine(2) + "\n" + AirtelLine(1) + "\n" + AirtelLine(3) + "\n",
     0,
     0,
     {"1:" + Pin(1), "2:" + Pin(2), "3:" + Pin(3)},
     Completion(3, 0, 1)},
    {"ARepeatedPinUnderAnotherSerial",
     {},
     AirtelLine(1) + "\n" + AirtelLine(2) + "\n" + AirtelPinUnder(1, 9) + "\n" + AirtelLine(3) + "\n",
     0,
     0,
     {"1:" + Pin(1), "2:" + Pin(2), "3:" + Pin(3)},
     Completion(3, 0, 1)},
    {"ARepeatedSerialUnderAnotherPin",
     {},
     AirtelLine(1) + "\n" + AirtelPinUnder(9, 1) + "\n" + AirtelLine(2) + "\n",
     0,
     0,
     {"1:" + Pin(1), "2:" + Pin(2)},
     Completion(2, 0, 1)},
    {"APinPrintedInAnEarlierBatch",
     PrintedBatch(kOneToFour),
     AirtelLine(3) + "\n" + AirtelLine(5) + "\n" + AirtelPinUnder(1, 6) + "\n",
     0,
     0,
     {"1:" + Pin(5)},
     Completion(1, 0, 2)},
    {"APinStoredUnprintedUnderAnotherNetwork",
     // The 43-character MTN layout holds a 16-digit PIN, grouped as AIRTEL's.
     {{Earlier::Load, QStringLiteral("MTN"), QStringLiteral("M1"),
       "0000000000000077" + AirtelLine(2).left(16) + "000000100DP\n"}},
     kOneToFour,
     0,
     0,
     {"1:" + Pin(1), "2:" + Pin(3), "3:" + Pin(4)},
     Completion(3, 0, 1)},
    {"APinOfABatchFlushedAfterPrinting",
     {{Earlier::Load, kAirtel, QStringLiteral("E1"), kOneToFour},
      {Earlier::PrintAll, kAirtel, QStringLiteral("E1")},
      {Earlier::FlushPrinted, kAirtel, QStringLiteral("E1")}},
     kOneToFour,
     0,
     0,
     {},
     QStringLiteral("No AIRTEL PINs were loaded: every PIN of the file was loaded before, in batch E1, printed and "
                    "flushed since.\r\n\r\nA PIN is stored once: one that is in the database, printed or not, or was "
                    "printed from it, is never loaded again.\r\n\r\nLines passed over: 0\r\nAlready loaded: 4")},
    {"APinOfABatchFlushedUnprinted",
     {{Earlier::Load, kAirtel, QStringLiteral("E1"), kOneToFour},
      {Earlier::FlushUnprinted, kAirtel, QStringLiteral("E1")}},
     kOneToFour,
     0,
     0,
     {"1:" + Pin(1), "2:" + Pin(2), "3:" + Pin(3), "4:" + Pin(4)},
     Completion(4, 0, 0)},
    {"TheSameFileAfterItsBatchWasPrinted",
     PrintedBatch(kOneToFour),
     kOneToFour,
     0,
     0,
     {},
     QStringLiteral("No AIRTEL PINs were loaded: every PIN of the file was loaded before, in batch E1.\r\n\r\nA PIN is "
                    "stored once: one that is in the database, printed or not, or was printed from it, is never "
                    "loaded again.\r\n\r\nLines passed over: 0\r\nAlready loaded: 4")},
    // New PINs under serials a printed batch holds: the message says it was
    // the serials, not the PINs, that were loaded before.
    {"NewPinsUnderTheSerialsOfAPrintedBatch",
     PrintedBatch(kOneToFour),
     Lines(1, 4, [](int n) { return AirtelPinUnder(n + 10, n); }),
     0,
     0,
     {},
     QStringLiteral("No AIRTEL PINs were loaded: the PINs of the file are new, but every serial of them was loaded "
                    "before with another PIN, in batch E1.\r\n\r\nA serial is stored once in its network: one that is "
                    "in the database, printed or not, or was printed from it, is never loaded again with another PIN. "
                    "Ask the dealer whether the file is right.\r\n\r\nLines passed over: 0\r\nAlready loaded: 4")},
    {"SomePinsAndSomeSerialsOfAPrintedBatch",
     PrintedBatch(kOneToFour),
     AirtelLine(1) + "\n" + AirtelLine(2) + "\n" + AirtelPinUnder(13, 3) + "\n",
     0,
     0,
     {},
     QStringLiteral("No AIRTEL PINs were loaded: every voucher of the file was loaded before, in batch E1: 2 by its "
                    "PIN, 1 by its serial alone (with another PIN).\r\n\r\nA PIN is stored once, and a serial once in "
                    "its network: one that is in the database, printed or not, or was printed from it, is never "
                    "loaded again.\r\n\r\nLines passed over: 0\r\nAlready loaded: 3")},
    // A range numbers the file's vouchers as a whole load would read them,
    // repeats and all, and passes over a repeat only of a voucher in it.
    {"ARangeHoldingARepeatOfAVoucherBeforeIt",
     {},
     AirtelLine(1) + "\n" + AirtelLine(2) + "\n" + AirtelLine(1) + "\n" + AirtelLine(3) + "\n" + AirtelLine(4) + "\n",
     2,
     5,
     {"2:" + Pin(2), "3:" + Pin(1), "4:" + Pin(3), "5:" + Pin(4)},
     Completion(4, 0, 0)},
    {"ARangeHoldingARepeatInsideIt",
     {},
     AirtelLine(1) + "\n" + AirtelLine(2) + "\n" + AirtelLine(3) + "\n" + AirtelLine(2) + "\n" + AirtelLine(4) + "\n",
     2,
     5,
     {"2:" + Pin(2), "3:" + Pin(3), "4:" + Pin(4)},
     Completion(3, 0, 1)},
    {"ARangeOverAPrintedBatch",
     PrintedBatch(kOneToFour),
     Lines(1, 8, [](int n) { return AirtelLine(n); }),
     3,
     6,
     {"3:" + Pin(5), "4:" + Pin(6)},
     Completion(2, 0, 2)},
    {"ARangeOfPrintedPinsOnly",
     PrintedBatch(kOneToFour),
     Lines(1, 8, [](int n) { return AirtelLine(n); }),
     2,
     4,
     {},
     QStringLiteral("No AIRTEL PINs were loaded: every PIN numbered from 2 to 4 was loaded before, in batch "
                    "E1.\r\n\r\nA PIN is stored once: one that is in the database, printed or not, or was printed "
                    "from it, is never loaded again.\r\n\r\nLines passed over: 0\r\nAlready loaded: 3")},
};

INSTANTIATE_TEST_SUITE_P(BothWindows, StoredOnceWindowTest,
                         ::testing::Combine(::testing::Values(Window::Main, Window::SeventeenDigit),
                                            ::testing::ValuesIn(kWindowCases)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == Window::Main ? "frmcreate_" : "frmNewPin_") +
                                    std::get<1>(info.param).name;
                         });

// ---------------------------------------------------------------------------
// A database an older program filled: no register yet, and perhaps the same
// PIN in two batches, as the older program let a file be loaded twice.

class OlderDatabaseTest : public lv::test::ProgramFixture {
protected:
    PinLoadOutcome load(const QString& batch, const QByteArray& bytes, const QString& network = kAirtel)
    {
        PinFile file(writeFile(QStringLiteral("pins.txt"), bytes));
        PinLoadRequest request;
        request.batch = {network, batch, QStringLiteral("14/12/2026"), QStringLiteral("09:00:00 AM"),
                         QStringLiteral("ZAV")};
        return LoadPinFile(db(), file, request);
    }
    void printAll(const QString& batch)
    {
        std::vector<printing::VoucherKey> keys;
        for (const QString& v : BatchVouchers(db(), batch))
            keys.push_back({kAirtel, batch, v.section(':', 0, 0).toLongLong()});
        printing::MarkVouchersPrinted(db(), keys, QStringLiteral("ZAV"));
    }
    // The batch written as the older program stored a file loaded again:
    // vouchers 1.. of AirtelLine(first..last), whatever the tables held.
    void writeAgain(const QString& batch, int first, int last, const QString& status)
    {
        lv::test::VoucherBatch b{kAirtel, batch, 1, last - first + 1};
        b.slot = [first, status](qint64 n) {
            const QByteArray line = AirtelLine(first + int(n) - 1);
            lv::test::SlotValues v;
            v.pin = Pin(first + int(n) - 1);
            v.serial = QString::fromLatin1(line.mid(17, 14));
            v.status = status;
            return v;
        };
        lv::test::WriteVoucherBatch(db(), b);
    }
    void becomeOlder()
    {
        for (KeyKind kind : {KeyKind::Pin, KeyKind::Serial})
            db().exec(QStringLiteral("DROP TABLE %1").arg(RegisterTable(kind)));
    }
    qint64 copies(int line)
    {
        return RegisteredCopies(db(), KeyKind::Pin, PinKey(QString::fromLatin1(AirtelLine(line).left(16))));
    }
    void flush(admin::FlushMode mode, const QString& batch)
    {
        const admin::FlushResult r = admin::FlushVouchers(db(), {mode, false, kAirtel, batch});
        ASSERT_TRUE(r.openRuns.isEmpty());
        ASSERT_TRUE(BatchVouchers(db(), batch).isEmpty()) << batch.toStdString();
    }
};

// Its first load learns every voucher it holds, each once however many
// tables hold it, a PIN in two batches counted twice.
TEST_F(OlderDatabaseTest, ItsFirstLoadRegistersTheVouchersItHolds)
{
    ASSERT_EQ(load(QStringLiteral("E1"), Lines(1, 4, [](int n) { return AirtelLine(n); })).stored, 4);
    printAll(QStringLiteral("E1"));
    writeAgain(QStringLiteral("E2"), 3, 6, stored::kPrinted);
    becomeOlder();

    const PinLoadOutcome o = load(QStringLiteral("NEW"), Lines(1, 8, [](int n) { return AirtelLine(n); }));
    EXPECT_EQ(o.stored, 2);
    EXPECT_EQ(o.alreadyLoaded, 6);
    EXPECT_EQ(BatchVouchers(db(), QStringLiteral("NEW")), QStringList({"1:" + Pin(7), "2:" + Pin(8)}));
    const std::vector<qint64> expected{1, 1, 2, 2, 1, 1, 1, 1};
    for (int n = 1; n <= 8; ++n) EXPECT_EQ(copies(n), expected[size_t(n - 1)]) << n;
    EXPECT_EQ(db().query(QStringLiteral("SELECT (SELECT count(*) FROM SerialRegister) + "
                                        "(SELECT count(*) FROM SerialRegisterRecent) AS n"))
                  .integer(0, "n"),
              8);
}

// The first step after the update may be a flush: the register is made
// before the flush, so a printed voucher's PIN stays known.
TEST_F(OlderDatabaseTest, AFlushOfPrintedVouchersAsTheFirstStepKeepsTheirPins)
{
    ASSERT_EQ(load(QStringLiteral("E1"), Lines(1, 4, [](int n) { return AirtelLine(n); })).stored, 4);
    printAll(QStringLiteral("E1"));
    becomeOlder();
    flush(admin::FlushMode::Printed, QStringLiteral("E1"));
    const PinLoadOutcome o = load(QStringLiteral("NEW"), Lines(1, 4, [](int n) { return AirtelLine(n); }));
    EXPECT_EQ(o.stored, 0);
    EXPECT_EQ(o.alreadyLoaded, 4);
    EXPECT_EQ(o.holders, QStringList{QStringLiteral("E1")});
    EXPECT_TRUE(o.holderFlushed);
}

TEST_F(OlderDatabaseTest, AFlushOfUnprintedVouchersAsTheFirstStepFreesTheirPins)
{
    ASSERT_EQ(load(QStringLiteral("E1"), Lines(1, 4, [](int n) { return AirtelLine(n); })).stored, 4);
    becomeOlder();
    flush(admin::FlushMode::Loaded, QStringLiteral("E1"));
    EXPECT_EQ(load(QStringLiteral("NEW"), Lines(1, 4, [](int n) { return AirtelLine(n); })).stored, 4);
}

// A PIN the older program stored twice, once printed: flushing the
// unprinted copy leaves the printed one's PIN known.
TEST_F(OlderDatabaseTest, APinStoredTwiceStaysKnownWhileAnyVoucherHoldsIt)
{
    ASSERT_EQ(load(QStringLiteral("E1"), Lines(1, 4, [](int n) { return AirtelLine(n); })).stored, 4);
    printAll(QStringLiteral("E1"));
    writeAgain(QStringLiteral("E2"), 1, 4, stored::kUnused);
    becomeOlder();
    flush(admin::FlushMode::Loaded, QStringLiteral("E2"));
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(copies(n), 1) << n;
    flush(admin::FlushMode::Printed, QStringLiteral("E1"));
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(copies(n), 1) << n;
    const PinLoadOutcome o = load(QStringLiteral("NEW"), Lines(1, 5, [](int n) { return AirtelLine(n); }));
    EXPECT_EQ(BatchVouchers(db(), QStringLiteral("NEW")), QStringList({"1:" + Pin(5)}));
    EXPECT_EQ(o.alreadyLoaded, 4);
}

// ---------------------------------------------------------------------------
// An index is used once: a batch flushed since still holds its index, in any
// letter case, so a file loaded again never names its old PINs' batch under
// a new batch's name.

TEST_F(OlderDatabaseTest, AnIndexOfABatchFlushedSinceIsRefusedInAnyCase)
{
    ASSERT_EQ(load(QStringLiteral("E1"), Lines(1, 4, [](int n) { return AirtelLine(n); })).stored, 4);
    flush(admin::FlushMode::Loaded, QStringLiteral("E1"));
    for (const QString& typed : {QStringLiteral("E1"), QStringLiteral("e1"), QStringLiteral(" e1 ")}) {
        EXPECT_EQ(FindLoadConflict(db(), typed, kAirtel), LoadConflict::IndexInUse) << typed.toStdString();
        const PinLoadOutcome o = load(typed, Lines(5, 8, [](int n) { return AirtelLine(n); }));
        EXPECT_EQ(o.conflict, LoadConflict::IndexInUse) << typed.toStdString();
        EXPECT_EQ(o.stored, 0);
    }
    // The unprinted PINs flushed were never sold: under a new index they load again.
    EXPECT_EQ(load(QStringLiteral("E2"), Lines(1, 4, [](int n) { return AirtelLine(n); })).stored, 4);
    // A load that stored nothing (every PIN loaded before) used no index.
    printAll(QStringLiteral("E2"));
    const PinLoadOutcome again = load(QStringLiteral("E3"), Lines(1, 4, [](int n) { return AirtelLine(n); }));
    EXPECT_EQ(again.conflict, LoadConflict::None);
    EXPECT_EQ(again.stored, 0);
    EXPECT_EQ(load(QStringLiteral("E3"), Lines(9, 12, [](int n) { return AirtelLine(n); })).stored, 4);
}

TEST_F(OlderDatabaseTest, APrintedBatchFlushedSinceIsNamedAsIt)
{
    ASSERT_EQ(load(QStringLiteral("P1"), Lines(1, 4, [](int n) { return AirtelLine(n); })).stored, 4);
    printAll(QStringLiteral("P1"));
    flush(admin::FlushMode::Printed, QStringLiteral("P1"));
    EXPECT_EQ(load(QStringLiteral("P1"), Lines(1, 4, [](int n) { return AirtelLine(n); })).conflict,
              LoadConflict::IndexInUse);
    const PinLoadOutcome o = load(QStringLiteral("P2"), Lines(1, 4, [](int n) { return AirtelLine(n); }));
    EXPECT_EQ(o.stored, 0);
    EXPECT_EQ(NothingLoadedText(kAirtel, o, false, 0, 0).section(QStringLiteral("\r\n"), 0, 0),
              QStringLiteral("No AIRTEL PINs were loaded: every PIN of the file was loaded before, in batch P1, "
                             "printed and flushed since."));
}

// A database made before the record of indexes learns, at its first load,
// the indexes of the batches it holds and of those printed and flushed whose
// PINs its register keeps; without a register it knows its batches alone.
TEST_F(OlderDatabaseTest, ItsFirstLoadLearnsTheIndexesUsedBefore)
{
    ASSERT_EQ(load(QStringLiteral("P1"), Lines(1, 4, [](int n) { return AirtelLine(n); })).stored, 4);
    printAll(QStringLiteral("P1"));
    flush(admin::FlushMode::Printed, QStringLiteral("P1"));
    ASSERT_EQ(load(QStringLiteral("K1"), Lines(5, 8, [](int n) { return AirtelLine(n); })).stored, 4);
    printAll(QStringLiteral("K1"));
    db().exec(QStringLiteral("DROP TABLE %1").arg(UsedIndexTable()));
    EXPECT_EQ(FindLoadConflict(db(), QStringLiteral("k1"), kAirtel), LoadConflict::IndexInUse);

    ASSERT_EQ(load(QStringLiteral("N1"), Lines(9, 10, [](int n) { return AirtelLine(n); })).stored, 2);
    printAll(QStringLiteral("N1"));
    for (const char* used : {"p1", "K1", "n1"})
        EXPECT_EQ(FindLoadConflict(db(), QString::fromLatin1(used), kAirtel), LoadConflict::IndexInUse) << used;
    EXPECT_EQ(FindLoadConflict(db(), QStringLiteral("N2"), kAirtel), LoadConflict::None);

    db().exec(QStringLiteral("DROP TABLE %1").arg(UsedIndexTable()));
    becomeOlder();
    EXPECT_EQ(load(QStringLiteral("N2"), Lines(11, 12, [](int n) { return AirtelLine(n); })).stored, 2);
    EXPECT_EQ(FindLoadConflict(db(), QStringLiteral("N2"), kAirtel), LoadConflict::IndexInUse);
}

// ---------------------------------------------------------------------------
// A file of nothing but PINs loaded before names the batch that holds them,
// when one does, however many PINs it asks after.

struct HolderCase {
    const char* name;
    std::vector<std::pair<int, int>> batches;  // E1, E2, ...: lines first..last, each printed
    int last = 0;                              // the file: lines 1..last, then line 1 again
    int holders = 0;                           // batches named: the one, or two of several (in no order)
    QString where;                             // how the message names them
};

void PrintTo(const HolderCase& c, std::ostream* os) { *os << c.name; }

class HoldersTest : public OlderDatabaseTest, public ::testing::WithParamInterface<HolderCase> {};

TEST_P(HoldersTest, NameTheBatchHoldingEveryPinOfTheFile)
{
    const HolderCase& c = GetParam();
    QStringList made;
    for (const auto& [first, last] : c.batches) {
        const QString batch = QStringLiteral("E%1").arg(made.size() + 1);
        made << batch;
        ASSERT_EQ(load(batch, Lines(first, last, [](int k) { return AirtelLine(k); })).stored, last - first + 1);
        printAll(batch);
    }
    const PinLoadOutcome o =
        load(QStringLiteral("NEW"), Lines(1, c.last, [](int k) { return AirtelLine(k); }) + AirtelLine(1) + "\r\n");
    EXPECT_EQ(o.stored, 0);
    EXPECT_EQ(o.alreadyLoaded, c.last + 1);
    EXPECT_EQ(o.holders.size(), c.holders);
    for (const QString& h : o.holders) EXPECT_TRUE(made.contains(h)) << h.toStdString();
    EXPECT_EQ(NothingLoadedText(kAirtel, o, false, 0, 0).section(QStringLiteral("\r\n"), 0, 0),
              QStringLiteral("No AIRTEL PINs were loaded: every PIN of the file was loaded before") + c.where + '.');
}

INSTANTIATE_TEST_SUITE_P(
    Batches, HoldersTest,
    ::testing::Values(HolderCase{"OneOfAFewPins", {{1, 6}}, 6, 1, ", in batch E1"},
                      // More PINs than one question to the register takes.
                      HolderCase{"OneOfManyPins", {{1, 1500}}, 1500, 1, ", in batch E1"},
                      HolderCase{"Two", {{1, 700}, {701, 1500}}, 1500, 2, ", in more than one batch"},
                      HolderCase{"TwoOfThree", {{1, 10}, {11, 20}, {21, 30}}, 30, 2, ", in more than one batch"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A seeded round: files made with repeated lines, PINs under other serials,
// serials under other PINs, PINs of the other network, lines that fit no
// layout and blank lines; loaded whole or by range through either loader,
// printed and flushed in turn. Each load is held against a model that reads
// the files as they were made, never through the program's own cut, and
// after each step the database holds exactly the vouchers the model holds.

struct MadeLine {
    QByteArray text;
    bool fits = false;  // a voucher of the layout, for the loader that reads it
    bool blank = false;
    QString pin;  // its digits, as made
    QString serial;
};

struct MadeFile {
    QString network;
    bool newPinLoader = false;
    std::vector<MadeLine> lines;
    QByteArray bytes() const
    {
        QByteArray out;
        for (const MadeLine& l : lines) out += l.text + "\r\n";
        return out;
    }
};

class FileMaker {
public:
    explicit FileMaker(unsigned seed) : rng_(seed) {}
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    MadeFile make(const QString& network, bool newPinLoader)
    {
        MadeFile f{network, newPinLoader, {}};
        const int count = 3 + pick(18);
        for (int i = 0; i < count; ++i) {
            const int kind = pick(20);
            std::vector<MadeLine>& before = madeBefore_[network + (newPinLoader ? "17" : "")];
            if (kind < 2 && !f.lines.empty()) {
                f.lines.push_back(f.lines[size_t(pick(int(f.lines.size())))]);  // a line again
            } else if (kind >= 6 && kind < 9 && !before.empty()) {
                f.lines.push_back(before[size_t(pick(int(before.size())))]);  // a line of an earlier file
            } else if (kind == 2) {
                f.lines.push_back({"", false, true, {}, {}});
            } else if (kind == 3) {
                f.lines.push_back({"PIN,Serial,Amount,Batch No.,Expiry Date of card", false, false, {}, {}});
            } else if (kind == 4) {
                MadeLine l = voucher(network, newPinLoader);
                l.text[3] = 'X';  // a letter in the PIN (or the serial): no voucher
                l.fits = false;
                f.lines.push_back(l);
            } else if (kind == 5 && network == QLatin1String("MTN")) {
                // An AIRTEL line in an MTN file: five items, one line passed over.
                MadeLine l = voucher(kAirtel, false);
                l.fits = false;
                f.lines.push_back(l);
            } else {
                f.lines.push_back(voucher(network, newPinLoader));
            }
        }
        for (const MadeLine& l : f.lines)
            if (l.fits) madeBefore_[network + (newPinLoader ? "17" : "")].push_back(l);
        return f;
    }

private:
    // Few PINs and serials, so that files and batches meet.
    QString pin16() { return QStringLiteral("41%1").arg(pick(40), 14, 10, QLatin1Char('0')); }
    QString pin17() { return QStringLiteral("52%1").arg(pick(30), 15, 10, QLatin1Char('0')); }
    QString serial(int width) { return QStringLiteral("9%1").arg(pick(50), width - 1, 10, QLatin1Char('0')); }

    MadeLine voucher(const QString& network, bool newPinLoader)
    {
        MadeLine l;
        l.fits = true;
        if (network == kAirtel) {
            l.pin = pin16();
            l.serial = serial(14);
            l.text = (l.pin + QLatin1Char(',') + l.serial + QStringLiteral(",0000100,00000,31/12/2027")).toLatin1();
            return l;
        }
        // MTN: 44 characters with a 17-digit PIN, or 43 with a 16-digit one
        // (the AIRTEL PINs'), which only the main window's layouts take.
        const bool short43 = pick(3) == 0;
        l.serial = serial(16);
        l.pin = short43 ? pin16() : pin17();
        l.text = (l.serial + l.pin + QStringLiteral("000000100DP")).toLatin1();
        l.fits = !(short43 && newPinLoader);
        return l;
    }

    std::mt19937 rng_;
    // The vouchers of the files made so far, by network and loader: a
    // dealer's next file may share some.
    std::map<QString, std::vector<MadeLine>> madeBefore_;
};

// What the database holds, as the steps taken say it must.
struct Model {
    struct Voucher {
        QString network, serial, batch;
        qint64 number = 0;
        bool printed = false;
    };
    std::map<QString, Voucher> held;  // by PIN
    std::set<QString> keptPins;       // printed, then flushed
    std::set<std::pair<QString, QString>> keptSerials;
    std::set<QString> freedPins;  // flushed unprinted: free to load again

    bool pinTaken(const QString& pin) const { return held.count(pin) || keptPins.count(pin); }
    bool serialTaken(const QString& network, const QString& serial) const
    {
        if (keptSerials.count({network, serial})) return true;
        for (const auto& [pin, v] : held)
            if (v.network == network && v.serial == serial) return true;
        return false;
    }
    bool unprinted(const QString& network) const
    {
        for (const auto& [pin, v] : held)
            if (v.network == network && !v.printed) return true;
        return false;
    }

    // Why each line the model passes over (or takes) does so: the round's census.
    struct Census {
        qint64 repeatInFile = 0, heldUnprinted = 0, heldPrinted = 0, printedAndFlushed = 0, serialOnly = 0,
               freedAndStoredAgain = 0;
        void add(const Census& o)
        {
            repeatInFile += o.repeatInFile;
            heldUnprinted += o.heldUnprinted;
            heldPrinted += o.heldPrinted;
            printedAndFlushed += o.printedAndFlushed;
            serialOnly += o.serialOnly;
            freedAndStoredAgain += o.freedAndStoredAgain;
        }
    };
    struct Expected {
        qint64 fitting = 0, stored = 0, already = 0, passedOver = 0;
        std::vector<std::pair<QString, Voucher>> vouchers;
        Census census;
    };
    // The file as made, loaded as `batch`, whole or from..to.
    Expected load(const MadeFile& f, const QString& batch, int from, int to) const
    {
        Expected e;
        std::set<QString> seenPins, seenSerials;
        qint64 number = from ? from - 1 : 0;
        for (const MadeLine& l : f.lines) {
            if (l.blank) continue;
            if (!l.fits) {
                ++e.passedOver;
                continue;
            }
            ++e.fitting;
            if (from && (e.fitting < from || e.fitting > to)) continue;
            const bool repeat = seenPins.count(l.pin) || seenSerials.count(l.serial);
            const bool passed = repeat || pinTaken(l.pin) || serialTaken(f.network, l.serial);
            seenPins.insert(l.pin);
            seenSerials.insert(l.serial);
            if (passed) {
                ++e.already;
                if (repeat)
                    ++e.census.repeatInFile;
                else if (held.count(l.pin))
                    ++(held.at(l.pin).printed ? e.census.heldPrinted : e.census.heldUnprinted);
                else if (keptPins.count(l.pin))
                    ++e.census.printedAndFlushed;
                else
                    ++e.census.serialOnly;
                continue;
            }
            if (freedPins.count(l.pin)) ++e.census.freedAndStoredAgain;
            e.vouchers.push_back({l.pin, {f.network, l.serial, batch, ++number, false}});
        }
        e.stored = qint64(e.vouchers.size());
        return e;
    }
};

class StoredOnceRoundTest : public lv::test::ProgramFixture {
protected:
    // Every voucher of LoadedPin: "batch n pin serial printed".
    QStringList held()
    {
        const ResultSet r = db().query(QStringLiteral(
            "SELECT indexrt, counta AS n, replace(RPin, '-', '') AS pin, serial, pstatus FROM LoadedPin WHERE counta > "
            "0 "
            "UNION ALL SELECT indexrt, counta1, replace(RPin1, '-', ''), serial1, pstatus1 FROM LoadedPin "
            "WHERE counta1 > 0"));
        QStringList out;
        for (int i = 0; i < r.size(); ++i)
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(r.text(i, "indexrt"))
                       .arg(r.integer(i, "n"))
                       .arg(r.text(i, "pin"), r.text(i, "serial"), r.text(i, "pstatus"));
        out.sort();
        return out;
    }
    static QStringList held(const Model& m)
    {
        QStringList out;
        for (const auto& [pin, v] : m.held)
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(v.batch)
                       .arg(v.number)
                       .arg(pin, v.serial, v.printed ? stored::kPrinted : stored::kUnused);
        out.sort();
        return out;
    }
    LoadTally load(const MadeFile& f, const QString& batch, int from, int to)
    {
        PinFile file(writeFile(QStringLiteral("pins.txt"), f.bytes()));
        const LoadBatch b{f.network, batch, QStringLiteral("14/12/2026"), QStringLiteral("09:00:00 AM"),
                          QStringLiteral("ZAV")};
        if (f.newPinLoader) {
            NewPinLoader loader(db());
            const auto source = NewPinSource(f.network, file);
            return from ? loader.LoadPinRange(source, b, from, to) : loader.LoadAllPins(source, b);
        }
        PinLoadRequest request;
        request.batch = b;
        request.range = from > 0;
        request.from = from;
        request.to = to;
        return LoadPinFile(db(), file, request);
    }
};

TEST_F(StoredOnceRoundTest, NoPinIsEverStoredTwiceAndEachLoadCountsItsFileAsMade)
{
    const QString networks[] = {kAirtel, QStringLiteral("MTN")};
    int batches = 0;
    qint64 loads = 0, ranges = 0, storedAll = 0, alreadyAll = 0, flushes = 0;
    Model::Census census;
    for (unsigned seed = 1; seed <= 30; ++seed) {
        FileMaker maker(seed);
        Model model;
        for (const VoucherTable& t : VoucherTables()) db().exec(QStringLiteral("DELETE FROM %1").arg(t.name));
        lv::test::ForgetStoredPins(db());
        for (int step = 0; step < 10; ++step) {
            const std::string where = "seed " + std::to_string(seed) + ", step " + std::to_string(step);
            const QString network = networks[maker.pick(2)];
            // A network takes a new batch only when it has no unprinted vouchers.
            std::set<QString> batchesHeld;
            for (const auto& [pin, v] : model.held) batchesHeld.insert(v.batch);
            if (model.unprinted(network) || (maker.pick(3) == 0 && !batchesHeld.empty())) {
                std::vector<QString> some(batchesHeld.begin(), batchesHeld.end());
                const QString batch = some[size_t(maker.pick(int(some.size())))];
                const QString itsNetwork = std::find_if(model.held.begin(), model.held.end(), [&](const auto& e) {
                                               return e.second.batch == batch;
                                           })->second.network;
                switch (maker.pick(3)) {
                case 0: {  // print what is left of the batch
                    std::vector<printing::VoucherKey> keys;
                    for (auto& [pin, v] : model.held)
                        if (v.batch == batch && !v.printed) {
                            keys.push_back({itsNetwork, batch, v.number});
                            v.printed = true;
                        }
                    printing::MarkVouchersPrinted(db(), keys, QStringLiteral("ZAV"));
                    break;
                }
                case 1:    // flush its printed vouchers: their PINs and serials stay known
                case 2: {  // flush its unprinted ones: they were never sold
                    const bool printed = maker.pick(2) == 0;
                    const bool all = maker.pick(4) == 0;  // of every network
                    admin::FlushVouchers(
                        db(), {printed ? admin::FlushMode::Printed : admin::FlushMode::Loaded, all, itsNetwork, batch});
                    for (auto it = model.held.begin(); it != model.held.end();) {
                        if ((all || it->second.batch == batch) && it->second.printed == printed) {
                            if (printed) {
                                model.keptPins.insert(it->first);
                                model.keptSerials.insert({it->second.network, it->second.serial});
                            } else {
                                model.freedPins.insert(it->first);
                            }
                            it = model.held.erase(it);
                        } else {
                            ++it;
                        }
                    }
                    ++flushes;
                    break;
                }
                }
            } else {
                const MadeFile file = maker.make(network, network == kAirtel ? maker.pick(2) == 0 : maker.pick(3) == 0);
                int from = 0, to = 0;
                if (maker.pick(3) == 0) {
                    from = 1 + maker.pick(int(file.lines.size()));
                    to = from + maker.pick(8);
                }
                const QString batch = QStringLiteral("B%1").arg(++batches);
                const Model::Expected e = model.load(file, batch, from, to);
                const LoadTally t = load(file, batch, from, to);
                ++loads;
                EXPECT_EQ(t.loadcount, e.fitting) << where;
                EXPECT_EQ(t.stored, e.stored) << where;
                EXPECT_EQ(t.alreadyLoaded, e.already) << where;
                EXPECT_EQ(t.passedOver, e.passedOver) << where;
                for (const auto& [pin, v] : e.vouchers) model.held[pin] = v;
                storedAll += t.stored;
                alreadyAll += t.alreadyLoaded;
                ranges += from > 0 ? 1 : 0;
                census.add(e.census);
            }
            ASSERT_EQ(held(), held(model)) << where;
            ASSERT_EQ(StoredTwice(db()), QStringList()) << where;
        }
    }
    // The round met what it is for.
    EXPECT_GT(loads, 120);
    EXPECT_GT(storedAll, 500);
    EXPECT_GT(alreadyAll, 200);
    EXPECT_GT(flushes, 20);
    EXPECT_GT(ranges, 20);
    EXPECT_GT(census.repeatInFile, 100);
    // A network with unprinted stock takes no load: only another network's
    // file meets its PINs.
    EXPECT_GT(census.heldUnprinted, 3);
    EXPECT_GT(census.heldPrinted, 10);
    EXPECT_GT(census.printedAndFlushed, 5);
    EXPECT_GT(census.serialOnly, 5);
    EXPECT_GT(census.freedAndStoredAgain, 20);
    // What the round met, for whoever reads the test's output.
    std::printf("%s\n",
                qPrintable(QStringLiteral("census: %1 loads (%2 by range), %3 stored, %4 passed over as loaded before: "
                                          "%5 repeating an earlier line, %6 held unprinted, %7 held printed, %8 "
                                          "printed and flushed, %9 by the serial alone; ")
                               .arg(loads)
                               .arg(ranges)
                               .arg(storedAll)
                               .arg(alreadyAll)
                               .arg(census.repeatInFile)
                               .arg(census.heldUnprinted)
                               .arg(census.heldPrinted)
                               .arg(census.printedAndFlushed)
                               .arg(census.serialOnly) +
                           QStringLiteral("%1 flushed unprinted and stored again; %2 flushes")
                               .arg(census.freedAndStoredAgain)
                               .arg(flushes)));
}

// ---------------------------------------------------------------------------
// What is counted, and a file that changes under the load.

// MTN records 1 and 2, a stray item after record 3, two records already
// loaded on one line (1 and 2 again), and record 4.
QByteArray MtnRecordWithItems()
{
    using lv::test::MtnRecord;
    return MtnRecord(1) + "\r\n" + MtnRecord(2) + "\r\n" + MtnRecord(3) + ",stray\r\n" + MtnRecord(1) + "," +
           MtnRecord(2) + "\r\n" + MtnRecord(4) + "\r\n";
}

class LoadCountTest : public lv::test::ProgramFixture, public ::testing::WithParamInterface<bool> {
protected:
    // Loads `bytes` as `network` through the main window's loader, or the
    // 17-digit window's (the parameter); `progress` is told as it reads.
    LoadTally load(const QString& network, const QByteArray& bytes, const LoadProgress& progress = {},
                   const QString& batch = QStringLiteral("C1"))
    {
        PinFile file(writeFile(QStringLiteral("pins.txt"), bytes));
        const LoadBatch b{network, batch, QStringLiteral("14/12/2026"), QStringLiteral("09:00:00 AM"),
                          QStringLiteral("ZAV")};
        if (GetParam()) {
            NewPinLoader loader(db());
            loader.onProgress(progress);
            return loader.LoadAllPins(NewPinSource(network, file), b);
        }
        PinLoadRequest request;
        request.batch = b;
        request.progress = progress;
        return LoadPinFile(db(), file, request);
    }
};

// An MTN file is read item by item, a comma ending one; what is passed over
// is counted by the lines of the file.
TEST_P(LoadCountTest, LinesAreCountedNotTheItemsAnMtnLineIsCutInto)
{
    const LoadTally airtelAsMtn = load(QStringLiteral("MTN"), Lines(1, 12, [](int n) { return AirtelLine(n); }));
    EXPECT_EQ(airtelAsMtn.stored, 0);
    EXPECT_EQ(airtelAsMtn.passedOver, 12);

    // A record followed by a stray item stores the record, and its line is
    // passed over once; a line of two records already loaded counts once.
    const QByteArray bytes = MtnRecordWithItems();
    const LoadTally mixed = load(QStringLiteral("MTN"), bytes);
    EXPECT_EQ(mixed.stored, 4);
    EXPECT_EQ(mixed.passedOver, 1);
    EXPECT_EQ(mixed.alreadyLoaded, 1);
}

// The lines passed over are named, the first three by their line and why,
// as an editor numbers the file's lines: blank lines count as lines.
TEST_P(LoadCountTest, TheFirstLinesPassedOverAreNamedWithWhy)
{
    QByteArray bytes = "PIN,Serial,Amount,Expiry\r\n" + AirtelLine(1) + "\r\n\r\n";
    bytes += "7000000000000A02,00000000000002,0000100,00000,31/12/2027\r\n";
    bytes += "700000000000003,00000000000003,0000100,00000,31/12/2027\r\n";
    bytes += AirtelLine(4) + "\r\nTotal: 3\r\n" + "70000000000000050,00000000000005,0000100\r\n";
    const LoadTally t = load(kAirtel, bytes);
    EXPECT_EQ(t.stored, 2);
    EXPECT_EQ(t.passedOver, 5);
    ASSERT_EQ(t.firstPassedOver.size(), 3u);
    EXPECT_EQ(t.firstPassedOver[0].line, 1);
    EXPECT_EQ(t.firstPassedOver[0].why, QStringLiteral("it holds no digit"));
    EXPECT_EQ(t.firstPassedOver[1].line, 4);
    EXPECT_EQ(t.firstPassedOver[1].why, QStringLiteral("its PIN holds a character other than a digit"));
    EXPECT_EQ(t.firstPassedOver[2].line, 5);
    EXPECT_EQ(t.firstPassedOver[2].why, QStringLiteral("its PIN has 15 digits, where AIRTEL PINs have 16"));
    EXPECT_EQ(LoadCompletionText(kAirtel, t.stored, t.loaddenom, t.passedOver, t.alreadyLoaded, t.firstPassedOver),
              QStringLiteral("AIRTEL PINs loaded successfully.\r\n\r\nUnits Loaded: 2\r\nDenomination: N100\r\n"
                             "Lines passed over: 5\r\n   line 1: it holds no digit\r\n   line 4: its PIN holds a "
                             "character other than a digit\r\n   line 5: its PIN has 15 digits, where AIRTEL PINs have "
                             "16\r\n   and 2 more\r\nAlready loaded: 0"));

    // An MTN line is named once, by the first of its items that is no voucher.
    const LoadTally mtn = load(QStringLiteral("MTN"), MtnRecordWithItems(), {}, QStringLiteral("C2"));
    ASSERT_EQ(mtn.firstPassedOver.size(), 1u);
    EXPECT_EQ(mtn.firstPassedOver[0].line, 3);
    EXPECT_EQ(mtn.firstPassedOver[0].why, QStringLiteral("it holds no digit"));
}

// The file read again is not the file read first (another program wrote it
// meanwhile): nothing is stored, and the operator is told.
TEST_P(LoadCountTest, AFileThatChangesBetweenItsTwoReadingsStoresNothing)
{
    const QByteArray bytes = Lines(1, int(kProgressEvery) + 10, [](int n) { return AirtelLine(n); });
    const QString path = file(QStringLiteral("pins.txt"));
    const QByteArray before = lv::test::TablesChecksum(db());
    bool rewritten = false;
    try {
        load(kAirtel, bytes, [&](qint64) {
            if (rewritten) return;
            rewritten = true;
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(lv::test::OtherPins(bytes));
        });
        ADD_FAILURE() << "the load stored a file that changed";
    } catch (const NothingStored& e) {
        EXPECT_EQ(e.message(), QStringLiteral("The file changed while it was being loaded: nothing of it was stored. "
                                              "Load it again once no other program writes to it."));
    }
    EXPECT_TRUE(rewritten);
    EXPECT_EQ(lv::test::TablesChecksum(db()), before);
}

INSTANTIATE_TEST_SUITE_P(BothLoaders, LoadCountTest, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "frmNewPin" : "frmcreate"); });

}  // namespace
