// The flush itself: which copies of which vouchers leave the three voucher
// tables, and which keys of the register of PINs leave with them. A voucher
// is judged as a whole, by every mark its copies carry in the three tables.
#include "admin/FlushStatusSql.h"
#include "admin/VoucherFlush.h"

#include "vouchers/PinRegister.h"
#include "vouchers/VoucherSchema.h"

#include <QSet>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace lv::admin {

namespace {

constexpr int kRowsAtATime = 4096;
// Running numbers one DELETE covers: each is a step of progress, after
// which the operator's Cancel is heard.
constexpr qint64 kNumbersAtATime = 16384;
constexpr std::size_t kKeysAtATime = 16384;
// Vouchers looked up in another table by one query.
constexpr std::size_t kLookupsAtATime = 2048;

// The operator stopped the flush: its transaction goes back whole.
struct Stopped {};

// The work done out of all, told to the caller, who may stop it. Work met
// on the way that was not planned counts into the total as it is done.
class Steps {
public:
    explicit Steps(const FlushProgress& progress) : progress_(progress) {}
    // More work (or less, when an estimate was too high).
    void plan(qint64 steps) { total_ = std::max(done_, total_ + steps); }
    void advance(qint64 steps)
    {
        done_ += steps;
        total_ = std::max(total_, done_);
        if (progress_ && !progress_(done_, total_)) throw Stopped{};
    }

private:
    const FlushProgress& progress_;
    qint64 done_ = 0;
    qint64 total_ = 0;
};

// Who printed and re-printed a slot: only the first two slots have columns for it.
QStringList StampColumns(int slot)
{
    if (slot == 0) return {QStringLiteral("printedby"), QStringLiteral("rprintedby")};
    if (slot == 1) return {QStringLiteral("printedby1"), QStringLiteral("RPrintedby1")};
    return {};
}

// The stamp columns a table has, slot by slot: a database made before may
// lack some.
std::vector<QStringList> StampsOf(Database& db, const VoucherTable& table)
{
    // The table's name is the schema's own, never the operator's.
    const ResultSet cols = db.query(QStringLiteral("PRAGMA table_info(%1)").arg(table.name));
    QSet<QString> have;
    for (int i = 0; i < cols.size(); ++i) have.insert(cols.text(i, QStringLiteral("name")).toLower());
    std::vector<QStringList> out(static_cast<std::size_t>(table.slots));
    for (int k = 0; k < table.slots; ++k)
        for (const QString& c : StampColumns(k))
            if (have.contains(c.toLower())) out[std::size_t(k)] << c;
    return out;
}

bool SameWord(const QVariant& value, const QString& word)
{
    return value.toString().compare(word, Qt::CaseInsensitive) == 0;
}

// A printed-by or re-printed-by stamp that names someone: the voucher was printed.
bool NamesSomeone(const QVariant& stamp)
{
    const QString s = stamp.toString().trimmed();
    return !s.isEmpty() && s.compare(stored::kNil, Qt::CaseInsensitive) != 0;
}

// What a flush works on: every batch, or one.
struct Scope {
    bool all = true;
    QString network, batch;
    qint64 from = std::numeric_limits<qint64>::min();  // running numbers of the rows' slot 0
    qint64 to = std::numeric_limits<qint64>::max();
};

Scope ScopeOf(const FlushRequest& request)
{
    Scope s;
    s.all = request.all;
    if (!request.all) {
        s.network = request.network;
        s.batch = request.batch;
    }
    return s;
}

// The rows of a scope of one table that `rows` (a table through an index on
// (tnetwork, indexrt, counta)) holds under `condition`, page by page in the
// index's order. `columns` must include tnetwork, indexrt and counta.
class RowPages {
public:
    RowPages(Database& db, const QString& columns, const QString& rows, const QString& condition, const Scope& scope)
        : db_(db), scope_(scope)
    {
        const QString where =
            scope.all ? QStringLiteral("(tnetwork, indexrt, counta) > (?1, ?2, ?3)")
                      : QStringLiteral("tnetwork = ?1 AND indexrt = ?2 AND counta > ?3 AND counta <= ?4");
        sql_ = QStringLiteral("SELECT %1 FROM %2 WHERE %3 AND %4 ORDER BY tnetwork, indexrt, counta LIMIT %5")
                   .arg(columns, rows, where, condition)
                   .arg(kRowsAtATime);
        if (scope.all) {
            // Before every row: no text sorts before the empty one.
            network_ = QStringLiteral("");
            batch_ = QStringLiteral("");
            after_ = std::numeric_limits<qint64>::min();
        } else {
            network_ = scope.network;
            batch_ = scope.batch;
            after_ = scope.from == std::numeric_limits<qint64>::min() ? scope.from : scope.from - 1;
        }
    }

