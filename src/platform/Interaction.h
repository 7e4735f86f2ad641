#pragma once
// Everything that asks the operator something, opens something outside the
// program or ends it goes through here, so tests can answer it.
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace lv {

namespace report {
struct ReportRun;
}

// What became of a run shown in the preview.
enum class PreviewOutcome { Closed, Printed, Exported };

// Called once, the moment a run shown in the preview has left the program
// (the print system took it as a job, or its PDF file is whole), while the
// preview is still open: the caller records the run there and then.
using RunLeft = std::function<void(PreviewOutcome)>;

// Where a run is printed: the queue and the paper, and nothing else.
struct PrintChoice {
    QString printer;
    QPageSize paper = QPageSize(QPageSize::A4);
};

enum class MsgIcon { None, Information, Exclamation, Critical, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MsgResult { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

class Interaction {
public:
    virtual ~Interaction() = default;

    // Text may hold "\r\n" line breaks as the program writes them.
    virtual MsgResult Message(const QString& text, MsgIcon icon, MsgButtons buttons, const QString& title,
                              QWidget* parent = nullptr) = 0;
    // The chosen file's full path, or an empty text when cancelled. The
    // dialog opens in `folder` when one is given.
    virtual QString OpenFile(const QString& title, const QString& filter, QWidget* parent = nullptr,
                             const QString& folder = QString()) = 0;
    // The chosen folder, or an empty text when cancelled.
    virtual QString BrowseFolder(const QString& title, QWidget* parent = nullptr) = 0;
    // Opens a document or web address; failures are swallowed.
    virtual void OpenInShell(const QString& target) = 0;
    // Ends the program: no window is asked. A load running on a worker thread
    // is waited for first, so it is stored whole rather than lost.
    virtual void EndProgram(int code = 0) = 0;
    // Shows a run in the preview, modally; `left` runs as soon as the run was
    // printed or exported. Says which of the two happened before it closed.
    virtual PreviewOutcome PreviewReport(const report::ReportRun& run, const RunLeft& left,
                                         QWidget* parent = nullptr) = 0;
    // Asks for the printer (one of `printers`) and the paper, offering
    // `offered` first; nothing when cancelled.
    virtual std::optional<PrintChoice> ChoosePrinter(const PrintChoice& offered, const QStringList& printers,
                                                     QWidget* parent = nullptr) = 0;
};

Interaction& Ui();
// Installs the service (production or a test's); the caller keeps ownership.
void SetInteraction(Interaction* service);

inline MsgResult Msg(const QString& text, MsgIcon icon, const QString& title, MsgButtons buttons = MsgButtons::Ok,
                     QWidget* parent = nullptr)
{
    return Ui().Message(text, icon, buttons, title, parent);
}

}  // namespace lv
