// The remembered stock carries what it has done: a copy of it put back from
// before its last extractions, or another stock's record, is refused naming
// both until the operator chooses on purpose; a stock folder renamed is
// found where its new name points; every extract folder the stock wrote to
// is looked at when settling; and an ExtractFolder that is not there is
// never made.
#include "extract/Stock.h"

#include "ExtractSupport.h"
#include "extract/BulkConversion.h"
#include "extract/ExtractedRecord.h"
#include "extract/PendingMoves.h"
#include "extract/PrivateFiles.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lv;
using namespace lv::extract;
using namespace lv::test;

namespace {

constexpr int kPins = 50;

class StockStateFixture : public ExtractFixture {
protected:
    void SetUp() override
    {
        ExtractFixture::SetUp();
        home_ = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(file(QStringLiteral("home"))));
        QDir().mkpath(file(QStringLiteral("home")));
        QDir().mkpath(file(QStringLiteral("disk")));
        QDir().mkpath(file(QStringLiteral("ext")));
        settings("StockFolder=" + at("disk") + "\nExtractFolder=" + at("ext") + '\n');
    }
    void TearDown() override
    {
        qputenv("HOME", home_);
        ExtractFixture::TearDown();
    }
    QByteArray at(const QString& name) const { return QFile::encodeName(file(name)); }
    QByteArray at(const char* name) const { return at(QString::fromLatin1(name)); }
    // The settings as the shop writes them, with the lines the extractor wrote kept.
    void settings(const QByteArray& lines)
    {
        QByteArray text = "[General]\n" + lines;
        if (!Settings::StockKeptAt().isEmpty()) text += "StockKeptAt=" + Settings::StockKeptAt().toUtf8() + '\n';
        if (!Settings::StockKeptState().isEmpty())
            text += "StockKeptState=" + Settings::StockKeptState().toUtf8() + '\n';
        writeFile(QStringLiteral("larkvane.ini"), text);
    }
    // The settings file without the line `key`, as a shop removes it by hand.
    void removeSetting(const QByteArray& key)
    {
        QList<QByteArray> kept;
        for (const QByteArray& line : ReadAll(file(QStringLiteral("larkvane.ini"))).split('\n'))
            if (!line.startsWith(key + '=')) kept << line;
        writeFile(QStringLiteral("larkvane.ini"), kept.join('\n'));
    }
    void convertDealersFile()
    {
        QByteArray text = "Batch No.,Network,Denomination,Serial No.,,PIN\r\n";
        for (int i = 1; i <= kPins; ++i)
            text += "B1,MTN,100.00," + SerialFor("MTN", i) + ",," + PinFor("MTN", i) + "\r\n";
        const auto r = Stock(DefaultPlaces())
                           .convert(BulkLayout::Csv, writeFile(QStringLiteral("in/dealer.csv"), text),
                                    QStringLiteral("dealer"));
        ASSERT_FALSE(r.refusal) << r.refusal->text.toStdString();
    }
    ExtractResult extract(qint64 quantity, const char* business = "shop")
    {
        ExtractRequest r;
        r.denomination = QStringLiteral("100");
        r.quantity = quantity;
        r.business = QString::fromLatin1(business);
        r.today = QDate(2026, 12, 14);
        places = DefaultPlaces();
        return Stock(places).extract(r);
    }
    QSet<QByteArray> pins() const
    {
        QSet<QByteArray> all;
        for (int i = 1; i <= kPins; ++i) all.insert(PinFor("MTN", i));
        return all;
    }
    // Copies the stock files of one folder into another, as a backup does.
    void copyStock(const QString& from, const QString& to)
    {
        QDir().mkpath(file(to));
        for (const char* name : {"aPins.txt", "aPins.extracted", "mPins.txt"}) {
            const QString target = file(to + QLatin1Char('/') + QLatin1String(name));
            QFile::remove(target);
            const QString source = file(from + QLatin1Char('/') + QLatin1String(name));
            if (QFile::exists(source)) {
                ASSERT_TRUE(QFile::copy(source, target)) << name;
            }
        }
    }
    QByteArray home_;
};

