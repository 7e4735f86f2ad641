#include "printing/RunRecording.h"

#include <QDebug>

namespace lv::printing {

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

RunHandoff RunRecording::handoff()
{
    RunHandoff handoff;
    handoff.writeDown = [this](const RunExit& exit) { return writeDown(exit); };
    handoff.claim = [this] { return claimed([this] { ClaimRun(db_, written_->id); }); };
    handoff.fileWritten = [this](qint64 size, const QByteArray& sha256) {
        return claimed([&] { NoteRunFile(db_, written_->id, size, sha256); });
    };
    handoff.left = [this](PreviewOutcome, int) { left(); };
    handoff.stayed = [this] { stayed(); };
    return handoff;
}

WrittenDown RunRecording::writeDown(const RunExit& exit)
{
    toFile_ = exit.how == PreviewOutcome::Exported;
    const QString jobName = UniqueJobName(exit.caption);
    try {
        written_ = WriteDownRun(db_, kind_, vouchers_, user_, jobName, exit);
        return {jobName};
    } catch (const VouchersTaken& taken) {
        tell(taken.message());
        return {std::nullopt, true};
    } catch (const DbError& e) {
        notRecordedBefore(e);
        return {};
    }
}

// Just before it leaves, the run is claimed: another copy may have settled
// it while it waited (on the operator's word that nothing came out).
Claimed RunRecording::claimed(const std::function<void()>& claim)
{
    if (!written_) return {true};
    try {
        claim();
        return {true};
    } catch (const RunSettledMeanwhile& meanwhile) {
        written_.reset();
        tell(meanwhile.message(kind_, toFile_));
        return {false, true};
    } catch (const DbError& e) {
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
        outcome_ = RunOutcome::RecordFailed;
        recorded_ = 0;
        tell(QStringLiteral("The run left the program but could not be recorded yet:\r\n") + e.description() +
             QStringLiteral("\r\n\r\nIt is recorded when the printing window or the program next opens; "
                            "until then its vouchers are not offered for printing."));
    }
    written_.reset();
}

void RunRecording::stayed()
{
    if (!written_) return;
    try {
        ReleaseRun(db_, written_->id);
    } catch (const DbError& e) {
        // Still open: settled as never sent the next time it is looked at.
        qWarning().noquote() << "A run that did not leave stays noted until it is settled:" << e.description();
    }
    written_.reset();
}

}  // namespace lv::printing
