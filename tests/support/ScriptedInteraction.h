#pragma once
#include "platform/Interaction.h"
#include "platform/report/ReportModel.h"
#include "printing/RunExitRecord.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lv::test {

struct ShownMessage {
    QString text;
    MsgIcon icon;
    MsgButtons buttons;
    QString title;
    std::optional<MsgResult> byDefault;  // the button Enter presses, when the question names one
};

// A progress window as it was shown: what it counted and how far it got.
struct ShownProgress {
    QString title;
    QString label;
    qint64 total = 0;
    std::vector<qint64> steps;  // every step told, in order
    QStringList waits;          // what it waited for, without Cancel
    bool cancelled = false;
};

// Answers the program's questions from a script and records what was shown.
// A message box with only "OK" needs no answer and takes none from the
// script; any other message box takes the next queued answer, and one that
// finds none fails the test (a question nobody expected). A file or folder
// dialog with no choice queued is cancelled, a preview with no outcome
// queued is closed.
class ScriptedInteraction : public Interaction, public RunPreviews {
public:
    MsgResult Message(const QString& text, MsgIcon icon, MsgButtons buttons, const QString& title,
                      QWidget* parent) override;
    // Records the default button, then answers as Message.
    MsgResult Ask(const QString& text, MsgIcon icon, MsgButtons buttons, MsgResult byDefault, const QString& title,
                  QWidget* parent) override;
    QString OpenFile(const QString& title, const QString& filter, QWidget* parent, const QString& folder) override;
    QString BrowseFolder(const QString& title, QWidget* parent) override;
    // Records the target; fails it when `openingFails` is set.
    void OpenInShell(const QString& target, std::function<void()> failed) override;
    void EndProgram(int code) override;
    // Records the run and answers with the next queued outcome (Closed when
    // none). A printed or exported run goes through the hand-off first, as
    // the preview's does while it is open: written down, claimed (an export's
    // file noted as empty), then told it left; a run the hand-off refuses to let
    // go comes back Closed.
    PreviewOutcome PreviewReport(const report::ReportRun& run, const RunExitRecord& handoff, QWidget* parent) override;
    // Records what was offered and answers with the next queued choice
    // (cancelled when none).
    std::optional<PrintChoice> ChoosePrinter(const PrintChoice& offered, const QStringList& printers,
                                             QWidget* parent) override;
    // Records every step; Cancel is pressed once, when a step reaches
    // `cancelProgressAt`. Waits run their work on this thread.
    std::unique_ptr<Progress> ShowProgress(const QString& title, const QString& label, qint64 total,
                                           QWidget* parent) override;

    void AnswerNext(MsgResult answer) { answers.push_back(answer); }
    void ChooseFile(const QString& path) { files.push_back(path); }
    void ChooseFolder(const QString& path) { folders.push_back(path); }
    void PreviewThen(PreviewOutcome outcome) { previewOutcomes.push_back(outcome); }
    void PrintOn(const PrintChoice& choice) { printChoices.push_back(choice); }

    // Fails the test for every queued answer, choice or outcome nobody asked
    // for: a script that names the wrong dialog must not pass. The fixture
    // calls it at tear-down.
    void ExpectScriptUsed() const;

    // The texts of every message shown so far, in order.
    QStringList texts() const;
    const ShownMessage& last() const { return shown.back(); }

    std::deque<MsgResult> answers;
    std::deque<QString> files;
    std::deque<QString> folders;
    std::vector<ShownMessage> shown;
    std::deque<PreviewOutcome> previewOutcomes;
    std::vector<report::ReportRun> previewed;
    std::deque<PrintChoice> printChoices;
    std::vector<std::pair<PrintChoice, QStringList>> printersOffered;
    std::vector<ShownProgress> progress;
    std::optional<qint64> cancelProgressAt;
    std::function<void()> beforeWait;  // runs as a wait begins, before its work
    // Runs while a message is shown, before it is answered: what the operator
    // meets in the meantime.
    std::function<void(const ShownMessage&)> whileShown;
    QStringList fileFilters;
    QStringList fileFolders;  // the folder each file dialog opened in
    QStringList opened;
    bool openingFails = false;
    bool ended = false;
    int endCode = -1;
};

}  // namespace lv::test
