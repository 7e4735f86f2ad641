#include "printing/SettleInWindow.h"

#include "platform/Database.h"
#include "platform/Interaction.h"

#include <QApplication>
#include <QDebug>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <optional>
#include <set>
#include <utility>
#include <QtConcurrent/QtConcurrentRun>

namespace lv::printing {

namespace {

// One settling at a time: a window's settling waits in an event loop, in
// which another window's activation could start one of its own.
bool settling = false;
// A look again under way, on a worker.
bool lookingAgain = false;
// Runs the operator was told another copy is at work on: asked about again
// once that copy has ended.
std::set<std::pair<QString, qint64>> promised;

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
        const EngineThreadUse engineUse;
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

// What a look on a worker brings back.
struct Look {
    QStringList own;  // what this copy's keeper did about its runs
    std::vector<OpenNote> notes;
    std::vector<Finding> findings;
};

}  // namespace

Settled SettleOpenRunsIn(QWidget* window, Database& db, const QString& title, const NoteScope& scope)
{
    if (settling) return {};
    settling = true;
    Settled settled;
    const LeasePlace place = LeasePlaceOf(db);
    try {
        // This copy's own runs first: a record the database refused is made now, if it can be.
        const QStringList own =
            HoldsRuns(place.path)
                ? OwnRunsText(WhileWaiting<std::vector<OwnRunDone>>(window, [place] { return FinishOwnRuns(place); })
                                  .value_or(std::vector<OwnRunDone>{}))
                : QStringList();
        const std::vector<OpenNote> notes = OpenNotes(db, scope);
        if (!notes.empty()) {
            const std::vector<Finding> findings = WhileWaiting<std::vector<Finding>>(window, [notes, place] {
                                                      return LookOutside(notes, place);
                                                  }).value_or(NotLookedAt(notes, place, NoAnswerWithin()));
            // A stray Enter decides nothing: every question defaults to the answer that changes nothing.
            const AskOperator ask = [&](const OpenNote& note, const Finding& found) {
                switch (Ask(QuestionText(note, found), MsgIcon::Question, title, MsgButtons::YesNoCancel,
                            MsgResult::Cancel, window)) {
                case MsgResult::Yes:
                    return Answer::CameOut;
                case MsgResult::No:
                    if (!MayStillPrint(found)) return Answer::DidNotComeOut;
                    return Ask(ReleaseAnywayText(note, found), MsgIcon::Exclamation, title, MsgButtons::YesNo,
                               MsgResult::No, window) == MsgResult::Yes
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
            for (const qint64 id : settled.leftIds) promised.insert({place.path, id});
            // What the runs released now left in their print systems (held jobs) goes at once.
            if (settled.released) {
                const std::vector<OpenNote> released = ReleasedPrintRuns(db);
                if (!released.empty())
                    if (const auto tidied = WhileWaiting<std::vector<Finding>>(
                            window, [released, place] { return LookOutside(released, place); }))
                        ApplyFindings(db, released, *tidied);
            }
        }
        settled.told = own + settled.told;
    } catch (const DbError& e) {
        qWarning().noquote() << "Print runs left open could not be settled now:" << e.description();
    }
    settling = false;
    const QString told = ToldText(settled, true);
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
        const LeasePlace place = LeasePlaceOf(*database);
        try {
            notes = OpenNotes(*database, scope());
        } catch (const DbError& e) {
            qWarning().noquote() << "Print runs left open could not be looked at now:" << e.description();
            return;
        }
        if (notes.empty() && !HoldsRuns(place.path)) return;
        lookingAgain = true;
        const QByteArray server = print::PrintSystemInUse();
        auto* watcher = new QFutureWatcher<Look>(window);
        // Also when the window goes first: its worker is left to finish on its own.
        QObject::connect(watcher, &QObject::destroyed, [] { lookingAgain = false; });
        QObject::connect(watcher, &QFutureWatcher<Look>::finished, window, [=] {
            watcher->deleteLater();
            Database* database = db();
            // Something began meanwhile that what was found could overtake.
            if (!database || !Undisturbed(window)) return;
            const Look look = watcher->result();
            Settled settled;
            settling = true;
            try {
                settled = ApplyFindings(*database, look.notes, look.findings, {}, {});
            } catch (const DbError& e) {
                qWarning().noquote() << "Print runs left open could not be settled now:" << e.description();
            }
            settling = false;
            settled.told = look.own + settled.told;
            // A run the operator was told another copy is at work on, whose copy has ended since.
            bool askNow = false;
            for (size_t i = 0; i < look.notes.size() && i < look.findings.size(); ++i) {
                const Found what = look.findings[i].what;
                const bool leftToOther =
                    what == Found::WriterAtWork || what == Found::WriterNotKnown || what == Found::ThisCopyAtWork;
                if (!leftToOther && promised.erase({place.path, look.notes[i].id})) askNow = true;
            }
            const QString told = ToldText(settled);
            if (!told.isEmpty()) Msg(told, MsgIcon::Information, title, MsgButtons::Ok, window);
            if (askNow) SettleOpenRunsIn(window, *database, title, scope());
            if ((!told.isEmpty() || askNow) && settledSome) settledSome();
        });
        watcher->setFuture(QtConcurrent::run([notes, place, server] {
            const EngineThreadUse engineUse;
            print::UsePrintSystem(server);
            Look look;
            look.own = OwnRunsText(FinishOwnRuns(place));
            look.notes = notes;
            look.findings = LookOutside(notes, place);
            return look;
        }));
    });
    timer->start();
}

}  // namespace lv::printing
