#pragma once
// The company details printed on every card (the one-row table institution)
// and the filter of the location box.
#include "platform/Database.h"

#include <QString>

namespace lv::admin {

struct CompanyDetails {
    QString name;      // cname
    QString location;  // clocation
};

// The first row's values; empty texts when the table holds no row. Throws DbError.
CompanyDetails LoadCompanyDetails(Database& db);

// Sets both columns of every row, as typed; stores the row when the table is
// empty, so a save is never reported for nothing. Throws DbError (nothing
// changed).
void SaveCompanyDetails(Database& db, const CompanyDetails& details);

// The location box takes letters A-Z and a-z, the space and the period;
// everything else, digits and punctuation included, is dropped.
bool IsLocationCharacter(QChar c);
// A key typed into the box goes in when it is such a character or backspace;
// every other key's character, control characters included, is discarded.
bool IsLocationKey(QChar c);
// A text with every character the box does not take removed (for pasted text).
QString FilterLocationText(const QString& text);

}  // namespace lv::admin