    // The next page; empty once every row was read.
    ResultSet next()
    {
        if (ended_) return {};
        Params p{network_, batch_, after_};
        if (!scope_.all) p.push_back(scope_.to);
        ResultSet page = db_.query(sql_, p);
        if (page.size() < kRowsAtATime) ended_ = true;
        if (!page.empty()) {
            const int last = page.size() - 1;
            network_ = page.value(last, QStringLiteral("tnetwork"));
            batch_ = page.value(last, QStringLiteral("indexrt"));
            after_ = page.value(last, QStringLiteral("counta")).toLongLong();
        }
        return page;
    }

private:
    Database& db_;
    Scope scope_;
    QString sql_;
    QVariant network_, batch_;
    qint64 after_ = 0;
    bool ended_ = false;
};

// Each batch met, numbered: a voucher is known by its batch's number and
// its running number, whichever table holds it.
class Batches {
public:
    quint64 of(const QString& network, const QString& indexrt)
    {
        const auto [it, added] = ids_.try_emplace({NoCaseKey(network), NoCaseKey(indexrt)}, quint64(texts_.size()));
        if (added) texts_.push_back({network, indexrt});
        return it->second;
    }
    const std::pair<QString, QString>& texts(quint64 id) const { return texts_.at(std::size_t(id)); }

private:
    std::map<std::pair<QString, QString>, quint64> ids_;
    std::vector<std::pair<QString, QString>> texts_;
};

quint64 VoucherId(quint64 batch, qint64 number) { return (batch << 40) ^ quint64(number); }
quint64 BatchOf(quint64 voucher) { return voucher >> 40; }
qint64 NumberOf(quint64 voucher) { return qint64(voucher & ((quint64(1) << 40) - 1)); }

// What the tables say of a voucher one of them holds "Unused".
struct Judged {
    std::uint8_t unusedIn = 0;  // tables holding it "Unused": bit t for VoucherTables()[t]
    std::uint8_t otherIn = 0;   // tables holding it otherwise ("Printed", or neither word)
    bool printed = false;       // a mark calls it printed
    bool keyed = false;         // its keys were read from LoadedPin
    bool hasPin = false;
    bool hasSerial = false;
    RegisterKey pin, serial;
};

// The vouchers of which some table holds an "Unused" copy, judged across
// the three tables.
class Judgement {
public:
    Judgement(Database& db, Steps& steps) : db_(db), steps_(steps)
    {
        for (const VoucherTable& table : VoucherTables()) stamps_.push_back(StampsOf(db, table));
    }

    // Reads every "Unused" copy within `scope` of every table.
    void readUnused(const Scope& scope)
    {
        int t = 0;
        for (const VoucherTable& table : VoucherTables()) readUnused(t++, table, scope);
    }

    // Asks every table that holds no "Unused" copy of a voucher read so far
    // whether it holds another, for the vouchers `wanted` picks.
    template <typename Wanted>
    void lookElsewhere(Wanted wanted)
    {
        for (int t = 0; t < int(VoucherTables().size()); ++t) {
            const std::uint8_t bit = std::uint8_t(1u << t);
            std::vector<quint64> ids;
            for (const auto& [id, j] : vouchers)
                if (!(j.unusedIn & bit) && !j.printed && wanted(j)) ids.push_back(id);
            std::sort(ids.begin(), ids.end());
            steps_.plan(qint64(ids.size()));
            for (std::size_t at = 0; at < ids.size();) {
                std::size_t end = at + 1;
                while (end < ids.size() && end - at < kLookupsAtATime && BatchOf(ids[end]) == BatchOf(ids[at])) ++end;
                lookIn(t, ids, at, end);
                steps_.advance(qint64(end - at));
                at = end;
            }
        }
    }

