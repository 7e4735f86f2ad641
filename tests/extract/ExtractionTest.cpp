#include "extract/Stock.h"
#include "extract/Extraction.h"

#include "ExtractSupport.h"
#include "extract/BulkConversion.h"
#include "extract/ExtractedRecord.h"
#include "extract/SellableRecord.h"
#include "extract/StockLine.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "vouchers/Networks.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lv;
using namespace lv::extract;
using namespace lv::test;

namespace {

const QDate kToday(2026, 12, 14);

StagingFields fields(const QByteArray& network, const QByteArray& amount, const QByteArray& serial,
                     const QByteArray& pin)
{
    return StagingFields{network, amount, serial, pin};
}

TEST(SplitRecord, ReadsNetworkAmountSerialAndPinAndIgnoresFurtherFields)
{
    const auto f = SplitRecord("B,MTN, 1000.00 ,1111222233334444,98765432109876543,extra");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->network, QByteArray("MTN"));
    EXPECT_EQ(f->amount, QByteArray("1000"));
    EXPECT_EQ(f->serial, QByteArray("1111222233334444"));
    EXPECT_EQ(f->pin, QByteArray("98765432109876543"));
    EXPECT_FALSE(SplitRecord("B,MTN,100.00,1111222233334444 98765432109876543"));
    // The amount is read whole: ".00" is taken off only where it ends a whole number.
    for (const char* amount : {"100.000", "100.0", "N100", "1.00.00", "10.005", ".00"})
        EXPECT_EQ(SplitRecord(QByteArray("B,MTN,") + amount + ",1111222233334444,98765432109876543")->amount,
                  QByteArray(amount))
            << amount;
    EXPECT_EQ(SplitRecord("B,MTN,0100,1111222233334444,98765432109876543")->amount, QByteArray("100"));
}

struct BulkNameCase {
    const char* name;
    QByteArray field;       // as a dealer's file gives it
    ExtractNetwork button;  // the button that takes it
    QByteArray key;         // how the record keys its serials
};

void PrintTo(const BulkNameCase& c, std::ostream* os) { *os << c.name; }

class BulkNameTest : public ::testing::TestWithParam<BulkNameCase> {};

// Every name a dealer's file gives a network is taken by its button alone and
// keys the record the same way: a name dropped from the networks' table
// leaves its PINs with no button and unguarded.
TEST_P(BulkNameTest, IsTakenByItsButtonOnly)
{
    const BulkNameCase& c = GetParam();
    const StagingFields f{c.field, "100", "12345678901", "123456789012345"};
    for (const ExtractNetwork button :
         {ExtractNetwork::Mtn, ExtractNetwork::Airtel, ExtractNetwork::Glo, ExtractNetwork::NineMobile})
        EXPECT_EQ(Matches(button, f, 100), button == c.button) << LoaderNetwork(button).toStdString();
    EXPECT_EQ(NetworkKey(c.field), c.key);
}

