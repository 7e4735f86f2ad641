#pragma once
// What a print run and whoever shows it tell each other while the run leaves
// the program: where it goes, the note written before it goes, and whether
// it went. No widgets.
#include <QByteArray>
#include <QString>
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
// The document of a print job while it is handed over, in the program's own
// folder: kJobFilePrefix, six characters, kJobFileSuffix.
inline const QString kJobFilePrefix = QStringLiteral(".larkvane-job-");
inline const QString kJobFileSuffix = QStringLiteral(".pdf");

// Where a run shown in the preview is about to go.
struct RunExit {
    PreviewOutcome how = PreviewOutcome::Printed;  // Printed: to the print system; Exported: into a file
    QString target;                                // the queue, or the file's full path
    QString staging;                               // a file: where it is written before it takes its name
    QString caption;                               // the run's own name (the preview's title)
    // A print run: the print system the queue belongs to (as libcups names
    // it here), and whether its job is sent held, to print only once the
    // run is confirmed with it (`sent`).
    QString printSystem;
    bool jobHeld = false;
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

// What the hand-off answers just before a written-down run leaves.
struct Claimed {
    bool go = false;  // it may leave now
    // Nor can it ever: another copy settled it meanwhile, so its preview closes.
    bool runGone = false;
    // The database refused the claim of a held job (`sent`): its words, not
    // yet told, for the job is still to be taken back.
    QString why;
    explicit operator bool() const { return go; }
};

// Whoever shows a run keeps its record across the moment it leaves the
// program, so that a crash, a power cut or a locked database at any step
// leaves every voucher either recorded as gone or still offered, never both.
// A callback left empty keeps no record: the run leaves under its caption.
struct RunExitRecord {
    // Before anything leaves: writes the run down and gives the name to send
    // it under.
    std::function<WrittenDown(const RunExit&)> writeDown = {};
    // Just before a print run's job is sent: claims the run written down for
    // its hand-over. False means it must not leave; the operator has been told why.
    std::function<Claimed()> claim = {};
    // A print run's job, sent held, is in the print system as `jobId`: the
    // run is claimed once more with it. Only then may the job be let print;
    // when not, it must be cancelled (the operator has been told why).
    std::function<Claimed(int jobId)> sent = {};
    // A file run's whole file is written under its private name: its size and
    // SHA-256 digest are noted, and the run claimed, before it takes the
    // chosen name. False means it must not take it; the operator has been
    // told why.
    std::function<Claimed(qint64 size, const QByteArray& sha256)> fileWritten = {};
    // It left (the print system took the job, or the file has its name):
    // record it. `jobId` is the print system's id, 0 for a file.
    std::function<void(PreviewOutcome how, int jobId)> left = {};
    // It did not leave after all, though it was written down.
    std::function<void()> stayed = {};
    // Whether it left is not known (the print system did not answer): it
    // stays written down, to be settled.
    std::function<void()> unknown = {};
    // A print run's held job was cancelled, after its claim with it (`sent`)
    // failed: nothing of it printed.
    std::function<void()> jobCancelled = {};
    // The run re-prints its vouchers: what the operator is told of them
    // names re-printing and its window.
    bool reprint = false;
};

// Shows runs in the preview: the preview window (RunPreview), or a test's
// answers.
class RunPreviews {
public:
    virtual ~RunPreviews() = default;
    // Shows a run in the preview, modally; the run leaves through `handoff`.
    // Says whether it was printed or exported before the preview closed.
    virtual PreviewOutcome PreviewReport(const report::ReportRun& run, const RunExitRecord& handoff,
                                         QWidget* parent = nullptr) = 0;
};

}  // namespace lv
