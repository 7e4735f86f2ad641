// The extractor killed, or its disk failing, at each step of an extraction
// or a conversion: once the next start has settled, every PIN is in the
// stock or in exactly one extract file, the record of extracted PINs says
// which, and no hidden temporary file is left.
#include "extract/Stock.h"
#include "extract/PendingMoves.h"

#include "ExtractSupport.h"
#include "extract/BulkConversion.h"
#include "extract/ExtractedRecord.h"
#include "extract/PrivateFiles.h"
#include "extract/StockPlaces.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>

using namespace lv;
using namespace lv::extract;
using namespace lv::test;

namespace {

const QByteArray kPinsHeader = "Batch No.,Network,Denomination,Serial No.,PIN,\r\n";

// Nothing settles, converts or extracts but the stock's own operations: the
// work behind them takes the stock's lock, which only the stock takes.
template <class S>
concept SettlesFromOutside = requires(const S& stock, const StockLock& lock) { stock.settle(lock); };
static_assert(!SettlesFromOutside<Stock>);
static_assert(!std::is_constructible_v<StockLock, const Stock&>);
static_assert(!std::is_copy_constructible_v<StockLock> && !std::is_move_constructible_v<StockLock>);

class PendingMovesFixture : public ExtractFixture {
protected:
    void SetUp() override
    {
        ExtractFixture::SetUp();
        QList<QByteArray> lines;
        for (int i = 1; i <= 30; ++i) lines << stock("MTN", 100, i);
        for (int i = 31; i <= 40; ++i) lines << stock("GLO", 200, i);
        writeStaging(lines);
    }
    QByteArray stock(const QByteArray& network, int amount, int n)
    {
        pins[SerialFor(network, n)] = {network, PinFor(network, n)};
        return StagingLine(network, amount, SerialFor(network, n), PinFor(network, n));
    }
    ExtractRequest mtn(qint64 quantity, qint64 start, const char* business)
    {
        ExtractRequest r;
        r.denomination = QStringLiteral("100");
        r.quantity = quantity;
        r.start = start;
        r.business = QString::fromLatin1(business);
        r.today = QDate(2026, 12, 14);
        return r;
    }

    // Every PIN the test made stands in the stock or in one extract file,
    // and is recorded as extracted exactly when it stands in a file.
    void expectEveryPinInOnePlace()
    {
        QSet<QByteArray> all;
        for (auto it = pins.cbegin(); it != pins.cend(); ++it) all.insert(it.value().second);
        ExpectEveryPinInOnePlace(places, folder(), all);
    }

    // An extraction stopped once its note is written: the records of the
    // MTN PINs `from` to `from + count - 1` wait in a hidden file in the
    // dated folder.
    PendingExtraction stoppedExtraction(int from, int count, const QString& target)
    {
        const QString folder = places.baseFolder + QStringLiteral("/Extract-14.12.2026");
        QString error;
        EXPECT_TRUE(MakeFolder(folder, error));
        PendingExtraction w;
        w.mark = NewRunMark();
        w.temp = HiddenExtractPath(folder, w.mark);
        w.target = folder + QLatin1Char('/') + target;
        w.recordSize = RecordSize(places.extracted);
        w.count = count;
        QByteArray records;
        for (int i = from; i < from + count; ++i) {
            records += SerialFor("MTN", i) + PinFor("MTN", i) + "000000100DP\r\n";
            w.lines += RecordLine("MTN", SerialFor("MTN", i), PinFor("MTN", i), w.mark);
        }
        PrivateFileWriter temp(w.temp, PrivateFileWriter::AtPath{});
        temp.write(records);
        EXPECT_TRUE(temp.close());
        temp.keep();
        EXPECT_TRUE(WritePending(PendingFile(places), w, error)) << error.toStdString();
        return w;
    }
    PendingExtraction stoppedExtraction(int count, const QString& target)
    {
        return stoppedExtraction(1, count, target);
    }

    // Every PIN the test made stands once in the stock or in a visible
    // extract file, and the record holds it as sold exactly when it does;
    // a hidden file left alone (its note deleted) may stay, a note may not.
    void expectNoPinLostOrTwice()
    {
        const Census c = TakeCensus(places, folder());
        ASSERT_TRUE(c.problem.isEmpty()) << c.problem.toStdString();
        for (const QString& left : c.leftovers) EXPECT_FALSE(left.endsWith(QStringLiteral("aPins.pending")));
        for (auto it = pins.cbegin(); it != pins.cend(); ++it) {
            SCOPED_TRACE(it.value().second.toStdString());
            EXPECT_EQ(c.stock.value(it.value().second) + c.files.value(it.value().second), 1);
            EXPECT_EQ(c.unsold.value(it.value().second), 0);
        }
    }

    QMap<QByteArray, QPair<QByteArray, QByteArray>> pins;  // serial -> network and PIN of everything in stock or sold
};

// ---- Killed or failing at the n-th call of one system call ----

enum class Work {
    Extraction,
    Conversion,
    ConversionSettingAside,   // a bulk file repeating PINs sold and in stock, with new ones
    SettleDamagedNote,        // a start after an extraction recorded its PINs and its note was cut in half
    SettleLostNoteCutRecord,  // a start after an extraction's append was cut short and its note deleted
    SettleCutRecord,          // a start after the record's last line was cut
};

struct FaultCase {
    const char* name;
    Work work;
    const char* syscall;
    const char* fault;  // what strace injects at the n-th call (a signal lands before the call is made)
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// Runs steps of the extractor in a child process, under strace with a fault
// injected at the n-th call of one system call.
class ChildFixture : public PendingMovesFixture {
protected:
    void SetUp() override
    {
        PendingMovesFixture::SetUp();
        strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
        ASSERT_FALSE(strace.isEmpty()) << "strace is missing (scripts/deps installs it)";
        QProcess probe;
        probe.start(strace, {QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("/bin/true")});
        if (!probe.waitForFinished(30000) || probe.exitCode() != 0) GTEST_SKIP() << "strace cannot trace here";
    }

    // Runs one step in a child, with `fault` at the n-th call of `syscall`
    // when n > 0; true when the fault landed (the call was made that often).
    bool runChild(const QStringList& step, int n, const char* syscall, const char* fault, QString* said = nullptr,
                  int* exitCode = nullptr)
    {
        const QString trace = file(QStringLiteral("trace.txt"));
        QString program = QStringLiteral(LARKVANE_EXTRACT_CHILD);
        QStringList args = QStringList{folder(), remembered ? QStringLiteral("-") : places.baseFolder} + step;
        if (n > 0) {
            const QString call = QString::fromLatin1(syscall);
            args = QStringList{QStringLiteral("-f"),
                               QStringLiteral("-o"),
                               trace,
                               QStringLiteral("-e"),
                               QStringLiteral("trace=") + call,
                               QStringLiteral("-e"),
                               QStringLiteral("inject=%1:%2:when=%3").arg(call, QString::fromLatin1(fault)).arg(n),
                               program} +
                   args;
            program = strace;
        }
        QProcess p;
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(60000));
        if (said) *said = QString::fromLocal8Bit(p.readAllStandardOutput());
        if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        if (n <= 0) return false;
        const QByteArray traced = ReadAll(trace);
        QFile::remove(trace);
        return traced.contains("(INJECTED)") || traced.contains("killed by SIGKILL");
    }