// ---- An older copy put back ----

enum class PutBack { SamePlace, AnotherFolderOriginalGone, AtTheStart };

struct RestoreCase {
    const char* name;
    PutBack where;
};

void PrintTo(const RestoreCase& c, std::ostream* os) { *os << c.name; }

class RestoredCopyTest : public StockStateFixture, public ::testing::WithParamInterface<RestoreCase> {};

// The shop's own story: a stock on a stick, 50 converted, 10 extracted; the
// folder copied (a backup); 20 more extracted; the backup put back. Nothing
// is sold from the copy, which would sell those 20 again; the refusal names
// both, and the shop's way out is the one it says.
TEST_P(RestoredCopyTest, IsRefusedNamingBothUntilChosenOnPurpose)
{
    const RestoreCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(convertDealersFile());
    ASSERT_FALSE(extract(10, "first").refusal);
    ASSERT_NO_FATAL_FAILURE(copyStock(QStringLiteral("disk"), QStringLiteral("backup")));
    const auto second = extract(20, "second");
    ASSERT_FALSE(second.refusal) << second.refusal->text.toStdString();
    ExpectEveryPinInOnePlace(places, folder(), pins());

    QString here = QStringLiteral("disk");
    if (c.where == PutBack::AnotherFolderOriginalGone) {
        ASSERT_TRUE(QDir(file(QStringLiteral("disk"))).removeRecursively());
        settings("StockFolder=" + at("backup") + "\nExtractFolder=" + at("ext") + '\n');
        here = QStringLiteral("backup");
    } else {
        ASSERT_NO_FATAL_FAILURE(copyStock(QStringLiteral("backup"), QStringLiteral("disk")));
    }
    const ExtractorPlaces p = DefaultPlaces();
    const auto refusal = PlacesProblem(p);
    ASSERT_TRUE(refusal);
    const QString& text = refusal->text;
    EXPECT_TRUE(text.contains(QStringLiteral("is an older copy"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("holds 10 PIN(s), where the extractor last saw 30"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(file(here)))) << text.toStdString();
    if (c.where == PutBack::AnotherFolderOriginalGone) {
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(file(QStringLiteral("disk"))))) << text.toStdString();
    }
    const bool elsewhere = c.where == PutBack::AnotherFolderOriginalGone;
    EXPECT_TRUE(text.contains(elsewhere ? QStringLiteral("remove the lines StockKeptAt and StockKeptState")
                                        : QStringLiteral("remove the line StockKeptState")))
        << text.toStdString();

    // Nothing is settled, converted or extracted from it.
    const QStringList filesBefore = extractFiles();
    if (c.where == PutBack::AtTheStart) {
        const Settlement s = Stock(p).settleOnStart();
        ASSERT_TRUE(s.failure);
        EXPECT_EQ(s.failure->text, text);
    }
    const auto third = extract(20, "third");
    ASSERT_TRUE(third.refusal);
    EXPECT_EQ(third.refusal->text, text);
    const QString again = writeFile(QStringLiteral("in/again.csv"),
                                    StagingLine("MTN", 100, SerialFor("MTN", 99), PinFor("MTN", 99)) + ",\r\n");
    const auto converted = Stock(p).convert(BulkLayout::Csv, again, QStringLiteral("again"));
    ASSERT_TRUE(converted.refusal);
    EXPECT_EQ(converted.refusal->text, text);
    EXPECT_TRUE(QFile::exists(again));
    EXPECT_EQ(extractFiles(), filesBefore);
    // The census of the copy: the 20 sold since stand in its stock and in
    // their extract file, which only the refusal keeps from a second sale.
    const Census census = TakeCensus(p, folder());
    int twice = 0;
    for (const QByteArray& pin : pins()) twice += census.stock.value(pin) + census.files.value(pin) > 1 ? 1 : 0;
    EXPECT_EQ(twice, 20);

    // On purpose, as the refusal says: the PINs of the extract file made
    // since the copy taken out of its stock, then the line removed.
    QSet<QByteArray> sold;
    for (const QByteArray& record : Lines(second.file)) sold.insert(record.mid(16, 17));
    ASSERT_EQ(sold.size(), 20);
    QByteArray rest;
    for (const QByteArray& line : Lines(p.staging))
        if (!sold.contains(line.mid(line.lastIndexOf(',') + 1))) rest += line + "\r\n";
    writeFile(QDir(folder()).relativeFilePath(p.staging), rest);
    removeSetting("StockKeptState");
    if (elsewhere) removeSetting("StockKeptAt");
    const auto chosen = extract(20, "fourth");
    ASSERT_FALSE(chosen.refusal) << chosen.refusal->text.toStdString();
    EXPECT_EQ(chosen.written, 20);
    ExpectNoPinInTwoPlaces(places, folder());
    // From here on it is the stock remembered.
    const auto after = PlacesProblem(DefaultPlaces());
    EXPECT_FALSE(after) << after->text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Copies, RestoredCopyTest,
                         ::testing::Values(RestoreCase{"PutBackWhereTheStockWas", PutBack::SamePlace},
                                           RestoreCase{"PutBackElsewhereWithTheStickGone",
                                                       PutBack::AnotherFolderOriginalGone},
                                           RestoreCase{"FoundAtTheStart", PutBack::AtTheStart}),
                         [](const auto& info) { return std::string(info.param.name); });