    std::unordered_map<quint64, Judged> vouchers;
    Batches batches;

private:
    // The slot columns a read takes of `table`: counta, pstatus and the
    // stamps of each slot, and LoadedPin's PIN and serial (`keys`).
    QString slotColumns(int t, bool keys) const
    {
        const VoucherTable& table = VoucherTables().at(t);
        QStringList cols;
        for (int k = 0; k < table.slots; ++k) {
            cols << SlotColumn(QStringLiteral("counta"), k) << SlotColumn(QStringLiteral("pstatus"), k);
            if (keys) cols << SlotColumn(QStringLiteral("RPin"), k) << SlotColumn(QStringLiteral("serial"), k);
            cols << stamps_.at(std::size_t(t)).at(std::size_t(k));
        }
        return cols.join(QStringLiteral(", "));
    }

    // Whether a stamp of slot k of row r names someone.
    bool stamped(int t, const ResultSet& rows, int r, int k) const
    {
        for (const QString& c : stamps_.at(std::size_t(t)).at(std::size_t(k)))
            if (NamesSomeone(rows.value(r, c))) return true;
        return false;
    }

    void readUnused(int t, const VoucherTable& table, const Scope& scope)
    {
        const bool main = t == 0;
        const std::uint8_t bit = std::uint8_t(1u << t);
        RowPages pages(db_, QStringLiteral("tnetwork, indexrt, counta, ") + slotColumns(t, main),
                       UnprintedRows(table), AnyUnusedCondition(table.slots), scope);
        for (ResultSet rows = pages.next(); !rows.empty(); rows = pages.next()) {
            for (int r = 0; r < rows.size(); ++r) {
                const QString network = rows.text(r, QStringLiteral("tnetwork"));
                const quint64 batch = batches.of(network, rows.text(r, QStringLiteral("indexrt")));
                for (int k = 0; k < table.slots; ++k) {
                    const qint64 number = rows.value(r, SlotColumn(QStringLiteral("counta"), k)).toLongLong();
                    if (number <= 0 || !SameWord(rows.value(r, SlotColumn(QStringLiteral("pstatus"), k)), stored::kUnused))
                        continue;
                    Judged& j = vouchers[VoucherId(batch, number)];
                    j.unusedIn |= bit;
                    if (stamped(t, rows, r, k)) j.printed = true;
                    if (main && !j.keyed) {
                        j.keyed = true;
                        const QString pin = rows.text(r, SlotColumn(QStringLiteral("RPin"), k));
                        const QString serial = rows.text(r, SlotColumn(QStringLiteral("serial"), k));
                        j.hasPin = HasKey(pin);
                        j.hasSerial = HasKey(serial);
                        if (j.hasPin) j.pin = PinKey(pin);
                        if (j.hasSerial) j.serial = SerialKey(network, serial);
                    }
                }
            }
            steps_.advance(rows.size());
        }
    }

