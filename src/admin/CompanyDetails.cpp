/*
 * Reads and writes the one company row of the institution table, and decides which characters the
 * location box takes, typed or pasted; a save runs its update and any insert under one
 * transaction.
 */
#include "admin/CompanyDetails.h"

namespace lv::admin {

CompanyDetails LoadCompanyDetails(Database& db)
{
    const ResultSet rs = db.query(QStringLiteral("SELECT cname, clocation FROM institution LIMIT 1"));
    if (rs.empty()) return {};
    return {rs.text(0, QStringLiteral("cname")), rs.text(0, QStringLiteral("clocation"))};
}

void SaveCompanyDetails(Database& db, const CompanyDetails& details)
{
    Transaction tx(db);
    const int changed =
        db.exec(QStringLiteral("UPDATE institution SET cname = ?, clocation = ?"), {details.name, details.location});
    // No changed row means the table is empty, so the row is inserted instead; a fresh database,
    // for example, gets its first row here.
    if (changed == 0)
        db.exec(QStringLiteral("INSERT INTO institution (cname, clocation) VALUES (?, ?)"),
                {details.name, details.location});
    tx.commit();
}

bool IsLocationCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u' ' || u == u'.';
}

bool IsLocationKey(QChar c) { return IsLocationCharacter(c) || c.unicode() == 8; }

QString FilterLocationText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (IsLocationCharacter(c)) out += c;
    return out;
}

}  // namespace lv::admin