INSTANTIATE_TEST_SUITE_P(Names, BulkNameTest,
                         ::testing::Values(BulkNameCase{"Mtn", "MTN", ExtractNetwork::Mtn, "MTN"},
                                           BulkNameCase{"MtnWithMore", "mtn vtu", ExtractNetwork::Mtn, "MTN"},
                                           BulkNameCase{"Airtel", "Airtel", ExtractNetwork::Airtel, "AIRTEL"},
                                           BulkNameCase{"Glo", "GLO", ExtractNetwork::Glo, "GLO"},
                                           BulkNameCase{"NineMobile", "9MOBILE", ExtractNetwork::NineMobile, "9MOBILE"},
                                           BulkNameCase{"NineMobileWithABlank", "9 mobile", ExtractNetwork::NineMobile,
                                                        "9MOBILE"},
                                           BulkNameCase{"Etisalat", "ETISALAT", ExtractNetwork::NineMobile, "9MOBILE"},
                                           BulkNameCase{"Emts", "EMTS", ExtractNetwork::NineMobile, "9MOBILE"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BulkName, AnotherNetworkIsTakenByNoButton)
{
    const StagingFields f{"VISAFONE", "100", "12345678901", "123456789012345"};
    for (const ExtractNetwork button :
         {ExtractNetwork::Mtn, ExtractNetwork::Airtel, ExtractNetwork::Glo, ExtractNetwork::NineMobile})
        EXPECT_FALSE(Matches(button, f, 100));
    EXPECT_EQ(NetworkKey(" visa fone "), QByteArray("VISAFONE"));
}

// The network of a record is looked up again only when its name changes:
// in any order of names, repeated or not, it answers as the table does.
TEST(SoldNetwork, AnswersAsTheTableWhateverNameCameBefore)
{
    const QByteArray names[] = {"MTN", "MTN", "mtn vtu", "AIRTEL", "VISAFONE", "VISAFONE", "9MOBILE",
                                "", "Emts Nigeria", "GLO", "MTN", "100.00", "GLO", "MTNN"};
    for (const QByteArray& name : names)
        EXPECT_EQ(SoldNetwork(name), FindBulkNetwork(QString::fromLatin1(name))) << name.constData();
    for (int i = 0; i < 200; ++i) {
        const QByteArray& name = names[(i * 7 + i / 3) % std::size(names)];
        EXPECT_EQ(SoldNetwork(name), FindBulkNetwork(QString::fromLatin1(name))) << name.constData();
    }
}

// What a record must be to be sold as it stands, field by field: the face
// value of its amount, and the words for what is wrong.
TEST(FaceValue, IsAWholeNumberOfNairaOrNothing)
{
    EXPECT_EQ(FaceValue("100"), 100);
    EXPECT_EQ(FaceValue("100.00"), 100);
    EXPECT_EQ(FaceValue("0100.00"), 100);
    EXPECT_EQ(FaceValue("0"), 0);
    for (const char* none : {"", ".00", "100.000", "100.0", "100.", "N100", "NGN 100.00", "1,000.00", " 100", "1e3",
                             "-100", "1234567890"})
        EXPECT_FALSE(FaceValue(none)) << none;
}

TEST(ExpiryDate, IsThreeYearsOnAndTurns29FebruaryInto28)
{
    EXPECT_EQ(ExpiryDate(QDate(2026, 12, 14)), QDate(2029, 12, 14));
    EXPECT_EQ(ExpiryDate(QDate(2028, 2, 29)), QDate(2031, 2, 28));
}

struct RecordCase {
    const char* name;
    ExtractNetwork network;
    StagingFields fields;
    QByteArray record;
};

class RecordTest : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordTest, HasTheNetworksLayout)
{
    EXPECT_EQ(FormatRecord(GetParam().network, GetParam().fields, kToday), GetParam().record);
}

INSTANTIATE_TEST_SUITE_P(
    Networks, RecordTest,
    ::testing::Values(
        RecordCase{"Mtn", ExtractNetwork::Mtn, fields("MTN", "100", "1111222233334444", "98765432109876543"),
                   "111122223333444498765432109876543000000100DP"},
        RecordCase{"MtnThousand", ExtractNetwork::Mtn, fields("MTN", "1000", "1111222233334444", "98765432109876543"),
                   "111122223333444498765432109876543000001000DP"},
        RecordCase{"Airtel", ExtractNetwork::Airtel, fields("AIRTEL", "1000", "12345678901234", "1234567890123456"),
                   "1234567890123456,12345678901234,0001000,00000,14/12/2029"},
        RecordCase{"NineMobile", ExtractNetwork::NineMobile,
                   fields("9MOBILE", "1000", "12345678901", "123456789012345"),
                   "123456789012345,12345678901,0000001000,00000,14/12/2029"},
        RecordCase{"Glo", ExtractNetwork::Glo, fields("GLO", "1000", "123456789012345", "abcdefghijKLMNO"),
                   "VORNAS2.scratch1.create,end_date=\"14/12/2029\",pin=\"KLMNO\",scnum=\"abcdefghij\","
                   "senum=\"123456789012345\",SCRPREF=\"1000\",SUSP_F=\"0\";"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProperCase, CapitalisesEachWord)
{
    EXPECT_EQ(ProperCase(QStringLiteral("  corner SHOP ")), QStringLiteral("Corner Shop"));
    EXPECT_EQ(ExtractFileName(QStringLiteral("corner shop"), QStringLiteral("MTN"), QStringLiteral("100"), 50),
              QStringLiteral("Corner Shop_MTN100_50PCS.txt"));
    EXPECT_EQ(ExtractFolderName(QDate(2026, 3, 5)), QStringLiteral("Extract-05.03.2026"));
}

struct InputCase {
    const char* name;
    ExtractInputs inputs;
    const char* message;  // "" when the inputs pass
    ExtractField focus;
};

class InputTest : public ::testing::TestWithParam<InputCase> {};

TEST_P(InputTest, ChecksInTheWindowsOrder)
{
    const auto r = CheckExtractInputs(GetParam().inputs);
    if (!*GetParam().message) {
        EXPECT_FALSE(r) << r->text.toStdString();
        return;
    }
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->text.startsWith(QString::fromLatin1(GetParam().message))) << r->text.toStdString();
    EXPECT_EQ(r->focus, GetParam().focus);
    EXPECT_EQ(r->icon, MsgIcon::Exclamation);
}

ExtractInputs inputs(bool direct, const char* path, const char* denom, const char* qty, const char* business,
                     const char* start)
{
    return ExtractInputs{direct,
                         QString::fromLatin1(path),
                         QString::fromLatin1(denom),
                         QString::fromLatin1(qty),
                         QString::fromLatin1(business),
                         QString::fromLatin1(start)};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InputTest,
    ::testing::Values(InputCase{"AllThere", inputs(false, "", "100", "50", "shop", "0"), "", ExtractField::None},
                      InputCase{"DirectWithoutAFile",
                                inputs(true, "Select destination path name...", "100", "50", "shop", "0"),
                                "Select Bulk PIN file.", ExtractField::BulkFile},
                      InputCase{"NoDenomination", inputs(false, "", "", "50", "shop", "0"), "Select PIN denomination",
                                ExtractField::Denomination},
                      InputCase{"NoQuantity", inputs(false, "", "100", "", "shop", "0"), "Select quantity of PIN",
                                ExtractField::Quantity},
                      InputCase{"NoBusiness", inputs(false, "", "100", "50", "", "0"),
                                "Enter the buyer's business name.", ExtractField::Business},
                      InputCase{"BlankBusiness", inputs(false, "", "100", "50", "   ", "0"),
                                "Enter the buyer's business name.", ExtractField::Business},
                      InputCase{"BusinessWithASlash", inputs(false, "", "100", "50", "a/b", "0"), "The business name",
                                ExtractField::Business},
                      InputCase{"StartUntouched", inputs(false, "", "100", "50", "shop", "Start"),
                                "Enter Start value for PIN Extraction", ExtractField::Start},
                      InputCase{"StartEmpty", inputs(false, "", "100", "50", "shop", ""),
                                "Enter Start value for PIN Extraction", ExtractField::Start},
                      InputCase{"StartNotANumber", inputs(false, "", "100", "50", "shop", "3x"),
                                "Enter Start value for PIN Extraction", ExtractField::Start}),
    [](const auto& info) { return std::string(info.param.name); });

class ExtractTest : public ExtractFixture {
protected:
    ExtractRequest request(ExtractNetwork network, int amount, qint64 quantity, qint64 start = 0)
    {
        ExtractRequest r;
        r.network = network;
        r.denomination = QString::number(amount);
        r.quantity = quantity;
        r.business = QStringLiteral("corner shop");
        r.start = start;
        r.today = kToday;
        return r;
    }
    // n MTN records of 100, serials numbered 1..n.
    void stockOf(int n, const QByteArray& network = "MTN", int amount = 100)
    {
        QList<QByteArray> lines;
        for (int i = 1; i <= n; ++i) lines << StagingLine(network, amount, SerialFor(network, i), PinFor(network, i));
        writeStaging(lines);
    }
    QString folderToday() const { return places.baseFolder + QStringLiteral("/Extract-14.12.2026"); }
};

TEST_F(ExtractTest, WritesTheRecordsNamesTheFileAndKeepsTheRestInStock)
{
    stockOf(80);
    const auto r = Stock(places).extract(request(ExtractNetwork::Mtn, 100, 50));
    ASSERT_FALSE(r.refusal) << r.refusal->text.toStdString();
    EXPECT_EQ(r.written, 50);
    EXPECT_EQ(r.file, folderToday() + QStringLiteral("/Corner Shop_MTN100_50PCS.txt"));
    EXPECT_TRUE(r.message().startsWith(QStringLiteral("50 Pins extracted successfully.")));
    const auto records = Lines(r.file);
    ASSERT_EQ(records.size(), 50);
    EXPECT_EQ(records.front(), SerialFor("MTN", 1) + PinFor("MTN", 1) + "000000100DP");
    EXPECT_EQ(records.back(), SerialFor("MTN", 50) + PinFor("MTN", 50) + "000000100DP");
    EXPECT_EQ(ReadAll(places.work), ReadAll(r.file));
    const auto rest = Lines(places.staging);
    ASSERT_EQ(rest.size(), 30);
    EXPECT_TRUE(rest.front().contains(SerialFor("MTN", 51)));
    for (const QString& f : {r.file, places.work, places.staging, places.extracted})
        EXPECT_EQ(Mode(f), 0600) << f.toStdString();
}

struct StartCase {
    const char* name;
    qint64 start, quantity;
    int first, last;  // serial numbers written; 0 when refused
    const char* refusal;
};

// Each button takes its own network's PINs only.
TEST_F(ExtractTest, AnotherNetworksStockGivesTheButtonNothing)
{
    stockOf(80);
    const QByteArray before = ReadAll(places.staging);
    const auto r = Stock(places).extract(request(ExtractNetwork::Airtel, 100, 50));
    ASSERT_TRUE(r.refusal);
    EXPECT_EQ(r.refusal->text, QStringLiteral("No PIN of the chosen network and amount was found."));
    EXPECT_EQ(ReadAll(places.staging), before);
    EXPECT_TRUE(extractFiles().isEmpty());
}

class MtnStartQuantityTest : public ExtractTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(MtnStartQuantityTest, PicksTheRecordsFromTheStartOn)
{
    stockOf(80);
    const QByteArray before = ReadAll(places.staging);
    const StartCase& c = GetParam();
    const auto r = Stock(places).extract(request(ExtractNetwork::Mtn, 100, c.quantity, c.start));
    if (c.first == 0) {
        ASSERT_TRUE(r.refusal);
        EXPECT_TRUE(r.refusal->text.contains(QString::fromLatin1(c.refusal))) << r.refusal->text.toStdString();
        EXPECT_EQ(ReadAll(places.staging), before);
        EXPECT_TRUE(extractFiles().isEmpty());
        EXPECT_FALSE(QFile::exists(places.extracted));
        return;
    }
    ASSERT_FALSE(r.refusal) << r.refusal->text.toStdString();
    const auto records = Lines(r.file);
    ASSERT_EQ(records.size(), c.last - c.first + 1);
    EXPECT_TRUE(records.front().startsWith(SerialFor("MTN", c.first)));
    EXPECT_TRUE(records.back().startsWith(SerialFor("MTN", c.last)));
    EXPECT_EQ(Lines(places.staging).size(), 80 - records.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MtnStartQuantityTest,
    ::testing::Values(StartCase{"StartZero", 0, 50, 1, 50, ""}, StartCase{"StartOneIsTheFirstToo", 1, 50, 1, 50, ""},
                      StartCase{"StartThirty", 30, 50, 30, 79, ""},
                      StartCase{"StartThirtyOneHasFiftyLeft", 31, 50, 31, 80, ""},
                      StartCase{"WholeStock", 0, 80, 1, 80, ""},
                      StartCase{"OneTooFewLeft", 32, 50, 0, 0, "Incomplete Pin file!"},
                      StartCase{"QuantityLargerThanTheStock", 0, 100, 0, 0, "Incomplete Pin file!"},
                      StartCase{"StartPastTheLastRecord", 81, 10, 0, 0, "past the last PIN"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExtractTest, MtnWritesNothingWhileAnotherNetworkOptionIsChosen)
{
    stockOf(20);
    const QByteArray before = ReadAll(places.staging);
    auto req = request(ExtractNetwork::Mtn, 100, 10);
    req.selectedNetwork = QStringLiteral("GLO");
    const auto r = Stock(places).extract(req);
    ASSERT_TRUE(r.refusal);
    EXPECT_EQ(r.refusal->text, QStringLiteral("No PIN of the chosen network and amount was found."));
    EXPECT_EQ(ReadAll(places.staging), before);
    EXPECT_TRUE(extractFiles().isEmpty());
}

TEST_F(ExtractTest, OnlyPinsOfTheChosenAmountAreTaken)
{
    writeStaging({StagingLine("MTN", 200, SerialFor("MTN", 1), PinFor("MTN", 1)),
                  StagingLine("MTN", 100, SerialFor("MTN", 2), PinFor("MTN", 2)),
                  StagingLine("GLO", 100, SerialFor("GLO", 3), PinFor("GLO", 3)),
                  StagingLine("MTN", 100, SerialFor("MTN", 4), PinFor("MTN", 4))});
    const auto r = Stock(places).extract(request(ExtractNetwork::Mtn, 100, 2));
    ASSERT_FALSE(r.refusal) << r.refusal->text.toStdString();
    const auto records = Lines(r.file);
    ASSERT_EQ(records.size(), 2);
    EXPECT_TRUE(records[0].startsWith(SerialFor("MTN", 2)));
    EXPECT_TRUE(records[1].startsWith(SerialFor("MTN", 4)));
    const auto rest = Lines(places.staging);
    ASSERT_EQ(rest.size(), 2);
    EXPECT_TRUE(rest[0].contains(SerialFor("MTN", 1)));
    EXPECT_TRUE(rest[1].contains(SerialFor("GLO", 3)));
}

TEST_F(ExtractTest, AnEmptyStockFindsNothingAndAMissingOneIsReported)
{
    auto r = Stock(places).extract(request(ExtractNetwork::Mtn, 100, 10));
    ASSERT_TRUE(r.refusal);
    EXPECT_EQ(r.refusal->text, QStringLiteral("Cannot Extract. No file found."));
    writeStaging({"1,VORNA", ""});
    r = Stock(places).extract(request(ExtractNetwork::Glo, 100, 10));
    ASSERT_TRUE(r.refusal);
    EXPECT_EQ(r.refusal->text, QStringLiteral("No PIN of the chosen network and amount was found."));
    EXPECT_TRUE(QFile::exists(places.staging));
}

TEST_F(ExtractTest, AnExistingExtractFileIsNeverReplaced)
{
    stockOf(30);
    const auto first = Stock(places).extract(request(ExtractNetwork::Mtn, 100, 10));
    ASSERT_FALSE(first.refusal);
    const QByteArray firstBytes = ReadAll(first.file);
    const auto second = Stock(places).extract(request(ExtractNetwork::Mtn, 100, 10));
    ASSERT_FALSE(second.refusal);
    EXPECT_EQ(second.file, folderToday() + QStringLiteral("/Corner Shop_MTN100_10PCS (2).txt"));
    EXPECT_EQ(ReadAll(first.file), firstBytes);
    EXPECT_TRUE(second.message().contains(QStringLiteral("Corner Shop_MTN100_10PCS (2).txt")));
    EXPECT_TRUE(Lines(second.file).front().startsWith(SerialFor("MTN", 11)));
}

TEST_F(ExtractTest, APinAlreadyExtractedIsNeverWrittenAgain)
{
    stockOf(10);
    ASSERT_FALSE(Stock(places).extract(request(ExtractNetwork::Mtn, 100, 5)).refusal);
    // The same bulk lines come into the stock a second time.
    QList<QByteArray> again = Lines(places.staging);
    for (int i = 1; i <= 10; ++i) again << StagingLine("MTN", 100, SerialFor("MTN", i), PinFor("MTN", i));
    writeStaging(again);
    const auto r = Stock(places).extract(request(ExtractNetwork::Mtn, 100, 5));
    ASSERT_FALSE(r.refusal) << r.refusal->text.toStdString();
    const auto records = Lines(r.file);
    ASSERT_EQ(records.size(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(records[i].startsWith(SerialFor("MTN", 6 + i))) << i;
    // Copies of what was sold before or just now leave the stock, each
    // counted for what it is.
    EXPECT_EQ(r.droppedExtracted, 5);
    EXPECT_EQ(r.droppedRepeated, 5);
    EXPECT_TRUE(r.message().contains(QStringLiteral("5 line(s) of PINs extracted before")));
    EXPECT_TRUE(r.message().contains(QStringLiteral("5 line(s) repeating a PIN just extracted")));
    // The stock of none stays, empty: it is never started again elsewhere.
    EXPECT_TRUE(QFile::exists(places.staging));
    EXPECT_EQ(ReadAll(places.staging), QByteArray());
    // A third copy finds every PIN sold.
    writeStaging(again);
    const auto third = Stock(places).extract(request(ExtractNetwork::Mtn, 100, 1));
    ASSERT_TRUE(third.refusal);
    EXPECT_EQ(third.refusal->text, QStringLiteral("No PIN of the chosen network and amount was found."));
}

TEST_F(ExtractTest, APinTheLayoutCannotCarryStaysInStock)
{
    // An 18-digit PIN would lose a digit in an MTN record.
    writeStaging({StagingLine("MTN", 100, SerialFor("MTN", 1), "123456789012345678"),
                  StagingLine("MTN", 100, SerialFor("MTN", 2), PinFor("MTN", 2))});
    const auto r = Stock(places).extract(request(ExtractNetwork::Mtn, 100, 1));
    ASSERT_FALSE(r.refusal);
    EXPECT_EQ(r.keptUnsellable, 1);
    EXPECT_TRUE(r.message().contains(
        QStringLiteral("1 line(s) of the stock (aPins.txt) cannot be sold as they stand, and stay in it (line 1: its "
                       "PIN has 18 digits, where MTN PINs have 16 or 17).")))
        << r.message().toStdString();
    EXPECT_TRUE(Lines(r.file).front().startsWith(SerialFor("MTN", 2)));
    EXPECT_EQ(Lines(places.staging),
              (QList<QByteArray>{StagingLine("MTN", 100, SerialFor("MTN", 1), "123456789012345678")}));
}

struct UnsellableCase {
    const char* name;
    QByteArray line;  // a stock line an older version wrote, or a hand edit
    ExtractNetwork button;
    int amount;  // the denomination asked for, which it must never give
    const char* says;
};

void PrintTo(const UnsellableCase& c, std::ostream* os) { *os << c.name; }

class UnsellableStockTest : public ExtractTest, public ::testing::WithParamInterface<UnsellableCase> {};

// A stock line no button sells as it stands is never sold, cut or at
// another face value: it stays, and every extraction names it.
TEST_P(UnsellableStockTest, StaysInTheStockAndIsNamed)
{
    const UnsellableCase& c = GetParam();
    writeStaging({c.line});
    const auto r = Stock(places).extract(request(c.button, c.amount, 1));
    ASSERT_TRUE(r.refusal);
    EXPECT_EQ(r.refusal->text,
              QStringLiteral("No PIN of the chosen network and amount was found.\r\n\r\n1 line(s) of the stock "
                             "(aPins.txt) cannot be sold as they stand, and stay in it (line 1: %1). Take them out of "
                             "the stock by hand, and ask the dealer for those PINs again.")
                  .arg(QString::fromLatin1(c.says)));
    EXPECT_EQ(Lines(places.staging), QList<QByteArray>{c.line});
    EXPECT_TRUE(extractFiles().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, UnsellableStockTest,
    ::testing::Values(
        UnsellableCase{"ThreeDecimalsAreNeverATenfoldAmount", "B1,MTN,100.000,1111222233334444,98765432109876543",
                       ExtractNetwork::Mtn, 1000,
                       "its amount \"100.000\" is not a whole number of naira written in digits, as 100 or 100.00"},
        UnsellableCase{"FiftyWithThreeDecimals", "B1,MTN,50.000,1111222233334444,98765432109876543",
                       ExtractNetwork::Mtn, 500,
                       "its amount \"50.000\" is not a whole number of naira written in digits, as 100 or 100.00"},
        UnsellableCase{"AnAirtelSerialAndPinSwapped", "B1,AIRTEL,100.00,1234567890123456,20000000000001",
                       ExtractNetwork::Airtel, 100,
                       "its PIN has 14 digits, where AIRTEL PINs have 16 (its serial and PIN seem to be swapped)"},
        UnsellableCase{"ANineMobilePinOfEleven", "B1,9MOBILE,100.00,123456789012345,50000000001",
                       ExtractNetwork::NineMobile, 100,
                       "its PIN has 11 digits, where 9MOBILE PINs have 15 (its serial and PIN seem to be swapped)"},
        UnsellableCase{"AGloSerialOfSixteen", "B1,GLO,100.00,3000000000000001,900000000000001,-----",
                       ExtractNetwork::Glo, 100, "its serial has 16 digits, where GLO serials have 15"},
        UnsellableCase{"ACurrencyWord", "B1,MTN,N100,1111222233334444,98765432109876543", ExtractNetwork::Mtn, 100,
                       "its amount \"N100\" is not a whole number of naira written in digits, as 100 or 100.00"},
        UnsellableCase{"ANetworkNoButtonSells", "B1,VISAFONE,100.00,77123456789,12345678901234,-----",
                       ExtractNetwork::Mtn, 100,
                       "its network \"VISAFONE\" is not one the extractor sells (MTN, AIRTEL, 9MOBILE or GLO)"}),
    [](const auto& info) { return std::string(info.param.name); });

// A refusal names the stock lines no button sells: they may be the PINs asked for.
TEST_F(ExtractTest, ARefusalSaysWhichStockLinesNoButtonSells)
{
    const QList<QByteArray> unsellable{StagingLine("MTN", 100, SerialFor("MTN", 1), "123456789012"),
                                       StagingLine("MTN", 100, SerialFor("MTN", 2), "123456789012345678"),
                                       StagingLine("MTN", 200, SerialFor("MTN", 3), "123456789013")};
    writeStaging(unsellable + QList<QByteArray>{StagingLine("MTN", 100, SerialFor("MTN", 4), PinFor("MTN", 4))});
    auto r = Stock(places).extract(request(ExtractNetwork::Mtn, 100, 10));
    ASSERT_TRUE(r.refusal);
    EXPECT_TRUE(r.refusal->text.startsWith(
        QStringLiteral(" Incomplete Pin file! \r\n\r\n3 line(s) of the stock (aPins.txt) cannot be sold as they "
                       "stand, and stay in it (line 1: its PIN has 12 digits, where MTN PINs have 16 or 17).")))
        << r.refusal->text.toStdString();
    // Whichever button asks: they are the stock's.
    r = Stock(places).extract(request(ExtractNetwork::Airtel, 100, 10));
    ASSERT_TRUE(r.refusal);
    EXPECT_TRUE(r.refusal->text.contains(QStringLiteral("3 line(s) of the stock"))) << r.refusal->text.toStdString();
}

TEST_F(ExtractTest, AnExtractFolderThatCannotBeMadeChangesNothing)
{
    stockOf(20);
    const QByteArray before = ReadAll(places.staging);
    writeFile(QStringLiteral("out"), "a file where the folder should be");
    const auto r = Stock(places).extract(request(ExtractNetwork::Mtn, 100, 10));
    ASSERT_TRUE(r.refusal);
    EXPECT_EQ(r.refusal->icon, MsgIcon::Critical);
    EXPECT_EQ(ReadAll(places.staging), before);
    EXPECT_FALSE(QFile::exists(places.extracted));
    EXPECT_FALSE(QFile::exists(places.work));
}

TEST_F(ExtractTest, ANetworkNameThatWouldLeaveTheFolderIsRefused)
{
    writeStaging({StagingLine("MTN/../../x", 100, SerialFor("MTN", 1), PinFor("MTN", 1))});
    const auto r = Stock(places).extract(request(ExtractNetwork::Mtn, 100, 1));
    ASSERT_TRUE(r.refusal);
    EXPECT_TRUE(extractFiles().isEmpty());
    EXPECT_FALSE(QFile::exists(places.extracted));
}

TEST_F(ExtractTest, ARecordWithFewerThanFiveFieldsStopsTheExtraction)
{
    writeStaging({StagingLine("MTN", 100, SerialFor("MTN", 1), PinFor("MTN", 1)),
                  "B,MTN,100.00,111122223333444598765432109876544"});
    const QByteArray before = ReadAll(places.staging);
    const auto r = Stock(places).extract(request(ExtractNetwork::Mtn, 100, 1));
    ASSERT_TRUE(r.refusal);
    EXPECT_TRUE(r.refusal->text.contains(QStringLiteral("fewer than five fields")));
    EXPECT_EQ(ReadAll(places.staging), before);
    EXPECT_TRUE(extractFiles().isEmpty());
}

// A dealer's stock where one PIN stands under two serials (from before
// conversions refused such files): the PIN goes into one extract file only.
TEST_F(ExtractTest, APinUnderTwoSerialsGoesIntoOneExtractFileOnly)
{
    QList<QByteArray> lines;
    for (int i = 1; i <= 25; ++i) lines << StagingLine("MTN", 100, SerialFor("MTN", i), PinFor("MTN", i == 18 ? 3 : i));
    writeStaging(lines);
    const auto one = Stock(places).extract(request(ExtractNetwork::Mtn, 100, 10));
    ASSERT_FALSE(one.refusal) << one.refusal->text.toStdString();
    const auto two = Stock(places).extract([&] {
        auto r = request(ExtractNetwork::Mtn, 100, 10);
        r.business = QStringLiteral("kiosk");
        return r;
    }());
    ASSERT_FALSE(two.refusal) << two.refusal->text.toStdString();
    // The second line of the PIN leaves the stock as soon as the first is sold.
    EXPECT_EQ(one.droppedClashing, 1);
    EXPECT_TRUE(one.message().contains(QStringLiteral("1 line(s) held a PIN already extracted under another serial")));
    int copies = 0;
    for (const QString& f : {one.file, two.file})
        for (const QByteArray& record : Lines(f)) copies += record.mid(16, 17) == PinFor("MTN", 3);
    EXPECT_EQ(copies, 1);
    EXPECT_TRUE(Lines(two.file).back().startsWith(SerialFor("MTN", 21)));
}

TEST_F(ExtractTest, AnExtractFileNeverHoldsOnePinTwice)
{
    QList<QByteArray> lines;
    for (int i = 1; i <= 12; ++i) lines << StagingLine("MTN", 100, SerialFor("MTN", i), PinFor("MTN", i == 5 ? 3 : i));
    writeStaging(lines);
    const auto r = Stock(places).extract(request(ExtractNetwork::Mtn, 100, 10));
    ASSERT_FALSE(r.refusal) << r.refusal->text.toStdString();
    QSet<QByteArray> seen;
    for (const QByteArray& record : Lines(r.file))
        EXPECT_FALSE(seen.contains(record.mid(16, 17))) << record.constData();
    for (const QByteArray& record : Lines(r.file)) seen.insert(record.mid(16, 17));
    EXPECT_EQ(seen.size(), 10);
    EXPECT_EQ(r.droppedClashing, 1);
    EXPECT_TRUE(Lines(r.file).back().startsWith(SerialFor("MTN", 11)));
}

// A record from before digests were kept holds serials alone; they still count.
TEST_F(ExtractTest, SerialsRecordedAloneAreStillNeverSoldAgain)
{
    stockOf(10);
    writeFile(QStringLiteral("aPins.extracted"), SerialFor("MTN", 1) + '\n' + SerialFor("MTN", 2) + '\n');
    const auto r = Stock(places).extract(request(ExtractNetwork::Mtn, 100, 3));
    ASSERT_FALSE(r.refusal) << r.refusal->text.toStdString();
    EXPECT_EQ(r.droppedExtracted, 2);
    EXPECT_TRUE(Lines(r.file).front().startsWith(SerialFor("MTN", 3)));
    // New lines carry the PIN's digest, never the PIN.
    const QByteArray record = ReadAll(places.extracted);
    EXPECT_TRUE(record.contains(SerialFor("MTN", 3) + '\t'));
    EXPECT_FALSE(record.contains(PinFor("MTN", 3)));
}

// Every PIN of the bulk file ends in exactly one extract file or in the stock.
TEST_F(ExtractTest, EveryPinOfTheBulkFileEndsInExactlyOnePlace)
{
    QByteArray bulk = "Batch No.,Network,Denomination,Serial No.,PIN,\r\n";
    QSet<QByteArray> all, pins;
    const QList<QPair<QByteArray, int>> kinds{
        {"MTN", 100}, {"MTN", 1000}, {"AIRTEL", 1500}, {"GLO", 200}, {"9MOBILE", 500}};
    int n = 0;
    for (int round = 0; round < 12; ++round)
        for (const auto& [network, amount] : kinds) {
            ++n;
            bulk += StagingLine(network, amount, SerialFor(network, n), PinFor(network, n)) + ",\r\n";
            all.insert(SerialFor(network, n));
            pins.insert(PinFor(network, n));
        }
    const QString path = writeFile(QStringLiteral("bulk.csv"), bulk);
    ASSERT_FALSE(Stock(places).convert(BulkLayout::Csv, path, QStringLiteral("shop")).refusal);

    auto req = [&](ExtractNetwork net, int amount, int qty, int start) {
        auto r = request(net, amount, qty, start);
        return Stock(places).extract(r);
    };
    EXPECT_FALSE(req(ExtractNetwork::Mtn, 100, 10, 0).refusal);
    EXPECT_FALSE(req(ExtractNetwork::Mtn, 1000, 5, 20).refusal);
    EXPECT_FALSE(req(ExtractNetwork::Airtel, 1500, 12, 0).refusal);
    EXPECT_TRUE(req(ExtractNetwork::Glo, 200, 13, 0).refusal);  // only 12: nothing moves
    EXPECT_FALSE(req(ExtractNetwork::Glo, 200, 3, 5).refusal);
    EXPECT_FALSE(req(ExtractNetwork::NineMobile, 500, 4, 0).refusal);
    EXPECT_FALSE(req(ExtractNetwork::NineMobile, 500, 4, 0).refusal);

    QMap<QByteArray, int> seen;
    for (const QString& f : extractFiles())
        for (const QByteArray& record : Lines(f))
            for (const QByteArray& serial : all)
                if (record.contains(serial)) ++seen[serial];
    for (const QByteArray& line : Lines(places.staging))
        if (const auto f = SplitRecord(CleanLine(line))) ++seen[f->serial];
    for (const QByteArray& serial : all) EXPECT_EQ(seen.value(serial), 1) << serial.constData();
    EXPECT_EQ(ReadAll(places.extracted).count('\n'), 10 + 5 + 12 + 3 + 4 + 4);
    ExpectEveryPinInOnePlace(places, folder(), pins);
}

}  // namespace

namespace {

// The base folder follows the home folder unless larkvane.ini names one; the
// tests keep it inside their own folder.
class PlacesTest : public ExtractFixture {
protected:
    void SetUp() override
    {
        ExtractFixture::SetUp();
        home_ = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(file(QStringLiteral("home"))));
        QDir().mkpath(file(QStringLiteral("home")));
    }
    void TearDown() override
    {
        qputenv("HOME", home_);
        ExtractFixture::TearDown();
    }
    QString base() const { return QDir::homePath() + QStringLiteral("/Larkvane Extracts"); }
    ExtractRequest request() const
    {
        ExtractRequest r;
        r.denomination = QStringLiteral("100");
        r.quantity = 1;
        r.business = QStringLiteral("shop");
        return r;
    }
    QByteArray home_;
};

TEST_F(PlacesTest, StockFilesLiveBesideTheProgramOrInTheExtractFolder)
{
    writeFile(QStringLiteral("larkvane.ini"), "[General]\nExtractFolder=/srv/extracts\n");
    auto p = DefaultPlaces();
    EXPECT_EQ(p.staging, file(QStringLiteral("aPins.txt")));
    EXPECT_EQ(p.work, file(QStringLiteral("mPins.txt")));
    EXPECT_EQ(p.extracted, file(QStringLiteral("aPins.extracted")));
    EXPECT_EQ(p.baseFolder, QStringLiteral("/srv/extracts"));
    EXPECT_TRUE(p.problem.isEmpty());
    // A program folder that cannot be written (here: one that is gone).
    SetProgramFolder(file(QStringLiteral("gone")));
    p = DefaultPlaces();
    EXPECT_EQ(p.staging, p.baseFolder + QStringLiteral("/aPins.txt"));
    EXPECT_EQ(p.extracted, p.baseFolder + QStringLiteral("/aPins.extracted"));
}

// A shared install keeps the shop's files apart from the program's: the
// stock goes in the shop's folder, whose larkvane.ini counts, and stock files
// left in the program folder (an install set up before) are named, never
// passed over.
TEST_F(PlacesTest, AStockOfASharedInstallLivesInTheShopsFolder)
{
    const QString shop = file(QStringLiteral("shop"));
    ASSERT_TRUE(QDir().mkpath(shop));
    writeFile(QStringLiteral("shop-folder"), shop.toUtf8() + "\n");
    writeFile(QStringLiteral("shop/larkvane.ini"), "[General]\nExtractFolder=/srv/extracts\n");
    SetProgramFolder(folder());
    auto p = DefaultPlaces();
    EXPECT_EQ(p.staging, shop + QStringLiteral("/aPins.txt"));
    EXPECT_EQ(p.extracted, shop + QStringLiteral("/aPins.extracted"));
    EXPECT_EQ(p.baseFolder, QStringLiteral("/srv/extracts"));
    EXPECT_TRUE(p.problem.isEmpty()) << p.problem.toStdString();
    writeFile(QStringLiteral("aPins.txt"), StagingLine("MTN", 100, SerialFor("MTN", 1), PinFor("MTN", 1)) + "\r\n");
    p = DefaultPlaces();
    EXPECT_TRUE(p.problem.contains(QDir::toNativeSeparators(folder()))) << p.problem.toStdString();
    EXPECT_TRUE(p.problem.contains(QDir::toNativeSeparators(shop))) << p.problem.toStdString();
    EXPECT_TRUE(p.problem.contains(QStringLiteral("the shop's folder"))) << p.problem.toStdString();
}

// The stock is kept where it was first kept: a program folder that can be
// written again does not start a second one.
TEST_F(PlacesTest, TheStockStaysWhereItWasFirstKept)
{
    SetProgramFolder(file(QStringLiteral("gone")));
    ASSERT_EQ(DefaultPlaces().staging, base() + QStringLiteral("/aPins.txt"));
    writeFile(QStringLiteral("home/Larkvane Extracts/aPins.extracted"), "");
    SetProgramFolder(folder());
    auto p = DefaultPlaces();
    EXPECT_EQ(p.staging, base() + QStringLiteral("/aPins.txt"));
    EXPECT_TRUE(p.problem.isEmpty());
    // The record alone marks the place, once every PIN was sold.
    writeFile(QStringLiteral("aPins.txt"), StagingLine("MTN", 100, SerialFor("MTN", 1), PinFor("MTN", 1)) + "\r\n");
    p = DefaultPlaces();
    EXPECT_TRUE(p.problem.contains(QDir::toNativeSeparators(folder()))) << p.problem.toStdString();
    EXPECT_TRUE(p.problem.contains(QDir::toNativeSeparators(base()))) << p.problem.toStdString();
    EXPECT_TRUE(p.problem.contains(QStringLiteral("StockFolder")));
    // Two stocks are never worked on until the shop chose one.
    const auto e = Stock(p).extract(request());
    ASSERT_TRUE(e.refusal);
    EXPECT_EQ(e.refusal->text, p.problem);
    const QString bulk =
        writeFile(QStringLiteral("bulk.csv"), StagingLine("MTN", 100, SerialFor("MTN", 2), PinFor("MTN", 2)) + ",\r\n");
    const auto c = Stock(p).convert(BulkLayout::Csv, bulk, QStringLiteral("shop"));
    ASSERT_TRUE(c.refusal);
    EXPECT_EQ(c.refusal->text, p.problem);
    EXPECT_TRUE(QFile::exists(bulk));
    // The setting chooses, once the other place holds no stock files.
    writeFile(QStringLiteral("larkvane.ini"), "[General]\nStockFolder=" + QFile::encodeName(folder()) + "\n");
    p = DefaultPlaces();
    EXPECT_TRUE(p.problem.contains(QDir::toNativeSeparators(base()))) << p.problem.toStdString();
    ASSERT_TRUE(QFile::remove(base() + QStringLiteral("/aPins.extracted")));
    p = DefaultPlaces();
    EXPECT_EQ(p.staging, file(QStringLiteral("aPins.txt")));
    EXPECT_TRUE(p.problem.isEmpty()) << p.problem.toStdString();
    EXPECT_FALSE(Stock(p).extract(request()).refusal);
}

struct StockSettingCase {
    const char* name;
    const char* stockFolder;  // as written in larkvane.ini; "@" stands for the test's folder
    const char* says;         // "@" stands for the test's folder
};

void PrintTo(const StockSettingCase& c, std::ostream* os) { *os << c.name; }

class StockSettingTest : public PlacesTest, public ::testing::WithParamInterface<StockSettingCase> {};

// The stock lives beside the program; a StockFolder set since then never
// starts a second, empty stock: every way is refused with a message naming
// what is wrong, and no folder is made.
TEST_P(StockSettingTest, NeverStartsASecondStock)
{
    const StockSettingCase& c = GetParam();
    writeFile(QStringLiteral("aPins.txt"), StagingLine("MTN", 100, SerialFor("MTN", 1), PinFor("MTN", 1)) + "\r\n");
    QDir().mkpath(file(QStringLiteral("empty")));
    const QByteArray setting = QByteArray(c.stockFolder).replace("@", QFile::encodeName(folder()));
    writeFile(QStringLiteral("larkvane.ini"), "[General]\nStockFolder=" + setting + "\n");
    const auto p = DefaultPlaces();
    const QString says = QString::fromLatin1(c.says).replace(QStringLiteral("@"), QDir::toNativeSeparators(folder()));
    EXPECT_TRUE(p.problem.contains(says)) << p.problem.toStdString() << "\nnot\n" << says.toStdString();
    const auto e = Stock(p).extract(request());
    ASSERT_TRUE(e.refusal);
    EXPECT_EQ(e.refusal->text, p.problem);
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("unmounted"))));
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("empty/aPins.txt"))));
    EXPECT_EQ(Lines(file(QStringLiteral("aPins.txt"))).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, StockSettingTest,
    ::testing::Values(StockSettingCase{"Missing", "@/unmounted", "@/unmounted, which does not exist"},
                      StockSettingCase{"Relative", "stock", "\"stock\", which is not a full path"},
                      StockSettingCase{"AnEmptyFolder", "@/empty",
                                       "kept in @/empty (StockFolder in @/larkvane.ini), but stock files stand in @ "
                                       "too"}),
    [](const auto& info) { return std::string(info.param.name); });

// A stock kept on another disk through links is worked on where it lies:
// the links stay links and no second stock is left at their targets.
TEST_F(PlacesTest, StockFilesReachedThroughLinksAreChangedWhereTheyLie)
{
    QList<QByteArray> lines;
    for (int i = 1; i <= 5; ++i) lines << StagingLine("MTN", 100, SerialFor("MTN", i), PinFor("MTN", i)) + "\r\n";
    writeFile(QStringLiteral("disk/aPins.txt"), lines.join());
    writeFile(QStringLiteral("disk/aPins.extracted"), "");
    for (const char* name : {"aPins.txt", "aPins.extracted"})
        ASSERT_EQ(::symlink(QFile::encodeName(file(QStringLiteral("disk/") + QLatin1String(name))).constData(),
                            QFile::encodeName(file(QLatin1String(name))).constData()),
                  0);
    auto p = DefaultPlaces();
    ASSERT_TRUE(p.problem.isEmpty()) << p.problem.toStdString();
    auto r = request();
    r.quantity = 2;
    const auto e = Stock(p).extract(r);
    ASSERT_FALSE(e.refusal) << e.refusal->text.toStdString();
    EXPECT_TRUE(QFileInfo(file(QStringLiteral("aPins.txt"))).isSymLink());
    EXPECT_TRUE(QFileInfo(file(QStringLiteral("aPins.extracted"))).isSymLink());
    EXPECT_EQ(Lines(file(QStringLiteral("disk/aPins.txt"))).size(), 3);
    EXPECT_EQ(ReadAll(file(QStringLiteral("disk/aPins.extracted"))).count('\n'), 2);
    // The whole stock extracted leaves it empty where it lies: the link keeps its target.
    r.quantity = 3;
    const auto rest = Stock(p).extract(r);
    ASSERT_FALSE(rest.refusal) << rest.refusal->text.toStdString();
    EXPECT_TRUE(QFileInfo(file(QStringLiteral("aPins.txt"))).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("disk/aPins.txt"))));
    EXPECT_EQ(ReadAll(file(QStringLiteral("disk/aPins.txt"))), QByteArray());
    EXPECT_TRUE(DefaultPlaces().problem.isEmpty());
    EXPECT_FALSE(Stock(DefaultPlaces()).settleOnStart().failure);
    // A link to a disk not mounted is refused, never replaced.
    ASSERT_TRUE(QDir(file(QStringLiteral("disk"))).removeRecursively());
    p = DefaultPlaces();
    EXPECT_TRUE(p.problem.contains(QStringLiteral("which is not there"))) << p.problem.toStdString();
    EXPECT_TRUE(Stock(p).extract(r).refusal);
    EXPECT_TRUE(QFileInfo(file(QStringLiteral("aPins.txt"))).isSymLink());
}

