// What a load stores, fixed to the byte: every table's rows after loading each
// shipped demo file through both loaders, whole and by range, beside an
// earlier batch of the same network (the file with other PINs). A change of
// speed must not change these.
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

// Picks the path load() takes for the DEMO and PREV batches: Create builds a PinLoadRequest for
// LoadPinFile, while NewPin drives a NewPinLoader over a NewPinSource.
enum class Loader { Create, NewPin };

// One parameter row: the case name labels the test, and the three digests are the first 16 hex
// characters that digest() produces for each table after LoadStoresTheSameBytes has run.
struct StoredCase {
    const char* name;
    Loader loader;
    const char* network;
    const char* file;
    qint64 from;  // 0: the whole file
    // Used only when from is non-zero, since the DEMO load is ranged only then; the Create path
    // still copies both bounds into the request even for whole loads.
    qint64 to;
    // Digests of LoadedPin, LoadedPin_Suppl and LoadedPin_Suppl_2.
    const char* pair;
    // Every NewPin case in the table expects these same two supplementary digests whatever file it
    // loads.
    const char* suppl;
    const char* suppl2;
};

// Makes gtest print the case name instead of a byte dump of the struct in failure messages and
// parameter listings.
void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }

// The fixture supplies db() and writeFile(), which is shared by the PREV and DEMO loads of one
// case.
class StoredRowsTest : public lv::test::ProgramFixture, public ::testing::WithParamInterface<StoredCase> {
protected:
    // The demo file, or (`other`) the same with other PINs and serials.
    void load(const StoredCase& c, const QString& index, bool whole, bool other = false)
    {
        // The demo files are read from the source tree, so the expected digests depend on those
        // files staying byte-identical; ASSERT_TRUE here only returns from load(), and the test
        // then goes on to compare digests.
        QFile demo(lv::test::SourceFolder() + QStringLiteral("/data/pins/") + QLatin1String(c.file));
        ASSERT_TRUE(demo.open(QIODevice::ReadOnly)) << c.file;
        const QByteArray bytes = demo.readAll();
        // The bytes are written to pins.txt on each call; the PREV call passes them through
        // OtherPins so that its rows differ from the DEMO rows.
        PinFile file(writeFile(QStringLiteral("pins.txt"), other ? lv::test::OtherPins(bytes) : bytes));
        // Date, time and the last field are fixed so that every run stores the same values; only
        // the index ("PREV" or "DEMO") differs between the two calls.
        const LoadBatch batch{QLatin1String(c.network), index, QStringLiteral("14/12/2026"),
                              QStringLiteral("03:15:40 PM"), QStringLiteral("ZAV")};
        // For Create, range is the inverse of whole, so the from and to values copied below have
        // no effect on whole loads.
        if (c.loader == Loader::Create) {
            PinLoadRequest request;
            request.batch = batch;
            request.range = !whole;
            request.from = c.from;
            request.to = c.to;
            // Requiring at least one stored row keeps an empty load from passing silently, because
            // an empty table still has a fixed digest.
            EXPECT_GT(LoadPinFile(db(), file, request).stored, 0);
        } else {
            NewPinLoader loader(db());
            const auto source = NewPinSource(batch.network, file);
            // A whole load calls LoadAllPins, and a ranged one passes the case's from and to to
            // LoadPinRange.
            const NewPinResult r =
                whole ? loader.LoadAllPins(source, batch) : loader.LoadPinRange(source, batch, c.from, c.to);
            // The loader's error text is printed only when it reports that it stopped.
            EXPECT_FALSE(r.stopped) << r.error.toStdString();
            EXPECT_GT(r.stored, 0);
        }
    }

