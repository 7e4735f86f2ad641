#pragma once
// The note a run keeps while it leaves the program (PendingRuns), from the
// side of the copy that shows it: written down before anything leaves,
// claimed just before it goes, recorded the moment it has left, released
// when it did not leave. What goes wrong is told in messages titled with the
// output window's caption. No widgets: the output window hands its hand-off
// to the preview, and tests drive it without a screen.
#include "platform/Interaction.h"
#include "printing/PendingRuns.h"
#include "printing/RunExitRecord.h"

#include <QString>
#include <optional>
#include <vector>

class QWidget;

namespace lv::printing {

enum class RunOutcome {
    Abandoned,       // not proceeded, or closed before the preview
    NotPrinted,      // the preview closed without printing or exporting, or the run could not be written down
                     // or claimed first, or its vouchers were no longer free or another copy settled it before
                     // it left (told)
    Recorded,        // printed or exported, and recorded
    RecordedInPart,  // printed or exported, but some of its vouchers were recorded already or are gone, or
                     // another copy had released the run meanwhile (told)
    RecordFailed,    // printed or exported, but the marks were refused (told): the run stays noted, and this
                     // copy records it as soon as the database lets it
};

class RunRecording {
public:
    // The run of `vouchers` as `user` prints (or re-prints) them on `db`;
    // messages are titled `title` and open over `parent`.
    RunRecording(Database& db, RunKind kind, std::vector<ShownVoucher> vouchers, QString user, QString title,
                 QWidget* parent = nullptr);
    // A run written down and neither recorded nor released by then is left
    // to the settling (this copy's, while it runs).
    ~RunRecording();
    RunRecording(const RunRecording&) = delete;
    RunRecording& operator=(const RunRecording&) = delete;

    // The hand-off to give the preview: it refers to this object, which
    // must outlive the preview.
    RunExitRecord handoff();

    // What became of the run so far; Abandoned until it left or was refused.
    RunOutcome outcome() const { return outcome_; }
    // Voucher slots marked (print run) or stamped (re-print run).
    int recorded() const { return recorded_; }

private:
    WrittenDown writeDown(const RunExit& exit);
    Claimed claimed(const std::function<void()>& claim, bool mayStay);
    void left();
    void stayed();
    void unknown();
    void jobCancelled();
    void notRecordedBefore(const DbError& e);
    void tell(const QString& text, MsgIcon icon = MsgIcon::Critical);

    Database& db_;
    const RunKind kind_;
    const std::vector<ShownVoucher> vouchers_;
    const QString user_;
    const QString title_;
    QWidget* parent_;
    std::optional<WrittenRun> written_;
    // A run another copy settled before it left: its note, which this copy
    // may still have to end (its held job cancelled).
    qint64 settledElsewhere_ = 0;
    bool toFile_ = false;
    RunOutcome outcome_ = RunOutcome::Abandoned;
    int recorded_ = 0;
};

}  // namespace lv::printing