// ---- One stock for good ----

enum class Route { AnotherFolder, LineRemoved, DriveNotMounted, DriveGone, ExtractFolderChanged };

struct RouteCase {
    const char* name;
    Route route;
    const char* says;  // "" when the stock goes on where it is; "@" stands for the test's folder
};

void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.name; }

// A stock of 30 MTN PINs, 10 of them extracted, then the settings changed
// or the drive unmounted: no second, empty stock ever starts, so the
// dealer's copy of the bulk file converted again brings no PIN back.
class StockRouteTest : public PlacesTest, public ::testing::WithParamInterface<RouteCase> {
protected:
    // The settings as the shop writes them, and the line the extractor wrote kept.
    void settings(const QByteArray& lines)
    {
        QByteArray text = "[General]\n" + lines;
        if (!Settings::StockKeptAt().isEmpty()) text += "StockKeptAt=" + Settings::StockKeptAt().toUtf8() + '\n';
        writeFile(QStringLiteral("larkvane.ini"), text);
    }
    QByteArray at(const char* name) const { return QFile::encodeName(file(QString::fromLatin1(name))); }
    QString dealerFile(const QString& name)
    {
        QByteArray text = "Batch No.,Network,Denomination,Serial No.,,PIN\r\n";
        for (int i = 1; i <= 30; ++i) text += "B1,MTN,100.00," + SerialFor("MTN", i) + ",," + PinFor("MTN", i) + "\r\n";
        return writeFile(name, text);
    }
    ExtractResult extract(const ExtractorPlaces& p, qint64 quantity)
    {
        ExtractRequest r = request();
        r.quantity = quantity;
        return Stock(p).extract(r);
    }
    QSet<QByteArray> pins() const
    {
        QSet<QByteArray> all;
        for (int i = 1; i <= 30; ++i) all.insert(PinFor("MTN", i));
        return all;
    }
    // Each file of the stock, by name, as it stands in `folder`.
    bool holdsStockFiles(const char* folder) const
    {
        for (const char* name : {"aPins.txt", "aPins.extracted", "aPins.pending"})
            if (QFileInfo::exists(file(QString::fromLatin1(folder) + QLatin1Char('/') + QLatin1String(name))))
                return true;
        return false;
    }
};

