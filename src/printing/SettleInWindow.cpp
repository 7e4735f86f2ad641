#include "printing/SettleInWindow.h"

#include "platform/Interaction.h"

#include <QApplication>
#include <QDebug>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

namespace lv::printing {

namespace {

// One settling at a time: a window's settling waits in an event loop, in
// which another window's activation could start one of its own.
bool settling = false;

// Looks outside on a worker thread, the window locked and painting meanwhile.
std::vector<Finding> LookOutsideWhileWaiting(QWidget* window, const std::vector<OpenNote>& notes)
{
    QPointer<QWidget> locked = window && window->isEnabled() ? window : nullptr;
    if (locked) locked->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The worker asks the print system this thread asks.
    const QByteArray server = print::PrintSystemInUse();
    QFutureWatcher<std::vector<Finding>> watcher;
    QEventLoop wait;
    QObject::connect(&watcher, &QFutureWatcher<std::vector<Finding>>::finished, &wait, &QEventLoop::quit);
    QTimer::singleShot(kSettleWaitMs, &wait, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run([notes, server] {
        print::UsePrintSystem(server);
        return LookOutside(notes);
    }));
    if (!watcher.isFinished()) wait.exec();
    QApplication::restoreOverrideCursor();
    if (locked) locked->setEnabled(true);
    // A worker still waiting is left to finish on its own; what it finds is not wanted any more.
    if (watcher.isFinished()) return watcher.result();
    return NotLookedAt(notes, QStringLiteral("no answer within %1 seconds").arg(kSettleWaitMs / 1000));
}

}  // namespace

Settled SettleOpenRunsIn(QWidget* window, Database& db, const QString& title, const NoteScope& scope)
{
    if (settling) return {};
    settling = true;
    Settled settled;
    try {
        const std::vector<OpenNote> notes = OpenNotes(db, scope);
        if (!notes.empty()) {
            const std::vector<Finding> findings = LookOutsideWhileWaiting(window, notes);
            const AskOperator ask = [&](const OpenNote& note, const Finding& found) {
                switch (Msg(QuestionText(note, found), MsgIcon::Question, title, MsgButtons::YesNoCancel, window)) {
                case MsgResult::Yes:
                    return Answer::CameOut;
                case MsgResult::No:
                    return Answer::DidNotComeOut;
                default:
                    return Answer::Later;
                }
            };
            settled = ApplyFindings(db, notes, findings, ask);
        }
    } catch (const DbError& e) {
        qWarning().noquote() << "Print runs left open could not be settled now:" << e.description();
    }
    settling = false;
    const QString told = ToldText(settled);
    if (!told.isEmpty()) Msg(told, MsgIcon::Information, title, MsgButtons::Ok, window);
    return settled;
}

}  // namespace lv::printing
