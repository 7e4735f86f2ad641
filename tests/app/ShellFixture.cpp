#include "ShellFixture.h"

#include "app/MainWindowOpeners.h"
#include "app/Startup.h"
#include "session/Shared.h"
#include "support/VoucherRows.h"
#include "vouchers/VoucherSchema.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QMenu>
#include <QPointer>

namespace lv::test {

void ShellFixture::SetUp()
{
    ProgramFixture::SetUp();
    // The start-up's tests put into the program folder what each needs.
    QDir(file(QStringLiteral("tools"))).removeRecursively();
    // The program's shell lives on the program-wide connection and login.
    useSharedConnection();
    // No one is logged in until a test logs in or says who is.
    LoggedInUser.clear();
    LoggedInDesig.clear();
    // Tests choose which windows exist; none of the program's is opened for real.
    Openers() = MainWindowOpeners{};
}

void ShellFixture::TearDown()
{
    // Windows with a parent (the login, menus) go with it.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != SkinWindow() && !w->parentWidget()) windows << w;
    for (const auto& w : windows) delete w.data();
    settle();
    Openers() = MainWindowOpeners{};
    ProgramFixture::TearDown();
}

QStringList ShellFixture::shownWindows() const
{
    QStringList names;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->objectName().isEmpty() && !qobject_cast<QMenu*>(w)) names << w->objectName();
    names.sort();
    return names;
}

void ShellFixture::addAgreement() const
{
    db().exec(QStringLiteral("INSERT INTO Vorna (stat_agree) VALUES ('Agreed')"));
}

void ShellFixture::settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

void InsertPinRow(Database& db, const PinRow& r)
{
    auto slot = [&](qint64 n, const QVariant& status) {
        SlotValues s;
        s.number = n;
        s.pin = QStringLiteral("1234-5678-%1").arg(n);
        s.serial = QStringLiteral("SN%1").arg(n);
        s.status = status;
        return s;
    };
    std::vector<SlotValues> slots{slot(r.counta, r.pstatus)};
    if (r.counta1 != 0) slots.push_back(slot(r.counta1, r.pstatus1));
    const qint64 id = WriteVoucherRow(db, MainVoucherTable(), {r.network, r.indexrt, r.lstatus}, slots);
    if (r.counta1 == 0 && !r.pstatus1.isNull())
        db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE id = ?")
                    .arg(MainVoucherTable().name, SlotColumn(QStringLiteral("pstatus"), 1)),
                {r.pstatus1, id});
}

void InsertBatch(Database& db, const QString& network, const QString& indexrt, const QString& lstatus, int vouchers,
                 int printedUpTo)
{
    for (int a = 1; a <= vouchers; a += 2) {
        const bool printed = a <= printedUpTo;
        const QString status = printed ? stored::kPrinted : stored::kUnused;
        const bool hasSecond = a + 1 <= vouchers;
        // Printing marks pstatus1 even where slot 1 is empty.
        InsertPinRow(db, {network, indexrt, lstatus, a, status, hasSecond ? a + 1 : 0,
                          hasSecond || printed ? QVariant(status) : QVariant()});
    }
}

}  // namespace lv::test