TEST_P(StockRouteTest, NeverStartsASecondStock)
{
    const RouteCase& c = GetParam();
    QDir().mkpath(file(QStringLiteral("disk")));
    QDir().mkpath(file(QStringLiteral("other")));
    if (c.route == Route::ExtractFolderChanged) {
        // A stock an earlier version kept in the extract folder: remembered at the next start.
        settings("ExtractFolder=" + at("extracts1") + '\n');
        QByteArray stock;
        for (int i = 1; i <= 30; ++i) stock += StagingLine("MTN", 100, SerialFor("MTN", i), PinFor("MTN", i)) + "\r\n";
        writeFile(QStringLiteral("extracts1/aPins.txt"), stock);
        writeFile(QStringLiteral("extracts1/aPins.extracted"), "");
        const Settlement s = Stock(DefaultPlaces()).settleOnStart();
        ASSERT_FALSE(s.failure) << s.failure->text.toStdString();
    } else {
        settings("StockFolder=" + at("disk") + '\n');
        const auto converted =
            Stock(DefaultPlaces())
                .convert(BulkLayout::Csv, dealerFile(QStringLiteral("in/dealer.csv")), QStringLiteral("dealer"));
        ASSERT_FALSE(converted.refusal) << converted.refusal->text.toStdString();
    }
    const ExtractorPlaces first = DefaultPlaces();
    ASSERT_TRUE(first.problem.isEmpty()) << first.problem.toStdString();
    const auto sold = extract(first, 10);
    ASSERT_FALSE(sold.refusal) << sold.refusal->text.toStdString();
    EXPECT_TRUE(Settings::StockKeptAt().endsWith(QStringLiteral("/aPins.extracted")))
        << Settings::StockKeptAt().toStdString();

    switch (c.route) {
    case Route::AnotherFolder:
        settings("StockFolder=" + at("other") + '\n');
        break;
    case Route::LineRemoved:
        settings("");
        break;
    case Route::DriveNotMounted:
        ASSERT_TRUE(QDir().rename(file(QStringLiteral("disk")), file(QStringLiteral("stash"))));
        QDir().mkpath(file(QStringLiteral("disk")));  // the mount point, empty
        break;
    case Route::DriveGone:
        ASSERT_TRUE(QDir().rename(file(QStringLiteral("disk")), file(QStringLiteral("stash"))));
        break;
    case Route::ExtractFolderChanged:
        settings("ExtractFolder=" + at("extracts2") + '\n');
        break;
    }
    ExtractorPlaces p = DefaultPlaces();
    const QString copy = dealerFile(QStringLiteral("in/copy.csv"));
    const auto again = Stock(p).convert(BulkLayout::Csv, copy, QStringLiteral("copy"));
    const auto more = extract(p, 5);
    ASSERT_TRUE(again.refusal);
    EXPECT_TRUE(QFile::exists(copy));
    // No second stock anywhere: not in the new place, not beside the program.
    for (const char* elsewhere : {"other", "extracts2", "."}) EXPECT_FALSE(holdsStockFiles(elsewhere)) << elsewhere;
    if (!*c.says) {
        // The stock goes on where it is: the copy is set aside whole, and it sells on.
        EXPECT_TRUE(p.problem.isEmpty()) << p.problem.toStdString();
        EXPECT_TRUE(again.refusal->text.contains(QStringLiteral("The file holds no other PIN")))
            << again.refusal->text.toStdString();
        ASSERT_FALSE(more.refusal) << more.refusal->text.toStdString();
        EXPECT_EQ(p.staging, first.staging);
        places = p;
        ExpectEveryPinInOnePlace(places, folder(), pins());
        return;
    }
    const QString says = QString::fromLatin1(c.says).replace(QStringLiteral("@"), folder());
    EXPECT_TRUE(p.problem.contains(says) || (PlacesProblem(p) && PlacesProblem(p)->text.contains(says)))
        << p.problem.toStdString() << "\nnot\n"
        << says.toStdString();
    ASSERT_TRUE(more.refusal);
    EXPECT_EQ(more.refusal->text, again.refusal->text);
    EXPECT_FALSE(holdsStockFiles("disk") && c.route == Route::DriveNotMounted);

    // Put right: the stock files moved to the new place, or the drive back.
    if (c.route == Route::AnotherFolder) {
        for (const char* name : {"aPins.txt", "aPins.extracted"})
            ASSERT_TRUE(QFile::rename(file(QStringLiteral("disk/") + QLatin1String(name)),
                                      file(QStringLiteral("other/") + QLatin1String(name))));
    } else {
        QDir(file(QStringLiteral("disk"))).removeRecursively();
        ASSERT_TRUE(QDir().rename(file(QStringLiteral("stash")), file(QStringLiteral("disk"))));
    }
    p = DefaultPlaces();
    ASSERT_TRUE(p.problem.isEmpty()) << p.problem.toStdString();
    const auto after = extract(p, 5);
    ASSERT_FALSE(after.refusal) << after.refusal->text.toStdString();
    if (c.route == Route::AnotherFolder) {
        EXPECT_TRUE(after.settled.contains(QStringLiteral("The stock was moved from"))) << after.settled.toStdString();
        // The old place's work file held the last extraction's PINs in clear.
        EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("disk/mPins.txt"))));
        EXPECT_TRUE(Settings::StockKeptAt().startsWith(file(QStringLiteral("other/"))));
    }
    places = p;
    ExpectEveryPinInOnePlace(places, folder(), pins());
}

