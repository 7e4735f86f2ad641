#pragma once
// Helpers shared by the loading tests: made-up PIN file lines and a compact
// view of the voucher tables.
#include "platform/Database.h"
#include "support/ProgramFixture.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace lv::test {

// The loading windows' tests: each window works on a session of the test's
// own, and nothing program-wide is set.
class OwnSessionFixture : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        if (!ownSessions()) useSharedConnection();
    }
    // False where a test works on the shared connection, as the main window's openers do.
    virtual bool ownSessions() const { return true; }
};

// An AIRTEL line whose PIN and serial carry the number n: a PIN and a
// serial of their own for each n.
inline QByteArray AirtelLine(int n, const char* amount = "0000100")
{
    return QStringLiteral("7%1,%2,%3,00000,31/12/2027")
        .arg(n, 15, 10, QLatin1Char('0'))
        .arg(n, 14, 10, QLatin1Char('0'))
        .arg(QLatin1String(amount))
        .toLatin1();
}

// A 44-character MTN record whose serial and PIN carry the number n: a PIN
// and a serial of their own for each n.
inline QByteArray MtnRecord(int n, const char* amount = "000000100")
{
    return QStringLiteral("%1%2%3DP")
        .arg(n, 16, 10, QLatin1Char('0'))
        .arg(QStringLiteral("5%1").arg(n, 16, 10, QLatin1Char('0')))
        .arg(QLatin1String(amount))
        .toLatin1();
}

// 32 blanks and an LF, then 4,000 MTN records of 44 characters, each ended by
// CRLF: the CR of record 1424 is the last byte of the reader's first block.
inline QByteArray MtnFileWithACrOnABlockEdge()
{
    QByteArray out = QByteArray(32, ' ') + '\n';
    for (int n = 1; n <= 4000; ++n) out += MtnRecord(n) + "\r\n";
    return out;
}

// Lines 1..count joined with the given line end.
template <typename F>
QByteArray Lines(int from, int to, F line, const char* end = "\r\n")
{
    QByteArray out;
    for (int n = from; n <= to; ++n) out += line(n) + end;
    return out;
}

// Each row of a voucher table in id order as the running numbers of its
// slots, "-" for an empty slot: {"1 2", "3 -"}. An empty slot must hold the
// marker exactly (" " PIN and serial, 0 running number, nothing else).
QStringList RowsOf(Database& db, const QString& table, int slots);

// A digest of every row of every table, with its values and their types:
// equal digests mean the database holds exactly the same data.
QByteArray TablesChecksum(Database& db);

}  // namespace lv::test
