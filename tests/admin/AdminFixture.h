#pragma once
// A program folder for the administration tests: staff accounts, and voucher
// stock stored and printed the way loading and printing store and mark it.
#include "support/ProgramFixture.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace lv::test {

class AdminFixture : public ProgramFixture {
protected:
    // Adds an account directly (password "secret-1").
    void AddAccount(const QString& name, const QString& desig) const;
    // user name/desig of every account, in table order.
    QStringList Accounts() const;
    QString StoredHash(const QString& name) const;

    // Stores vouchers from..to of a batch in all three tables, as a load does.
    void LoadStock(const QString& network, const QString& batch, qint64 from, qint64 to,
                   const QString& denom = QStringLiteral("100")) const;
    // Stores a batch whose vouchers 1, 2, ... carry these denominations, as a
    // load of a file of mixed amounts does.
    void LoadStock(const QString& network, const QString& batch, const QStringList& denoms) const;
    // Marks the vouchers printed in every table, as a finished print run does.
    void Print(const QString& network, const QString& batch, const QList<qint64>& numbers) const;
    // Every voucher a table holds, "network/batch/number:status", sorted.
    QStringList Vouchers(const QString& table) const;
};

QList<qint64> Numbers(qint64 from, qint64 to);

}  // namespace lv::test