INSTANTIATE_TEST_SUITE_P(
    Routes, StockRouteTest,
    ::testing::Values(RouteCase{"StockFolderChangedToAnotherFolder", Route::AnotherFolder,
                                "kept in @/disk (StockKeptAt in @/larkvane.ini), but StockFolder in @/larkvane.ini "
                                "names @/other"},
                      RouteCase{"StockFolderLineRemoved", Route::LineRemoved, ""},
                      RouteCase{"DriveNotMountedLeavingItsMountPoint", Route::DriveNotMounted,
                                "but @/disk holds no aPins.extracted (a drive not mounted"},
                      RouteCase{"DriveGone", Route::DriveGone, "@/disk, which does not exist"},
                      RouteCase{"ExtractFolderChangedWhileTheStockLivedThere", Route::ExtractFolderChanged, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The remembered place given up on purpose (the line removed by hand): the
// settings choose again, and the stock they name is started.
TEST_F(PlacesTest, TheRememberedStockGivenUpOnPurposeLetsTheSettingsChooseAgain)
{
    QDir().mkpath(file(QStringLiteral("disk")));
    QDir().mkpath(file(QStringLiteral("other")));
    writeFile(QStringLiteral("larkvane.ini"),
              "[General]\nStockFolder=" + QFile::encodeName(file(QStringLiteral("disk"))) + "\n");
    const QString bulk =
        writeFile(QStringLiteral("in/a.csv"), StagingLine("MTN", 100, SerialFor("MTN", 1), PinFor("MTN", 1)) + "\r\n");
    ASSERT_FALSE(Stock(DefaultPlaces()).convert(BulkLayout::Csv, bulk, QStringLiteral("a")).refusal);
    EXPECT_EQ(Settings::StockKeptAt(), file(QStringLiteral("disk/aPins.txt")));
    writeFile(QStringLiteral("larkvane.ini"),
              "[General]\nStockFolder=" + QFile::encodeName(file(QStringLiteral("other"))) +
                  "\nStockKeptAt=" + QFile::encodeName(file(QStringLiteral("disk/aPins.txt"))) + "\n");
    EXPECT_FALSE(DefaultPlaces().problem.isEmpty());
    writeFile(QStringLiteral("larkvane.ini"),
              "[General]\nStockFolder=" + QFile::encodeName(file(QStringLiteral("other"))) + "\n");
    const auto p = DefaultPlaces();
    EXPECT_TRUE(p.problem.isEmpty()) << p.problem.toStdString();
    const QString next =
        writeFile(QStringLiteral("in/b.csv"), StagingLine("MTN", 100, SerialFor("MTN", 2), PinFor("MTN", 2)) + "\r\n");
    ASSERT_FALSE(Stock(p).convert(BulkLayout::Csv, next, QStringLiteral("b")).refusal);
    EXPECT_EQ(Settings::StockKeptAt(), file(QStringLiteral("other/aPins.txt")));
    places = p;
}

// A stock moved by hand before the extractor remembered where it was (an
// earlier version): the work file left beside the program, which holds the
// last extraction's PINs in clear, goes once the new place is remembered.
TEST_F(PlacesTest, AWorkFileLeftWhereTheStockUsedToBeGoes)
{
    writeFile(QStringLiteral("mPins.txt"), SerialFor("MTN", 1) + PinFor("MTN", 1) + "000000100DP\r\n");
    writeFile(QStringLiteral("disk/aPins.txt"),
              StagingLine("MTN", 100, SerialFor("MTN", 2), PinFor("MTN", 2)) + "\r\n");
    writeFile(QStringLiteral("disk/aPins.extracted"), RecordLine("MTN", SerialFor("MTN", 1), PinFor("MTN", 1)));
    writeFile(QStringLiteral("larkvane.ini"),
              "[General]\nStockFolder=" + QFile::encodeName(file(QStringLiteral("disk"))) + "\n");
    const auto p = DefaultPlaces();
    ASSERT_TRUE(p.problem.isEmpty()) << p.problem.toStdString();
    const Settlement s = Stock(p).settleOnStart();
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("mPins.txt"))));
    EXPECT_TRUE(s.note().contains(QStringLiteral("was removed"))) << s.note().toStdString();
    EXPECT_EQ(Settings::StockKeptAt(), file(QStringLiteral("disk/aPins.extracted")));
    places = p;
}

