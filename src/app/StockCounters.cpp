#include "app/StockCounters.h"

#include "platform/Database.h"
#include "printing/PrintSelection.h"
#include "vouchers/VoucherSchema.h"

namespace lv {

namespace {

using stored::kPrinted;
using stored::kUnused;

// +1 or -1 on the count a status belongs to; other statuses count nowhere.
void adjust(NetworkStock& s, const QString& status, qint64 by)
{
    // The status columns compare without regard to case, as the index does.
    if (status.compare(kUnused, Qt::CaseInsensitive) == 0)
        s.unused += by;
    else if (status.compare(kPrinted, Qt::CaseInsensitive) == 0)
        s.printed += by;
}

}  // namespace

StockCounts CountStock(Database& db)
{
    // Walking every voucher twice (once per slot) is what makes a refresh slow
    // at half a million vouchers. Almost every row carries two vouchers of the
    // same status, so each row is counted twice by its slot-0 status, from the
    // network's range of the unprinted or the printed index (the status is
    // written out so the engine takes the index), and the few rows where that
    // is not so (an empty slot 1, or slot 1 in another status) are corrected
    // from the small partial index LoadedPin_slot1_odd, whose WHERE this query
    // repeats.
    StockCounts counts;
    const QString countRows = QStringLiteral("SELECT count(*) AS n FROM LoadedPin WHERE tnetwork = ? AND pstatus = %1");
    for (const QString& net : CountedNetworks()) {
        NetworkStock& s = counts[net];
        s.unused = 2 * db.query(countRows.arg(Quoted(kUnused)), {net}).integer(0, QStringLiteral("n"));
        s.printed = 2 * db.query(countRows.arg(Quoted(kPrinted)), {net}).integer(0, QStringLiteral("n"));
    }
    const ResultSet odd = db.query(QStringLiteral(
        "SELECT tnetwork, pstatus, pstatus1, counta1 FROM LoadedPin WHERE counta1 = 0 OR pstatus1 IS NOT pstatus"));
    for (int i = 0; i < odd.size(); ++i) {
        const auto it = counts.find(odd.text(i, QStringLiteral("tnetwork")).toUpper());
        if (it == counts.end()) continue;
        adjust(it->second, odd.text(i, QStringLiteral("pstatus")), -1);
        if (odd.integer(i, QStringLiteral("counta1")) > 0)
            adjust(it->second, odd.text(i, QStringLiteral("pstatus1")), +1);
    }
    for (auto& [net, s] : counts) {
        s.held = printing::HeldVoucherCount(db, net);
        s.unused -= s.held;
    }
    return counts;
}

}  // namespace lv
