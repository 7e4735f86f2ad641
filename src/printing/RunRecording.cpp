#include "printing/RunRecording.h"

#include "printing/RunLease.h"

#include <QDebug>

namespace lv::printing {

RunRecording::~RunRecording()
{
    // Written down and neither left nor stayed: settled as any run whose end is not known.
    if (written_) SetOwnRun(db_, written_->id, OwnRun::NotKnown);
}

RunRecording::RunRecording(Database& db, RunKind kind, std::vector<ShownVoucher> vouchers, QString user, QString title,
                           QWidget* parent)
    : db_(db),
      kind_(kind),
      vouchers_(std::move(vouchers)),
      user_(std::move(user)),
      title_(std::move(title)),
      parent_(parent)
{
}

void RunRecording::tell(const QString& text, MsgIcon icon) { Msg(text, icon, title_, MsgButtons::Ok, parent_); }

void RunRecording::notRecordedBefore(const DbError& e)
{
    const QString what = toFile_ ? QStringLiteral("before exporting, so nothing was exported")
                                 : QStringLiteral("before printing, so nothing was printed");
    tell(QStringLiteral("The run could not be recorded %1:\r\n").arg(what) + e.description());
}

RunExitRecord RunRecording::handoff()
{
    RunExitRecord handoff;
    handoff.writeDown = [this](const RunExit& exit) { return writeDown(exit); };
    handoff.claim = [this] { return claimed([this] { ClaimRun(db_, written_->id); }, true); };
    handoff.sent = [this](int jobId) { return claimed([&] { ConfirmRun(db_, written_->id, jobId); }, false); };
    handoff.fileWritten = [this](qint64 size, const QByteArray& sha256) {
        return claimed([&] { NoteRunFile(db_, written_->id, size, sha256); }, true);
    };
    handoff.left = [this](PreviewOutcome, int) { left(); };
    handoff.stayed = [this] { stayed(); };
    handoff.unknown = [this] { unknown(); };
    handoff.jobCancelled = [this] { jobCancelled(); };
    handoff.reprint = kind_ == RunKind::Reprint;
    return handoff;
}

WrittenDown RunRecording::writeDown(const RunExit& exit)
{
    toFile_ = exit.how == PreviewOutcome::Exported;
    const QString jobName = UniqueJobName(exit.caption);
    try {
        written_ = WriteDownRun(db_, kind_, vouchers_, user_, jobName, exit);
        // Its lease moves from now on, for as long as this copy runs and the run is open.
        HoldRun(db_, *written_);
        return {jobName};
    } catch (const VouchersTaken& taken) {
        tell(taken.message());
        return {std::nullopt, true};
    } catch (const DbError& e) {
        notRecordedBefore(e);
        return {};
    }
}

// Just before it leaves, and again once its held job is in the print
// system, the run is claimed: another copy may have settled it while it
// waited (taking this copy for stopped). A claim the database refuses
// before anything was sent ends the run here (`mayStay`); one refused once
// its held job is there leaves that job to the caller to cancel first.
Claimed RunRecording::claimed(const std::function<void()>& claim, bool mayStay)
{
    if (!written_) return {true, false, {}};
    try {
        claim();
        TouchedRun(db_, written_->id);
        return {true, false, {}};
    } catch (const RunSettledMeanwhile& meanwhile) {
        LetGoRun(db_, written_->id);
        settledElsewhere_ = written_->id;
        written_.reset();
        tell(meanwhile.message(kind_, toFile_));
        return {false, true, {}};
    } catch (const DbError& e) {
        if (!mayStay) return {false, false, e.description()};
        notRecordedBefore(e);
        stayed();
        return {};
    }
}

void RunRecording::left()
{
    if (!written_) return;
    try {
        const Recorded recorded = CloseRun(db_, *written_);
        LetGoRun(db_, written_->id);
        recorded_ = recorded.slots;
        outcome_ = recorded.whole() && !recorded.settledMeanwhile ? RunOutcome::Recorded : RunOutcome::RecordedInPart;
        if (recorded.settledMeanwhile)
            tell(QStringLiteral("Another copy of the program (on this computer or another) released this run while "
                                "it was on its way, on its operator's word that nothing had come out; it left all "
                                "the same, so %1 of its %2 vouchers are recorded now. Vouchers printed from that "
                                "copy meanwhile may have come out twice.")
                     .arg(recorded.vouchers)
                     .arg(recorded.of));
        else if (!recorded.whole())
            tell(QStringLiteral("The run left the program, but only %1 of its %2 vouchers were recorded now: the "
                                "other %3 were recorded meanwhile by another copy of the program, or are no longer "
                                "in the database.")
                     .arg(recorded.vouchers)
                     .arg(recorded.of)
                     .arg(recorded.of - recorded.vouchers));
    } catch (const DbError& e) {
        // This copy keeps trying while it runs, whatever window is open.
        SetOwnRun(db_, written_->id, OwnRun::ToRecord);
        outcome_ = RunOutcome::RecordFailed;
        recorded_ = 0;
        tell(QStringLiteral("The run left the program but could not be recorded yet:\r\n") + e.description() +
             QStringLiteral("\r\n\r\nThe program records it as soon as the database lets it, trying again every "
                            "few seconds while it runs; until then its vouchers are not offered for %1.")
                 .arg(kind_ == RunKind::Reprint ? QStringLiteral("re-printing") : QStringLiteral("printing")));
    }
    written_.reset();
}

void RunRecording::stayed()
{
    if (!written_) return;
    try {
        ReleaseRun(db_, written_->id);
        LetGoRun(db_, written_->id);
    } catch (const DbError& e) {
        // Still open: this copy keeps trying to release it while it runs.
        SetOwnRun(db_, written_->id, OwnRun::ToRelease);
        qWarning().noquote() << "A run that did not leave stays noted until it is released:" << e.description();
    }
    written_.reset();
}

void RunRecording::jobCancelled()
{
    if (!settledElsewhere_) return;
    // Released by another copy while its held job was on its way: that job,
    // cancelled now, was all that was left of it.
    try {
        EndReleasedRun(db_, settledElsewhere_);
    } catch (const DbError& e) {
        qWarning().noquote() << "A run released by another copy stays noted until it is settled:" << e.description();
    }
}

void RunRecording::unknown()
{
    if (!written_) return;
    SetOwnRun(db_, written_->id, OwnRun::NotKnown);
    written_.reset();
}

}  // namespace lv::printing
