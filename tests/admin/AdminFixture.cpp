/*
 * Fills and reads the test program's database directly: staff rows in tblusers with one fixed
 * hashed password, voucher batches written through VoucherPacker inside a transaction, printed
 * marks set through MarkVouchersPrinted, and a sorted listing of every occupied slot of a voucher
 * table. Both LoadStock overloads stamp the same load date, time and loader "ZAV", so stored
 * batches differ only in network, batch, numbers and denominations.
 */
#include "AdminFixture.h"

#include "loading/VoucherPacking.h"
#include "platform/Passwords.h"
#include "printing/VoucherMarking.h"
#include "vouchers/VoucherSchema.h"

namespace lv::test {

void AdminFixture::AddAccount(const QString& name, const QString& desig) const
{
    // Every account added here gets the hash of "secret-1", so a test can log in as it or compare
    // StoredHash against it.
    db().exec(QStringLiteral("INSERT INTO tblusers (username, pasword, desig) VALUES (?, ?, ?)"),
              {name, HashPassword(QStringLiteral("secret-1")), desig});
}

QStringList AdminFixture::Accounts() const
{
    const ResultSet rs = db().query(QStringLiteral("SELECT username, desig FROM tblusers ORDER BY id"));
    QStringList out;
    for (int i = 0; i < rs.size(); ++i)
        out << rs.text(i, QStringLiteral("username")) + QLatin1Char('/') + rs.text(i, QStringLiteral("desig"));
    return out;
}

QString AdminFixture::StoredHash(const QString& name) const
{
    return db()
        .query(QStringLiteral("SELECT pasword FROM tblusers WHERE username = ?"), {name})
        .text(0, QStringLiteral("pasword"));
}

void AdminFixture::LoadStock(const QString& network, const QString& batch, qint64 from, qint64 to,
                             const QString& denom) const
{
    Transaction tx(db());
    VoucherPacker packer(db());
    // BeginLoadBatch must come before any PackVoucher and FinishLoadBatch after the last, and the
    // commit follows both.
    packer.BeginLoadBatch(
        {network, batch, QStringLiteral("05/03/2024"), QStringLiteral("10:11:12 AM"), QStringLiteral("ZAV")});
    // The range is inclusive, and from > to packs nothing. Serial and PIN come from batch and
    // number: batch "A1", n = 7 gives serial "SA1-7" and PIN "A1-PIN-7".
    for (qint64 n = from; n <= to; ++n)
        packer.PackVoucher(
            {QStringLiteral("S%1-%2").arg(batch).arg(n), QStringLiteral("%1-PIN-%2").arg(batch).arg(n), denom}, n);
    packer.FinishLoadBatch();
    tx.commit();
}

void AdminFixture::LoadStock(const QString& network, const QString& batch, const QStringList& denoms) const
{
    Transaction tx(db());
    VoucherPacker packer(db());
    packer.BeginLoadBatch(
        {network, batch, QStringLiteral("05/03/2024"), QStringLiteral("10:11:12 AM"), QStringLiteral("ZAV")});
    // Numbers start at 1 while the list starts at 0: denoms {"100", "200"} stores voucher 1 at 100
    // and voucher 2 at 200.
    for (int n = 1; n <= denoms.size(); ++n)
        packer.PackVoucher({QStringLiteral("S%1-%2").arg(batch).arg(n), QStringLiteral("%1-PIN-%2").arg(batch).arg(n),
                            denoms.at(n - 1)},
                           n);
    packer.FinishLoadBatch();
    tx.commit();
}

void AdminFixture::Print(const QString& network, const QString& batch, const QList<qint64>& numbers) const
{
    std::vector<printing::VoucherKey> keys;
    for (qint64 n : numbers) keys.push_back({network, batch, n});
    printing::MarkVouchersPrinted(db(), keys, QStringLiteral("ZAV"));
}

QStringList AdminFixture::Vouchers(const QString& table) const
{
    const VoucherTable t = FindVoucherTable(table);
    const ResultSet rs = db().query(QStringLiteral("SELECT * FROM %1").arg(t.name));
    QStringList out;
    for (int r = 0; r < rs.size(); ++r) {
        // A row holds t.slots vouchers, one per counta slot, and a counta of 0 or less is an empty
        // slot that is skipped.
        for (int k = 0; k < t.slots; ++k) {
            const qint64 n = rs.integer(r, SlotColumn(QStringLiteral("counta"), k));
            if (n <= 0) continue;
            // For example "AIRTEL/A1/3:Printed": network, batch, the slot's number and the slot's
            // own status.
            out << QStringLiteral("%1/%2/%3:%4")
                       .arg(rs.text(r, QStringLiteral("tnetwork")), rs.text(r, QStringLiteral("indexrt")))
                       .arg(n)
                       .arg(rs.text(r, SlotColumn(QStringLiteral("pstatus"), k)));
        }
    }
    // Sorting makes the list independent of row and slot order.
    out.sort();
    return out;
}

// Inclusive range of voucher numbers for Print; from > to gives an empty list.
QList<qint64> Numbers(qint64 from, qint64 to)
{
    QList<qint64> out;
    for (qint64 n = from; n <= to; ++n) out << n;
    return out;
}

}  // namespace lv::test
