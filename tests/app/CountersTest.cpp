#include "ShellFixture.h"

#include "app/Form2.h"
#include "app/StockCounters.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>

using namespace lv;
using namespace lv::test;

namespace {

class CountersTest : public ShellFixture {
protected:
    // Batches whose counts were worked out by hand below.
    void fillStock()
    {
        Database& d = db();
        // MTN: an older batch of 8 with 1-6 printed, the newest of 7 with 1-4 printed.
        InsertBatch(d, QStringLiteral("MTN"), QStringLiteral("M-OLD"), QStringLiteral("Older"), 8, 6);
        InsertBatch(d, QStringLiteral("MTN"), QStringLiteral("M-NEW"), QStringLiteral("Latest"), 7, 4);
        // AIRTEL: 7, all printed; the last row's empty slot carries "Printed" but is no voucher.
        InsertBatch(d, QStringLiteral("AIRTEL"), QStringLiteral("A1"), QStringLiteral("Latest"), 7, 7);
        // GLO: slots of one row in different states.
        InsertPinRow(d, {QStringLiteral("GLO"), QStringLiteral("G1"), QStringLiteral("Latest"), 1,
                         QStringLiteral("Printed"), 2, QStringLiteral("Unused")});
        InsertPinRow(d, {QStringLiteral("GLO"), QStringLiteral("G1"), QStringLiteral("Latest"), 3,
                         QStringLiteral("Unused"), 4, QStringLiteral("Printed")});
        InsertPinRow(d, {QStringLiteral("GLO"), QStringLiteral("G1"), QStringLiteral("Latest"), 5,
                         QStringLiteral("Unused"), 0, QVariant()});
        // MTNN: a range load 11-13 of its file, none printed.
        InsertPinRow(d, {QStringLiteral("MTNN"), QStringLiteral("T1"), QStringLiteral("Latest"), 11,
                         QStringLiteral("Unused"), 12, QStringLiteral("Unused")});
        InsertPinRow(d, {QStringLiteral("MTNN"), QStringLiteral("T1"), QStringLiteral("Latest"), 13,
                         QStringLiteral("Unused"), 0, QVariant()});
        // STARCOMMS: two batches, both printed whole.
        InsertBatch(d, QStringLiteral("STARCOMMS"), QStringLiteral("S1"), QStringLiteral("Older"), 4, 4);
        InsertBatch(d, QStringLiteral("STARCOMMS"), QStringLiteral("S2"), QStringLiteral("Latest"), 2, 2);
        // VISAFONE has no counters.
        InsertBatch(d, QStringLiteral("VISAFONE"), QStringLiteral("V1"), QStringLiteral("Latest"), 9, 3);
    }
};

struct Expected {
    const char* network;
    const char* unprintedLabel;
    const char* printedLabel;
    qint64 unused;
    qint64 printed;
};

const Expected kHandCounted[] = {
    {"MTN", "Label2", "Label25", 2 + 3, 6 + 4},
    {"AIRTEL", "Label10", "Label17", 0, 7},
    {"ETISALAT", "Label8", "Label19", 0, 0},
    {"GLO", "Label12", "Label15", 3, 2},
    {"MTNN", "Label6", "Label21", 3, 0},
    {"STARCOMMS", "Label4", "Label23", 0, 6},
};

TEST_F(CountersTest, CountsEveryVoucherOfEveryBatch)
{
    fillStock();
    const StockCounts counts = CountStock(db());
    for (const Expected& e : kHandCounted) {
        const auto it = counts.find(QString::fromLatin1(e.network));
        ASSERT_NE(it, counts.end()) << e.network;
        EXPECT_EQ(it->second, (NetworkStock{e.unused, e.printed})) << e.network;
    }
    EXPECT_EQ(counts.count(QStringLiteral("VISAFONE")), 0u);
}

TEST_F(CountersTest, TheMainWindowShowsTheCountsInItsTwelveLabels)
{
    Form2 main;
    main.Form_Activate();
    for (const Expected& e : kHandCounted) {
        EXPECT_EQ(main.findChild<QLabel*>(QString::fromLatin1(e.unprintedLabel))->text(), QStringLiteral("0"));
        EXPECT_EQ(main.findChild<QLabel*>(QString::fromLatin1(e.printedLabel))->text(), QStringLiteral("0"));
    }
    fillStock();
    main.Form_Activate();
    for (const Expected& e : kHandCounted) {
        auto* unprinted = main.findChild<QLabel*>(QString::fromLatin1(e.unprintedLabel));
        auto* printed = main.findChild<QLabel*>(QString::fromLatin1(e.printedLabel));
        ASSERT_NE(unprinted, nullptr);
        ASSERT_NE(printed, nullptr);
        EXPECT_EQ(unprinted->parentWidget(), static_cast<QWidget*>(main.frmprinted)) << e.network;
        EXPECT_EQ(printed->parentWidget(), static_cast<QWidget*>(main.frmunprinted)) << e.network;
        EXPECT_EQ(unprinted->text(), QString::number(e.unused)) << e.network;
        EXPECT_EQ(printed->text(), QString::number(e.printed)) << e.network;
    }
    EXPECT_EQ(main.GetUnVouchers(QStringLiteral("MTN"), QStringLiteral("unused")), 0);
    EXPECT_EQ(main.GetUnVouchers(QStringLiteral("MTN"), QStringLiteral("Printed")), 0);
    EXPECT_EQ(main.GetVouchers(QStringLiteral("MTN"), QStringLiteral("Unused")), 0);
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(CountersTest, ADatabaseThatCannotOpenShowsZerosAfterOneMessage)
{
    fillStock();
    Form2 main;
    main.Form_Activate();
    ASSERT_EQ(main.Label2->text(), QStringLiteral("5"));
    ForgetDatabaseEngines();
    DbConnection = std::make_shared<Connection>();
    QFile::remove(file(QStringLiteral("Velmar.accdb")));
    main.Form_Activate();
    EXPECT_EQ(main.Label2->text(), QStringLiteral("0"));
    EXPECT_EQ(main.Label25->text(), QStringLiteral("0"));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.last().title, QStringLiteral("Connection"));
}

}  // namespace
