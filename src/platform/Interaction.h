#pragma once
// Everything that asks the operator something, opens something outside the
// program or ends it goes through here, so tests can answer it.
#include <QByteArray>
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

// The private file a file run is written into beside the chosen file, before
// it takes the chosen name: kStagingPrefix, six characters, kStagingSuffix.
inline const QString kStagingPrefix = QStringLiteral(".larkvane-");
inline const QString kStagingSuffix = QStringLiteral(".part");

// Where a run shown in the preview is about to go.
struct RunExit {
    PreviewOutcome how = PreviewOutcome::Printed;  // Printed: to the print system; Exported: into a file
    QString target;                                // the queue, or the file's full path
    QString staging;                               // a file: where it is written before it takes its name
    QString caption;                               // the run's own name (the preview's title)
};

// What the hand-off answers before a run leaves.
struct WrittenDown {
    // The name to send it under (a print job's name, unique to this run).
    // Nothing means it must not leave; the operator has been told why.
    std::optional<QString> jobName;
    // Nor can it ever: what it shows is no longer the database's to send
    // (another copy printed or holds some of it), so its preview closes.
    bool runGone = false;
    explicit operator bool() const { return jobName.has_value(); }
};

// Whoever shows a run keeps its record across the moment it leaves the
// program, so that a crash, a power cut or a locked database at any step
// leaves every voucher either recorded as gone or still offered, never both.
// A callback left empty keeps no record: the run leaves under its caption.
struct RunHandoff {
    // Before anything leaves: writes the run down and gives the name to send
    // it under.
    std::function<WrittenDown(const RunExit&)> writeDown = {};
    // A file run's whole file is written under its private name: its size and
    // SHA-256 digest are noted before it takes the chosen name. False means it
    // must not take it; the operator has been told why.
    std::function<bool(qint64 size, const QByteArray& sha256)> fileWritten = {};
    // It left (the print system took the job, or the file has its name):
    // record it. `jobId` is the print system's id, 0 for a file.
    std::function<void(PreviewOutcome how, int jobId)> left = {};
    // It did not leave after all, though it was written down.
    std::function<void()> stayed = {};
};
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
    // Opens a document or web address with the desktop's opener. `failed`
    // (when given) runs on this thread if it could not be opened: at once when
    // no opener can be started, or when the opener gives up because it found
    // no program for the target, which may be a moment later.
    virtual void OpenInShell(const QString& target, std::function<void()> failed) = 0;
    // Ends the program: no window is asked. A load running on a worker thread
    // is waited for first, so it is stored whole rather than lost.
    virtual void EndProgram(int code = 0) = 0;
    // Shows a run in the preview, modally; the run leaves through `handoff`.
    // Says whether it was printed or exported before the preview closed.
    virtual PreviewOutcome PreviewReport(const report::ReportRun& run, const RunHandoff& handoff,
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
