// Every query the counters, the load checks, printing and re-printing send to
// the voucher tables reaches its rows through an index: the statements are
// caught as the engine runs them, then planned again with their values.
#include "support/ProgramFixture.h"
#include "support/VoucherRows.h"

#include "admin/VoucherFlush.h"
#include "app/StockCounters.h"
#include "loading/PinLoad.h"
#include "loading/PinReading.h"
#include "printing/PrintSelection.h"
#include "printing/VoucherMarking.h"
#include "vouchers/VoucherSchema.h"
#include "reprint/ReprintSelection.h"
#include "reprint/ReprintStock.h"

#include <sqlcipher/sqlite3.h>

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace lv;

namespace {

// A statement as it was run: its text and how many values were bound to it.
// It is planned again with its parameters still parameters, as the engine
// planned it: a value written into the text can let the engine use a partial
// index that the same value bound does not.
struct Caught {
    QString sql;
    int parameters = 0;
};

// Statements run on any connection while a test watches.
std::vector<Caught>* watched = nullptr;

int Traced(unsigned, void*, void* stmt, void*)
{
    if (!watched) return 0;
    auto* s = static_cast<sqlite3_stmt*>(stmt);
    if (const char* sql = sqlite3_sql(s)) watched->push_back({QString::fromUtf8(sql), sqlite3_bind_parameter_count(s)});
    return 0;
}

int WatchConnection(sqlite3* db, const char**, const void*)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, Traced, nullptr);
    return SQLITE_OK;
}

class QueryPlanTest : public lv::test::ProgramFixture {
protected:
    void SetUp() override
    {
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(WatchConnection));
        ProgramFixture::SetUp();
        // Two batches of a network, the older one partly printed.
        load(QStringLiteral("MTN"), QStringLiteral("B1"), QStringLiteral("mtn-17-digit-pin.txt"));
        std::vector<printing::VoucherKey> first;
        for (qint64 n = 1; n <= 7; ++n) first.push_back({QStringLiteral("MTN"), QStringLiteral("B1"), n});
        printing::MarkVouchersPrinted(db(), first, QStringLiteral("ZAV"));
        lv::test::LoadBesideUnprinted(db(), QStringLiteral("MTN"), [&] {
            load(QStringLiteral("MTN"), QStringLiteral("B2"), QStringLiteral("mtn-17-digit-pin.txt"), true);
        });
        load(QStringLiteral("AIRTEL"), QStringLiteral("A1"), QStringLiteral("airtel.txt"));
        watched = &statements_;
    }
    void TearDown() override
    {
        watched = nullptr;
        ProgramFixture::TearDown();
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(WatchConnection));
    }

    // The demo file, or (`other`) the same with other PINs and serials.
    void load(const QString& network, const QString& index, const QString& name, bool other = false)
    {
        QFile demo(lv::test::SourceFolder() + QStringLiteral("/data/pins/") + name);
        ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
        const QByteArray bytes = demo.readAll();
        PinFile file(writeFile(QStringLiteral("pins.txt"), other ? lv::test::OtherPins(bytes) : bytes));
        PinLoadRequest request;
        request.batch = {network, index, QStringLiteral("14/12/2026"), QStringLiteral("03:15:40 PM"),
                         QStringLiteral("ZAV")};
        ASSERT_GT(LoadPinFile(db(), file, request).stored, 0);
    }

    // The caught statements on the voucher tables whose plan walks a whole
    // table or a whole index, with that plan.
    QStringList fullScans()
    {
        watched = nullptr;
        static const QRegularExpression voucherTable(QStringLiteral("\\bLoadedPin"),
                                                     QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression scan(
            QStringLiteral("^SCAN (TABLE )?LoadedPin\\w*(?: USING (?:COVERING )?INDEX (\\w+))?"));
        QStringList out;
        for (const auto& [sql, parameters] : statements_) {
            if (!voucherTable.match(sql).hasMatch() || sql.startsWith(QLatin1String("INSERT"))) continue;
            const ResultSet plan = db().query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, Params(parameters));
            for (int r = 0; r < plan.size(); ++r) {
                const QString detail = plan.text(r, QStringLiteral("detail"));
                const QRegularExpressionMatch m = scan.match(detail);
                // Walking the small partial index of the counters' corrections is what it is for.
                if (m.hasMatch() && !m.captured(2).endsWith(QLatin1String("_slot1_odd")))
                    out << sql + QStringLiteral("  -->  ") + detail;
            }
        }
        watched = &statements_;
        return out;
    }

    int caught() const { return static_cast<int>(statements_.size()); }

    // A load beside the network's unprinted stock, watched alone.
    void loadBesideStock(const QString& network, const QString& index, const QString& name)
    {
        watched = nullptr;
        lv::test::LoadBesideUnprinted(db(), network, [&] {
            watched = &statements_;
            load(network, index, name);
            watched = nullptr;
        });
        watched = &statements_;
    }

