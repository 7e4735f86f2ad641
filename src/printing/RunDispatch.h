#pragma once
// A run shown in the preview leaving the program, whole and once: printed as
// one job on a queue of the print system, or exported into one file. Its
// hand-off writes it down before anything leaves, claims it just before the
// job is sent or the file takes its name, and records it the moment it has
// left. No widgets: the preview window calls it, and tests drive it without
// a screen.
#include "platform/Interaction.h"
#include "platform/report/PageRenderer.h"
#include "printing/RunExitRecord.h"

#include <QPageSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace lv::printing {

class RunDispatch {
public:
    // `run` must outlive it. Its messages and progress windows are titled
    // `title` and open over `parent`.
    RunDispatch(const report::ReportRun& run, RunExitRecord handoff, QString title, QWidget* parent = nullptr);

    enum class Sent {
        Left,       // printed (the print system took the job) or exported (the file has its name), and handed to
                    // the hand-off's `left`
        Failed,     // an export whose file could not be written: exportError() says why; nothing was told
        Refused,    // nothing left: the operator has been told why, or chose not to go on
        Cancelled,  // the operator cancelled while the pages were written: nothing left, nothing written down
        Unknown,    // the print system did not answer: whether it took the job is not known, so the run stays
                    // written down to be settled; told
        Gone,       // nothing left, nor can it ever: its vouchers are no longer the database's to send (told)
    };

    // The Print command once the printer and paper are chosen: names a queue
    // that is gone, refuses jobs or is stopped (asking whether to print
    // anyway), refuses a pre-printed run the printer cannot print at its own
    // positions, has the run written down, then submits the whole run as one
    // PDF job under the name the hand-off gave. Left only when the print
    // system answered with a job id, or, when it fell silent, once it names
    // the job when asked again; a job it cannot name is Unknown. The pages
    // are written under a progress window whose Cancel sends nothing and
    // writes nothing down.
    Sent print(const PrintChoice& choice);
    // Writes the run as PDF on `paper` into a private file beside `path`,
    // written down, synced, then renamed to `path`: Left once the file has
    // its name. The caller has checked that a pre-printed run fits the
    // sheet. Cancel leaves no file under either name and the run as it was.
    Sent exportTo(const QString& path, const QPageSize& paper);

    // Told first when the run has left, before the hand-off records it: the
    // preview shows where it went.
    std::function<void(PreviewOutcome how, int jobId)> leaving;

    // The print system's id of the job that carried the run; 0 when none.
    int jobId() const { return jobId_; }
    // The system's reason the last export could not be written; empty when it gave none.
    QString exportError() const { return exportError_; }

    // A plain-paper run always fits (it is fitted); a pre-printed one only
    // when its fullest page lies inside `reachable` (twips) at its own positions.
    bool fitsOwnPositions(const QRectF& reachable) const;

private:
    std::unique_ptr<Progress> showProgress() const;
    void tell(const QString& text, MsgIcon icon = MsgIcon::Critical) const;
    // Asks the hand-off to write the run down: the name to send it under, or
    // nothing when it must not leave (`gone`: nor ever).
    std::optional<QString> writeDown(const RunExit& exit, bool& gone);
    void stayed();
    Sent left(PreviewOutcome how);
    // Whether the run left is not known: it stays written down, and the
    // operator reads `told`.
    Sent unknown(const QString& told);
    // What the run does to its vouchers, as the operator reads it: printed
    // or re-printed, printing or re-printing.
    QString printedWord() const;
    QString printingWord() const;

    const report::ReportRun& run_;
    report::PageRenderer renderer_;
    RunExitRecord handoff_;
    QString title_;
    QWidget* parent_;
    int jobId_ = 0;
    QString exportError_;
};

}  // namespace lv::printing
