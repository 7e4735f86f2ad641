// What a load stores, fixed to the byte: every table's rows after loading each
// shipped demo file through both loaders, whole and by range, beside an
// earlier batch of the same network. A change of speed must not change these.
#include "LoadingSupport.h"
#include "support/ProgramFixture.h"
#include "support/VoucherRows.h"

#include "loading/NewPinLoader.h"
#include "loading/PinLoad.h"
#include "loading/PinReading.h"

#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QFile>

using namespace lv;

namespace {

enum class Loader { Create, NewPin };

struct StoredCase {
    const char* name;
    Loader loader;
    const char* network;
    const char* file;
    qint64 from;  // 0: the whole file
    qint64 to;
    // Digests of LoadedPin, LoadedPin_Suppl and LoadedPin_Suppl_2.
    const char* pair;
    const char* suppl;
    const char* suppl2;
};

void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }

class StoredRowsTest : public lv::test::ProgramFixture, public ::testing::WithParamInterface<StoredCase> {
protected:
    void load(const StoredCase& c, const QString& index, bool whole)
    {
        QFile demo(lv::test::SourceFolder() + QStringLiteral("/data/pins/") + QLatin1String(c.file));
        ASSERT_TRUE(demo.open(QIODevice::ReadOnly)) << c.file;
        PinFile file(writeFile(QStringLiteral("pins.txt"), demo.readAll()));
        const LoadBatch batch{QLatin1String(c.network), index, QStringLiteral("14/12/2026"),
                              QStringLiteral("03:15:40 PM"), QStringLiteral("ZAV")};
        if (c.loader == Loader::Create) {
            PinLoadRequest request;
            request.batch = batch;
            request.range = !whole;
            request.from = c.from;
            request.to = c.to;
            EXPECT_GT(LoadPinFile(db(), file, request).stored, 0);
        } else {
            NewPinLoader loader(db());
            const auto source = NewPinSource(batch.network, file);
            const NewPinResult r =
                whole ? loader.LoadAllPins(source, batch) : loader.LoadPinRange(source, batch, c.from, c.to);
            EXPECT_FALSE(r.stopped) << r.error.toStdString();
            EXPECT_GT(r.stored, 0);
        }
    }

