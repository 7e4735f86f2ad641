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
        QString loaddenom;
        if (c.loader == Loader::Create) {
            PinLoadRequest request;
            request.batch = batch;
            request.range = !whole;
            request.from = c.from;
            request.to = c.to;
            qint64 loadcount = 0;
            EXPECT_GT(LoadPinFile(db(), file, request, loadcount, loaddenom).stored, 0);
        } else {
            NewPinLoader loader(db());
            const auto source = NewPinSource(batch.network, file);
            const NewPinResult r = whole ? loader.LoadAllPins(source, batch, loaddenom)
                                         : loader.LoadPinRange(source, batch, c.from, c.to, loaddenom);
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
    ::testing::Values(StoredCase{"Mtn10Digit", Loader::Create, "MTNN", "mtn-10-digit.txt", 0, 0, "3c271336a222880f",
                                 "07ccbec9574e2023", "e004d47d1c09a490"},
                      StoredCase{"Mtn10DigitRange", Loader::Create, "MTNN", "mtn-10-digit.txt", 4, 10,
                                 "12736953bbf53d13", "9f4d89d9aeb046dc", "19e6734498db6fe7"},
                      StoredCase{"Mtn16Digit", Loader::Create, "MTN", "mtn-16-digit-pin.txt", 0, 0, "40d9a445080c1f04",
                                 "6c4254f4f8dfd12e", "bee01384f1bb055d"},
                      StoredCase{"Mtn16DigitRange", Loader::Create, "MTN", "mtn-16-digit-pin.txt", 3, 9,
                                 "ef90605563b62b6a", "ee932c512a612f54", "1d6453ae7cdd73eb"},
                      StoredCase{"Mtn17Digit", Loader::Create, "MTN", "mtn-17-digit-pin.txt", 0, 0, "f973de9fff5431e9",
                                 "7f94f17d93753277", "6d69ca0a315b7330"},
                      StoredCase{"Mtn17DigitRange", Loader::Create, "MTN", "mtn-17-digit-pin.txt", 2, 11,
                                 "e019777a421ef120", "5cfb58751c1568e5", "619af8b31ad0e212"},
                      StoredCase{"Mtn17DigitLongSerial", Loader::Create, "MTN", "mtn-17-digit-pin-long-serial.txt", 0,
                                 0, "af2f7be41633ab65", "9cbd2793b24d4c4d", "f25236f49d46215e"},
                      StoredCase{"Mtn17DigitLongSerialRange", Loader::Create, "MTN", "mtn-17-digit-pin-long-serial.txt",
                                 5, 6, "bcb160548edac6a7", "b94ade0dd822cd67", "7deb5cd516bbc257"},
                      StoredCase{"Airtel", Loader::Create, "AIRTEL", "airtel.txt", 0, 0, "5ecb2670fb848f81",
                                 "0b6479fa1c4c23fe", "e8b95560f6e0f27a"},
                      StoredCase{"AirtelRange", Loader::Create, "AIRTEL", "airtel.txt", 3, 20, "bd04f55ea8ed780d",
                                 "3b307fada5e4cea9", "31698541bd0f0fef"},
                      StoredCase{"Etisalat", Loader::Create, "ETISALAT", "9mobile.txt", 0, 0, "becd885f299660f4",
                                 "83fb64a45c145b30", "ee3331c37deba0a8"},
                      StoredCase{"EtisalatRange", Loader::Create, "ETISALAT", "9mobile.txt", 1, 7, "0916705ea609972a",
                                 "7af4a706413f86ba", "d72a09f99df4c938"},
                      StoredCase{"Glo", Loader::Create, "GLO", "glo.txt", 0, 0, "eaa20029a66263b9", "d2b82d347b423fe9",
                                 "0822145bcc02b921"},
                      StoredCase{"GloRange", Loader::Create, "GLO", "glo.txt", 2, 5, "87878d9a35c69496",
                                 "bc65da10486f8366", "477360fe5a0cc11c"},
                      StoredCase{"Visafone", Loader::Create, "VISAFONE", "visafone.txt", 0, 0, "497d952927ea5cde",
                                 "b2c3b39a1483f62a", "7cee7b2149d1befa"},
                      StoredCase{"VisafoneRange", Loader::Create, "VISAFONE", "visafone.txt", 6, 12, "fdf6c7666ebfe2ea",
                                 "0d7726eea8a20d69", "74e87f37adfcbb7e"},
                      StoredCase{"NewPinMtn", Loader::NewPin, "MTN", "MTN_17digit_demo.txt", 0, 0, "d9e3b51debf4d70a",
                                 "87ac377151364b3b", "88373c734ae44bd0"},
                      StoredCase{"NewPinMtnRange", Loader::NewPin, "MTN", "MTN_17digit_demo.txt", 4, 31,
                                 "37112a1171edc8c6", "87ac377151364b3b", "88373c734ae44bd0"},
                      StoredCase{"NewPinAirtel", Loader::NewPin, "AIRTEL", "airtel.txt", 0, 0, "5ecb2670fb848f81",
                                 "87ac377151364b3b", "88373c734ae44bd0"},
                      StoredCase{"NewPinAirtelRange", Loader::NewPin, "AIRTEL", "airtel.txt", 3, 8, "e3323875e44e1134",
                                 "87ac377151364b3b", "88373c734ae44bd0"},
                      StoredCase{"NewPinEtisalat", Loader::NewPin, "ETISALAT", "9mobile.txt", 0, 0, "becd885f299660f4",
                                 "87ac377151364b3b", "88373c734ae44bd0"},
                      // The 17-digit window reads Glo's amount 1000 whole (it stored "100" before).
                      StoredCase{"NewPinGlo", Loader::NewPin, "GLO", "glo.txt", 0, 0, "eaa20029a66263b9",
                                 "87ac377151364b3b", "88373c734ae44bd0"},
                      StoredCase{"NewPinGloRange", Loader::NewPin, "GLO", "glo.txt", 1, 4, "f30426010dd687f6",
                                 "87ac377151364b3b", "88373c734ae44bd0"},
                      StoredCase{"NewPinStarcomms", Loader::NewPin, "STARCOMMS", "9mobile.txt", 0, 0,
                                 "98b14eccf2a7ed7a", "87ac377151364b3b", "88373c734ae44bd0"},
                      StoredCase{"NewPinVisafone", Loader::NewPin, "VISAFONE", "visafone.txt", 0, 0, "497d952927ea5cde",
                                 "87ac377151364b3b", "88373c734ae44bd0"},
                      StoredCase{"NewPinVisafoneRange", Loader::NewPin, "VISAFONE", "visafone.txt", 2, 12,
                                 "a6df156dc4e9f119", "87ac377151364b3b", "88373c734ae44bd0"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
