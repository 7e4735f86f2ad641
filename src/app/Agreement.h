#pragma once

namespace lv {

class Connection;

// The end-user agreement is accepted on a database when Vorna holds a row
// whose stat_agree is "Agreed". Both throw DbError (a closed connection too).
bool AgreementAccepted(const Connection& connection);
// Inserts the one "Agreed" row unless one is there already.
void RecordAgreement(const Connection& connection);

}  // namespace lv
