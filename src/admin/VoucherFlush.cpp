#include "admin/VoucherFlush.h"

#include "vouchers/VoucherSchema.h"

#include <algorithm>

namespace lv::admin {

namespace {

// Who printed and re-printed a slot: only the first two slots have columns for it.
QStringList StampColumns(int slot)
{
    if (slot == 0) return {QStringLiteral("printedby"), QStringLiteral("rprintedby")};
    if (slot == 1) return {QStringLiteral("printedby1"), QStringLiteral("RPrintedby1")};
    return {};
}

QString ItemNetworkName(const QString& network)
{
    return network.compare(QLatin1String("MTNN"), Qt::CaseInsensitive) == 0 ? QStringLiteral("MTN 10 Digits") : network;
}

QString AnyStatusCondition(FlushMode mode, int slots)
{
    return mode == FlushMode::Loaded ? AnyUnusedCondition(slots) : AnyPrintedCondition(slots);
}

QString RowsOfStatus(FlushMode mode, const VoucherTable& table)
{
    return mode == FlushMode::Loaded ? UnprintedRows(table) : PrintedRows(table);
}

// "pstatus = 'Unused'" (or 'Printed'): written out, so the engine can reach
// the rows through the index of that status.
QString SlotZeroIs(FlushMode mode) { return QStringLiteral("pstatus = ") + Quoted(FlushStatus(mode)); }

bool SameStatus(const QVariant& value, const QString& status)
{
    return value.toString().compare(status, Qt::CaseInsensitive) == 0;
}

// Empties the flushed slots of the rows that also hold the other status, and
// moves what is left to the front. Returns the rows changed or removed.
qint64 FlushMixedRows(Database& db, const VoucherTable& table, const FlushRequest& request, const QString& selection,
                      const Params& selectionParams)
{
    const QString status = FlushStatus(request.mode);
    const ResultSet rows = db.query(QStringLiteral("SELECT * FROM %1 WHERE %2%3")
                                        .arg(RowsOfStatus(request.mode, table), selection,
                                             AnyStatusCondition(request.mode, table.slots)),
                                    selectionParams);
    if (rows.empty()) return 0;

    // Every slot column, and the stamp columns the table has, in one statement.
    struct Target {
        int slot;
        QString column;  // the slot column's base name, or the stamp column itself
        int stamp;       // position among the slot's stamp columns; -1 for a slot column
    };
    std::vector<Target> targets;
    QStringList sets;
    for (int k = 0; k < table.slots; ++k) {
        for (const QString& c : SlotColumnNames()) {
            targets.push_back({k, c, -1});
            sets << SlotColumn(c, k) + QStringLiteral(" = ?");
        }
        const QStringList stamps = StampColumns(k);
        for (int s = 0; s < stamps.size(); ++s) {
            if (!rows.hasColumn(stamps[s])) continue;
            targets.push_back({k, stamps[s], s});
            sets << stamps[s] + QStringLiteral(" = ?");
        }
    }
    const QString update = QStringLiteral("UPDATE %1 SET %2 WHERE id = ?").arg(table.name, sets.join(QStringLiteral(", ")));
    const QString remove = QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(table.name);

    qint64 changed = 0;
    for (int r = 0; r < rows.size(); ++r) {
        std::vector<int> keep;
        bool flushes = false;
        for (int k = 0; k < table.slots; ++k) {
            if (rows.value(r, SlotColumn(QStringLiteral("counta"), k)).toLongLong() <= 0) continue;
            if (SameStatus(rows.value(r, SlotColumn(QStringLiteral("pstatus"), k)), status))
                flushes = true;
            else
                keep.push_back(k);
        }
        if (!flushes) continue;
        const QVariant id = rows.value(r, QStringLiteral("id"));
        if (keep.empty()) {
            changed += db.exec(remove, {id});
            continue;
        }
        // Slot k moves to k - shift, so slot k still holds counta + k.
        const int shift = keep.front();
        Params values;
        for (const Target& t : targets) {
            const int from = t.slot + shift;
            const bool kept = std::find(keep.begin(), keep.end(), from) != keep.end();
            if (t.stamp < 0) {
                values.push_back(kept ? rows.value(r, SlotColumn(t.column, from)) : EmptySlotValue(t.column));
                continue;
            }
            const QString source = StampColumns(from).value(t.stamp);
            if (kept && !source.isEmpty() && rows.hasColumn(source))
                values.push_back(rows.value(r, source));
            else
                values.push_back(t.slot == 0 ? QVariant(stored::kNil) : QVariant());
        }
        values.push_back(id);
        changed += db.exec(update, values);
    }
    return changed;
}

}  // namespace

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

QString NetworkItem::text() const { return ItemNetworkName(network) + QStringLiteral(" - N") + denom; }

std::vector<NetworkItem> FlushNetworkItems(Database& db, FlushMode mode)
{
    const ResultSet rs = db.query(QStringLiteral("SELECT DISTINCT tnetwork, denom FROM LoadedPin WHERE %1 "
                                                 "ORDER BY tnetwork, denom")
                                      .arg(SlotZeroIs(mode)));
    std::vector<NetworkItem> items;
    for (int i = 0; i < rs.size(); ++i)
        items.push_back({rs.text(i, QStringLiteral("tnetwork")), rs.text(i, QStringLiteral("denom"))});
    return items;
}

std::optional<LoadFacts> FirstLoadFacts(Database& db, FlushMode mode, const NetworkItem& item)
{
    const ResultSet rs = db.query(QStringLiteral("SELECT ldate AS LDate, ltime, loadby, printedby FROM LoadedPin "
                                                 "WHERE %1 AND tnetwork = ? AND denom = ? LIMIT 1")
                                      .arg(SlotZeroIs(mode)),
                                  {item.network, item.denom});
    if (rs.empty()) return std::nullopt;
    return LoadFacts{rs.text(0, QStringLiteral("LDate")) + QStringLiteral(" - ") + rs.text(0, QStringLiteral("ltime")),
                     rs.text(0, mode == FlushMode::Loaded ? QStringLiteral("loadby") : QStringLiteral("printedby"))};
}

std::optional<qint64> HighestPrinted(Database& db, const NetworkItem& item)
{
    const ResultSet rs = db.query(QStringLiteral("SELECT MAX(counta) AS tu, MAX(counta1) AS tu1 FROM LoadedPin "
                                                 "WHERE %1 AND tnetwork = ? AND denom = ?")
                                      .arg(SlotZeroIs(FlushMode::Printed)),
                                  {item.network, item.denom});
    if (rs.isNull(0, QStringLiteral("tu"))) return std::nullopt;
    return std::max(rs.integer(0, QStringLiteral("tu")), rs.integer(0, QStringLiteral("tu1")));
}

qint64 TotalUnits(Database& db, const QString& network)
{
    // The network's rows through every part.
    const ResultSet rs = db.query(
        QStringLiteral("SELECT MAX(ttl) AS ttl, MAX(ttl1) AS ttl1 FROM (%1)")
            .arg(OverEveryRow(QStringLiteral("SELECT MAX(counta) AS ttl, MAX(counta1) AS ttl1 FROM %1 WHERE tnetwork = ?1 AND %2"))),
        {network});
    return std::max(rs.value(0, 0).toLongLong(), rs.value(0, 1).toLongLong());
}

QStringList FlushReferences(Database& db, FlushMode mode, const std::optional<NetworkItem>& item)
{
    const ResultSet rs =
        item ? db.query(QStringLiteral("SELECT DISTINCT indexrt FROM LoadedPin WHERE %1 AND tnetwork = ? "
                                       "AND denom = ? ORDER BY indexrt")
                            .arg(SlotZeroIs(mode)),
                        {item->network, item->denom})
             : db.query(QStringLiteral("SELECT DISTINCT indexrt FROM LoadedPin WHERE %1 ORDER BY indexrt").arg(SlotZeroIs(mode)));
    QStringList refs;
    for (int i = 0; i < rs.size(); ++i) refs << rs.text(i, QStringLiteral("indexrt"));
    return refs;
}

QString FlushQuestionText(const FlushRequest& request)
{
    const QString what = request.mode == FlushMode::Loaded ? QStringLiteral("loaded (unprinted) PINs")
                                                           : QStringLiteral("printed PINs");
    const QString target = request.all
                               ? QStringLiteral("ALL ") + what + QStringLiteral(" of EVERY network")
                               : QStringLiteral("the ") + what + QStringLiteral(" of batch ") + request.batch +
                                     QStringLiteral(" (") + ItemNetworkName(request.network) +
                                     QStringLiteral(", every denomination)");
    return QStringLiteral("Are you sure you want to permanently FLUSH ") + target +
           QStringLiteral(" from list of loaded vouchers? If you choose YES, these PINs will not be available for "
                          "ACCESS/PRINTING again UNLESS you Import PINs again!\r\n\r\nProceed anyway?");
}

FlushResult FlushVouchers(Database& db, const FlushRequest& request)
{
    const QString status = FlushStatus(request.mode);
    const QString selection =
        request.all ? QString() : QStringLiteral("tnetwork = ? AND indexrt = ? AND ");
    const Params selectionParams = request.all ? Params{} : Params{request.network, request.batch};

    FlushResult result;
    Transaction tx(db);
    int t = 0;
    for (const VoucherTable& table : VoucherTables()) {
        // Rows whose every filled slot holds the status go whole, in one statement.
        QStringList others;
        for (int k = 1; k < table.slots; ++k)
            others << QStringLiteral("(IFNULL(%1, 0) <= 0 OR %2 = ?)")
                          .arg(SlotColumn(QStringLiteral("counta"), k), SlotColumn(QStringLiteral("pstatus"), k));
        Params p = selectionParams;
        for (int k = 1; k < table.slots; ++k) p.push_back(status);
        result.rows[t] = db.exec(QStringLiteral("DELETE FROM %1 WHERE %2%3 AND counta > 0 AND %4")
                                         .arg(table.name, selection, SlotZeroIs(request.mode), others.join(QStringLiteral(" AND "))),
                                     p);
        result.rows[t] += FlushMixedRows(db, table, request, selection, selectionParams);
        ++t;
    }
    tx.commit();
    return result;
}

}  // namespace lv::admin
