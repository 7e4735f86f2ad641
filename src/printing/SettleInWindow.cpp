#include "printing/SettleInWindow.h"

#include "platform/Interaction.h"

#include <QApplication>
#include <QDebug>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <optional>
#include <QtConcurrent/QtConcurrentRun>

namespace lv::printing {

namespace {

// One settling at a time: a window's settling waits in an event loop, in
// which another window's activation could start one of its own.
bool settling = false;
// A look again under way, on a worker.
bool lookingAgain = false;

// Nothing over the window: no run of its own is leaving, no question is open.
bool Undisturbed(QWidget* window)
{
    const QWidget* modal = QApplication::activeModalWidget();
    return window->isVisible() && (!modal || modal == window) && !settling;
}

// Runs `look` on a worker thread, the window locked and painting meanwhile;
// nothing when it took longer than kSettleWaitMs.
template <typename Result>
std::optional<Result> WhileWaiting(QWidget* window, std::function<Result()> look)
{
    QPointer<QWidget> locked = window && window->isEnabled() ? window : nullptr;
    if (locked) locked->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The worker asks the print system this thread asks.
    const QByteArray server = print::PrintSystemInUse();
    QFutureWatcher<Result> watcher;
    QEventLoop wait;
    QObject::connect(&watcher, &QFutureWatcher<Result>::finished, &wait, &QEventLoop::quit);
    QTimer::singleShot(kSettleWaitMs, &wait, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run([look = std::move(look), server] {
        print::UsePrintSystem(server);
        return look();
    }));
    if (!watcher.isFinished()) wait.exec();
    QApplication::restoreOverrideCursor();
    if (locked) locked->setEnabled(true);
    // A worker still waiting is left to finish on its own; what it finds is not wanted any more.
    if (watcher.isFinished()) return watcher.result();
    return std::nullopt;
}

QString NoAnswerWithin() { return QStringLiteral("no answer within %1 seconds").arg(kSettleWaitMs / 1000); }

}  // namespace

Settled SettleOpenRunsIn(QWidget* window, Database& db, const QString& title, const NoteScope& scope)
{
    if (settling) return {};
    settling = true;
    Settled settled;
    try {
        const std::vector<OpenNote> notes = OpenNotes(db, scope);
        if (!notes.empty()) {
            const std::vector<Finding> findings =
                WhileWaiting<std::vector<Finding>>(window, [notes] { return LookOutside(notes); })
                    .value_or(NotLookedAt(notes, NoAnswerWithin()));
            // A stray Enter decides nothing: every question defaults to the answer that changes nothing.
            const AskOperator ask = [&](const OpenNote& note, const Finding& found) {
                switch (Ask(QuestionText(note, found), MsgIcon::Question, title, MsgButtons::YesNoCancel,
                            MsgResult::Cancel, window)) {
                case MsgResult::Yes:
                    return Answer::CameOut;
                case MsgResult::No:
                    if (!MayStillPrint(found)) return Answer::DidNotComeOut;
                    return Ask(ReleaseAnywayText(note, found), MsgIcon::Exclamation, title, MsgButtons::YesNo, MsgResult::No,
                               window) == MsgResult::Yes
                               ? Answer::ReleaseAnyway
                               : Answer::Later;
                default:
                    return Answer::Later;
                }
            };
            // Looked at once more just before a release, off this thread too.
            const LookAgainFn lookAgain = [&](const OpenNote& note) {
                return WhileWaiting<Finding>(window, [note] { return LookAgain(note); })
                    .value_or(Finding{note.toFile ? Found::FolderGone : Found::PrintSystemAway, {}, NoAnswerWithin()});
            };
            settled = ApplyFindings(db, notes, findings, ask, lookAgain);
        }
    } catch (const DbError& e) {
        qWarning().noquote() << "Print runs left open could not be settled now:" << e.description();
    }
    settling = false;
    const QString told = ToldText(settled);
    if (!told.isEmpty()) Msg(told, MsgIcon::Information, title, MsgButtons::Ok, window);
    return settled;
}

void KeepSettling(QWidget* window, std::function<Database*()> db, const QString& title,
                  std::function<NoteScope()> scope, std::function<void()> settledSome)
{
    auto* timer = new QTimer(window);
    timer->setObjectName(QStringLiteral("settleAgain"));
    timer->setInterval(kSettleAgainMs);
    QObject::connect(timer, &QTimer::timeout, window, [=] {
        if (lookingAgain || !Undisturbed(window)) return;
        Database* database = db();
        if (!database) return;
        std::vector<OpenNote> notes;
        try {
            notes = OpenNotes(*database, scope());
        } catch (const DbError& e) {
            qWarning().noquote() << "Print runs left open could not be looked at now:" << e.description();
            return;
        }
        if (notes.empty()) return;
        lookingAgain = true;
        const QByteArray server = print::PrintSystemInUse();
        auto* watcher = new QFutureWatcher<std::vector<Finding>>(window);
        // Also when the window goes first: its worker is left to finish on its own.
        QObject::connect(watcher, &QObject::destroyed, [] { lookingAgain = false; });
        QObject::connect(watcher, &QFutureWatcher<std::vector<Finding>>::finished, window, [=] {
            watcher->deleteLater();
            Database* database = db();
            // Something began meanwhile that what was found could overtake.
            if (!database || !Undisturbed(window)) return;
            Settled settled;
            settling = true;
            try {
                settled = ApplyFindings(*database, notes, watcher->result(), {}, {});
            } catch (const DbError& e) {
                qWarning().noquote() << "Print runs left open could not be settled now:" << e.description();
            }
            settling = false;
            const QString told = ToldText(settled);
            if (told.isEmpty()) return;
            Msg(told, MsgIcon::Information, title, MsgButtons::Ok, window);
            if (settledSome) settledSome();
        });
        watcher->setFuture(QtConcurrent::run([notes, server] {
            print::UsePrintSystem(server);
            return LookOutside(notes);
        }));
    });
    timer->start();
}

}  // namespace lv::printing
