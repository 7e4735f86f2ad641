/*
 * Answers the program's dialogs from queues that a test fills, and records every dialog in public
 * members that the test reads afterwards. Each kind of dialog takes from its own queue, front
 * first, so answers are used in the order they were queued. Ask goes through Message and then adds
 * the default button to the record Message has just pushed. A progress window hands back an object
 * that writes its steps into `progress` by index. ExpectScriptUsed checks at tear-down that every
 * queue was drained.
 */
#include "support/ScriptedInteraction.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

namespace lv::test {

namespace {
// The answer that ends a question without agreeing to anything.
MsgResult refusal(MsgButtons b)
{
    // The answer that agrees to nothing: an Ok-only box can only answer Ok, a YesNo box answers
    // No, and any box with Cancel answers Cancel.
    switch (b) {
    case MsgButtons::Ok:
        return MsgResult::Ok;
    case MsgButtons::OkCancel:
    case MsgButtons::YesNoCancel:
    case MsgButtons::RetryCancel:
        return MsgResult::Cancel;
    case MsgButtons::YesNo:
        return MsgResult::No;
    case MsgButtons::AbortRetryIgnore:
        return MsgResult::Abort;
    }
    // Reached only for a value outside the listed buttons.
    return MsgResult::Ok;
}
}  // namespace

MsgResult ScriptedInteraction::Message(const QString& text, MsgIcon icon, MsgButtons buttons, const QString& title,
                                       QWidget*)
{
    // Recorded before it is answered, so whileShown and a test that fails here both see it;
    // byDefault stays empty unless Ask fills it.
    shown.push_back({text, icon, buttons, title, std::nullopt});
    if (whileShown) whileShown(shown.back());
    // An Ok-only box takes nothing from `answers`, so a script never queues answers for plain
    // notices.
    if (buttons == MsgButtons::Ok) return MsgResult::Ok;
    if (answers.empty()) {
        // ADD_FAILURE marks the test failed but lets it run on, and the refusal lets the program
        // carry on as if the operator backed out.
        ADD_FAILURE() << "Unscripted question: " << text.toStdString();
        return refusal(buttons);
    }
    const MsgResult r = answers.front();
    answers.pop_front();
    return r;
}

MsgResult ScriptedInteraction::Ask(const QString& text, MsgIcon icon, MsgButtons buttons, MsgResult byDefault,
                                   const QString& title, QWidget* parent)
{
    const MsgResult answer = Message(text, icon, buttons, title, parent);
    // back() is the entry Message pushed just now; whileShown has already run by then and saw
    // byDefault still empty.
    shown.back().byDefault = byDefault;
    return answer;
}

void ScriptedInteraction::ExpectScriptUsed() const
{
    // The streamed text is built only when an expectation fails, so front() is read only on a
    // queue that still holds something.
    EXPECT_TRUE(answers.empty()) << answers.size() << " scripted answer(s) never asked for";
    EXPECT_TRUE(files.empty()) << "file never asked for: " << files.front().toStdString();
    EXPECT_TRUE(folders.empty()) << "folder never asked for: " << folders.front().toStdString();
    EXPECT_TRUE(previewOutcomes.empty()) << previewOutcomes.size() << " preview outcome(s) never used";
    EXPECT_TRUE(printChoices.empty()) << "printer choice never asked for: "
                                      << printChoices.front().printer.toStdString();
    // advance() resets cancelProgressAt once it presses Cancel, so a value still set means no
    // progress window reached that step.
    EXPECT_FALSE(cancelProgressAt) << "Cancel never pressed: no progress reached step " << *cancelProgressAt;
}

QString ScriptedInteraction::OpenFile(const QString&, const QString& filter, QWidget*, const QString& folder)
{
    // Filter and folder are recorded even when the dialog is cancelled.
    fileFilters << filter;
    fileFolders << folder;
    // An empty path is how a cancelled file dialog answers.
    if (files.empty()) return {};
    const QString f = files.front();
    files.pop_front();
    return f;
}

QString ScriptedInteraction::BrowseFolder(const QString&, QWidget*)
{
    if (folders.empty()) return {};
    const QString f = folders.front();
    folders.pop_front();
    return f;
}

void ScriptedInteraction::OpenInShell(const QString& target, std::function<void()> failed)
{
    opened << target;
    // The failure callback runs at once, before OpenInShell returns.
    if (openingFails && failed) failed();
}

void ScriptedInteraction::EndProgram(int code)
{
    // Only recorded: the test process keeps running.
    ended = true;
    endCode = code;
}

PreviewOutcome ScriptedInteraction::PreviewReport(const report::ReportRun& run, const RunExitRecord& handoff, QWidget*)
{
    previewed.push_back(run);
    // With nothing queued the preview is closed, and a Closed outcome never touches the hand-off.
    if (previewOutcomes.empty()) return PreviewOutcome::Closed;
    const PreviewOutcome o = previewOutcomes.front();
    previewOutcomes.pop_front();
    if (o == PreviewOutcome::Closed) return o;
    RunExit exit;
    exit.how = o;
    exit.target = o == PreviewOutcome::Printed ? QStringLiteral("scripted printer") : QStringLiteral("scripted.pdf");
    exit.caption = run.layout.caption;
    // Each hook is optional and runs in order: written down, claimed for a print only, file noted
    // for an export only, then told it left; the first hook that returns false turns the outcome
    // into Closed.
    if (handoff.writeDown && !handoff.writeDown(exit)) return PreviewOutcome::Closed;
    if (o == PreviewOutcome::Printed && handoff.claim && !handoff.claim()) return PreviewOutcome::Closed;
    // A scripted export writes no file: an empty one is what it noted.
    if (o == PreviewOutcome::Exported && handoff.fileWritten &&
        !handoff.fileWritten(0, QCryptographicHash::hash({}, QCryptographicHash::Sha256)))
        return PreviewOutcome::Closed;
    // Told it left with 0 as its second value.
    if (handoff.left) handoff.left(o, 0);
    return o;
}

std::optional<PrintChoice> ScriptedInteraction::ChoosePrinter(const PrintChoice& offered, const QStringList& printers,
                                                              QWidget*)
{
    printersOffered.push_back({offered, printers});
    // std::nullopt is the cancelled printer dialog.
    if (printChoices.empty()) return std::nullopt;
    const PrintChoice c = printChoices.front();
    printChoices.pop_front();
    return c;
}

std::unique_ptr<Progress> ScriptedInteraction::ShowProgress(const QString& title, const QString& label, qint64 total,
                                                            QWidget*)
{
    class Scripted : public Progress {
    public:
        // Keeps an index rather than a reference, because `progress` may grow and reallocate while
        // this window is still alive.
        Scripted(ScriptedInteraction& ui, std::size_t shown) : ui_(ui), shown_(shown) {}
        bool advance(qint64 done) override
        {
            ShownProgress& p = ui_.progress[shown_];
            p.steps.push_back(done);
            // Cancel is pressed once: with cancelProgressAt 3, advance(3) returns false and clears
            // the target, later steps of the same window keep returning false, and later windows
            // are not cancelled.
            if (!p.cancelled && ui_.cancelProgressAt && done >= *ui_.cancelProgressAt) {
                p.cancelled = true;
                ui_.cancelProgressAt.reset();
            }
            return !p.cancelled;
        }
        void waitFor(const QString& text, const std::function<void()>& work) override
        {
            ui_.progress[shown_].waits << text;
            // beforeWait runs first, then the work on the calling thread, so the wait is over when
            // waitFor returns.
            if (ui_.beforeWait) ui_.beforeWait();
            work();
        }

    private:
        ScriptedInteraction& ui_;
        std::size_t shown_;
    };
    // Starts with no steps, no waits and not cancelled.
    progress.push_back({title, label, total, {}, {}, false});
    return std::make_unique<Scripted>(*this, progress.size() - 1);
}

QStringList ScriptedInteraction::texts() const
{
    QStringList out;
    for (const auto& m : shown) out << m.text;
    return out;
}

}  // namespace lv::test
