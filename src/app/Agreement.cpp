/*
 * The agreement flag is read and written with fixed SQL through the given connection. Recording is
 * skipped when an "Agreed" row already exists.
 */
#include "app/Agreement.h"

#include "session/Shared.h"

namespace lv {

bool AgreementAccepted(const Connection& connection)
{
    return !connection.query(QStringLiteral("SELECT * FROM Vorna WHERE stat_agree = 'Agreed'")).empty();
}

void RecordAgreement(const Connection& connection)
{
    if (AgreementAccepted(connection)) return;
    connection.exec(QStringLiteral("INSERT INTO Vorna (stat_agree) VALUES ('Agreed')"));
}

}  // namespace lv
