#include "admin/ReferenceList.h"

#include "vouchers/VoucherSchema.h"

namespace lv::admin {

std::vector<ReferenceLine> ReferenceLines(Database& db)
{
    // Each slot-0 status's groups come from the index of that status (the
    // rows of any other status have one of their own), which holds the batch,
    // the status and the rowid, the representative row: the rows themselves
    // are not read.
    const QString firstRows = QStringLiteral("SELECT MIN(id) FROM LoadedPin WHERE %1 GROUP BY indexrt, pstatus");
    const ResultSet rs = db.query(
        QStringLiteral("SELECT pstatus, indexrt, tnetwork, denom, ldate AS LDate, ltime, printedby, rprintedby FROM LoadedPin "
                       "WHERE id IN (%1 UNION ALL %2 UNION ALL %3) ORDER BY id")
            .arg(firstRows.arg(QStringLiteral("pstatus = ") + Quoted(stored::kUnused)),
                 firstRows.arg(QStringLiteral("pstatus = ") + Quoted(stored::kPrinted)),
                 firstRows.arg(NeitherStatusCondition())));
    std::vector<ReferenceLine> lines;
    lines.reserve(rs.size());
    for (int i = 0; i < rs.size(); ++i) {
        ReferenceLine line;
        line.reference = rs.text(i, QStringLiteral("indexrt"));
        line.network = rs.text(i, QStringLiteral("tnetwork"));
        line.denomination = QStringLiteral("N") + rs.text(i, QStringLiteral("denom"));
        line.dateLoaded = rs.text(i, QStringLiteral("LDate")) + QStringLiteral(" - ") + rs.text(i, QStringLiteral("ltime"));
        const QString status = rs.text(i, QStringLiteral("pstatus"));
        if (status.compare(stored::kUnused, Qt::CaseInsensitive) == 0)
            line.printedBy = QStringLiteral("Not Printed");
        else if (status.compare(stored::kPrinted, Qt::CaseInsensitive) == 0)
            line.printedBy = rs.text(i, QStringLiteral("printedby"));
        const QString reprinted = rs.text(i, QStringLiteral("rprintedby"));
        line.reprintedBy = reprinted.compare(stored::kNil, Qt::CaseInsensitive) == 0 ? QStringLiteral("Not Reprinted")
                                                                                            : reprinted;
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace lv::admin
