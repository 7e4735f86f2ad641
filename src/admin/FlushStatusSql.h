#pragma once
// The words of a flush's status in SQL, shared by the flushing window's
// lists (VoucherFlush.cpp) and the flush itself (VoucherRemoval.cpp).
#include "admin/VoucherFlush.h"
#include "vouchers/VoucherSchema.h"

#include <QString>

namespace lv::admin {

// "(pstatus = 'Unused' OR pstatus1 = 'Unused' ...)", or the same of "Printed".
QString AnyStatusCondition(FlushMode mode, int slots);
// The table through the index of the rows holding the status.
QString RowsOfStatus(FlushMode mode, const VoucherTable& table);
// "pstatus = 'Unused'" (or 'Printed'): written out, so the engine can reach
// the rows through the index of that status.
QString SlotZeroIs(FlushMode mode);
// Texts compared as the engine's NOCASE compares them: ASCII letters folded.
QString NoCaseKey(const QString& text);

}  // namespace lv::admin
