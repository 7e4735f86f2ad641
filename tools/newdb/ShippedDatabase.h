#pragma once
#include <QString>

namespace lv {

struct ShippedRows {
    QString zavPassword;     // the firm's administrator account
    QString koVrenPassword;  // the built-in account
    QString koVrenDesig = QStringLiteral("User");
    QString companyName = QStringLiteral("Your Company Name");
    QString companyLocation = QStringLiteral("Your Location");
};

// The schema every part of the program relies on.
QString ShippedSchema();

// Makes a new database file keyed with `key`: all tables, indexes and the
// rows it ships with. Refuses to overwrite an existing file.
void CreateShippedDatabase(const QString& path, const QString& key, const ShippedRows& rows);

}  // namespace lv