// Another stock's record in the remembered folder, longer than the one
// remembered: not the line where the remembered record ended, so refused.
TEST_F(StockStateFixture, AnotherStocksRecordIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(convertDealersFile());
    ASSERT_FALSE(extract(10).refusal);
    QByteArray other;
    for (int i = 100; i < 150; ++i) other += RecordLine("MTN", SerialFor("MTN", i), PinFor("MTN", i), NewRunMark());
    writeFile(QStringLiteral("disk/aPins.extracted"), other);
    const auto refusal = PlacesProblem(DefaultPlaces());
    ASSERT_TRUE(refusal);
    EXPECT_TRUE(refusal->text.contains(QStringLiteral("is not the one the extractor last worked on")))
        << refusal->text.toStdString();
    EXPECT_TRUE(refusal->text.contains(QStringLiteral("it holds 50 PIN(s)"))) << refusal->text.toStdString();
    EXPECT_TRUE(extract(5).refusal);
}

// What the stock does moves what is remembered on: a stock further on than
// remembered (another copy of the program worked on it) is taken, and a
// stock refused on a damaged line is told how to put it right.
TEST_F(StockStateFixture, WhatIsRememberedFollowsEachStep)
{
    ASSERT_NO_FATAL_FAILURE(convertDealersFile());
    const QString fresh = Settings::StockKeptState();
    EXPECT_TRUE(fresh.startsWith(QStringLiteral("record 0 0 -; folders"))) << fresh.toStdString();
    ASSERT_FALSE(extract(10).refusal);
    const QString afterTen = Settings::StockKeptState();
    EXPECT_TRUE(afterTen.contains(QStringLiteral(" 10 "))) << afterTen.toStdString();
    EXPECT_TRUE(afterTen.contains(QString::fromUtf8(at("ext")))) << afterTen.toStdString();
    // Remembered behind (another program folder's copy extracted meanwhile): taken, and brought up.
    ASSERT_FALSE(extract(5).refusal);
    settings("StockFolder=" + at("disk") + "\nExtractFolder=" + at("ext") + '\n');
    removeSetting("StockKeptState");
    writeFile(QStringLiteral("larkvane.ini"),
              ReadAll(file(QStringLiteral("larkvane.ini"))) + "\nStockKeptState=" + afterTen.toUtf8() + '\n');
    EXPECT_FALSE(PlacesProblem(DefaultPlaces()));
    ASSERT_FALSE(extract(5).refusal);
    EXPECT_TRUE(Settings::StockKeptState().contains(QStringLiteral(" 20 "))) << Settings::StockKeptState().toStdString();
    // A line not as the extractor wrote it.
    removeSetting("StockKeptState");
    writeFile(QStringLiteral("larkvane.ini"),
              ReadAll(file(QStringLiteral("larkvane.ini"))) + "\nStockKeptState=record ten\n");
    const auto damaged = PlacesProblem(DefaultPlaces());
    ASSERT_TRUE(damaged);
    EXPECT_TRUE(damaged->text.contains(QStringLiteral("StockKeptState in"))) << damaged->text.toStdString();
    places = DefaultPlaces();
}