    // Every column of every row in row order, with its storage class.
    std::string digest(const QString& table)
    {
        // Ordering by rowid hashes rows in insertion order, so a loader that stores the same rows
        // in another order fails.
        const ResultSet rs = db().query(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // The column names are hashed first, so adding, renaming or reordering a column changes
        // every digest.
        hash.addData(rs.columns().join(QLatin1Char(',')).toUtf8());
        for (int r = 0; r < rs.size(); ++r) {
            for (int c = 0; c < rs.columns().size(); ++c) {
                const QVariant& v = rs.value(r, c);
                // Each value is tagged with its type id, or -1 for NULL, so NULL, an empty string,
                // 1 and "1" all hash differently. The 0x1f separator after each value and 0x1e
                // after each row fix the boundaries: values "ab","c" and "a","bc" give different
                // byte streams.
                hash.addData(QByteArray::number(v.isNull() ? -1 : v.typeId()) + ':' + v.toString().toUtf8() + '\x1f');
            }
            hash.addData("\x1e");
        }
        // Keeps 64 bits of the SHA-256, enough to tell apart the stored tables these cases
        // produce.
        return hash.result().toHex().left(16).toStdString();
    }
};

TEST_P(StoredRowsTest, LoadStoresTheSameBytes)
{
    const StoredCase& c = GetParam();
    // The earlier batch is loaded whole with other PINs before DEMO, so the expected rows include
    // how DEMO sits beside existing rows of the same network.
    load(c, QStringLiteral("PREV"), true, true);
    // LoadBesideUnprinted wraps the DEMO load for this network; that load is whole exactly when
    // from is 0.
    lv::test::LoadBesideUnprinted(db(), QLatin1String(c.network),
                                  [&] { load(c, QStringLiteral("DEMO"), c.from == 0); });
    // All three tables are checked, so a load that stores matching LoadedPin rows but different
    // supplementary rows still fails.
    EXPECT_EQ(digest(QStringLiteral("LoadedPin")), std::string(c.pair));
    EXPECT_EQ(digest(QStringLiteral("LoadedPin_Suppl")), std::string(c.suppl));
    EXPECT_EQ(digest(QStringLiteral("LoadedPin_Suppl_2")), std::string(c.suppl2));
}

// For airtel.txt, 9mobile.txt as ETISALAT, glo.txt and visafone.txt, the whole-file Create and
// NewPin cases expect the same LoadedPin digest, so both loaders must store identical rows for
// those files. The lambda turns each case's name into its test name.
INSTANTIATE_TEST_SUITE_P(
    DemoFiles, StoredRowsTest,
    ::testing::Values(StoredCase{"Mtn10Digit", Loader::Create, "MTNN", "mtn-10-digit.txt", 0, 0, "8047b1d385df5b30",
                                 "c3de5efdc6a1ea4c", "b4ec302aca1626fa"},
                      StoredCase{"Mtn10DigitRange", Loader::Create, "MTNN", "mtn-10-digit.txt", 4, 10,
                                 "8974b8b8219e8bdf", "ed1a513b2654ed92", "1bc3c0a771c1425a"},
                      StoredCase{"Mtn16Digit", Loader::Create, "MTN", "mtn-16-digit-pin.txt", 0, 0, "66249b8e83ebcc84",
                                 "4238c1ffbb5f2b4c", "7cd3a9818a877546"},
                      StoredCase{"Mtn16DigitRange", Loader::Create, "MTN", "mtn-16-digit-pin.txt", 3, 9,
                                 "dd3da06d4facdf61", "a41e4c426025416a", "d267ad743daed459"},
                      StoredCase{"Mtn17Digit", Loader::Create, "MTN", "mtn-17-digit-pin.txt", 0, 0, "a7b58e26cf36923a",
                                 "4eebbc3072976a04", "fb618a5e941f0a4e"},
                      StoredCase{"Mtn17DigitRange", Loader::Create, "MTN", "mtn-17-digit-pin.txt", 2, 11,
                                 "2e5d2c147213eda3", "ab49ceada8d75c98", "85337fd7b8041009"},
                      StoredCase{"Mtn17DigitLongSerial", Loader::Create, "MTN", "mtn-17-digit-pin-long-serial.txt", 0,
                                 0, "7500f87224e4fb9a", "b2119a34c0c90772", "90d60677f0a69395"},
                      StoredCase{"Mtn17DigitLongSerialRange", Loader::Create, "MTN", "mtn-17-digit-pin-long-serial.txt",
                                 5, 6, "d20e3f6bc689962c", "8bfaf5d76f8ceee4", "52e2ea62f78fa1d7"},
                      StoredCase{"Airtel", Loader::Create, "AIRTEL", "airtel.txt", 0, 0, "7f1bd321ab5b6f07",
                                 "18f09d057b103841", "126d9bc27662746d"},
                      StoredCase{"AirtelRange", Loader::Create, "AIRTEL", "airtel.txt", 3, 20, "5524f499b2e0a374",
                                 "0e981bd466652ef4", "786d89d546a45b0e"},
                      StoredCase{"Etisalat", Loader::Create, "ETISALAT", "9mobile.txt", 0, 0, "df2c0c7a0d2f07c4",
                                 "748c109d5a4315f1", "eb6ebe090fb92c37"},
                      StoredCase{"EtisalatRange", Loader::Create, "ETISALAT", "9mobile.txt", 1, 7, "4697ae863db076d7",
                                 "de0535cb9654ba2c", "76eed8f74f495c65"},
                      StoredCase{"Glo", Loader::Create, "GLO", "glo.txt", 0, 0, "8400c0953ded4fed", "39e730a38f17fcec",
                                 "b65a8d1f175f81d8"},
                      StoredCase{"GloRange", Loader::Create, "GLO", "glo.txt", 2, 5, "d7a0d8aab62f5ba2",
                                 "7fef43e0500da2d0", "de00ded0120171bb"},
                      StoredCase{"Visafone", Loader::Create, "VISAFONE", "visafone.txt", 0, 0, "2e36407cbfdcf776",
                                 "6e0f34b015eefd1c", "6b47d99eb844408e"},
                      StoredCase{"VisafoneRange", Loader::Create, "VISAFONE", "visafone.txt", 6, 12, "05e69d680863bd09",
                                 "7cb04c8b1b7935ed", "a4bf2765b44719ba"},
                      StoredCase{"NewPinMtn", Loader::NewPin, "MTN", "MTN_17digit_demo.txt", 0, 0, "a2e6e30e5925bc01",
                                 "87ac377151364b3b", "88373c734ae44bd0"},
                      StoredCase{"NewPinMtnRange", Loader::NewPin, "MTN", "MTN_17digit_demo.txt", 4, 31,
                                 "e4ac42ca54200931", "87ac377151364b3b", "88373c734ae44bd0"},
                      StoredCase{"NewPinAirtel", Loader::NewPin, "AIRTEL", "airtel.txt", 0, 0, "7f1bd321ab5b6f07",
                                 "87ac377151364b3b", "88373c734ae44bd0"},
                      StoredCase{"NewPinAirtelRange", Loader::NewPin, "AIRTEL", "airtel.txt", 3, 8, "23360336752c5d66",
                                 "87ac377151364b3b", "88373c734ae44bd0"},
                      StoredCase{"NewPinEtisalat", Loader::NewPin, "ETISALAT", "9mobile.txt", 0, 0, "df2c0c7a0d2f07c4",
                                 "87ac377151364b3b", "88373c734ae44bd0"},
                      // The 17-digit window reads Glo's amount 1000 whole (it stored "100" before).
                      StoredCase{"NewPinGlo", Loader::NewPin, "GLO", "glo.txt", 0, 0, "8400c0953ded4fed",
                                 "87ac377151364b3b", "88373c734ae44bd0"},
                      StoredCase{"NewPinGloRange", Loader::NewPin, "GLO", "glo.txt", 1, 4, "25b0a795ff4f8da6",
                                 "87ac377151364b3b", "88373c734ae44bd0"},
                      StoredCase{"NewPinStarcomms", Loader::NewPin, "STARCOMMS", "9mobile.txt", 0, 0,
                                 "7c6a970dc574113d", "87ac377151364b3b", "88373c734ae44bd0"},
                      StoredCase{"NewPinVisafone", Loader::NewPin, "VISAFONE", "visafone.txt", 0, 0, "2e36407cbfdcf776",
                                 "87ac377151364b3b", "88373c734ae44bd0"},
                      StoredCase{"NewPinVisafoneRange", Loader::NewPin, "VISAFONE", "visafone.txt", 2, 12,
                                 "23a16939bfc2c95a", "87ac377151364b3b", "88373c734ae44bd0"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
