#pragma once
#include "support/ProgramFixture.h"

#include <QApplication>
#include <QWidget>

namespace lv::test {

// A program folder plus clean-up of every window a test opened.
class ShellFixture : public ProgramFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The visible top-level window of that class and name, or null.
    template <class T>
    T* shown(const char* name) const
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() == QLatin1String(name))
                if (auto* t = qobject_cast<T*>(w)) return t;
        return nullptr;
    }
    // Every visible top-level window by name, for the start-up road.
    QStringList shownWindows() const;

    void addAgreement() const;
    // Runs deferred deletions so closed windows are really gone.
    static void settle();
};

// One LoadedPin row; an empty slot 1 is written as packing leaves it.
struct PinRow {
    QString network;
    QString indexrt;
    QString lstatus;
    qint64 counta;
    QString pstatus;
    qint64 counta1;     // 0: slot 1 empty
    QVariant pstatus1;  // null for an empty slot 1 not yet printed
};
void InsertPinRow(Database& db, const PinRow& row);
// A batch of `vouchers` packed two to a row, rows printed whole (both status
// columns, as printing marks them) while their first running number is at
// most `printedUpTo`.
void InsertBatch(Database& db, const QString& network, const QString& indexrt, const QString& lstatus, int vouchers,
                 int printedUpTo);

}  // namespace lv::test