// ---- A stock folder renamed ----

// The folder holding the stock renamed (or moved whole): StockFolder set to
// its new name finds the same stock there, takes the move and sells on; an
// older copy under the new name is refused as any older copy is.
TEST_F(StockStateFixture, ARenamedStockFolderIsFoundUnderItsNewName)
{
    ASSERT_NO_FATAL_FAILURE(convertDealersFile());
    ASSERT_FALSE(extract(10).refusal);
    ASSERT_TRUE(QDir().rename(file(QStringLiteral("disk")), file(QStringLiteral("stock 2026"))));
    // Before the setting follows: the remembered folder is not there.
    settings("ExtractFolder=" + at("ext") + '\n');
    EXPECT_TRUE(PlacesProblem(DefaultPlaces()));
    settings("StockFolder=" + at("stock 2026") + "\nExtractFolder=" + at("ext") + '\n');
    EXPECT_FALSE(PlacesProblem(DefaultPlaces()));
    const auto after = extract(10);
    ASSERT_FALSE(after.refusal) << after.refusal->text.toStdString();
    EXPECT_TRUE(after.settled.contains(QStringLiteral("The stock was moved from"))) << after.settled.toStdString();
    EXPECT_EQ(Settings::StockKeptAt(), file(QStringLiteral("stock 2026/aPins.extracted")));
    ExpectEveryPinInOnePlace(places, folder(), pins());
    // An older copy where the folder used to be, the setting pointed back: refused.
    ASSERT_NO_FATAL_FAILURE(copyStock(QStringLiteral("stock 2026"), QStringLiteral("disk")));
    ASSERT_FALSE(extract(10).refusal);
    ASSERT_TRUE(QDir(file(QStringLiteral("stock 2026"))).removeRecursively());
    settings("StockFolder=" + at("disk") + "\nExtractFolder=" + at("ext") + '\n');
    const auto older = PlacesProblem(DefaultPlaces());
    ASSERT_TRUE(older);
    EXPECT_TRUE(older->text.contains(QStringLiteral("is an older copy"))) << older->text.toStdString();
}

// ---- Every extract folder the stock wrote to ----

