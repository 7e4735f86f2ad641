#pragma once
// The rows a re-print run shows: the batch's rows of the paper's voucher table,
// with every voucher that is not to be re-printed blanked out of its card.
#include "platform/Database.h"

#include <QString>
#include <optional>
#include <stdexcept>
#include <vector>

namespace lv::reprint {

// A table name that is not one of the voucher tables: a fault of the caller.
class UnknownVoucherTable : public std::invalid_argument {
public:
    explicit UnknownVoucherTable(const QString& table)
        : std::invalid_argument(QStringLiteral("No voucher table named %1.").arg(table).toStdString())
    {
    }
};

struct RunningRange {
    double from = 0;
    double to = 0;
    bool contains(double n) const { return from <= n && n <= to; }
};

struct ReprintSelection {
    ResultSet rows;                // bound to the card layout, ordered by counta
    std::vector<qint64> vouchers;  // running numbers the rows show, ascending
};

// Selects the printed vouchers of one batch from `table` ("LoadedPin",
// "LoadedPin_Suppl" or "LoadedPin_Suppl_2"), all of them or those whose running
// number lies in `range`. Whether a voucher was printed is read from its slot
// in LoadedPin, where each voucher's own status is kept, so a three- or
// four-a-row table never shows a voucher that was never printed. A row keeps
// its place when it shows at least one voucher; its other slots are emptied as
// an unfilled slot is. Throws DbError, or UnknownVoucherTable for a `table`
// that is none of the three.
ReprintSelection SelectReprintVouchers(Database& db, const QString& table, const QString& network, const QString& batch,
                                       const std::optional<RunningRange>& range);

// Slots a row of the table holds (2, 3 or 4); 0 for any other name.
int SlotsOfTable(const QString& table);

}  // namespace lv::reprint
