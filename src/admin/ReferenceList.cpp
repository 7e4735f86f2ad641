#include "admin/ReferenceList.h"

#include "vouchers/VoucherSchema.h"

namespace lv::admin {

std::vector<ReferenceLine> ReferenceLines(Database& db)
{
    // The first rows of each slot-0 status come from the index of that status
    // (the rows of any other status have one of their own), walked in its
    // order of network and batch: the rows themselves are not read, and only
    // the few groups are sorted when they are taken together by batch and
    // status, as the list shows them.
    const QString groups = QStringLiteral(
        "SELECT MIN(id) AS id, indexrt, pstatus FROM LoadedPin WHERE %1 "
        "GROUP BY tnetwork, indexrt%2");
    const ResultSet rs = db.query(
        QStringLiteral(
            "SELECT pstatus, indexrt, tnetwork, denom, ldate AS LDate, ltime, printedby, rprintedby FROM LoadedPin "
            "WHERE id IN (SELECT MIN(id) FROM (%1 UNION ALL %2 UNION ALL %3) GROUP BY indexrt, pstatus) "
            "ORDER BY id")
            .arg(groups.arg(QStringLiteral("pstatus = ") + Quoted(stored::kUnused), QString()),
                 groups.arg(QStringLiteral("pstatus = ") + Quoted(stored::kPrinted), QString()),
                 groups.arg(NeitherStatusCondition(), QStringLiteral(", pstatus"))));
    std::vector<ReferenceLine> lines;
    lines.reserve(rs.size());
    for (int i = 0; i < rs.size(); ++i) {
        ReferenceLine line;
        line.reference = rs.text(i, QStringLiteral("indexrt"));
        line.network = rs.text(i, QStringLiteral("tnetwork"));
        line.denomination = QStringLiteral("N") + rs.text(i, QStringLiteral("denom"));
        line.dateLoaded =
            rs.text(i, QStringLiteral("LDate")) + QStringLiteral(" - ") + rs.text(i, QStringLiteral("ltime"));
        const QString status = rs.text(i, QStringLiteral("pstatus"));
        if (status.compare(stored::kUnused, Qt::CaseInsensitive) == 0)
            line.printedBy = QStringLiteral("Not Printed");
        else if (status.compare(stored::kPrinted, Qt::CaseInsensitive) == 0)
            line.printedBy = rs.text(i, QStringLiteral("printedby"));
        const QString reprinted = rs.text(i, QStringLiteral("rprintedby"));
        line.reprintedBy =
            reprinted.compare(stored::kNil, Qt::CaseInsensitive) == 0 ? QStringLiteral("Not Reprinted") : reprinted;
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace lv::admin