    // What table t holds of the vouchers ids[at..end), all of one batch:
    // every row of it whose slots can hold their numbers, in each part of
    // the table an index reaches.
    void lookIn(int t, const std::vector<quint64>& ids, std::size_t at, std::size_t end)
    {
        const VoucherTable& table = VoucherTables().at(t);
        const std::uint8_t bit = std::uint8_t(1u << t);
        const auto& [network, batch] = batches.texts(BatchOf(ids[at]));
        const qint64 lo = NumberOf(ids[at]) - (table.slots - 1), hi = NumberOf(ids[end - 1]);
        std::vector<RowHalf> parts;
        if (t == 0) {
            const auto every = EveryRowOfMainTable();
            parts.assign(every.begin(), every.end());
        } else {
            const auto halves = RowHalves(table);
            parts.assign(halves.begin(), halves.end());
        }
        const quint64 batchId = BatchOf(ids[at]);
        for (const RowHalf& part : parts) {
            const ResultSet rows = db_.query(
                QStringLiteral("SELECT %1 FROM %2 WHERE tnetwork = ? AND indexrt = ? AND counta BETWEEN ? AND ? AND %3")
                    .arg(slotColumns(t, false), part.rows, part.condition),
                {network, batch, lo, hi});
            for (int r = 0; r < rows.size(); ++r) {
                for (int k = 0; k < table.slots; ++k) {
                    const qint64 number = rows.value(r, SlotColumn(QStringLiteral("counta"), k)).toLongLong();
                    if (number <= 0) continue;
                    const auto it = vouchers.find(VoucherId(batchId, number));
                    // Only what this table was asked about: not its own "Unused" copies.
                    if (it == vouchers.end() || (it->second.unusedIn & bit)) continue;
                    Judged& j = it->second;
                    j.otherIn |= bit;
                    if (SameWord(rows.value(r, SlotColumn(QStringLiteral("pstatus"), k)), stored::kPrinted) ||
                        stamped(t, rows, r, k))
                        j.printed = true;
                }
            }
        }
    }