    QString strace;
    // The child takes the places larkvane.ini gives, remembered as the extractor does.
    bool remembered = false;
};

class StepFaultTest : public ChildFixture, public ::testing::WithParamInterface<FaultCase> {
protected:
    bool runChild(const QStringList& step, int n, QString* said = nullptr)
    {
        return ChildFixture::runChild(step, n, GetParam().syscall, GetParam().fault, said);
    }
};

TEST_P(StepFaultTest, LeavesEveryPinInOnePlaceOnceTheNextStartHasSettled)
{
    const FaultCase& c = GetParam();
    // An earlier extract file, so the record and the dated folder hold something.
    const auto first = Stock(places).extract(mtn(5, 0, "first"));
    ASSERT_FALSE(first.refusal) << first.refusal->text.toStdString();
    const QByteArray stockBefore = ReadAll(places.staging), recordBefore = ReadAll(places.extracted),
                     firstFile = ReadAll(first.file);
    const auto basePins = pins;
    QByteArray bulk = kPinsHeader;
    if (c.work == Work::ConversionSettingAside)
        for (int i = 1; i <= 10; ++i) bulk += StagingLine("MTN", 100, SerialFor("MTN", i), PinFor("MTN", i)) + ",\r\n";
    for (int i = 41; i <= 60; ++i) bulk += StagingLine("MTN", 100, SerialFor("MTN", i), PinFor("MTN", i)) + ",\r\n";
    const QString bulkFile = file(QStringLiteral("in/bulk.csv"));
    const bool converts = c.work == Work::Conversion || c.work == Work::ConversionSettingAside;
    const QStringList step =
        c.work == Work::Extraction
            ? QStringList{QStringLiteral("extract"), QStringLiteral("MTN"), QStringLiteral("100"),
                          QStringLiteral("10"),      QStringLiteral("4"),   QStringLiteral("second")}
        : converts ? QStringList{QStringLiteral("convert"), bulkFile, QStringLiteral("kiosk")}
                   : QStringList{QStringLiteral("start")};
    int landed = 0;
    for (int n = 1; n < 100; ++n) {
        SCOPED_TRACE("fault at call " + std::to_string(n) + " of " + c.syscall);
        // Each run starts from the same files.
        QDir(places.baseFolder).removeRecursively();
        QDir(file(QStringLiteral("in"))).removeRecursively();
        QFile::remove(PendingFile(places));
        writeFile(QStringLiteral("aPins.txt"), stockBefore);
        writeFile(QStringLiteral("aPins.extracted"), recordBefore);
        writeFile(QDir(folder()).relativeFilePath(first.file), firstFile);
        writeFile(QStringLiteral("in/bulk.csv"), bulk);
        pins = basePins;
        if (c.work == Work::SettleDamagedNote || c.work == Work::SettleLostNoteCutRecord) {
            const PendingExtraction w = stoppedExtraction(6, 15, QStringLiteral("Second_MTN100_15PCS.txt"));
            const QByteArray note = ReadAll(PendingFile(places));
            if (c.work == Work::SettleDamagedNote) {
                writeFile(QStringLiteral("aPins.extracted"), recordBefore + w.lines);
                writeFile(QStringLiteral("aPins.pending"), note.left(note.size() / 2));
            } else {
                writeFile(QStringLiteral("aPins.extracted"), recordBefore + w.lines.left(w.lines.size() / 2));
                QFile::remove(PendingFile(places));
            }
        }
        if (c.work == Work::SettleCutRecord) writeFile(QStringLiteral("aPins.extracted"), recordBefore.chopped(20));

        const bool hit = runChild(step, n);
        QString said;
        runChild({QStringLiteral("start")}, 0, &said);  // the next start
        EXPECT_FALSE(said.contains(QStringLiteral("cannot"))) << said.toStdString();
        if (converts) {
            // The bulk file's new lines are stock exactly when it was renamed.
            const QStringList renamed =
                QDir(file(QStringLiteral("in"))).entryList({QStringLiteral("kiosk_*.csv")}, QDir::Files);
            const bool converted = ReadAll(places.staging).contains(PinFor("MTN", 41));
            EXPECT_EQ(renamed.size(), converted ? 1 : 0);
            EXPECT_EQ(QFile::exists(bulkFile), !converted);
            if (converted)
                for (int i = 41; i <= 60; ++i) pins[SerialFor("MTN", i)] = {"MTN", PinFor("MTN", i)};
            else
                EXPECT_EQ(ReadAll(places.staging), stockBefore);
        }
        expectEveryPinInOnePlace();
        // What the run left is sold on without a PIN twice.
        const auto next = Stock(places).extract(mtn(10, 0, "third"));
        EXPECT_FALSE(next.refusal) << next.refusal->text.toStdString();
        expectEveryPinInOnePlace();
        if (!hit) break;
        ++landed;
    }
    EXPECT_GT(landed, 0) << c.syscall << " was never called";
}

INSTANTIATE_TEST_SUITE_P(
    Steps, StepFaultTest,
    ::testing::Values(
        FaultCase{"ExtractionKilledAtEachFsync", Work::Extraction, "fsync", "signal=SIGKILL"},
        FaultCase{"ExtractionKilledAtEachLink", Work::Extraction, "link", "signal=SIGKILL"},
        FaultCase{"ExtractionKilledAtEachRename", Work::Extraction, "rename", "signal=SIGKILL"},
        FaultCase{"ExtractionKilledAtEachUnlink", Work::Extraction, "unlink", "signal=SIGKILL"},
        FaultCase{"ExtractionKilledAtEachWrite", Work::Extraction, "write", "signal=SIGKILL"},
        FaultCase{"ExtractionFindingTheDiskFullAtEachWrite", Work::Extraction, "write", "error=ENOSPC"},
        FaultCase{"ExtractionFindingTheDiskFullAtEachFsync", Work::Extraction, "fsync", "error=ENOSPC"},
        FaultCase{"ExtractionWithoutHardLinks", Work::Extraction, "link", "error=EPERM"},
        FaultCase{"ExtractionRefusedAtEachUnlink", Work::Extraction, "unlink", "error=EACCES"},
        FaultCase{"ExtractionFindingADiskFaultAtEachFsync", Work::Extraction, "fsync", "error=EIO"},
        FaultCase{"ConversionKilledAtEachFsync", Work::Conversion, "fsync", "signal=SIGKILL"},
        FaultCase{"ConversionKilledAtEachLink", Work::Conversion, "link", "signal=SIGKILL"},
        FaultCase{"ConversionKilledAtEachRename", Work::Conversion, "rename", "signal=SIGKILL"},
        FaultCase{"ConversionKilledAtEachUnlink", Work::Conversion, "unlink", "signal=SIGKILL"},
        FaultCase{"ConversionFindingTheDiskFullAtEachFsync", Work::Conversion, "fsync", "error=ENOSPC"},
        FaultCase{"ConversionWithoutHardLinks", Work::Conversion, "link", "error=EPERM"},
        FaultCase{"ConversionRefusedAtEachUnlink", Work::Conversion, "unlink", "error=EACCES"},
        FaultCase{"SettlingADamagedNoteKilledAtEachLink", Work::SettleDamagedNote, "link", "signal=SIGKILL"},
        FaultCase{"SettlingADamagedNoteKilledAtEachUnlink", Work::SettleDamagedNote, "unlink", "signal=SIGKILL"},
        FaultCase{"SettlingADamagedNoteKilledAtEachFsync", Work::SettleDamagedNote, "fsync", "signal=SIGKILL"},
        FaultCase{"SettlingALostNoteKilledAtEachFtruncate", Work::SettleLostNoteCutRecord, "ftruncate",
                  "signal=SIGKILL"},
        FaultCase{"SettlingALostNoteKilledAtEachUnlink", Work::SettleLostNoteCutRecord, "unlink", "signal=SIGKILL"},
        FaultCase{"EndingACutRecordKilledAtEachRename", Work::SettleCutRecord, "rename", "signal=SIGKILL"},
        FaultCase{"EndingACutRecordKilledAtEachWrite", Work::SettleCutRecord, "write", "signal=SIGKILL"},
        FaultCase{"EndingACutRecordFindingTheDiskFullAtEachWrite", Work::SettleCutRecord, "write", "error=ENOSPC"},
        FaultCase{"ConversionSettingAsideKilledAtEachRename", Work::ConversionSettingAside, "rename", "signal=SIGKILL"},
        FaultCase{"ConversionSettingAsideKilledAtEachWrite", Work::ConversionSettingAside, "write", "signal=SIGKILL"},
        FaultCase{"ConversionSettingAsideFindingTheDiskFullAtEachWrite", Work::ConversionSettingAside, "write",
                  "error=ENOSPC"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Killed at each step with the places remembered ----

// The same steps with the stock remembered in larkvane.ini, which each
// step now writes (what the stock has done, the extract folder written
// to): killed at any call, the next start settles and refuses nothing, and
// a copy of the stock from before the step is refused exactly when the
// step sold PINs (its lines stand in the record).
class RememberedStepTest : public ChildFixture, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(RememberedStepTest, NeverTakesTheStockForAnOlderCopyNorAnOlderCopyForIt)
{
    const FaultCase& c = GetParam();
    remembered = true;
    // The first extraction went to another extract folder: the step
    // remembers its own before it writes there, and forgets the first.
    const QString firstFolder = file(QStringLiteral("first-out"));
    QDir().mkpath(firstFolder);
    writeFile(QStringLiteral("larkvane.ini"), "[General]\nExtractFolder=" + QFile::encodeName(firstFolder) + "\n");
    ASSERT_EQ(DefaultPlaces().staging, places.staging);
    const auto first = Stock(DefaultPlaces()).extract(mtn(5, 0, "first"));
    ASSERT_FALSE(first.refusal) << first.refusal->text.toStdString();
    QByteArray iniBefore = ReadAll(file(QStringLiteral("larkvane.ini")));
    ASSERT_TRUE(iniBefore.contains("StockKeptState=record ")) << iniBefore.constData();
    iniBefore.replace("ExtractFolder=" + QFile::encodeName(firstFolder), "ExtractFolder=" + QFile::encodeName(places.baseFolder));
    const QByteArray stockBefore = ReadAll(places.staging), recordBefore = ReadAll(places.extracted),
                     firstFile = ReadAll(first.file);
    const auto basePins = pins;
    QByteArray bulk = kPinsHeader;
    for (int i = 41; i <= 60; ++i) bulk += StagingLine("MTN", 100, SerialFor("MTN", i), PinFor("MTN", i)) + ",\r\n";
    const QString bulkFile = file(QStringLiteral("in/bulk.csv"));
    const QStringList step = c.work == Work::Extraction
                                 ? QStringList{QStringLiteral("extract"), QStringLiteral("MTN"), QStringLiteral("100"),
                                               QStringLiteral("10"),      QStringLiteral("4"),   QStringLiteral("second")}
                                 : QStringList{QStringLiteral("convert"), bulkFile, QStringLiteral("kiosk")};
    int landed = 0;
    for (int n = 1; n < 150; ++n) {
        SCOPED_TRACE("fault at call " + std::to_string(n) + " of " + c.syscall);
        QDir(places.baseFolder).removeRecursively();
        QDir().mkpath(places.baseFolder);
        QDir(file(QStringLiteral("in"))).removeRecursively();
        QFile::remove(PendingFile(places));
        writeFile(QStringLiteral("aPins.txt"), stockBefore);
        writeFile(QStringLiteral("aPins.extracted"), recordBefore);
        writeFile(QDir(folder()).relativeFilePath(first.file), firstFile);
        writeFile(QStringLiteral("larkvane.ini"), iniBefore);
        writeFile(QStringLiteral("in/bulk.csv"), bulk);
        pins = basePins;

        const bool hit = runChild(step, n, c.syscall, c.fault);
        QString said;
        int code = -1;
        runChild({QStringLiteral("start")}, 0, "", "", &said, &code);  // the next start
        EXPECT_EQ(code, 0) << said.toStdString();
        if (ReadAll(places.staging).contains(PinFor("MTN", 41)))
            for (int i = 41; i <= 60; ++i) pins[SerialFor("MTN", i)] = {"MTN", PinFor("MTN", i)};
        expectEveryPinInOnePlace();

        // The copy from before the step, put back.
        const QByteArray stockNow = ReadAll(places.staging), recordNow = ReadAll(places.extracted);
        const bool sold = recordNow.size() > recordBefore.size();
        writeFile(QStringLiteral("aPins.txt"), stockBefore);
        writeFile(QStringLiteral("aPins.extracted"), recordBefore);
        QString copySaid;
        int copyCode = -1;
        runChild({QStringLiteral("start")}, 0, "", "", &copySaid, &copyCode);
        EXPECT_EQ(copyCode, sold ? 2 : 0) << copySaid.toStdString();
        EXPECT_EQ(copySaid.contains(QStringLiteral("is an older copy")), sold) << copySaid.toStdString();
        writeFile(QStringLiteral("aPins.txt"), stockNow);
        writeFile(QStringLiteral("aPins.extracted"), recordNow);

        // And the stock as the step left it sells on.
        const auto next = Stock(DefaultPlaces()).extract(mtn(5, 0, "third"));
        EXPECT_FALSE(next.refusal) << next.refusal->text.toStdString();
        expectEveryPinInOnePlace();
        if (!hit) break;
        ++landed;
    }
    EXPECT_GT(landed, 0) << c.syscall << " was never called";
}

INSTANTIATE_TEST_SUITE_P(
    Steps, RememberedStepTest,
    ::testing::Values(FaultCase{"ExtractionKilledAtEachRename", Work::Extraction, "rename", "signal=SIGKILL"},
                      FaultCase{"ExtractionKilledAtEachWrite", Work::Extraction, "write", "signal=SIGKILL"},
                      FaultCase{"ExtractionKilledAtEachFsync", Work::Extraction, "fsync", "signal=SIGKILL"},
                      FaultCase{"ExtractionFindingTheDiskFullAtEachWrite", Work::Extraction, "write", "error=ENOSPC"},
                      FaultCase{"ConversionKilledAtEachRename", Work::Conversion, "rename", "signal=SIGKILL"},
                      FaultCase{"ConversionKilledAtEachWrite", Work::Conversion, "write", "signal=SIGKILL"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- A bulk file changed while it is converted ----

enum class Change { Appended, SavedWhole, WrittenInPlace };

struct ChangeCase {
    const char* name;
    Change change;
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class ChangedBulkFileTest : public ChildFixture, public ::testing::WithParamInterface<ChangeCase> {};

// A download still writing the file, or an editor saving it, while the
// conversion runs (held here just before it renames the file): nothing is
// converted, the file keeps its name and all it holds now, and the operator
// is told to convert it again once it is complete.
TEST_P(ChangedBulkFileTest, IsNotConvertedAndTheOperatorIsToldToConvertItAgain)
{
    const ChangeCase& c = GetParam();
    QByteArray bulk = kPinsHeader, more;
    for (int i = 41; i <= 340; ++i) bulk += StagingLine("MTN", 100, SerialFor("MTN", i), PinFor("MTN", i)) + ",\r\n";
    for (int i = 341; i <= 350; ++i) more += StagingLine("MTN", 100, SerialFor("MTN", i), PinFor("MTN", i)) + ",\r\n";
    const QString bulkFile = writeFile(QStringLiteral("in/bulk.csv"), bulk);
    // Last written long ago: whatever writes it now moves that time.
    const struct timespec longAgo[2] = {{946684800, 0}, {946684800, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(bulkFile).constData(), longAgo, 0), 0);
    const QByteArray stockBefore = ReadAll(places.staging);

    QProcess child;
    child.start(strace, {QStringLiteral("-f"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-e"),
                         QStringLiteral("trace=link"), QStringLiteral("-e"),
                         QStringLiteral("inject=link:delay_enter=3000000:when=1"),
                         QStringLiteral(LARKVANE_EXTRACT_CHILD), folder(), places.baseFolder,
                         QStringLiteral("convert"), bulkFile, QStringLiteral("kiosk")});
    // Its note stands just before the rename, which waits.
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(PendingFile(places)) && waited.elapsed() < 60000 && child.state() != QProcess::NotRunning)
        QThread::msleep(5);
    ASSERT_TRUE(QFile::exists(PendingFile(places))) << child.readAllStandardOutput().constData();
    QByteArray now = bulk;
    switch (c.change) {
    case Change::Appended: {
        QFile f(bulkFile);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(more);
        now += more;
        break;
    }
    case Change::SavedWhole: {
        now += more;
        const QString saved = writeFile(QStringLiteral("in/.bulk.csv.saving"), now);
        ASSERT_TRUE(::rename(QFile::encodeName(saved).constData(), QFile::encodeName(bulkFile).constData()) == 0);
        break;
    }
    case Change::WrittenInPlace: {
        QFile f(bulkFile);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        now.replace("Batch No.", "BATCH NO.");
        f.write(now.left(kPinsHeader.size()));
        break;
    }
    }
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString said = QString::fromLocal8Bit(child.readAllStandardOutput());
    EXPECT_EQ(child.exitCode(), 2) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("changed while it was being converted"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("convert it again once it is complete"))) << said.toStdString();
    EXPECT_EQ(ReadAll(places.staging), stockBefore);
    EXPECT_EQ(ReadAll(bulkFile), now);
    EXPECT_EQ(QDir(file(QStringLiteral("in"))).entryList({QStringLiteral("kiosk_*")}, QDir::Files), QStringList());
    EXPECT_FALSE(QFile::exists(PendingFile(places)));
    expectEveryPinInOnePlace();
    // Converted again once complete, every line is stock.
    const auto again = Stock(places).convert(BulkLayout::Csv, bulkFile, QStringLiteral("kiosk"));
    ASSERT_FALSE(again.refusal) << again.refusal->text.toStdString();
    EXPECT_EQ(again.records, c.change == Change::WrittenInPlace ? 300 : 310);
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangedBulkFileTest,
                         ::testing::Values(ChangeCase{"LinesAppendedByADownloadStillWriting", Change::Appended},
                                           ChangeCase{"SavedWholeByAnEditor", Change::SavedWhole},
                                           ChangeCase{"WrittenOverInPlace", Change::WrittenInPlace}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- A conversion whose old name or note could not be removed ----

struct LeftCase {
    const char* name;
    const char* warning;  // what the conversion says at once
    const char* next;     // what the next start says
};

void PrintTo(const LeftCase& c, std::ostream* os) { *os << c.name; }

class LeftBehindTest : public ChildFixture, public ::testing::WithParamInterface<LeftCase> {};

// The conversion put its PINs in the stock and said so, but the old name
// or its note could not be removed (refused at that unlink): it says so at
// once, and the next start tells what was left and removes it, never that
// a conversion was stopped before it had finished.
TEST_P(LeftBehindTest, IsToldAsWhatItIsAtTheNextStart)
{
    const LeftCase& c = GetParam();
    QByteArray bulk = kPinsHeader;
    for (int i = 41; i <= 60; ++i) bulk += StagingLine("MTN", 100, SerialFor("MTN", i), PinFor("MTN", i)) + ",\r\n";
    bool found = false;
    for (int n = 1; n < 20 && !found; ++n) {
        SCOPED_TRACE("unlink " + std::to_string(n) + " refused");
        QDir(file(QStringLiteral("in"))).removeRecursively();
        QFile::remove(PendingFile(places));
        const QByteArray stockBefore = ReadAll(places.staging);
        const QString bulkFile = writeFile(QStringLiteral("in/bulk.csv"), bulk);
        QString said;
        int code = -1;
        if (!runChild({QStringLiteral("convert"), bulkFile, QStringLiteral("kiosk")}, n, "unlink", "error=EACCES",
                      &said, &code))
            break;
        if (code != 0 || !said.contains(QString::fromLatin1(c.warning))) {
            // Another unlink: put the stock back as it was for the next try.
            writeFile(QStringLiteral("aPins.txt"), stockBefore);
            continue;
        }
        found = true;
        for (int i = 41; i <= 60; ++i) pins[SerialFor("MTN", i)] = {"MTN", PinFor("MTN", i)};
        QString next;
        runChild({QStringLiteral("start")}, 0, "", "", &next, &code);
        EXPECT_EQ(code, 0) << next.toStdString();
        EXPECT_TRUE(next.contains(QStringLiteral("A conversion had put the PINs of the bulk file"))) << next.toStdString();
        EXPECT_TRUE(next.contains(QString::fromLatin1(c.next))) << next.toStdString();
        EXPECT_FALSE(next.contains(QStringLiteral("stopped before it had finished"))) << next.toStdString();
        EXPECT_FALSE(QFile::exists(bulkFile));
        EXPECT_FALSE(QFile::exists(PendingFile(places)));
        expectEveryPinInOnePlace();
    }
    EXPECT_TRUE(found) << "no refused unlink left " << c.warning;
}

INSTANTIATE_TEST_SUITE_P(
    Left, LeftBehindTest,
    ::testing::Values(LeftCase{"TheOldName", "Its old name", "its old name"},
                      LeftCase{"TheNote", "The note of this conversion", "only its note was still there"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// ---- What the next start finds ----

using SettleTest = PendingMovesFixture;

TEST_F(SettleTest, ARecordCutShortIsTakenBackAndItsPinsStayInStock)
{
    const QByteArray stockBefore = ReadAll(places.staging);
    const PendingExtraction w = stoppedExtraction(10, QStringLiteral("Shop_MTN100_10PCS.txt"));
    // Killed half-way through appending to the record.
    writeFile(QStringLiteral("aPins.extracted"), w.lines.left(w.lines.size() / 2 + 3));
    const Settlement s = Stock(places).settleOnStart();
    ASSERT_FALSE(s.failure) << s.failure->text.toStdString();
    EXPECT_TRUE(s.note().contains(QStringLiteral("taken back: its 10 PINs stay in the stock")))
        << s.note().toStdString();
    EXPECT_EQ(RecordSize(places.extracted), 0);
    EXPECT_TRUE(extractFiles().isEmpty());
    EXPECT_EQ(ReadAll(places.staging), stockBefore);
    expectEveryPinInOnePlace();
}

TEST_F(SettleTest, ARecordedExtractionGetsItsFileUnderTheFirstFreeName)
{
    writeFile(QStringLiteral("out/Extract-14.12.2026/Shop_MTN100_10PCS.txt"), "someone else's file");
    const PendingExtraction w = stoppedExtraction(10, QStringLiteral("Shop_MTN100_10PCS.txt"));
    writeFile(QStringLiteral("aPins.extracted"), w.lines);
    const Settlement s = Stock(places).settleOnStart();
    ASSERT_FALSE(s.failure) << s.failure->text.toStdString();
    const QString published = places.baseFolder + QStringLiteral("/Extract-14.12.2026/Shop_MTN100_10PCS (2).txt");
    EXPECT_EQ(s.finishedFile, published);
    EXPECT_TRUE(s.note().contains(QStringLiteral("10 Pins in ")));
    EXPECT_EQ(Lines(published).size(), 10);
    EXPECT_EQ(Mode(published), 0600);
    EXPECT_EQ(ReadAll(places.baseFolder + QStringLiteral("/Extract-14.12.2026/Shop_MTN100_10PCS.txt")),
              QByteArray("someone else's file"));
    // The settle took the ten out of the stock: they are not left there in clear.
    EXPECT_FALSE(ReadAll(places.staging).contains(PinFor("MTN", 10)));
    EXPECT_TRUE(ReadAll(places.staging).contains(PinFor("MTN", 11)));
    const auto next = Stock(places).extract(mtn(20, 0, "next"));
    ASSERT_FALSE(next.refusal) << next.refusal->text.toStdString();
    EXPECT_EQ(next.droppedExtracted, 0);
    EXPECT_TRUE(Lines(next.file).front().startsWith(SerialFor("MTN", 11)));
}

TEST_F(SettleTest, AnExtractFilePublishedJustBeforeTheStopIsNamedToTheOperator)
{
    const QString folder = places.baseFolder + QStringLiteral("/Extract-14.12.2026");
    writeFile(QStringLiteral("out/Extract-14.12.2026/Shop_MTN100_10PCS.txt"), "someone else's file");
    const PendingExtraction w = stoppedExtraction(10, QStringLiteral("Shop_MTN100_10PCS.txt"));
    writeFile(QStringLiteral("aPins.extracted"), w.lines);
    ASSERT_TRUE(QFile::rename(w.temp, folder + QStringLiteral("/Shop_MTN100_10PCS (2).txt")));
    const Settlement s = Stock(places).settleOnStart();
    ASSERT_FALSE(s.failure) << s.failure->text.toStdString();
    EXPECT_EQ(s.finishedFile, folder + QStringLiteral("/Shop_MTN100_10PCS (2).txt"));
    EXPECT_EQ(s.finishedCount, 10);
    EXPECT_EQ(extractFiles().size(), 2);
    expectEveryPinInOnePlace();
}

// ---- A note that cannot be read ----

enum class Damage { CutInHalf, Deleted, NotANote, HugeCount, HugeLines, HugeRecordSize };
enum class Recorded { None, CutShort, All };

struct DamageCase {
    const char* name;
    Damage damage;
    Recorded recorded;
    const char* published;   // the extract file's name; "" when the extraction is taken back
    bool leftAlone = false;  // nothing names the hidden file: another stock may answer for it
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedNoteTest : public SettleTest, public ::testing::WithParamInterface<DamageCase> {};

// Killed once an extraction of 15 had written its note (and perhaps its
// record), then the note damaged: the files themselves settle it, every PIN
// ends in the stock or in one published extract file, and the operator is
// told what was done.
TEST_P(DamagedNoteTest, IsSettledFromTheFilesAndSaysWhatWasDone)
{
    const DamageCase& c = GetParam();
    const QByteArray stockBefore = ReadAll(places.staging);
    const PendingExtraction w = stoppedExtraction(15, QStringLiteral("Shop_MTN100_15PCS.txt"));
    if (c.recorded == Recorded::All) writeFile(QStringLiteral("aPins.extracted"), w.lines);
    if (c.recorded == Recorded::CutShort)
        writeFile(QStringLiteral("aPins.extracted"), w.lines.left(w.lines.size() / 2));
    const QString note = PendingFile(places);
    QByteArray text = ReadAll(note);
    switch (c.damage) {
    case Damage::CutInHalf:
        text = text.left(text.size() / 2);
        break;
    case Damage::Deleted:
        break;
    case Damage::NotANote:
        text = "not a note\n";
        break;
    case Damage::HugeCount:
        text.replace("count 15\n", "count 9223372036854775807\n");
        break;
    case Damage::HugeLines:
        text.replace("\nlines ", "\nlines 9223372036854775800\nx ");
        break;
    case Damage::HugeRecordSize:
        text.replace("record-size 0\n", "record-size 9223372036854775800\n");
        break;
    }
    if (c.damage == Damage::Deleted)
        ASSERT_TRUE(QFile::remove(note));
    else
        writeFile(QStringLiteral("aPins.pending"), text);

    const Settlement s = Stock(places).settleOnStart();
    ASSERT_FALSE(s.failure) << s.failure->text.toStdString();
    EXPECT_FALSE(QFile::exists(note));
    const QString said = s.note();
    if (c.damage != Damage::Deleted) {
        EXPECT_TRUE(said.contains(QStringLiteral("could not be read"))) << said.toStdString();
    }
    if (c.leftAlone) {
        // Its PINs are still this stock's; the hidden file is not this stock's to take.
        EXPECT_EQ(extractFiles(), QStringList{w.temp});
        EXPECT_EQ(RecordSize(places.extracted), 0);
        EXPECT_EQ(ReadAll(places.staging), stockBefore);
        EXPECT_TRUE(said.contains(QStringLiteral("was left as it is"))) << said.toStdString();
        const auto next = Stock(places).extract(mtn(5, 0, "next"));
        ASSERT_FALSE(next.refusal) << next.refusal->text.toStdString();
        EXPECT_TRUE(QFile::exists(w.temp));
        return;
    }
    if (*c.published) {
        const QString published = places.baseFolder + QStringLiteral("/Extract-14.12.2026/") + c.published;
        EXPECT_EQ(extractFiles(), QStringList{published});
        EXPECT_EQ(Lines(published).size(), 15);
        EXPECT_TRUE(said.contains(QStringLiteral("completed: 15 Pins in"))) << said.toStdString();
    } else {
        EXPECT_TRUE(extractFiles().isEmpty());
        EXPECT_EQ(RecordSize(places.extracted), 0);
        EXPECT_EQ(ReadAll(places.staging), stockBefore);
        EXPECT_TRUE(said.contains(QStringLiteral("taken back: its 15 PINs stay in the stock"))) << said.toStdString();
    }
    expectEveryPinInOnePlace();

    // The stock is sold on, and the counts told are true.
    const auto next = Stock(places).extract(mtn(5, 0, "next"));
    ASSERT_FALSE(next.refusal) << next.refusal->text.toStdString();
    EXPECT_EQ(next.droppedExtracted, 0);
    EXPECT_TRUE(Lines(next.file).front().startsWith(SerialFor("MTN", *c.published ? 16 : 1)));
    expectEveryPinInOnePlace();
}

INSTANTIATE_TEST_SUITE_P(
    Notes, DamagedNoteTest,
    ::testing::Values(
        DamageCase{"CutInHalfAfterTheRecord", Damage::CutInHalf, Recorded::All, "Shop_MTN100_15PCS.txt"},
        DamageCase{"CutInHalfBeforeTheRecord", Damage::CutInHalf, Recorded::None, ""},
        DamageCase{"CutInHalfWithTheRecordCutShort", Damage::CutInHalf, Recorded::CutShort, ""},
        DamageCase{"DeletedAfterTheRecord", Damage::Deleted, Recorded::All, "Recovered_MTN100_15PCS.txt"},
        DamageCase{"DeletedBeforeTheRecord", Damage::Deleted, Recorded::None, "", true},
        DamageCase{"NotANoteAfterTheRecord", Damage::NotANote, Recorded::All, "Recovered_MTN100_15PCS.txt"},
        DamageCase{"NotANoteWithTheRecordCutShort", Damage::NotANote, Recorded::CutShort, ""},
        DamageCase{"ACountNear2To63", Damage::HugeCount, Recorded::All, "Shop_MTN100_15PCS.txt"},
        DamageCase{"ALineBlockNear2To63", Damage::HugeLines, Recorded::None, ""},
        DamageCase{"ARecordSizeNear2To63", Damage::HugeRecordSize, Recorded::All, "Shop_MTN100_15PCS.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

// Found by fuzzing the note: a note naming a smaller record (restored with a
// copy of the stock folder, or its digits damaged) never cuts a PIN sold by
// another extraction out of the record.
TEST_F(SettleTest, ANoteNamingTooSmallARecordNeverErasesAPinSold)
{
    const QByteArray sold = RecordLine("MTN", SerialFor("MTN", 77), PinFor("MTN", 77)) +
                            RecordLine("MTN", SerialFor("MTN", 78), PinFor("MTN", 78));
    writeFile(QStringLiteral("aPins.extracted"), sold);
    const QByteArray stockBefore = ReadAll(places.staging);
    PendingExtraction w = stoppedExtraction(5, QStringLiteral("Shop_MTN100_5PCS.txt"));
    w.recordSize = 0;
    QString error;
    ASSERT_TRUE(WritePending(PendingFile(places), w, error));
    const Settlement s = Stock(places).settleOnStart();
    ASSERT_FALSE(s.failure) << s.failure->text.toStdString();
    EXPECT_EQ(ReadAll(places.extracted), sold);
    EXPECT_TRUE(s.note().contains(QStringLiteral("the record was left as it stands"))) << s.note().toStdString();
    EXPECT_TRUE(s.note().contains(QStringLiteral("taken back: its 5 PINs stay in the stock")))
        << s.note().toStdString();
    EXPECT_EQ(ReadAll(places.staging), stockBefore);
    expectEveryPinInOnePlace();
}

// An extraction recorded before the stop whose extract file is gone (a shop
// deleting the stray hidden file) is told, with the file and its count.
TEST_F(SettleTest, ARecordedExtractionWhoseFileIsGoneIsTold)
{
    const PendingExtraction w = stoppedExtraction(10, QStringLiteral("Shop_MTN100_10PCS.txt"));
    writeFile(QStringLiteral("aPins.extracted"), w.lines);
    ASSERT_TRUE(QFile::remove(w.temp));
    const Settlement s = Stock(places).settleOnStart();
    ASSERT_FALSE(s.failure) << s.failure->text.toStdString();
    EXPECT_TRUE(s.note().contains(QStringLiteral("recorded its 10 PINs as extracted, but its extract file %1 is gone")
                                      .arg(QDir::toNativeSeparators(w.target))))
        << s.note().toStdString();
}

// Two program folders share one extract folder: a hidden extract file that
// this stock's note and record do not name is another stock's, and stays.
TEST_F(SettleTest, AnotherStocksHiddenExtractFileIsLeftAlone)
{
    const PendingExtraction w = stoppedExtraction(10, QStringLiteral("Shop_MTN100_10PCS.txt"));
    const QByteArray note = ReadAll(PendingFile(places)), hidden = ReadAll(w.temp);
    ASSERT_TRUE(QFile::remove(PendingFile(places)));
    // The other copy's stock, its own note and record elsewhere.
    ExtractorPlaces other = places;
    other.staging = file(QStringLiteral("other/aPins.txt"));
    other.work = file(QStringLiteral("other/mPins.txt"));
    other.extracted = file(QStringLiteral("other/aPins.extracted"));
    writeFile(QStringLiteral("other/aPins.txt"), "");
    const Settlement s = Stock(other).settleOnStart();
    ASSERT_FALSE(s.failure) << s.failure->text.toStdString();
    EXPECT_FALSE(s.note().contains(QStringLiteral("taken back"))) << s.note().toStdString();
    EXPECT_TRUE(s.note().contains(QStringLiteral("was left as it is"))) << s.note().toStdString();
    EXPECT_EQ(ReadAll(w.temp), hidden);
    // Its own stock, its note back, finishes it: every PIN in one place.
    writeFile(QStringLiteral("aPins.pending"), note);
    writeFile(QStringLiteral("aPins.extracted"), w.lines);
    const Settlement own = Stock(places).settleOnStart();
    ASSERT_FALSE(own.failure) << own.failure->text.toStdString();
    EXPECT_EQ(own.finishedCount, 10);
    expectEveryPinInOnePlace();
}

// Found by fuzzing the record: a hidden extract file settled while the
// record's last line is cut mends that line before appending, so the record
// stays readable and later runs go on.
TEST_F(SettleTest, AppendingToARecordWithACutLastLineMendsItFirst)
{
    const PendingExtraction w = stoppedExtraction(5, QStringLiteral("Shop_MTN100_5PCS.txt"));
    ASSERT_TRUE(QFile::remove(PendingFile(places)));
    const QByteArray foreign = RecordLine("MTN", SerialFor("MTN", 80), PinFor("MTN", 80));
    const QByteArray cut = RecordLine("MTN", SerialFor("MTN", 81), PinFor("MTN", 81)).left(16 + 1 + 10);
    writeFile(QStringLiteral("aPins.extracted"), w.lines.left(w.lines.indexOf('\n') + 1) + foreign + cut);
    const Settlement s = Stock(places).settleOnStart();
    ASSERT_FALSE(s.failure) << s.failure->text.toStdString();
    int read = 0;
    QString problem;
    EXPECT_TRUE(ReadRecord(
        places.extracted, [&](const RecordEntry&) { ++read; }, problem))
        << problem.toStdString();
    EXPECT_EQ(read, 1 + 1 + 1 + 4);
    EXPECT_TRUE(ReadAll(places.extracted).contains('\n' + SerialFor("MTN", 81) + '\n'));
    EXPECT_TRUE(s.note().contains(QStringLiteral("5 Pins in"))) << s.note().toStdString();
    const auto next = Stock(places).extract(mtn(5, 0, "next"));
    ASSERT_FALSE(next.refusal) << next.refusal->text.toStdString();
    expectEveryPinInOnePlace();
}

// A conversion settled at the next start says what became of its file.
TEST_F(SettleTest, AConversionSettledAtTheNextStartIsTold)
{
    const QString bulk = writeFile(QStringLiteral("in/bulk.csv"), kPinsHeader + stock("MTN", 100, 99) + ",\r\n");
    const QString renamed = file(QStringLiteral("in/shop_12.14.26_1.2.3.csv"));
    QString error;
    ASSERT_TRUE(WritePending(PendingFile(places), PendingConversion{bulk, renamed, 0, 0}, error));
    pins.remove(SerialFor("MTN", 99));
    const Settlement s = Stock(places).settleOnStart();
    ASSERT_FALSE(s.failure) << s.failure->text.toStdString();
    EXPECT_TRUE(s.note().contains(
        QStringLiteral("taken back: the bulk file %1 was not converted").arg(QDir::toNativeSeparators(bulk))))
        << s.note().toStdString();
    EXPECT_TRUE(QFile::exists(bulk));
}

// ---- Two names split by a copy ----

// Stopped between giving the extract file its name and taking away its
// hidden one, then the folder copied without its hard links: the two names
// are two files with the same bytes, and the next start keeps one.
TEST_F(SettleTest, AnExtractFileWhoseHardLinkACopySplitIsPublishedOnce)
{
    const PendingExtraction w = stoppedExtraction(15, QStringLiteral("Shop_MTN100_15PCS.txt"));
    writeFile(QStringLiteral("aPins.extracted"), w.lines);
    const QByteArray bytes = ReadAll(w.temp);
    ASSERT_TRUE(QFile::copy(w.temp, w.target));  // a copy, not a second name
    const Settlement s = Stock(places).settleOnStart();
    ASSERT_FALSE(s.failure) << s.failure->text.toStdString();
    EXPECT_EQ(extractFiles(), QStringList{w.target});
    EXPECT_EQ(ReadAll(w.target), bytes);
    EXPECT_EQ(s.finishedFile, w.target);
    expectEveryPinInOnePlace();
}

// The same once the note is gone: the hidden file finds its copy by its bytes.
TEST_F(SettleTest, AHiddenExtractWithoutItsNoteFindsItsCopyByItsBytes)
{
    const PendingExtraction w = stoppedExtraction(15, QStringLiteral("Shop_MTN100_15PCS.txt"));
    writeFile(QStringLiteral("aPins.extracted"), w.lines);
    ASSERT_TRUE(QFile::copy(w.temp, w.target));
    ASSERT_TRUE(QFile::remove(PendingFile(places)));
    const Settlement s = Stock(places).settleOnStart();
    ASSERT_FALSE(s.failure) << s.failure->text.toStdString();
    EXPECT_EQ(extractFiles(), QStringList{w.target});
    EXPECT_TRUE(s.note().contains(QStringLiteral("15 Pins in"))) << s.note().toStdString();
    expectEveryPinInOnePlace();
}

// A bulk file left under two names by a stopped conversion, split by a copy,
// and a stock restored from a copy (its inode changed): the stock's lines
// tell which name stays.
TEST_F(SettleTest, ABulkFileSplitByACopyKeepsTheNameItsStockTells)
{
    for (const bool converted : {true, false}) {
        SCOPED_TRACE(converted ? "converted" : "not converted");
        const QByteArray line = StagingLine("MTN", 100, SerialFor("MTN", 41), PinFor("MTN", 41));
        // A line of a PIN extracted before was set aside: only the new line tells.
        writeFile(QStringLiteral("aPins.extracted"), RecordLine("MTN", SerialFor("MTN", 42), PinFor("MTN", 42)));
        const QByteArray text =
            line + ",\r\n" + StagingLine("MTN", 100, SerialFor("MTN", 42), PinFor("MTN", 42)) + ",\r\n";
        const QString bulk = writeFile(QStringLiteral("in/bulk.csv"), text);
        const QString renamed = writeFile(QStringLiteral("in/shop_12.14.26_1.2.3.csv"), text);
        const QByteArray stock = ReadAll(places.staging);
        if (converted) writeFile(QStringLiteral("aPins.txt"), stock + line + "\r\n");
        QString error;
        ASSERT_TRUE(WritePending(PendingFile(places), PendingConversion{bulk, renamed, 0, 0}, error));
        const Settlement s = Stock(places).settleOnStart();
        ASSERT_FALSE(s.failure) << s.failure->text.toStdString();
        EXPECT_EQ(QFile::exists(bulk), !converted);
        EXPECT_EQ(QFile::exists(renamed), converted);
        EXPECT_FALSE(QFile::exists(PendingFile(places)));
        QFile::remove(bulk);
        QFile::remove(renamed);
        writeFile(QStringLiteral("aPins.txt"), stock);
    }
}

// A seeded round over the note and the record as a stop, a copy or a hand
// edit may leave them: the note cut or with a byte changed, the record's
// lines ended by LF, CR LF or CR and its last lines cut anywhere. Whatever
// the next start makes of it, the record stays readable and no PIN is ever
// in two extract files.
TEST_F(SettleTest, ASeededRoundOfDamagedNotesAndRecordsNeverSellsAPinTwice)
{
    QRandomGenerator random(20261215);
    const QByteArray stockBefore = ReadAll(places.staging);
    static const char* const ends[] = {"\n", "\r\n", "\r"};
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        QDir(places.baseFolder).removeRecursively();
        QFile::remove(PendingFile(places));
        QFile::remove(places.extracted);
        writeFile(QStringLiteral("aPins.txt"), stockBefore);
        ASSERT_FALSE(Stock(places).extract(mtn(5, 0, "first")).refusal);
        QByteArray record;
        for (const QByteArray& line : ReadAll(places.extracted).split('\n'))
            if (!line.isEmpty()) record += line + ends[random.bounded(3)];
        const PendingExtraction w = stoppedExtraction(6, 10, QStringLiteral("Second_MTN100_10PCS.txt"));
        record += w.lines.left(random.bounded(int(w.lines.size()) + 1));
        writeFile(QStringLiteral("aPins.extracted"), record);
        QByteArray note = ReadAll(PendingFile(places));
        switch (random.bounded(4)) {
        case 0:
            break;
        case 1:
            note = note.left(random.bounded(int(note.size())));
            break;
        case 2:
            note[random.bounded(int(note.size()))] = char(random.bounded(32, 127));
            break;
        case 3:
            note.replace("record-size ", "record-size " + QByteArray::number(random.bounded(800)));
            break;
        }
        writeFile(QStringLiteral("aPins.pending"), note);

        const Settlement s = Stock(places).settleOnStart();
        if (s.failure) continue;  // refused until put right: nothing sold
        QString problem;
        EXPECT_TRUE(ReadRecord(
            places.extracted, [](const RecordEntry&) {}, problem))
            << problem.toStdString();
        (void)Stock(places).extract(mtn(10, 0, "third"));
        const Census c = TakeCensus(places, folder());
        for (auto it = c.files.cbegin(); it != c.files.cend(); ++it) EXPECT_EQ(it.value(), 1) << it.key().constData();
        for (auto it = c.stock.cbegin(); it != c.stock.cend(); ++it)
            EXPECT_EQ(c.files.value(it.key()), 0) << it.key().constData();
    }
}

TEST_F(SettleTest, OnlyTheProgramsOwnTemporaryFilesGo)
{
    writeFile(QStringLiteral(".larkvane-Ab3xYz"), "a copy of the stock");
    writeFile(QStringLiteral(".larkvane-notes.txt"), "the shop's own");
    writeFile(QStringLiteral("x.larkvane-ABCDEF"), "the shop's own");
    ASSERT_EQ(::symlink("aPins.txt", QFile::encodeName(file(QStringLiteral(".larkvane-Link00"))).constData()), 0);
    ASSERT_FALSE(Stock(places).settleOnStart().failure);
    EXPECT_FALSE(QFile::exists(file(QStringLiteral(".larkvane-Ab3xYz"))));
    EXPECT_TRUE(QFile::exists(file(QStringLiteral(".larkvane-notes.txt"))));
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("x.larkvane-ABCDEF"))));
    EXPECT_TRUE(QFileInfo(file(QStringLiteral(".larkvane-Link00"))).isSymLink());
    EXPECT_TRUE(QFile::exists(places.staging));
}

TEST_F(SettleTest, AnotherCopyWorkingOnTheStockIsWaitedFor)
{
    const QByteArray stockBefore = ReadAll(places.staging);
    const QString bulk = writeFile(QStringLiteral("bulk.csv"), kPinsHeader + stock("MTN", 100, 99) + ",\r\n");
    {
        FolderLock other(folder());
        ASSERT_TRUE(other.held());
        const auto r = Stock(places).extract(mtn(10, 0, "shop"));
        ASSERT_TRUE(r.refusal);
        EXPECT_TRUE(r.refusal->text.startsWith(QStringLiteral("Another copy of the extractor")))
            << r.refusal->text.toStdString();
        const auto c = Stock(places).convert(BulkLayout::Csv, bulk, QStringLiteral("shop"));
        ASSERT_TRUE(c.refusal);
        EXPECT_TRUE(c.refusal->text.startsWith(QStringLiteral("Another copy of the extractor")));
        EXPECT_EQ(ReadAll(places.staging), stockBefore);
        EXPECT_TRUE(QFile::exists(bulk));
    }
    EXPECT_FALSE(Stock(places).extract(mtn(10, 0, "shop")).refusal);
}

}  // namespace

namespace {

// ---- A run's own proof ----

struct LostNoteCase {
    const char* name;
    const char* syscall;  // the extraction of 10 is killed at each call of it
    qint64 between;       // then its note is deleted, the extractor started, and this many extracted
};

void PrintTo(const LostNoteCase& c, std::ostream* os) { *os << c.name; }

class LostNoteTest : public ChildFixture, public ::testing::WithParamInterface<LostNoteCase> {};

// An extraction killed at each step, then its note deleted by hand: the
// next starts publish, take back or cut only on the lines its own run
// recorded, whatever another run recorded of the same PINs meanwhile, so no
// PIN ends in two files or is lost.
TEST_P(LostNoteTest, NeverSellsAPinTwiceWhateverRunsBetween)
{
    const LostNoteCase& c = GetParam();
    const QByteArray stockBefore = ReadAll(places.staging);
    const QStringList extract{QStringLiteral("extract"), QStringLiteral("MTN"), QStringLiteral("100"),
                              QStringLiteral("10"),      QStringLiteral("0"),   QStringLiteral("first")};
    int landed = 0;
    for (int n = 1; n < 100; ++n) {
        SCOPED_TRACE("killed at call " + std::to_string(n) + " of " + c.syscall);
        QDir(places.baseFolder).removeRecursively();
        QFile::remove(PendingFile(places));
        QFile::remove(places.extracted);
        writeFile(QStringLiteral("aPins.txt"), stockBefore);
        const bool hit = runChild(extract, n, c.syscall, "signal=SIGKILL");
        QFile::remove(PendingFile(places));  // by hand
        QString said;
        runChild({QStringLiteral("start")}, 0, "", "", &said);
        EXPECT_FALSE(said.contains(QStringLiteral("cannot"))) << said.toStdString();
        const auto between = Stock(places).extract(mtn(c.between, 0, "between"));
        ASSERT_FALSE(between.refusal) << between.refusal->text.toStdString();
        const QByteArray recorded = ReadAll(places.extracted);
        runChild({QStringLiteral("start")}, 0, "", "", &said);
        EXPECT_FALSE(said.contains(QStringLiteral("taken back"))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("Recovered"))) << said.toStdString();
        // Nothing another run recorded is cut out of the record.
        EXPECT_TRUE(ReadAll(places.extracted).startsWith(recorded));
        expectNoPinLostOrTwice();
        // The dealer's copy converted again brings no PIN back.
        QByteArray bulk = kPinsHeader;
        for (int i = 1; i <= 30; ++i) bulk += StagingLine("MTN", 100, SerialFor("MTN", i), PinFor("MTN", i)) + ",\r\n";
        QDir(file(QStringLiteral("in"))).removeRecursively();
        const auto again = Stock(places).convert(BulkLayout::Csv, writeFile(QStringLiteral("in/copy.csv"), bulk),
                                                 QStringLiteral("copy"));
        EXPECT_EQ(again.records, 0);
        expectNoPinLostOrTwice();
        if (!hit) break;
        ++landed;
    }
    EXPECT_GT(landed, 0) << c.syscall << " was never called";
}

INSTANTIATE_TEST_SUITE_P(Kills, LostNoteTest,
                         ::testing::Values(LostNoteCase{"AtEachFsyncThenTwenty", "fsync", 20},
                                           LostNoteCase{"AtEachFsyncThenFive", "fsync", 5},
                                           LostNoteCase{"AtEachWriteThenFive", "write", 5},
                                           LostNoteCase{"AtEachLinkThenTwenty", "link", 20}),
                         [](const auto& info) { return std::string(info.param.name); });

// The shop's own steps: an extraction of 10 stopped before it recorded, its
// note deleted, 20 extracted, and the start after: the hidden file is not
// published on the strength of the other run's lines.
TEST_F(SettleTest, AHiddenFileIsNotPublishedOnAnotherRunsLines)
{
    const PendingExtraction w = stoppedExtraction(10, QStringLiteral("Shop_MTN100_10PCS.txt"));
    ASSERT_TRUE(QFile::remove(PendingFile(places)));
    Settlement s = Stock(places).settleOnStart();
    EXPECT_TRUE(s.note().contains(QStringLiteral("was left as it is"))) << s.note().toStdString();
    const auto twenty = Stock(places).extract(mtn(20, 0, "twenty"));
    ASSERT_FALSE(twenty.refusal) << twenty.refusal->text.toStdString();
    const QByteArray record = ReadAll(places.extracted);
    s = Stock(places).settleOnStart();
    ASSERT_FALSE(s.failure) << s.failure->text.toStdString();
    EXPECT_FALSE(s.note().contains(QStringLiteral("completed"))) << s.note().toStdString();
    EXPECT_EQ(ReadAll(places.extracted), record);
    EXPECT_TRUE(QFile::exists(w.temp));
    EXPECT_EQ(extractFiles().filter(QStringLiteral("Recovered")), QStringList());
    expectNoPinLostOrTwice();
}

// The same with 5 extracted between: the start takes nothing of that run
// out of the record.
TEST_F(SettleTest, AHiddenFileIsNotTakenBackOverAnotherRunsLines)
{
    const PendingExtraction w = stoppedExtraction(10, QStringLiteral("Shop_MTN100_10PCS.txt"));
    ASSERT_TRUE(QFile::remove(PendingFile(places)));
    ASSERT_FALSE(Stock(places).settleOnStart().failure);
    const auto five = Stock(places).extract(mtn(5, 0, "five"));
    ASSERT_FALSE(five.refusal) << five.refusal->text.toStdString();
    const QByteArray record = ReadAll(places.extracted);
    const Settlement s = Stock(places).settleOnStart();
    ASSERT_FALSE(s.failure) << s.failure->text.toStdString();
    EXPECT_FALSE(s.note().contains(QStringLiteral("taken back"))) << s.note().toStdString();
    EXPECT_EQ(ReadAll(places.extracted), record);
    EXPECT_EQ(Lines(five.file).size(), 5);
    expectNoPinLostOrTwice();
}

// A noteless hidden file holding P in an earlier day's folder, P extracted
// on a later day: P stays in one visible file.
TEST_F(SettleTest, AnEarlierDaysHiddenFileIsNotPublishedOnALaterDaysSale)
{
    const PendingExtraction w = stoppedExtraction(1, QStringLiteral("Shop_MTN100_1PCS.txt"));
    ASSERT_TRUE(QFile::remove(PendingFile(places)));
    ASSERT_FALSE(Stock(places).settleOnStart().failure);
    ExtractRequest later = mtn(1, 0, "later");
    later.today = QDate(2026, 12, 15);
    const auto sold = Stock(places).extract(later);
    ASSERT_FALSE(sold.refusal) << sold.refusal->text.toStdString();
    EXPECT_TRUE(sold.file.contains(QStringLiteral("Extract-15.12.2026")));
    const Settlement s = Stock(places).settleOnStart();
    ASSERT_FALSE(s.failure) << s.failure->text.toStdString();
    EXPECT_EQ(extractFiles(), (QStringList{w.temp, sold.file}));
    expectNoPinLostOrTwice();
}

struct RestoredNoteCase {
    const char* name;
    bool marked;  // a note of this version; else one written before runs were marked
};

void PrintTo(const RestoredNoteCase& c, std::ostream* os) { *os << c.name; }

class RestoredNoteTest : public SettleTest, public ::testing::WithParamInterface<RestoredNoteCase> {};

// A note restored from an older copy (its record size 0, its lines P's then
// Q's) after P was sold by another run: the record is not cut, and P is
// never sold again, also once the dealer's copy is converted again.
TEST_P(RestoredNoteTest, NeverCutsAnotherRunsLine)
{
    const PendingExtraction w = stoppedExtraction(2, QStringLiteral("Shop_MTN100_2PCS.txt"));
    QByteArray note = ReadAll(PendingFile(places));
    if (!GetParam().marked) {
        // As the version before marks wrote it.
        QByteArray lines;
        for (int i = 1; i <= 2; ++i) lines += RecordLine("MTN", SerialFor("MTN", i), PinFor("MTN", i));
        QString error;
        const QString temp = NewTempName(QFileInfo(w.temp).absolutePath(), error);
        note = "Larkvane extractor hand-off 1\nextraction\ntemp " + QFile::encodeName(temp).toPercentEncoding() +
               "\ntarget " + QFile::encodeName(w.target).toPercentEncoding() + "\nrecord-size 0\ncount 2\nlines " +
               QByteArray::number(lines.size()) + '\n' + lines + "end\n";
    }
    Settlement s = Stock(places).settleOnStart();
    ASSERT_FALSE(s.failure) << s.failure->text.toStdString();
    EXPECT_TRUE(s.note().contains(QStringLiteral("taken back"))) << s.note().toStdString();
    if (GetParam().marked) {
        const auto p = Stock(places).extract(mtn(1, 0, "p"));
        ASSERT_FALSE(p.refusal) << p.refusal->text.toStdString();
    } else {
        // P sold by the version before marks: its line in the record has none.
        writeFile(QStringLiteral("aPins.extracted"), RecordLine("MTN", SerialFor("MTN", 1), PinFor("MTN", 1)));
        writeFile(QStringLiteral("out/Extract-14.12.2026/P_MTN100_1PCS.txt"),
                  SerialFor("MTN", 1) + PinFor("MTN", 1) + "000000100DP\r\n");
        QList<QByteArray> rest = Lines(places.staging);
        rest.removeFirst();
        writeStaging(rest);
    }
    const QByteArray record = ReadAll(places.extracted);
    writeFile(QStringLiteral("aPins.pending"), note);
    s = Stock(places).settleOnStart();
    ASSERT_FALSE(s.failure) << s.failure->text.toStdString();
    EXPECT_EQ(ReadAll(places.extracted), record);
    EXPECT_FALSE(QFile::exists(PendingFile(places)));
    const auto again = Stock(places).convert(
        BulkLayout::Csv,
        writeFile(QStringLiteral("in/copy.csv"),
                  kPinsHeader + StagingLine("MTN", 100, SerialFor("MTN", 1), PinFor("MTN", 1)) + ",\r\n"),
        QStringLiteral("copy"));
    EXPECT_TRUE(again.refusal);
    expectEveryPinInOnePlace();
}

INSTANTIATE_TEST_SUITE_P(Notes, RestoredNoteTest,
                         ::testing::Values(RestoredNoteCase{"Marked", true},
                                           RestoredNoteCase{"WrittenBeforeMarks", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two program folders whose records are links to one file: the note lies
// beside that file, so the lock covers its folder too, and one copy never
// settles the other's run while it works.
TEST_F(SettleTest, OneLockCoversTheFilesTheLinksLeadTo)
{
    writeFile(QStringLiteral("shared/aPins.extracted"), "");
    ASSERT_EQ(::symlink(QFile::encodeName(file(QStringLiteral("shared/aPins.extracted"))).constData(),
                        QFile::encodeName(file(QStringLiteral("aPins.extracted"))).constData()),
              0);
    QDir().mkpath(file(QStringLiteral("b")));
    ASSERT_EQ(::symlink(QFile::encodeName(file(QStringLiteral("shared/aPins.extracted"))).constData(),
                        QFile::encodeName(file(QStringLiteral("b/aPins.extracted"))).constData()),
              0);
    QByteArray other;
    for (int i = 41; i <= 50; ++i) other += stock("MTN", 100, i) + "\r\n";
    writeFile(QStringLiteral("b/aPins.txt"), other);
    // The record as the extractor reaches it: its link followed.
    places.extracted = file(QStringLiteral("shared/aPins.extracted"));
    ExtractorPlaces a = places, b = places;
    b.staging = file(QStringLiteral("b/aPins.txt"));
    b.work = file(QStringLiteral("b/mPins.txt"));
    EXPECT_TRUE(Stock(b).lockedFolders().contains(QFileInfo(file(QStringLiteral("shared"))).canonicalFilePath()));
    {
        FolderLocks held(Stock(a).lockedFolders());
        ASSERT_TRUE(held.held());
        const auto r = Stock(b).extract(mtn(10, 0, "b"));
        ASSERT_TRUE(r.refusal);
        EXPECT_TRUE(r.refusal->text.startsWith(QStringLiteral("Another copy of the extractor")))
            << r.refusal->text.toStdString();
        EXPECT_FALSE(Stock(b).settleOnStart().failure);
        EXPECT_EQ(RecordSize(b.extracted), 0);
    }
    EXPECT_FALSE(Stock(b).extract(mtn(10, 0, "b")).refusal);
}

}  // namespace

namespace {

// ---- Small things ----

// A power cut during the record's append left NUL bytes in place of the
// lines: the note names the size the record had, which it still has up to
// the NULs, so the extraction is taken back, not said to be damaged.
TEST_F(SettleTest, AnAppendLostToNulBytesIsTakenBack)
{
    const QByteArray stockBefore = ReadAll(places.staging);
    for (const int kept : {0, 100}) {
        SCOPED_TRACE("bytes of the append written: " + std::to_string(kept));
        const PendingExtraction w = stoppedExtraction(10, QStringLiteral("Shop_MTN100_10PCS.txt"));
        writeFile(QStringLiteral("aPins.extracted"), w.lines.left(kept) + QByteArray(4096, '\0'));
        const Settlement s = Stock(places).settleOnStart();
        ASSERT_FALSE(s.failure) << s.failure->text.toStdString();
        EXPECT_FALSE(s.note().contains(QStringLiteral("does not match"))) << s.note().toStdString();
        EXPECT_TRUE(s.note().contains(QStringLiteral("taken back: its 10 PINs stay in the stock")))
            << s.note().toStdString();
        EXPECT_EQ(RecordSize(places.extracted), 0);
        EXPECT_EQ(ReadAll(places.staging), stockBefore);
        expectEveryPinInOnePlace();
    }
}

// A business name holding "%1" keeps it in the name of a second file.
TEST_F(SettleTest, ABusinessNameHoldingAPlaceholderKeepsIt)
{
    const auto first = Stock(places).extract(mtn(2, 0, "shop %1"));
    ASSERT_FALSE(first.refusal) << first.refusal->text.toStdString();
    const auto second = Stock(places).extract(mtn(2, 0, "shop %1"));
    ASSERT_FALSE(second.refusal) << second.refusal->text.toStdString();
    EXPECT_EQ(QFileInfo(first.file).fileName(), QStringLiteral("Shop %1_MTN100_2PCS.txt"));
    EXPECT_EQ(QFileInfo(second.file).fileName(), QStringLiteral("Shop %1_MTN100_2PCS (2).txt"));
    expectEveryPinInOnePlace();
}

// A stopped run of the version before marks, its note lost and its record
// cut short, is taken back at a start under a note of its own; killed at
// each cut of the record, the next start reads that note as written, and
// does not call it a note it cannot read.
TEST_F(ChildFixture, ANoteWrittenToTakeBackARunFromBeforeMarksIsReadBack)
{
    const QByteArray stockBefore = ReadAll(places.staging);
    const QString folder = places.baseFolder + QStringLiteral("/Extract-14.12.2026");
    QByteArray records, lines;
    for (int i = 1; i <= 10; ++i) {
        records += SerialFor("MTN", i) + PinFor("MTN", i) + "000000100DP\r\n";
        lines += RecordLine("MTN", SerialFor("MTN", i), PinFor("MTN", i));
    }
    int landed = 0;
    for (int n = 1; n < 20; ++n) {
        SCOPED_TRACE("killed at call " + std::to_string(n) + " of ftruncate");
        QDir(places.baseFolder).removeRecursively();
        QFile::remove(PendingFile(places));
        writeFile(QStringLiteral("aPins.txt"), stockBefore);
        writeFile(QStringLiteral("aPins.extracted"), lines.left(lines.size() / 2));
        QString error;
        ASSERT_TRUE(MakeFolder(folder, error));
        const QString temp = NewTempName(folder, error);
        ASSERT_FALSE(temp.isEmpty()) << error.toStdString();
        writeFile(QDir(this->folder()).relativeFilePath(temp), records);
        const bool hit = runChild({QStringLiteral("start")}, n, "ftruncate", "signal=SIGKILL");
        QString said;
        runChild({QStringLiteral("start")}, 0, "", "", &said);
        EXPECT_FALSE(said.contains(QStringLiteral("could not be read"))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("cannot"))) << said.toStdString();
        EXPECT_FALSE(QFile::exists(temp));
        expectEveryPinInOnePlace();
        if (!hit) break;
        ++landed;
    }
    EXPECT_GT(landed, 0) << "the record was never cut";
}

// An I/O error at each removal of a file during an extraction: whatever
// failed is said, a whole extraction is never called stopped at the next
// start, and every PIN ends in one place.
TEST_F(ChildFixture, AnIoErrorAtEachUnlinkIsToldAsWhatItIs)
{
    const QByteArray stockBefore = ReadAll(places.staging);
    const QStringList extract{QStringLiteral("extract"), QStringLiteral("MTN"), QStringLiteral("100"),
                              QStringLiteral("10"),      QStringLiteral("0"),   QStringLiteral("shop")};
    int landed = 0;
    bool noteKept = false;
    for (int n = 1; n < 60; ++n) {
        SCOPED_TRACE("EIO at call " + std::to_string(n) + " of unlink");
        QDir(places.baseFolder).removeRecursively();
        QFile::remove(PendingFile(places));
        QFile::remove(places.extracted);
        writeFile(QStringLiteral("aPins.txt"), stockBefore);
        QString said, next;
        int code = -1;
        const bool hit = runChild(extract, n, "unlink", "error=EIO", &said, &code);
        const bool whole = code == 0;
        if (whole && QFile::exists(PendingFile(places))) {
            noteKept = true;
            EXPECT_TRUE(said.contains(QStringLiteral("could not be removed"))) << said.toStdString();
        }
        runChild({QStringLiteral("start")}, 0, "", "", &next);
        EXPECT_FALSE(next.contains(QStringLiteral("cannot"))) << next.toStdString();
        if (whole) {
            EXPECT_FALSE(next.contains(QStringLiteral("stopped before it had finished"))) << next.toStdString();
        }
        EXPECT_FALSE(QFile::exists(PendingFile(places)));
        expectEveryPinInOnePlace();
        if (!hit) break;
        ++landed;
    }
    EXPECT_GT(landed, 0);
    EXPECT_TRUE(noteKept) << "no run met the error at its note's removal";
}

}  // namespace