// An extraction stopped after it recorded its PINs, its note deleted by
// hand, then ExtractFolder changed: the next start finds its hidden file in
// the earlier folder and publishes it, so no PIN lives only there; the
// earlier folder is then no longer looked at. While that folder is not
// there, the start says so, and settles it once it is back.
TEST_F(StockStateFixture, AHiddenFileInAnEarlierExtractFolderIsSettled)
{
    ASSERT_NO_FATAL_FAILURE(convertDealersFile());
    ASSERT_FALSE(extract(5, "first").refusal);
    // Recorded, then stopped: the hidden file, no note.
    const QString day = file(QStringLiteral("ext/Extract-14.12.2026"));
    const QByteArray mark = NewRunMark();
    QByteArray records, lines;
    for (int i = 6; i <= 15; ++i) {
        records += SerialFor("MTN", i) + PinFor("MTN", i) + "000000100DP\r\n";
        lines += RecordLine("MTN", SerialFor("MTN", i), PinFor("MTN", i), mark);
    }
    PrivateFileWriter hidden(HiddenExtractPath(day, mark), PrivateFileWriter::AtPath{});
    hidden.write(records);
    ASSERT_TRUE(hidden.close());
    hidden.keep();
    qint64 size = 0;
    QString error;
    ASSERT_TRUE(AppendToRecord(file(QStringLiteral("disk/aPins.extracted")), lines, size, error));

    QDir().mkpath(file(QStringLiteral("ext2")));
    ASSERT_TRUE(QDir().rename(file(QStringLiteral("ext")), file(QStringLiteral("ext-away"))));
    settings("StockFolder=" + at("disk") + "\nExtractFolder=" + at("ext2") + '\n');
    const Settlement away = Stock(DefaultPlaces()).settleOnStart();
    ASSERT_FALSE(away.failure) << away.failure->text.toStdString();
    EXPECT_TRUE(away.note().contains(QStringLiteral("%1, which extractions from this stock wrote to before, is not "
                                                    "there now")
                                         .arg(QDir::toNativeSeparators(file(QStringLiteral("ext"))))))
        << away.note().toStdString();

    ASSERT_TRUE(QDir().rename(file(QStringLiteral("ext-away")), file(QStringLiteral("ext"))));
    const Settlement back = Stock(DefaultPlaces()).settleOnStart();
    ASSERT_FALSE(back.failure) << back.failure->text.toStdString();
    EXPECT_TRUE(back.note().contains(QStringLiteral("has been completed: 10 Pins in %1")
                                         .arg(QDir::toNativeSeparators(day + QStringLiteral("/Recovered_MTN100_10PCS.txt")))))
        << back.note().toStdString();
    EXPECT_FALSE(Settings::StockKeptState().split(QLatin1Char(' ')).contains(
        QString::fromUtf8(at("ext").toPercentEncoding("/"))))
        << Settings::StockKeptState().toStdString();
    const auto next = extract(10, "second");
    ASSERT_FALSE(next.refusal) << next.refusal->text.toStdString();
    EXPECT_EQ(next.droppedExtracted, 0);
    EXPECT_TRUE(next.file.startsWith(file(QStringLiteral("ext2/")))) << next.file.toStdString();
    ExpectEveryPinInOnePlace(places, folder(), pins());
}

// ---- An extract folder that is not there ----

enum class Missing { BelowAnEmptyMountPoint, AsTheFirstStocksPlace };

struct MissingCase {
    const char* name;
    Missing missing;
};

void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }

class MissingExtractFolderTest : public StockStateFixture, public ::testing::WithParamInterface<MissingCase> {};

