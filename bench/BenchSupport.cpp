/*
 * Makes a temporary program folder holding a new shipped database with fixed bench passwords, and
 * installs it as the program's folder.
 */
#include "BenchSupport.h"

#include "ShippedDatabase.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"

namespace lv::bench {

BenchFolder::BenchFolder()
{
    ShippedRows rows;
    rows.zavPassword = QStringLiteral("bench-zav");
    rows.koVrenPassword = QStringLiteral("bench-kovren");
    CreateShippedDatabase(file(QStringLiteral("Velmar.accdb")), QString::fromLatin1(kDefaultDatabasePassword), rows);
    SetProgramFolder(path());
}

}  // namespace lv::bench
