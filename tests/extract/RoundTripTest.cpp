// Every record the extractor writes loads back through the loading window's
// own reader and parser of its network with the same serial, PIN and amount.
#include "extract/Stock.h"
#include "extract/Extraction.h"

#include "ExtractSupport.h"
#include "loading/PinParsing.h"
#include "loading/PinReading.h"

#include <gtest/gtest.h>

using namespace lv;
using namespace lv::extract;
using namespace lv::test;

namespace {

// One case per network and amount. `network` is the extractor's network, and `fileNetwork` is the
// name written into the staging lines. `name` becomes the generated test's suffix. The NineMobile
// cases write both "9MOBILE" and "ETISALAT" into staging, and both are extracted as the same
// network.
struct RoundTrip {
    const char* name;
    ExtractNetwork network;
    QByteArray fileNetwork;
    int amount;
};

class RoundTripTest : public ExtractFixture, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(RoundTripTest, LoadsBackWithTheSamePinSerialAndAmount)
{
    const RoundTrip& c = GetParam();
    QList<QByteArray> lines;
    // Three staging lines numbered 1 to 3, so the reading loop can match the i-th record read
    // against `SerialFor`/`PinFor` of i.
    for (int i = 1; i <= 3; ++i)
        lines << StagingLine(c.fileNetwork, c.amount, SerialFor(c.fileNetwork, i), PinFor(c.fileNetwork, i));
    writeStaging(lines);
    ExtractRequest request;
    request.network = c.network;
    request.denomination = QString::number(c.amount);
    request.quantity = 3;
    request.business = QStringLiteral("shop");
    request.today = QDate(2028, 2, 29);
    const auto r = Stock(places).extract(request);
    // A refusal prints its text and stops the test here, since there is then no `r.file` to read
    // back.
    ASSERT_FALSE(r.refusal) << r.refusal->text.toStdString();

    // The loader has its own name for each network. That name picks both how the file is read and
    // which parser takes each unit.
    const QString network = LoaderNetwork(c.network);
    PinFile file(r.file);
    ASSERT_TRUE(file.isOpen());
    int i = 0;
    // One string kept across the whole file and handed to every `ParseUnit` call, so whatever the
    // parser carries from one unit to the next is carried here too.
    QString loaddenom;
    while (!file.AtEnd()) {
        // `ReadsByItem` decides whether a network's file is read an item at a time or a line at a
        // time.
        const QString unit = ReadsByItem(network) ? file.ReadMtnItem() : file.ReadPinLine();
        const auto v = ParseUnit(network, unit, loaddenom);
        ASSERT_TRUE(v) << unit.toStdString();
        ++i;
        EXPECT_EQ(v->serial, QString::fromLatin1(SerialFor(c.fileNetwork, i)));
        // Dashes are stripped before comparing, since the parsed PIN may be grouped with dashes
        // while `PinFor` gives the bare PIN.
        EXPECT_EQ(QString(v->pin).remove(QLatin1Char('-')), QString::fromLatin1(PinFor(c.fileNetwork, i)));
        EXPECT_EQ(v->denom, QString::number(c.amount));
    }
    // Exactly three units, so an extra or missing record fails here even when every unit read
    // matched.
    EXPECT_EQ(i, 3);
}

// Each case's name names its test, e.g.
// `Networks/RoundTripTest.LoadsBackWithTheSamePinSerialAndAmount/Mtn100`.
INSTANTIATE_TEST_SUITE_P(Networks, RoundTripTest,
                         ::testing::Values(RoundTrip{"Mtn100", ExtractNetwork::Mtn, "MTN", 100},
                                           RoundTrip{"Mtn1000", ExtractNetwork::Mtn, "MTN", 1000},
                                           RoundTrip{"Mtn1500", ExtractNetwork::Mtn, "MTN", 1500},
                                           RoundTrip{"Airtel100", ExtractNetwork::Airtel, "AIRTEL", 100},
                                           RoundTrip{"Airtel1000", ExtractNetwork::Airtel, "AIRTEL", 1000},
                                           RoundTrip{"Airtel1500", ExtractNetwork::Airtel, "AIRTEL", 1500},
                                           RoundTrip{"NineMobile750", ExtractNetwork::NineMobile, "9MOBILE", 750},
                                           RoundTrip{"NineMobile1000", ExtractNetwork::NineMobile, "ETISALAT", 1000},
                                           RoundTrip{"NineMobile1500", ExtractNetwork::NineMobile, "9MOBILE", 1500},
                                           RoundTrip{"Glo200", ExtractNetwork::Glo, "GLO", 200},
                                           RoundTrip{"Glo1000", ExtractNetwork::Glo, "GLO", 1000},
                                           RoundTrip{"Glo1500", ExtractNetwork::Glo, "GLO", 1500}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