// ExtractFolder names a folder on a drive not mounted: its mount point is
// there, empty. Nothing is made on it (the extract file would hide beneath
// the drive once mounted, its PINs recorded as sold): the extraction is
// refused naming the setting, the stock is as it was, and it goes on once
// the folder is there.
TEST_P(MissingExtractFolderTest, IsNeverMade)
{
    const MissingCase& c = GetParam();
    QDir().mkpath(file(QStringLiteral("mnt")));
    const QByteArray extract1 = at("mnt/extracts");
    if (c.missing == Missing::AsTheFirstStocksPlace) {
        if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes every folder";
        // A new stock, the program's folder not writable: the stock would
        // start in the extract folder.
        writeFile(QStringLiteral("prog/larkvane.ini"), "[General]\nExtractFolder=" + extract1 + '\n');
        SetProgramFolder(file(QStringLiteral("prog")));
        ASSERT_EQ(::chmod(QFile::encodeName(file(QStringLiteral("prog"))).constData(), 0500), 0);
        const ExtractorPlaces p = DefaultPlaces();
        const auto converted = Stock(p).convert(
            BulkLayout::Csv,
            writeFile(QStringLiteral("in/a.csv"), StagingLine("MTN", 100, SerialFor("MTN", 1), PinFor("MTN", 1)) + ",\r\n"),
            QStringLiteral("a"));
        ASSERT_EQ(::chmod(QFile::encodeName(file(QStringLiteral("prog"))).constData(), 0700), 0);
        SetProgramFolder(folder());
        EXPECT_TRUE(p.problem.contains(QStringLiteral("ExtractFolder in"))) << p.problem.toStdString();
        ASSERT_TRUE(converted.refusal);
        EXPECT_EQ(converted.refusal->text, p.problem);
        EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("mnt/extracts"))));
        return;
    }
    ASSERT_NO_FATAL_FAILURE(convertDealersFile());
    ASSERT_FALSE(extract(10).refusal);
    const QByteArray stockBefore = ReadAll(file(QStringLiteral("disk/aPins.txt")));
    const QByteArray recordBefore = ReadAll(file(QStringLiteral("disk/aPins.extracted")));
    settings("StockFolder=" + at("disk") + "\nExtractFolder=" + extract1 + '\n');
    const auto refused = extract(10);
    ASSERT_TRUE(refused.refusal);
    EXPECT_TRUE(refused.refusal->text.contains(
        QStringLiteral("ExtractFolder in %1 names %2, which does not exist")
            .arg(QDir::toNativeSeparators(file(QStringLiteral("larkvane.ini"))),
                 QDir::toNativeSeparators(file(QStringLiteral("mnt/extracts"))))))
        << refused.refusal->text.toStdString();
    EXPECT_EQ(QDir(file(QStringLiteral("mnt"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList());
    EXPECT_EQ(ReadAll(file(QStringLiteral("disk/aPins.txt"))), stockBefore);
    EXPECT_EQ(ReadAll(file(QStringLiteral("disk/aPins.extracted"))), recordBefore);
    // The drive mounted: the folder is there, and the extraction goes on.
    QDir().mkpath(file(QStringLiteral("mnt/extracts")));
    const auto done = extract(10);
    ASSERT_FALSE(done.refusal) << done.refusal->text.toStdString();
    EXPECT_TRUE(done.file.startsWith(file(QStringLiteral("mnt/extracts/Extract-14.12.2026/"))))
        << done.file.toStdString();
    ExpectEveryPinInOnePlace(places, folder(), pins());
}

// A place remembered for a stock that was never started (its first
// conversion failed), on a drive not mounted now: nothing was sold from it,
// so it is not made again on the empty mount point; the stock starts where
// the settings say.
TEST_F(StockStateFixture, APlaceRememberedForAStockNeverStartedIsNotMadeAgain)
{
    QDir().mkpath(file(QStringLiteral("mnt")));
    writeFile(QStringLiteral("larkvane.ini"), "[General]\nExtractFolder=" + at("ext") + "\nStockKeptAt=" +
                                                  at("mnt/stock") + '\n');
    const ExtractorPlaces p = DefaultPlaces();
    EXPECT_TRUE(p.problem.isEmpty()) << p.problem.toStdString();
    EXPECT_EQ(p.staging, file(QStringLiteral("aPins.txt")));
    const auto r = Stock(p).convert(
        BulkLayout::Csv,
        writeFile(QStringLiteral("in/a.csv"), StagingLine("MTN", 100, SerialFor("MTN", 1), PinFor("MTN", 1)) + ",\r\n"),
        QStringLiteral("a"));
    ASSERT_FALSE(r.refusal) << r.refusal->text.toStdString();
    EXPECT_EQ(Settings::StockKeptAt(), file(QStringLiteral("aPins.txt")));
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("mnt/stock"))));
    places = p;
}

INSTANTIATE_TEST_SUITE_P(Folders, MissingExtractFolderTest,
                         ::testing::Values(MissingCase{"BelowAnEmptyMountPoint", Missing::BelowAnEmptyMountPoint},
                                           MissingCase{"AsTheFirstStocksPlace", Missing::AsTheFirstStocksPlace}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