// A new stock whose place cannot be remembered is not started: the settings
// file is broken here, and nothing is converted.
TEST_F(PlacesTest, ANewStockWhosePlaceCannotBeRememberedIsNotStarted)
{
    writeFile(QStringLiteral("larkvane.ini"), "[General]\nnot a setting\n");
    const QString bulk =
        writeFile(QStringLiteral("in/a.csv"), StagingLine("MTN", 100, SerialFor("MTN", 1), PinFor("MTN", 1)) + "\r\n");
    const auto r = Stock(DefaultPlaces()).convert(BulkLayout::Csv, bulk, QStringLiteral("a"));
    ASSERT_TRUE(r.refusal);
    EXPECT_TRUE(r.refusal->text.startsWith(QStringLiteral("Where a new stock is kept cannot be remembered in")))
        << r.refusal->text.toStdString();
    EXPECT_TRUE(QFile::exists(bulk));
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("aPins.txt"))));
}

// Run as an ordinary user (the superuser writes every folder).
TEST_F(PlacesTest, AStockFolderThatCannotBeWrittenIsNamedAndNoSecondStockStarts)
{
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes every folder";
    writeFile(QStringLiteral("aPins.txt"), StagingLine("MTN", 100, SerialFor("MTN", 1), PinFor("MTN", 1)) + "\r\n");
    const QByteArray before = ReadAll(file(QStringLiteral("aPins.txt")));
    ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0500), 0);
    const auto p = DefaultPlaces();
    const QString bulk = file(QStringLiteral("home/bulk.csv"));
    {
        QFile f(bulk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(StagingLine("MTN", 100, SerialFor("MTN", 2), PinFor("MTN", 2)) + ",\r\n");
    }
    const auto problem = PlacesProblem(p);
    const auto e = Stock(p).extract(request());
    const auto c = Stock(p).convert(BulkLayout::Csv, bulk, QStringLiteral("shop"));
    ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0700), 0);
    EXPECT_EQ(p.staging, file(QStringLiteral("aPins.txt")));
    ASSERT_TRUE(problem);
    EXPECT_TRUE(problem->text.contains(QDir::toNativeSeparators(folder()))) << problem->text.toStdString();
    ASSERT_TRUE(e.refusal);
    ASSERT_TRUE(c.refusal);
    EXPECT_EQ(e.refusal->text, problem->text);
    EXPECT_EQ(c.refusal->text, problem->text);
    EXPECT_EQ(ReadAll(file(QStringLiteral("aPins.txt"))), before);
    EXPECT_FALSE(QFileInfo::exists(base() + QStringLiteral("/aPins.txt")));
    EXPECT_TRUE(QFile::exists(bulk));
    // Once it can be written again, the same stock is used.
    EXPECT_FALSE(PlacesProblem(p));
    EXPECT_FALSE(Stock(p).extract(request()).refusal);
}

}  // namespace