    Database& db_;
    Steps& steps_;
    std::vector<std::vector<QStringList>> stamps_;  // by table, by slot
};

// A batch of which a table holds rows of a status: the running numbers of
// their slot 0 and how many rows.
struct BatchRows {
    QString network, batch;
    qint64 first = 0, last = 0, rows = 0;
};

std::vector<BatchRows> RowsOfStatusByBatch(Database& db, FlushMode mode, const VoucherTable& table,
                                           const FlushRequest& request)
{
    const ResultSet rs = db.query(
        QStringLiteral("SELECT tnetwork, indexrt, min(counta), max(counta), count(*) FROM %1 WHERE %2%3 "
                       "GROUP BY tnetwork, indexrt")
            .arg(RowsOfStatus(mode, table),
                 request.all ? QString() : QStringLiteral("tnetwork = ? AND indexrt = ? AND "),
                 AnyStatusCondition(mode, table.slots)),
        request.all ? Params{} : Params{request.network, request.batch});
    std::vector<BatchRows> out;
    for (int i = 0; i < rs.size(); ++i)
        out.push_back({rs.value(i, 0).toString(), rs.value(i, 1).toString(), rs.value(i, 2).toLongLong(),
                       rs.value(i, 3).toLongLong(), rs.value(i, 4).toLongLong()});
    return out;
}

// Removes the rows of `table` whose every filled slot holds the status, a
// range of running numbers at a time. Returns the rows removed.
qint64 DeleteWholeRows(Database& db, FlushMode mode, const VoucherTable& table, const std::vector<BatchRows>& batches,
                       Steps& steps)
{
    const QString status = Quoted(FlushStatus(mode));
    QStringList others;
    for (int k = 1; k < table.slots; ++k)
        others << QStringLiteral("(IFNULL(%1, 0) <= 0 OR %2 = %3)")
                      .arg(SlotColumn(QStringLiteral("counta"), k), SlotColumn(QStringLiteral("pstatus"), k), status);
    const QString sql = QStringLiteral(
                            "DELETE FROM %1 WHERE tnetwork = ? AND indexrt = ? AND counta BETWEEN ? AND ? AND %2 AND "
                            "%3 AND %4")
                            .arg(RowsOfStatus(mode, table), AnyStatusCondition(mode, table.slots), SlotZeroIs(mode),
                                 others.join(QStringLiteral(" AND ")));
    qint64 removed = 0;
    for (const BatchRows& b : batches) {
        for (qint64 from = b.first; from <= b.last; from += kNumbersAtATime) {
            const qint64 to = std::min(b.last, from + kNumbersAtATime - 1);
            const qint64 n = db.exec(sql, {b.network, b.batch, from, to});
            removed += n;
            steps.advance(n);
        }
    }
    return removed;
}

// Empties the slots `goes(rows, r, k)` picks of each row of `pages`, and
// moves what is left to the front of its row, so that slot k still holds
// counta + k; a row left empty goes. Returns the rows changed or removed.
template <typename Goes>
qint64 RemoveSlots(Database& db, const VoucherTable& table, RowPages& pages, Goes goes, Steps& steps)
{
    struct Target {
        int slot;
        QString column;  // the slot column's base name, or the stamp column itself
        int stamp;       // position among the slot's stamp columns; -1 for a slot column
    };
    std::vector<Target> targets;
    QString update;
    const QString remove = QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(table.name);

    qint64 changed = 0;
    for (ResultSet rows = pages.next(); !rows.empty(); rows = pages.next()) {
        if (update.isEmpty()) {
            // Every slot column, and the stamp columns the table has, in one statement.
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
            update = QStringLiteral("UPDATE %1 SET %2 WHERE id = ?").arg(table.name, sets.join(QStringLiteral(", ")));
        }
        for (int r = 0; r < rows.size(); ++r) {
            std::vector<int> keep;
            bool flushes = false;
            for (int k = 0; k < table.slots; ++k) {
                if (rows.value(r, SlotColumn(QStringLiteral("counta"), k)).toLongLong() <= 0) continue;
                if (goes(rows, r, k))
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
        steps.advance(rows.size());
    }
    return changed;
}

// The keys a flush of loaded vouchers gives back, each voucher once: of
// each voucher LoadedPin holds "Unused" that no table holds otherwise and
// no mark calls printed.
struct ReleasedKeys {
    std::vector<RegisterKey> pins, serials;
};

ReleasedKeys NeverSold(const Judgement& judged)
{
    ReleasedKeys out;
    for (const auto& [id, j] : judged.vouchers) {
        if (!(j.unusedIn & 1u) || j.printed || j.otherIn != 0) continue;
        if (j.hasPin) out.pins.push_back(j.pin);
        if (j.hasSerial) out.serials.push_back(j.serial);
    }
    return out;
}

void Release(Database& db, KeyKind kind, std::vector<RegisterKey> keys, Steps& steps)
{
    // Sorted whole, then given back a part at a time: each part walks the
    // register's pages once, and Cancel is heard between parts.
    std::sort(keys.begin(), keys.end());
    for (std::size_t at = 0; at < keys.size(); at += kKeysAtATime) {
        const std::size_t end = std::min(keys.size(), at + kKeysAtATime);
        ReleaseKeys(db, kind, std::vector<RegisterKey>(keys.begin() + qsizetype(at), keys.begin() + qsizetype(end)));
        steps.advance(qint64(end - at));
    }
}

FlushResult Flush(Database& db, const FlushRequest& request, Steps& steps)
{
    const FlushMode mode = request.mode;
    const QList<VoucherTable>& tables = VoucherTables();
    FlushResult result;
    // A database made before the register learns the PINs it holds first: a
    // printed PIN flushed stays known, and is never loaded again.
    UpgradePinRegister(db);

    // The rows of the status are read (a flush of loaded vouchers judges
    // them first) and removed; a flush of loaded vouchers then gives back
    // two keys for each of LoadedPin's vouchers at most, two a row.
    std::vector<std::vector<BatchRows>> ofStatus;
    qint64 keysPlanned = 0;
    for (const VoucherTable& table : tables) {
        ofStatus.push_back(RowsOfStatusByBatch(db, mode, table, request));
        for (const BatchRows& b : ofStatus.back()) {
            steps.plan(b.rows * (mode == FlushMode::Loaded ? 2 : 1));
            if (mode == FlushMode::Loaded && &table == &tables.front()) keysPlanned += 2 * table.slots * b.rows;
        }
    }
    steps.plan(keysPlanned);

    Judgement judged(db, steps);
    std::unordered_set<quint64> stale;  // "Unused" copies of printed vouchers
    if (mode == FlushMode::Loaded) {
        // Every "Unused" copy goes; the keys of the vouchers never sold with them.
        judged.readUnused(ScopeOf(request));
        judged.lookElsewhere([](const Judged& j) { return (j.unusedIn & 1u) != 0; });
    } else {
        // "Unused" copies of a printed voucher stand beside its printed ones.
        std::map<std::pair<QString, QString>, std::pair<qint64, qint64>> spans;
        for (int t = 0; t < tables.size(); ++t)
            for (const BatchRows& b : ofStatus[std::size_t(t)]) {
                auto [it, added] = spans.try_emplace({b.network, b.batch}, b.first, b.last + tables[t].slots - 1);
                it->second.first = std::min(it->second.first, b.first);
                it->second.second = std::max(it->second.second, b.last + tables[t].slots - 1);
            }
        for (const auto& [batch, span] : spans) {
            Scope s;
            s.all = false;
            s.network = batch.first;
            s.batch = batch.second;
            s.from = span.first - (tables.back().slots - 1);
            s.to = span.second;
            judged.readUnused(s);
        }
        judged.lookElsewhere([](const Judged&) { return true; });
        for (const auto& [id, j] : judged.vouchers)
            if (j.printed) stale.insert(id);
        // A print run may hold such a copy: settling must find it as it left it.
        if (!stale.empty()) {
            result.openRuns = RunsHoldingFlushedStock(db, request, true);
            if (!result.openRuns.isEmpty()) return result;
        }
    }

    const QString status = FlushStatus(mode);
    int t = 0;
    for (const VoucherTable& table : tables) {
        qint64& rows = result.rows[std::size_t(t)];
        rows = DeleteWholeRows(db, mode, table, ofStatus[std::size_t(t)], steps);
        // A voucher of the status, or an "Unused" copy of a printed one.
        Batches& batches = judged.batches;
        const auto goes = [&](const ResultSet& r, int row, int k) {
            const QVariant word = r.value(row, SlotColumn(QStringLiteral("pstatus"), k));
            if (SameWord(word, status)) return true;
            if (stale.empty() || !SameWord(word, stored::kUnused)) return false;
            const quint64 batch = batches.of(r.text(row, QStringLiteral("tnetwork")), r.text(row, QStringLiteral("indexrt")));
            return stale.count(VoucherId(batch, r.value(row, SlotColumn(QStringLiteral("counta"), k)).toLongLong())) > 0;
        };
        // The rows also holding vouchers that stay.
        RowPages mixed(db, QStringLiteral("*"), RowsOfStatus(mode, table), AnyStatusCondition(mode, table.slots),
                       ScopeOf(request));
        rows += RemoveSlots(db, table, mixed, goes, steps);
        // The rows holding "Unused" copies of printed vouchers and no printed one.
        std::map<quint64, std::pair<qint64, qint64>> staleSpans;
        for (quint64 id : stale) {
            auto [it, added] = staleSpans.try_emplace(BatchOf(id), NumberOf(id), NumberOf(id));
            it->second.first = std::min(it->second.first, NumberOf(id));
            it->second.second = std::max(it->second.second, NumberOf(id));
        }
        for (const auto& [batch, span] : staleSpans) {
            Scope s;
            s.all = false;
            s.network = batches.texts(batch).first;
            s.batch = batches.texts(batch).second;
            s.from = span.first - (table.slots - 1);
            s.to = span.second;
            RowPages unused(db, QStringLiteral("*"), UnprintedRows(table), AnyUnusedCondition(table.slots), s);
            rows += RemoveSlots(db, table, unused, goes, steps);
        }
        ++t;
    }

    if (mode == FlushMode::Loaded) {
        ReleasedKeys released = NeverSold(judged);
        steps.plan(qint64(released.pins.size() + released.serials.size()) - keysPlanned);
        Release(db, KeyKind::Pin, std::move(released.pins), steps);
        Release(db, KeyKind::Serial, std::move(released.serials), steps);
    }
    return result;
}

}  // namespace

FlushResult FlushVouchers(Database& db, const FlushRequest& request, const FlushProgress& progress)
{
    Transaction tx(db);
    FlushResult result;
    result.openRuns = RunsHoldingFlushedStock(db, request);
    if (!result.openRuns.isEmpty()) return result;
    Steps steps(progress);
    try {
        result = Flush(db, request, steps);
        if (!result.openRuns.isEmpty()) return result;  // nothing removed: the transaction goes back
    } catch (const Stopped&) {
        FlushResult stopped;
        stopped.stopped = true;
        return stopped;  // the transaction goes back as it ends
    }
    tx.commit();
    return result;
}

}  // namespace lv::admin
