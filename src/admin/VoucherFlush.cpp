#include "admin/VoucherFlush.h"

#include "admin/FlushStatusSql.h"

#include "printing/RunSettling.h"
#include "vouchers/Networks.h"
#include "vouchers/VoucherSchema.h"

#include <algorithm>
#include <map>

namespace lv::admin {

namespace {

// "FROM <table> INDEXED BY <index of the status> WHERE <its condition>": the
// rows that hold a voucher of the mode's status, and only those.
QString FromRowsOfStatus(FlushMode mode, const VoucherTable& table)
{
    return QStringLiteral("FROM %1 WHERE %2").arg(RowsOfStatus(mode, table), AnyStatusCondition(mode, table.slots));
}

// The denomination of a row's first voucher of the status: slot 0's on every
// row but the one at the edge of a print run, where it is a later slot's.
QString FirstVoucherDenom(FlushMode mode, const VoucherTable& table)
{
    QString cases;
    for (int k = 0; k < table.slots; ++k)
        cases += QStringLiteral(" WHEN %1 = %2 THEN %3")
                     .arg(SlotColumn(QStringLiteral("pstatus"), k), Quoted(FlushStatus(mode)),
                          SlotColumn(QStringLiteral("denom"), k));
    return QStringLiteral("CASE") + cases + QStringLiteral(" END");
}

// The lists come from every voucher table. A batch's stock is read from the
// first table (in VoucherTables() order) that holds vouchers of the status
// of it: LoadedPin as a rule, a supplementary table only for a batch whose
// stock is no longer in the tables before it. The batches are found a seek
// each through the index of the status, never by reading the rows.

// A common table expression "batches<t>(net, ix)": the batches (network,
// index) of which table t holds vouchers of the status, and a row with ix
// NULL after each network's last. With `oneNetwork`, only network ?1's.
QString BatchWalk(FlushMode mode, int t, bool oneNetwork)
{
    const QString from = FromRowsOfStatus(mode, VoucherTables().at(t));
    const QString batches = QStringLiteral("batches%1").arg(t);
    const QString firstOfNetwork = QStringLiteral("(SELECT min(indexrt) %1 AND tnetwork = %2)");
    const QString next = QStringLiteral(
                             "SELECT net, (SELECT min(indexrt) %1 AND tnetwork = %2.net AND indexrt > %2.ix) "
                             "FROM %2 WHERE ix IS NOT NULL")
                             .arg(from, batches);
    if (oneNetwork)
        return QStringLiteral("%1(net, ix) AS (SELECT ?1, %2 UNION ALL %3)")
            .arg(batches, firstOfNetwork.arg(from, QStringLiteral("?1")), next);
    const QString networks = QStringLiteral("networks%1").arg(t);
    return QStringLiteral(
               "%1(net) AS (SELECT min(tnetwork) %3 UNION ALL "
               "SELECT (SELECT min(tnetwork) %3 AND tnetwork > %1.net) FROM %1 WHERE net IS NOT NULL), "
               "%2(net, ix) AS (SELECT net, %4 FROM %1 WHERE net IS NOT NULL UNION ALL %5)")
        .arg(networks, batches, from, firstOfNetwork.arg(from, networks + QStringLiteral(".net")), next);
}

struct StockBatch {
    int table;  // the first table that holds vouchers of the status of it
    QString network;
    QString batch;
};

// Every batch of which a voucher table holds vouchers of the status (of
// `network` only, when given), once, with the table its stock is read from.
std::vector<StockBatch> BatchesOfStatus(Database& db, FlushMode mode, const std::optional<QString>& network)
{
    const QList<VoucherTable>& tables = VoucherTables();
    QStringList walks, parts;
    for (int t = 0; t < tables.size(); ++t) {
        walks << BatchWalk(mode, t, network.has_value());
        QString part = QStringLiteral("SELECT %1, net, ix FROM batches%1 WHERE ix IS NOT NULL").arg(t);
        for (int earlier = 0; earlier < t; ++earlier)
            part +=
                QStringLiteral(" AND NOT EXISTS (SELECT 1 %1 AND tnetwork = batches%2.net AND indexrt = batches%2.ix)")
                    .arg(FromRowsOfStatus(mode, tables.at(earlier)))
                    .arg(t);
        parts << part;
    }
    const QString sql = QStringLiteral("WITH RECURSIVE %1 %2")
                            .arg(walks.join(QStringLiteral(", ")), parts.join(QStringLiteral(" UNION ALL ")));
    const ResultSet rs = network ? db.query(sql, {*network}) : db.query(sql);
    std::vector<StockBatch> out;
    for (int i = 0; i < rs.size(); ++i)
        out.push_back(
            {static_cast<int>(rs.value(i, 0).toLongLong()), rs.value(i, 1).toString(), rs.value(i, 2).toString()});
    return out;
}

// The pairs (network, denomination of the row's first voucher of the
// status) of one batch's rows of `table` that hold vouchers of the status,
// each once.
ResultSet BatchItems(Database& db, FlushMode mode, const VoucherTable& table, const StockBatch& batch)
{
    return db.query(QStringLiteral("SELECT DISTINCT tnetwork, %1 %2 AND tnetwork = ? AND indexrt = ?")
                        .arg(FirstVoucherDenom(mode, table), FromRowsOfStatus(mode, table)),
                    {batch.network, batch.batch});
}

// The same pairs of the whole of LoadedPin, by two queries. A row whose slot
// 0 holds the status gives slot 0's denomination, which the index of the
// status holds: one pass over it reads no row. The few rows whose voucher of
// the status sits in slot 1 alone (the edge of a print run) are in the
// counters' small index of rows whose slot 1 differs, found by its condition.
std::array<ResultSet, 2> MainTableItems(Database& db, FlushMode mode)
{
    const QString status = Quoted(FlushStatus(mode));
    return {db.query(QStringLiteral("SELECT DISTINCT tnetwork, denom FROM %1 WHERE pstatus = %2")
                         .arg(RowsOfStatus(mode, MainVoucherTable()), status)),
            db.query(QStringLiteral("SELECT DISTINCT tnetwork, denom1 FROM LoadedPin WHERE (counta1 = 0 OR pstatus1 IS "
                                    "NOT pstatus) AND pstatus1 = %1 AND pstatus IS NOT %1")
                         .arg(status))};
}

}  // namespace

QString AnyStatusCondition(FlushMode mode, int slots)
{
    return mode == FlushMode::Loaded ? AnyUnusedCondition(slots) : AnyPrintedCondition(slots);
}

QString RowsOfStatus(FlushMode mode, const VoucherTable& table)
{
    return mode == FlushMode::Loaded ? UnprintedRows(table) : PrintedRows(table);
}

QString SlotZeroIs(FlushMode mode) { return QStringLiteral("pstatus = ") + Quoted(FlushStatus(mode)); }

QString NoCaseKey(const QString& text)
{
    QString key = text;
    for (QChar& c : key)
        if (c.unicode() >= 'a' && c.unicode() <= 'z') c = QChar(c.unicode() - 'a' + 'A');
    return key;
}

std::optional<FlushMode> FlushModeFromText(const QString& text)
{
    if (text == QLatin1String("Loaded")) return FlushMode::Loaded;
    if (text == QLatin1String("Printed")) return FlushMode::Printed;
    return std::nullopt;
}

QString FlushStatus(FlushMode mode) { return mode == FlushMode::Loaded ? stored::kUnused : stored::kPrinted; }

QString AllOptionCaption(FlushMode mode)
{
    return mode == FlushMode::Loaded ? QStringLiteral("All Loaded PINs") : QStringLiteral("All Printed Vouchers");
}

QString NoStockText(FlushMode mode)
{
    return mode == FlushMode::Loaded ? QStringLiteral("No loaded PINs available for flushing.")
                                     : QStringLiteral("No printed PINs available for flushing.");
}

bool HasStockToFlush(Database& db, FlushMode mode)
{
    for (const VoucherTable& table : VoucherTables()) {
        const QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1")
                                .arg(RowsOfStatus(mode, table), AnyStatusCondition(mode, table.slots));
        if (!db.query(sql).empty()) return true;
    }
    return false;
}

QString NetworkItem::text() const { return NetworkListName(network) + QStringLiteral(" - N") + denom; }

std::vector<NetworkItem> FlushNetworkItems(Database& db, FlushMode mode)
{
    // LoadedPin's whole stock, and a later table's only for the batches it
    // alone still holds.
    std::map<std::pair<QString, QString>, NetworkItem> items;  // in the engine's order
    auto add = [&items](const ResultSet& rs) {
        for (int i = 0; i < rs.size(); ++i) {
            const QString network = rs.value(i, 0).toString(), denom = rs.value(i, 1).toString();
            items.try_emplace({NoCaseKey(network), denom}, NetworkItem{network, denom});
        }
    };
    for (const ResultSet& rs : MainTableItems(db, mode)) add(rs);
    for (const StockBatch& batch : BatchesOfStatus(db, mode, std::nullopt))
        if (batch.table > 0) add(BatchItems(db, mode, VoucherTables().at(batch.table), batch));
    std::vector<NetworkItem> out;
    for (auto& [key, item] : items) out.push_back(std::move(item));
    return out;
}

std::optional<LoadFacts> FirstLoadFacts(Database& db, FlushMode mode, const NetworkItem& item)
{
    // From the first table that holds the item's stock, as the lists read it.
    for (const VoucherTable& table : VoucherTables()) {
        const ResultSet rs = db.query(
            QStringLiteral("SELECT ldate AS LDate, ltime, loadby, printedby %1 AND tnetwork = ? AND %2 IS ? LIMIT 1")
                .arg(FromRowsOfStatus(mode, table), FirstVoucherDenom(mode, table)),
            {item.network, item.denom});
        if (rs.empty()) continue;
        return LoadFacts{
            rs.text(0, QStringLiteral("LDate")) + QStringLiteral(" - ") + rs.text(0, QStringLiteral("ltime")),
            rs.text(0, mode == FlushMode::Loaded ? QStringLiteral("loadby") : QStringLiteral("printedby"))};
    }
    return std::nullopt;
}

namespace {

// The vouchers of a network in LoadedPin of one status (and, given one, of
// one denomination by its row's): each row counted twice by its slot-0 status
// through that status's index, then corrected from the few rows whose slot 1
// is empty or of another status (LoadedPin_slot1_odd), as the main window
// counts its stock. A count, whatever the running numbers of the batches.
qint64 VouchersOfStatus(Database& db, const QString& network, const QString& status,
                        const std::optional<QString>& denom)
{
    const QString ofDenom = denom ? QStringLiteral(" AND denom = ?") : QString();
    Params p{network};
    if (denom) p.push_back(*denom);
    qint64 n = 2 * db.query(QStringLiteral("SELECT count(*) AS n FROM LoadedPin WHERE tnetwork = ? AND pstatus = %1%2")
                                .arg(Quoted(status), ofDenom),
                            p)
                       .integer(0, QStringLiteral("n"));
    const ResultSet odd = db.query(QStringLiteral("SELECT pstatus, pstatus1, counta1 FROM LoadedPin WHERE tnetwork = ? "
                                                  "AND (counta1 = 0 OR pstatus1 IS NOT pstatus)%1")
                                       .arg(ofDenom),
                                   p);
    const auto is = [&status](const QString& s) { return s.compare(status, Qt::CaseInsensitive) == 0; };
    for (int i = 0; i < odd.size(); ++i) {
        if (is(odd.text(i, QStringLiteral("pstatus")))) --n;
        if (odd.integer(i, QStringLiteral("counta1")) > 0 && is(odd.text(i, QStringLiteral("pstatus1")))) ++n;
    }
    return n;
}

}  // namespace

std::optional<qint64> PrintedUnits(Database& db, const NetworkItem& item)
{
    const qint64 n = VouchersOfStatus(db, item.network, FlushStatus(FlushMode::Printed), item.denom);
    if (n <= 0) return std::nullopt;
    return n;
}

qint64 TotalUnits(Database& db, const QString& network)
{
    return VouchersOfStatus(db, network, FlushStatus(FlushMode::Loaded), std::nullopt) +
           VouchersOfStatus(db, network, FlushStatus(FlushMode::Printed), std::nullopt);
}

QStringList FlushReferences(Database& db, FlushMode mode, const std::optional<NetworkItem>& item)
{
    std::map<QString, QString> refs;  // ordered as the engine orders indexrt
    for (const StockBatch& batch : BatchesOfStatus(db, mode, item ? std::optional(item->network) : std::nullopt)) {
        if (item) {
            // The first voucher of the item's denomination ends the search; the
            // row's own slot 0 answers for all but the odd row.
            const VoucherTable& table = VoucherTables().at(batch.table);
            const QString status = Quoted(FlushStatus(mode));
            const bool holds =
                !db.query(QStringLiteral("SELECT 1 %1 AND tnetwork = ?1 AND indexrt = ?2 AND "
                                         "((pstatus = %2 AND denom IS ?3) OR (pstatus IS NOT %2 AND %3 IS ?3)) LIMIT 1")
                              .arg(FromRowsOfStatus(mode, table), status, FirstVoucherDenom(mode, table)),
                          {batch.network, batch.batch, item->denom})
                     .empty();
            if (!holds) continue;
        }
        refs.try_emplace(NoCaseKey(batch.batch), batch.batch);
    }
    QStringList out;
    for (const auto& [key, ref] : refs) out << ref;
    return out;
}

QString FlushQuestionText(const FlushRequest& request)
{
    const QString what =
        request.mode == FlushMode::Loaded ? QStringLiteral("loaded (unprinted) PINs") : QStringLiteral("printed PINs");
    const QString target = request.all ? QStringLiteral("ALL ") + what + QStringLiteral(" of EVERY network")
                                       : QStringLiteral("the ") + what + QStringLiteral(" of batch ") + request.batch +
                                             QStringLiteral(" (") + NetworkListName(request.network) +
                                             QStringLiteral(", every denomination)");
    // A printed PIN was sold: it is never loaded again, so no import brings it back.
    const QString unless = request.mode == FlushMode::Loaded
                               ? QStringLiteral(" UNLESS you Import PINs again!")
                               : QStringLiteral(": printed PINs are never imported again!");
    return QStringLiteral("Are you sure you want to permanently FLUSH ") + target +
           QStringLiteral(
               " from list of loaded vouchers? If you choose YES, these PINs will not be available for "
               "ACCESS/PRINTING again") +
           unless + QStringLiteral("\r\n\r\nProceed anyway?");
}

QStringList RunsHoldingFlushedStock(Database& db, const FlushRequest& request, bool unprintedToo)
{
    // A print run holds unprinted vouchers, a re-print run printed ones.
    const printing::RunKind holding =
        request.mode == FlushMode::Loaded ? printing::RunKind::Print : printing::RunKind::Reprint;
    QStringList runs;
    const printing::NoteScope scope =
        request.all ? printing::NoteScope{} : printing::NoteScope{request.network, request.batch};
    for (const printing::OpenNote& note : printing::OpenNotes(db, scope))
        if (!note.releasing && (note.kind == holding || unprintedToo)) runs << printing::RunText(note);
    return runs;
}

}  // namespace lv::admin
