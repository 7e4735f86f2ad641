#pragma once
// Reaching a window that a blocking call (exec()) shows, the way the program
// opens it: `drive` runs inside that window's modal loop.
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <functional>

namespace lv::test {

// Once the next modal loop runs, hands the visible top-level window of type W
// (nullptr when there is none) to `drive`. A dialog that `drive` leaves open
// is closed afterwards, so the blocking call always returns.
template <typename W>
void WhenShown(std::function<void(W*)> drive)
{
    QTimer::singleShot(0, [drive = std::move(drive)] {
        QPointer<W> found;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* w = qobject_cast<W*>(top); w && w->isVisible()) found = w;
        }
        drive(found.data());
        if (found && found->isVisible())
            if (auto* dialog = qobject_cast<QDialog*>(found.data())) dialog->done(QDialog::Rejected);
    });
}

}  // namespace lv::test