    // Every column of every row in row order, with its storage class.
    std::string digest(const QString& table)
    {
        const ResultSet rs = db().query(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(rs.columns().join(QLatin1Char(',')).toUtf8());
        for (int r = 0; r < rs.size(); ++r) {
            for (int c = 0; c < rs.columns().size(); ++c) {
                const QVariant& v = rs.value(r, c);
                hash.addData(QByteArray::number(v.isNull() ? -1 : v.typeId()) + ':' + v.toString().toUtf8() + '\x1f');
            }
            hash.addData("\x1e");
        }
        return hash.result().toHex().left(16).toStdString();
    }
};

TEST_P(StoredRowsTest, LoadStoresTheSameBytes)
{
    const StoredCase& c = GetParam();
    load(c, QStringLiteral("PREV"), true);
    lv::test::LoadBesideUnprinted(db(), QLatin1String(c.network),
                                  [&] { load(c, QStringLiteral("DEMO"), c.from == 0); });
    EXPECT_EQ(digest(QStringLiteral("LoadedPin")), std::string(c.pair));
    EXPECT_EQ(digest(QStringLiteral("LoadedPin_Suppl")), std::string(c.suppl));
    EXPECT_EQ(digest(QStringLiteral("LoadedPin_Suppl_2")), std::string(c.suppl2));
}

INSTANTIATE_TEST_SUITE_P(
    DemoFiles, StoredRowsTest,
    ::testing::Values(StoredCase{"Mtn10Digit", Loader::Create, "MTNN", "mtn-10-digit.txt", 0, 0, "60bcac868ae19b64",
                                 "5298d9aad8b5b54e", "6698510d17685977"},
                      StoredCase{"Mtn10DigitRange", Loader::Create, "MTNN", "mtn-10-digit.txt", 4, 10,
                                 "858496d6f7865847", "5631a4bbc116f249", "ecdabbb1d51f6c32"},
                      StoredCase{"Mtn16Digit", Loader::Create, "MTN", "mtn-16-digit-pin.txt", 0, 0, "42965d872c7f111f",
                                 "4c93f23d3b36cc1c", "c14490ce4d7eb187"},
                      StoredCase{"Mtn16DigitRange", Loader::Create, "MTN", "mtn-16-digit-pin.txt", 3, 9,
                                 "6ff8ce5daa7f0b70", "9b702c81083d8bd9", "73d6e6200c9341dd"},
                      StoredCase{"Mtn17Digit", Loader::Create, "MTN", "mtn-17-digit-pin.txt", 0, 0, "7b5f74048ccda4e7",
                                 "9cf3ceafacdd5ff5", "58799afd374a0c17"},
                      StoredCase{"Mtn17DigitRange", Loader::Create, "MTN", "mtn-17-digit-pin.txt", 2, 11,
                                 "5de6e919757f4db6", "b6897496ff0e5a66", "aac19f7b14891618"},
                      StoredCase{"Mtn17DigitLongSerial", Loader::Create, "MTN", "mtn-17-digit-pin-long-serial.txt", 0,
                                 0, "25bd158683c9f1c5", "e98c32999599cc28", "a317da4e03b39d89"},
                      StoredCase{"Mtn17DigitLongSerialRange", Loader::Create, "MTN", "mtn-17-digit-pin-long-serial.txt",
                                 5, 6, "00b77402f041e7dc", "871785e6f68470bb", "dd6bcf86c90b1f47"},
                      StoredCase{"Airtel", Loader::Create, "AIRTEL", "airtel.txt", 0, 0, "d5893919de6b025e",
                                 "a014da992791b1c4", "0cae3e6dfd71febd"},
                      StoredCase{"AirtelRange", Loader::Create, "AIRTEL", "airtel.txt", 3, 20, "e1b0217dd7ecfc1f",
                                 "9729981b147d5a5a", "32cd510d77188f16"},
                      StoredCase{"Etisalat", Loader::Create, "ETISALAT", "9mobile.txt", 0, 0, "4f9e1da6c3531ffe",
                                 "365664047c1252e6", "91df71bb1cef56a0"},
                      StoredCase{"EtisalatRange", Loader::Create, "ETISALAT", "9mobile.txt", 1, 7, "7bcab3b0855d05fc",
                                 "c8ddeb5d81b3708b", "8896c5931b8c52f2"},
                      StoredCase{"Glo", Loader::Create, "GLO", "glo.txt", 0, 0, "b8511b09f1d24d31", "a7d0cb05335a2488",
                                 "b81cd40ae5df0c7d"},
                      StoredCase{"GloRange", Loader::Create, "GLO", "glo.txt", 2, 5, "20390346e81a0396",
                                 "92b226d633eb1d97", "c568caa6973c1063"},
                      StoredCase{"Visafone", Loader::Create, "VISAFONE", "visafone.txt", 0, 0, "263f473bac078584",
                                 "cfe1fa03cc1ae79c", "553851996e200f5c"},
                      StoredCase{"VisafoneRange", Loader::Create, "VISAFONE", "visafone.txt", 6, 12, "d690114ff5862dc1",
                                 "1df18d50263c912e", "cabec0faa9cfdcc3"},
                      StoredCase{"NewPinMtn", Loader::NewPin, "MTN", "MTN_17digit_demo.txt", 0, 0, "d9e3b51debf4d70a",
                                 "87ac377151364b3b", "88373c734ae44bd0"},
                      StoredCase{"NewPinMtnRange", Loader::NewPin, "MTN", "MTN_17digit_demo.txt", 4, 31,
                                 "37112a1171edc8c6", "87ac377151364b3b", "88373c734ae44bd0"},
                      StoredCase{"NewPinAirtel", Loader::NewPin, "AIRTEL", "airtel.txt", 0, 0, "d5893919de6b025e",
                                 "87ac377151364b3b", "88373c734ae44bd0"},
                      StoredCase{"NewPinAirtelRange", Loader::NewPin, "AIRTEL", "airtel.txt", 3, 8, "b17ecc11d323dc96",
                                 "87ac377151364b3b", "88373c734ae44bd0"},
                      StoredCase{"NewPinEtisalat", Loader::NewPin, "ETISALAT", "9mobile.txt", 0, 0, "4f9e1da6c3531ffe",
                                 "87ac377151364b3b", "88373c734ae44bd0"},
                      // The 17-digit window reads Glo's amount 1000 whole (it stored "100" before).
                      StoredCase{"NewPinGlo", Loader::NewPin, "GLO", "glo.txt", 0, 0, "b8511b09f1d24d31",
                                 "87ac377151364b3b", "88373c734ae44bd0"},
                      StoredCase{"NewPinGloRange", Loader::NewPin, "GLO", "glo.txt", 1, 4, "4d280ed1fd176d5c",
                                 "87ac377151364b3b", "88373c734ae44bd0"},
                      StoredCase{"NewPinStarcomms", Loader::NewPin, "STARCOMMS", "9mobile.txt", 0, 0,
                                 "5585f5c91d3a6fa6", "87ac377151364b3b", "88373c734ae44bd0"},
                      StoredCase{"NewPinVisafone", Loader::NewPin, "VISAFONE", "visafone.txt", 0, 0, "263f473bac078584",
                                 "87ac377151364b3b", "88373c734ae44bd0"},
                      StoredCase{"NewPinVisafoneRange", Loader::NewPin, "VISAFONE", "visafone.txt", 2, 12,
                                 "f3e4b6d724bbf348", "87ac377151364b3b", "88373c734ae44bd0"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