namespace {

// ---- The extractor reads back what it wrote ----

struct FirstBytes {
    const char* name;
    QByteArray bytes;
};

void PrintTo(const FirstBytes& c, std::ostream* os) { *os << c.name; }

class OwnFilesTest : public ExtractTest, public ::testing::WithParamInterface<FirstBytes> {};

// A bulk line whose first bytes look like a byte-order mark becomes the
// first line of the stock once the lines before it are sold: it is read as
// the line it is, and the rest of the stock with it.
TEST_P(OwnFilesTest, AStockLineStartingWithMarkLikeBytesIsReadAsWritten)
{
    QByteArray text = StagingLine("MTN", 100, SerialFor("MTN", 1), PinFor("MTN", 1)) + ",\r\n";
    text += GetParam().bytes + StagingLine("MTN", 100, SerialFor("MTN", 2), PinFor("MTN", 2)) + ",\r\n";
    text += StagingLine("MTN", 100, SerialFor("MTN", 3), PinFor("MTN", 3)) + ",\r\n";
    const QString bulk = writeFile(QStringLiteral("bulk.csv"), text);
    ASSERT_FALSE(Stock(places).convert(BulkLayout::Csv, bulk, QStringLiteral("shop")).refusal);
    ASSERT_FALSE(Stock(places).extract(request(ExtractNetwork::Mtn, 100, 1)).refusal);
    ASSERT_TRUE(ReadAll(places.staging).startsWith(GetParam().bytes));
    const auto next = Stock(places).extract(request(ExtractNetwork::Mtn, 100, 2));
    ASSERT_FALSE(next.refusal) << next.refusal->text.toStdString();
    EXPECT_TRUE(Lines(next.file).front().startsWith(SerialFor("MTN", 2)));
    EXPECT_EQ(ReadAll(places.staging), QByteArray());
}

// Whatever serial the record keeps first, it reads back the same.
TEST_P(OwnFilesTest, TheRecordsFirstSerialIsReadAsWritten)
{
    const QByteArray serial = GetParam().bytes + SerialFor("MTN", 1);
    writeFile(QStringLiteral("aPins.extracted"),
              RecordLine("MTN", serial, PinFor("MTN", 1)) + RecordLine("MTN", SerialFor("MTN", 2), PinFor("MTN", 2)));
    QList<QByteArray> serials;
    QString problem;
    ASSERT_TRUE(ReadRecord(
        places.extracted, [&](const RecordEntry& e) { serials << e.serial; }, problem))
        << problem.toStdString();
    EXPECT_EQ(serials, (QList<QByteArray>{serial, SerialFor("MTN", 2)}));
    writeStaging({StagingLine("MTN", 100, serial, PinFor("MTN", 1)),
                  StagingLine("MTN", 100, SerialFor("MTN", 3), PinFor("MTN", 3))});
    const auto r = Stock(places).extract(request(ExtractNetwork::Mtn, 100, 1));
    ASSERT_FALSE(r.refusal) << r.refusal->text.toStdString();
    EXPECT_EQ(r.droppedExtracted, 1);
}

INSTANTIATE_TEST_SUITE_P(Marks, OwnFilesTest,
                         ::testing::Values(FirstBytes{"Utf16LittleEndian", "\xFF\xFE"},
                                           FirstBytes{"Utf16BigEndian", "\xFE\xFF"},
                                           FirstBytes{"Utf8", "\xEF\xBB\xBF"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- A record cut short ----

enum class Keeps { TheLine, SerialDigestAndNetwork, SerialAndDigest, Serial, WhatIsLeft };

struct CutCase {
    const char* name;
    int keep;             // bytes of the last line kept; -1: all but its end
    Keeps keeps;          // the last line once ended
    const char* says;     // "" when nothing is told; S2 stands for what is left of the serial
    bool marked = false;  // the cut line carries its run's mark
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class RecordCutTest : public ExtractTest, public ::testing::WithParamInterface<CutCase> {};

// A record whose last line lost its end (a stop or a copy cut it) is ended
// before anything is appended: no line is glued to the next, and what the
// cut line still tells is kept and said.
TEST_P(RecordCutTest, IsEndedBeforeTheNextAppendAndSaysWhatWasCut)
{
    const CutCase& c = GetParam();
    const QByteArray first = RecordLine("MTN", SerialFor("MTN", 1), PinFor("MTN", 1));
    const QByteArray second =
        RecordLine("MTN", SerialFor("MTN", 2), PinFor("MTN", 2), c.marked ? "0123456789abcdef" : "");
    writeFile(QStringLiteral("aPins.extracted"), first + (c.keep < 0 ? second.chopped(1) : second.left(c.keep)));
    QList<QByteArray> lines;
    for (int i = 3; i <= 12; ++i) lines << StagingLine("MTN", 100, SerialFor("MTN", i), PinFor("MTN", i));
    writeStaging(lines);

    const auto r = Stock(places).extract(request(ExtractNetwork::Mtn, 100, 3));
    ASSERT_FALSE(r.refusal) << r.refusal->text.toStdString();
    const QByteArray cut = c.keep < 0 ? second.chopped(1) : second.left(c.keep);
    const QByteArray keeps = c.keeps == Keeps::TheLine                  ? cut
                             : c.keeps == Keeps::SerialDigestAndNetwork ? second.left(16 + 1 + 32 + 1 + 3)
                             : c.keeps == Keeps::SerialAndDigest        ? second.left(16 + 1 + 32)
                             : c.keeps == Keeps::Serial                 ? SerialFor("MTN", 2)
                                                                        : cut;
    const QByteArray record = ReadAll(places.extracted);
    EXPECT_TRUE(record.startsWith(first + keeps + '\n')) << record.constData();
    // The run's lines carry its mark.
    const QByteArray last = RecordLine("MTN", SerialFor("MTN", 5), PinFor("MTN", 5)).chopped(1) + '\t';
    ASSERT_GT(record.size(), last.size() + 17);
    EXPECT_EQ(record.mid(record.size() - last.size() - 17, last.size()), last);
    EXPECT_TRUE(IsRunMark(record.right(17).chopped(1))) << record.constData();
    int read = 0;
    QString problem;
    EXPECT_TRUE(ReadRecord(
        places.extracted, [&](const RecordEntry&) { ++read; }, problem))
        << problem.toStdString();
    EXPECT_EQ(read, 5);
    if (*c.says) {
        EXPECT_TRUE(r.message().contains(QString::fromLatin1(c.says).replace(
            QStringLiteral("S2"), QString::fromLatin1(cut.contains('\t') ? cut.left(cut.indexOf('\t')) : cut))))
            << r.message().toStdString();
    } else {
        EXPECT_FALSE(r.message().contains(QStringLiteral("cut short"))) << r.message().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, RecordCutTest,
    ::testing::Values(
        CutCase{"OnlyItsEndLost", -1, Keeps::TheLine, ""},
        CutCase{"CutInTheNetwork", 16 + 1 + 32 + 2, Keeps::SerialAndDigest, ""},
        CutCase{"CutAfterTheDigestsTab", 16 + 1 + 32 + 1, Keeps::SerialAndDigest, ""},
        CutCase{"CutInTheDigest", 16 + 1 + 10, Keeps::Serial, "Its serial S2 stays recorded as extracted"},
        CutCase{"CutInTheSerial", 9, Keeps::WhatIsLeft, "Its serial S2 (perhaps cut short too)"},
        CutCase{"AMarkedLineLosingOnlyItsEnd", -1, Keeps::TheLine, "", true},
        // A cut mark proves no run's work: the line stays without it.
        CutCase{"CutInTheMark", 16 + 1 + 32 + 1 + 3 + 1 + 5, Keeps::SerialDigestAndNetwork, "", true},
        CutCase{"CutAfterTheNetworksTab", 16 + 1 + 32 + 1 + 3 + 1, Keeps::SerialDigestAndNetwork, "", true}),
    [](const auto& info) { return std::string(info.param.name); });

struct LineEndCase {
    const char* name;
    const char* end;  // the end of every line
    int cutLast;      // bytes of the last line kept without its end; 0: the last line is whole
};

void PrintTo(const LineEndCase& c, std::ostream* os) { *os << c.name; }

class RecordLineEndTest : public ExtractTest, public ::testing::WithParamInterface<LineEndCase> {};

// Found by fuzzing the record: lines ended by CR alone (or CR LF) are read
// as the reader reads them, so the mending of a cut last line never takes a
// whole line for a cut one, and never cuts more than that last line.
TEST_P(RecordLineEndTest, OnlyAnUnfinishedLastLineIsMended)
{
    const LineEndCase& c = GetParam();
    QByteArray record;
    for (int i = 1; i <= 9; ++i) record += RecordLine("MTN", SerialFor("MTN", i), PinFor("MTN", i)).chopped(1) + c.end;
    if (c.cutLast) record += RecordLine("MTN", SerialFor("MTN", 10), PinFor("MTN", 10)).left(c.cutLast);
    writeFile(QStringLiteral("aPins.extracted"), record);
    QList<QByteArray> lines;
    for (int i = 1; i <= 15; ++i) lines << StagingLine("MTN", 100, SerialFor("MTN", i), PinFor("MTN", i));
    writeStaging(lines);

    const auto r = Stock(places).extract(request(ExtractNetwork::Mtn, 100, 3));
    ASSERT_FALSE(r.refusal) << r.refusal->text.toStdString();
    const QByteArray after = ReadAll(places.extracted);
    // The nine whole lines stand as they were; the sale starts after them.
    EXPECT_TRUE(after.startsWith(c.cutLast ? record.left(record.size() - c.cutLast) : record));
    EXPECT_EQ(r.droppedExtracted, c.cutLast ? 10 : 9);
    EXPECT_TRUE(Lines(r.file).front().startsWith(SerialFor("MTN", c.cutLast ? 11 : 10)))
        << Lines(r.file).front().constData();
    EXPECT_EQ(r.message().contains(QStringLiteral("cut short")), c.cutLast > 0 && c.cutLast < 16 + 1 + 32)
        << r.message().toStdString();
    int read = 0;
    QString problem;
    EXPECT_TRUE(ReadRecord(
        places.extracted, [&](const RecordEntry&) { ++read; }, problem))
        << problem.toStdString();
    EXPECT_EQ(read, 9 + (c.cutLast ? 1 : 0) + 3);
}

INSTANTIATE_TEST_SUITE_P(Ends, RecordLineEndTest,
                         ::testing::Values(LineEndCase{"LineFeed", "\n", 0}, LineEndCase{"CarriageReturn", "\r", 0},
                                           LineEndCase{"CarriageReturnLineFeed", "\r\n", 0},
                                           LineEndCase{"CarriageReturnThenACutLine", "\r", 16 + 1 + 10},
                                           LineEndCase{"CarriageReturnThenALineCutInItsNetwork", "\r", 16 + 1 + 32 + 2},
                                           LineEndCase{"CarriageReturnLineFeedThenACutLine", "\r\n", 16 + 1 + 10}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CutEndCase {
    const char* name;
    int garbage;  // bytes a power cut left after the last whole line
    char byte;    // what they are
    int cutLine;  // bytes of a cut line before them (0: none)
};

void PrintTo(const CutEndCase& c, std::ostream* os) { *os << c.name; }

class RecordCutEndTest : public ExtractTest, public ::testing::WithParamInterface<CutEndCase> {};

// A power cut during an append can leave NUL bytes where the line was to
// stand, in any number, also across the blocks the end is read back in:
// they go, what a cut line before them still tells is kept, and the stock
// is extracted from again at once.
TEST_P(RecordCutEndTest, IsMendedWhateverBytesACutLeaves)
{
    const CutEndCase& c = GetParam();
    QByteArray whole;
    for (int i = 1; i <= 2000; ++i)
        whole += RecordLine("MTN", SerialFor("MTN", 100 + i), PinFor("MTN", 100 + i), "0123456789abcdef");
    const QByteArray cut = RecordLine("MTN", SerialFor("MTN", 99), PinFor("MTN", 99)).left(c.cutLine);
    writeFile(QStringLiteral("aPins.extracted"), whole + cut + QByteArray(c.garbage, c.byte));
    stockOf(12);
    const auto r = Stock(places).extract(request(ExtractNetwork::Mtn, 100, 3));
    ASSERT_FALSE(r.refusal) << r.refusal->text.toStdString();
    const QByteArray record = ReadAll(places.extracted);
    EXPECT_TRUE(record.startsWith(whole + (c.cutLine ? SerialFor("MTN", 99) + '\n' : QByteArray())))
        << record.right(300).toStdString();
    EXPECT_FALSE(record.contains(c.byte));
    int read = 0;
    QString problem;
    EXPECT_TRUE(ReadRecord(
        places.extracted, [&](const RecordEntry&) { ++read; }, problem))
        << problem.toStdString();
    EXPECT_EQ(read, 2000 + (c.cutLine ? 1 : 0) + 3);
    EXPECT_TRUE(r.message().contains(c.cutLine ? QStringLiteral("was cut short") : QStringLiteral("that are no line")))
        << r.message().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ends, RecordCutEndTest,
                         ::testing::Values(CutEndCase{"OneNul", 1, '\0', 0}, CutEndCase{"ABlockOfNuls", 4096, '\0', 0},
                                           CutEndCase{"NulsToJustBeforeABlockEdge", 65535, '\0', 0},
                                           CutEndCase{"NulsToABlockEdge", 65536, '\0', 0},
                                           CutEndCase{"NulsPastABlockEdge", 65537, '\0', 0},
                                           CutEndCase{"NulsOverSeveralBlocks", 200000, '\0', 0},
                                           CutEndCase{"ACutLineThenNuls", 4096, '\0', 16 + 1 + 10},
                                           CutEndCase{"ACutLineThenControlBytes", 20, '\x01', 16 + 1 + 10}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Looking the record up for the stock's lines alone ----

// The record is held only for the stock's serials and PINs: for every line
// of a stock, a set loaded for it answers as the whole record does, over a
// seeded round of records of every line kind and stocks that share serials
// and PINs with them.
TEST(ExtractedSetFor, AnswersForTheStockAsTheWholeRecordDoes)
{
    QRandomGenerator random(4804);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("aPins.extracted"));
    static const char* const networks[] = {"MTN", "AIRTEL", "GLO", "9MOBILE"};
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        QByteArray record;
        for (int i = 0; i < 300; ++i) {
            const QByteArray serial = QByteArray::number(1000 + random.bounded(400));
            const QByteArray pin = QByteArray::number(900000 + random.bounded(400));
            const QByteArray network = networks[random.bounded(4)];
            switch (random.bounded(4)) {
            case 0:
                record += RecordLineOf(serial, std::nullopt);
                break;
            case 1:
                record += RecordLineOf(serial, DigestOfPin(pin));
                break;
            case 2:
                record += RecordLine(network, serial, pin);
                break;
            default:
                record += RecordLine(network, serial, pin, NewRunMark());
            }
        }
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(record);
        f.close();
        struct Line {
            QByteArray network, serial;
            PinDigest pin;
        };
        QList<Line> stock;
        std::vector<quint64> serials, pins;
        for (int i = 0; i < 200; ++i) {
            Line l{networks[random.bounded(4)], QByteArray::number(1000 + random.bounded(500)),
                   DigestOfPin(QByteArray::number(900000 + random.bounded(500)))};
            stock << l;
            serials.push_back(SerialHash(l.serial));
            pins.push_back(l.pin.low);
        }
        std::sort(serials.begin(), serials.end());
        std::sort(pins.begin(), pins.end());
        ExtractedSet whole, forStock;
        QString problem;
        ASSERT_TRUE(whole.load(path, problem)) << problem.toStdString();
        ASSERT_TRUE(forStock.loadFor(path, serials, pins, problem)) << problem.toStdString();
        for (const Line& l : stock)
            EXPECT_EQ(forStock.find(l.network, l.serial, l.pin), whole.find(l.network, l.serial, l.pin))
                << l.serial.constData();
    }
}

// A line of the older record (serial and digest, no network) stands for
// every network: another network's PIN under that serial is not sure to be
// sold, so it is never dropped; it stays in the stock and is named.
TEST_F(ExtractTest, AClashOnlyWithAnOlderRecordLineNeverDropsAPin)
{
    QByteArray record;
    for (int i = 1; i <= 5; ++i)
        record += SerialFor("AIRTEL", i) + '\t' + DigestText(DigestOfPin(PinFor("MTN", i))) + '\n';
    writeFile(QStringLiteral("aPins.extracted"), record);
    stockOf(8, "AIRTEL");
    const QByteArray before = ReadAll(places.staging);

    const auto refused = Stock(places).extract(request(ExtractNetwork::Airtel, 100, 4));
    ASSERT_TRUE(refused.refusal);
    EXPECT_TRUE(
        refused.refusal->text.contains(QStringLiteral("5 line(s) of the stock (line 1, 2, 3, 4, 5) were held "
                                                      "back")))
        << refused.refusal->text.toStdString();
    EXPECT_EQ(ReadAll(places.staging), before);

    const auto r = Stock(places).extract(request(ExtractNetwork::Airtel, 100, 3));
    ASSERT_FALSE(r.refusal) << r.refusal->text.toStdString();
    EXPECT_EQ(r.droppedClashing + r.droppedExtracted, 0);
    EXPECT_EQ(r.heldBack, (std::vector<qint64>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(r.message().contains(QStringLiteral("were held back"))) << r.message().toStdString();
    EXPECT_TRUE(Lines(r.file).front().startsWith(PinFor("AIRTEL", 6)));
    QList<QByteArray> left;
    for (int i = 1; i <= 5; ++i) left << StagingLine("AIRTEL", 100, SerialFor("AIRTEL", i), PinFor("AIRTEL", i));
    EXPECT_EQ(Lines(places.staging), left);
    EXPECT_EQ(ReadAll(places.extracted).left(record.size()), record);
}

// One rule for both steps: a bulk file whose serials only such older lines
// hold with other PINs is converted, the lines named as held back, and the
// extraction holds the same lines back.
TEST_F(ExtractTest, AConversionHoldsBackWhatTheOlderRecordLinesLeaveUnsure)
{
    QByteArray record;
    for (int i = 1; i <= 3; ++i)
        record += SerialFor("AIRTEL", i) + '\t' + DigestText(DigestOfPin(PinFor("MTN", i))) + '\n';
    writeFile(QStringLiteral("aPins.extracted"), record);
    QByteArray bulk = "Batch No.,Network,Denomination,Serial No.,,PIN\r\n";
    for (int i = 1; i <= 6; ++i)
        bulk += "B1,AIRTEL,100.00," + SerialFor("AIRTEL", i) + ",," + PinFor("AIRTEL", i) + "\r\n";
    const QString file = writeFile(QStringLiteral("in/bulk.csv"), bulk);
    const auto c = Stock(places).convert(BulkLayout::Csv, file, QStringLiteral("shop"));
    ASSERT_FALSE(c.refusal) << c.refusal->text.toStdString();
    EXPECT_EQ(c.records, 6);
    EXPECT_TRUE(c.heldBackText.startsWith(
        QStringLiteral("3 PIN(s) of %1 (lines 2-4) have a serial").arg(QDir::toNativeSeparators(file))))
        << c.heldBackText.toStdString();
    const auto r = Stock(places).extract(request(ExtractNetwork::Airtel, 100, 3));
    ASSERT_FALSE(r.refusal) << r.refusal->text.toStdString();
    EXPECT_EQ(r.heldBack, (std::vector<qint64>{1, 2, 3}));
    EXPECT_TRUE(Lines(r.file).front().startsWith(PinFor("AIRTEL", 4)));
    // A clash with a line that names its network is still refused.
    writeFile(QStringLiteral("aPins.extracted"),
              record + RecordLine("AIRTEL", SerialFor("AIRTEL", 9), PinFor("MTN", 9)));
    const auto clash =
        Stock(places).convert(BulkLayout::Csv,
                              writeFile(QStringLiteral("in/more.csv"), "B1,AIRTEL,100.00," + SerialFor("AIRTEL", 9) +
                                                                           "," + PinFor("AIRTEL", 9) + "\r\n"),
                              QStringLiteral("more"));
    ASSERT_TRUE(clash.refusal);
    EXPECT_TRUE(clash.refusal->text.contains(QStringLiteral("which was extracted before with another PIN")))
        << clash.refusal->text.toStdString();
}

// A line held back that repeats an earlier line of the file is set aside,
// not also told as joining the stock: each line is named once, for what
// became of it.
TEST_F(ExtractTest, AConversionNamesARepeatedLineAsSetAsideNotAsHeldBack)
{
    writeFile(QStringLiteral("aPins.extracted"),
              SerialFor("AIRTEL", 1) + '\t' + DigestText(DigestOfPin(PinFor("MTN", 1))) + '\n');
    QByteArray bulk = "Batch No.,Network,Denomination,Serial No.,,PIN\r\n";
    for (int i : {1, 1, 2, 1})
        bulk += "B1,AIRTEL,100.00," + SerialFor("AIRTEL", i) + ",," + PinFor("AIRTEL", i) + "\r\n";
    const QString file = writeFile(QStringLiteral("in/bulk.csv"), bulk);
    const auto c = Stock(places).convert(BulkLayout::Csv, file, QStringLiteral("shop"));
    ASSERT_FALSE(c.refusal) << c.refusal->text.toStdString();
    EXPECT_EQ(c.records, 2);
    EXPECT_TRUE(c.heldBackText.startsWith(
        QStringLiteral("1 PIN(s) of %1 (line 2) have a serial").arg(QDir::toNativeSeparators(file))))
        << c.heldBackText.toStdString();
    EXPECT_TRUE(c.setAsideText.contains(QStringLiteral("repeated within the file (lines 3 and 5)")))
        << c.setAsideText.toStdString();
}

// The serial of a PIN extracted in one network does not keep another
// network's PIN from being sold.
TEST_F(ExtractTest, ASerialExtractedInOneNetworkLeavesAnotherNetworksPinInStock)
{
    writeFile(QStringLiteral("aPins.extracted"), RecordLine("MTN", SerialFor("AIRTEL", 1), PinFor("MTN", 1)));
    stockOf(3, "AIRTEL");
    const auto r = Stock(places).extract(request(ExtractNetwork::Airtel, 100, 3));
    ASSERT_FALSE(r.refusal) << r.refusal->text.toStdString();
    EXPECT_EQ(r.droppedExtracted + r.droppedClashing, 0);
    EXPECT_EQ(Lines(r.file).size(), 3);
}

}  // namespace

namespace {

// A record that cannot be read says nothing sure about what was sold.
TEST_F(ExtractTest, ADamagedRecordOfExtractedPinsStopsTheExtraction)
{
    stockOf(10);
    const QByteArray before = ReadAll(places.staging);
    writeFile(QStringLiteral("aPins.extracted"), SerialFor("MTN", 1) + "\tnot a digest\n");
    const auto r = Stock(places).extract(request(ExtractNetwork::Mtn, 100, 3));
    ASSERT_TRUE(r.refusal);
    EXPECT_EQ(r.refusal->icon, MsgIcon::Critical);
    EXPECT_TRUE(r.refusal->text.contains(QStringLiteral("Line 1 of"))) << r.refusal->text.toStdString();
    EXPECT_EQ(ReadAll(places.staging), before);
    EXPECT_TRUE(extractFiles().isEmpty());
}

}  // namespace