private:
    std::vector<Caught> statements_;
};

TEST_F(QueryPlanTest, CountersAndLoadChecksUseIndexes)
{
    CountStock(db());
    IndexInUse(db(), QStringLiteral(" b2 "));
    HasUnprintedStock(db(), QStringLiteral("MTN"));
    ASSERT_GT(caught(), 5);
    EXPECT_EQ(fullScans(), QStringList());
}

TEST_F(QueryPlanTest, ALoadBesideOlderStockUsesIndexes)
{
    loadBesideStock(QStringLiteral("MTN"), QStringLiteral("B3"), QStringLiteral("mtn-16-digit-pin.txt"));
    ASSERT_GT(caught(), 3);
    EXPECT_EQ(fullScans(), QStringList());
}

TEST_F(QueryPlanTest, PrintingSelectionCountsAndMarkingUseIndexes)
{
    const printing::PrintStock stock = printing::CountPrintStock(db(), QStringLiteral("MTN"));
    EXPECT_EQ(stock.batch, QStringLiteral("B2"));
    for (const VoucherTable& table : VoucherTables()) {
        printing::CountUnprinted(db(), table, QStringLiteral("MTN"), QStringLiteral("B1"));
        printing::RangeHasPrinted(db(), table, QStringLiteral("MTN"), QStringLiteral("B1"), 3, 9);
        const ResultSet all = printing::SelectRunRows(db(), {table, QStringLiteral("MTN"), true, {}, 0, 0});
        EXPECT_FALSE(all.empty());
        const ResultSet range =
            printing::SelectRunRows(db(), {table, QStringLiteral("MTN"), false, QStringLiteral("B2"), 2, 5});
        EXPECT_FALSE(range.empty());
    }
    const auto run = printing::RunVouchers(printing::SelectRunRows(
        db(), {VoucherTables().front(), QStringLiteral("MTN"), false, QStringLiteral("B2"), 1, 4}));
    EXPECT_EQ(printing::MarkVouchersPrinted(db(), run, QStringLiteral("ZAV")), 12);
    EXPECT_EQ(fullScans(), QStringList());
}

TEST_F(QueryPlanTest, ReprintingSelectionAndStampUseIndexes)
{
    EXPECT_TRUE(reprint::HasPrintedVouchers(db(), QStringLiteral("MTN")));
    EXPECT_EQ(reprint::PrintedBatches(db(), QStringLiteral("MTN")), QStringList{QStringLiteral("B1")});
    EXPECT_EQ(reprint::DefaultReprintBatch(db(), QStringLiteral("MTN")), QStringLiteral("B1"));
    reprint::BatchCounts(db(), QStringLiteral("MTN"), QStringLiteral("B1"));
    reprint::BatchLoadDate(db(), QStringLiteral("MTN"), QStringLiteral("B1"));
    for (const VoucherTable& table : VoucherTables()) {
        const auto whole =
            reprint::SelectReprintVouchers(db(), table.name, QStringLiteral("MTN"), QStringLiteral("B1"), std::nullopt);
        EXPECT_EQ(whole.vouchers.size(), 7u) << table.name.toStdString();
        reprint::SelectReprintVouchers(db(), table.name, QStringLiteral("MTN"), QStringLiteral("B1"),
                                       reprint::RunningRange{2, 5});
    }
    std::vector<printing::VoucherKey> again{{QStringLiteral("MTN"), QStringLiteral("B1"), 2},
                                            {QStringLiteral("MTN"), QStringLiteral("B1"), 3}};
    EXPECT_EQ(printing::StampVouchersReprinted(db(), again, QStringLiteral("ZAV")), 2);
    EXPECT_EQ(fullScans(), QStringList());
}

// The flush of one batch, what its window shows of a network's item, and the
// references of every network. The network list (which reads each row's
// denomination from the index of the status) and flushing all read the whole
// stock by what they are, and are not watched here.
TEST_F(QueryPlanTest, FlushingABatchUsesIndexes)
{
    using namespace admin;
    const NetworkItem item{QStringLiteral("MTN"), QStringLiteral("100")};
    for (const FlushMode mode : {FlushMode::Printed, FlushMode::Loaded}) {
        FirstLoadFacts(db(), mode, item);
        FlushReferences(db(), mode, item);
        EXPECT_FALSE(FlushReferences(db(), mode, std::nullopt).isEmpty());
    }
    PrintedUnits(db(), item);
    TotalUnits(db(), QStringLiteral("MTN"));
    for (const FlushMode mode : {FlushMode::Printed, FlushMode::Loaded})
        FlushVouchers(db(), {mode, false, QStringLiteral("MTN"), QStringLiteral("B1")});
    ASSERT_GT(caught(), 5);
    EXPECT_EQ(fullScans(), QStringList());
}

}  // namespace
