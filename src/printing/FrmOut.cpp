/*
 * A fixed-size dialog hands a report run to the preview, with a set of callbacks that tie each
 * step of the run's departure to the database. Print Preview is the only option the operator can
 * pick; whether the run is printed or exported is learnt from the preview's exit. The callbacks
 * share the optional `written` run: writeDown fills it, claim and fileWritten confirm it just
 * before output, and left or stayed close or release it and then empty it. Proceed ends Accepted
 * unless the preview was merely closed, and leaves outcome_ and recorded_ to say what was
 * recorded.
 */
#include "printing/FrmOut.h"

#include "ui/WindowSupport.h"
#include "platform/Interaction.h"
#include "platform/Twips.h"
#include "printing/PendingRuns.h"
#include "printing/PrintHandover.h"
#include "printing/RunPreview.h"
#include "printing/VoucherMarking.h"

#include <QDebug>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <optional>

namespace lv {

namespace {
const QString kCaption = QStringLiteral("Output Option");
}

FrmOut::FrmOut(const report::ReportRun& run, const QString& printMode, Database& db, const QString& user,
               QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      ActiveReport(run),
      PrintMode(printMode),
      db_(db),
      user_(user)
{
    setObjectName(QStringLiteral("FrmOut"));
    setWindowTitle(kCaption);
    setFixedSize(TwipsToPixels(4470), TwipsToPixels(2400));
    setStyleSheet(QStringLiteral("QDialog#FrmOut { background: white; }"));

    const QFont choice = Face("Trebuchet MS", 10, true);
    Frame1 = Place(new QGroupBox(QStringLiteral("Select Output Format"), this), "Frame1", 120, 240, 4215, 1575);
    Frame1->setFont(Face("Tahoma", 9));
    auto option = [&](const char* name, const QString& text, double top, double height) {
        auto* o = Place(new QRadioButton(text, Frame1), name, 120, top, 2415, height);
        o->setFont(choice);
        return o;
    };
    Option1 = option("Option1", QStringLiteral("Print Preview"), 480, 195);
    Option2 = option("Option2", QStringLiteral("Printer"), 840, 255);
    Option4 = option("Option4", QStringLiteral("Export"), 1200, 255);
    // With Printer and Export disabled, the checked Print Preview is the only choice; the radio
    // state is never read in Proceed.
    Option2->setEnabled(false);
    Option4->setEnabled(false);
    Option1->setChecked(true);

    const QFont button = Face("Trebuchet MS", 10);
    kvbutton1 = Place(new KvButton(QStringLiteral("&Proceed"), this), "kvbutton1", 120, 1920, 1215, 375);
    kvbutton1->setFont(button);
    // The 15 by 15 label only carries the reprint mark: Proceed compares its text with
    // kReprintMark to choose the run kind, so setReprintMark must be called before Proceed.
    Label1 = NamedChild<QLabel>(this, "Label1", 3360, 2040, 15, 15);
    kvbutton2 = Place(new KvButton(QStringLiteral("&Close"), this), "kvbutton2", 3360, 1920, 975, 375);
    kvbutton2->setFont(button);

    setTabOrder(Option1, Option2);
    setTabOrder(Option2, Option4);
    setTabOrder(Option4, kvbutton1);
    setTabOrder(kvbutton1, kvbutton2);
    Option1->setFocus();

    connect(kvbutton1, &KvButton::Click, this, &FrmOut::Proceed);
    connect(kvbutton2, &KvButton::Click, this, &FrmOut::CloseWindow);
}

QString FrmOut::ReprintMark() const { return Label1->text(); }
void FrmOut::setReprintMark(const QString& mark) { Label1->setText(mark); }

void FrmOut::Proceed()
{
    // The run is written down before it leaves and recorded the moment it has
    // left, while the preview is still open: a crash, a power cut or a locked
    // database at any step leaves its vouchers either recorded or offered
    // again, never both (what is left open is settled by RunSettling).
    const printing::RunKind kind =
        ReprintMark() == kReprintMark ? printing::RunKind::Reprint : printing::RunKind::Print;
    // Taken once from the rows about to be shown, so the run written down names exactly the
    // vouchers the preview carries.
    const auto vouchers = printing::ShownVouchers(ActiveReport.rows);
    // Stays empty until writeDown succeeds, and is emptied again after left, stayed or a claim
    // that finds the run settled. Every later callback tests it first, so a written run is closed
    // or released at most once.
    std::optional<printing::WrittenRun> written;
    // Set by writeDown from how the preview was left, and read only to word the messages as
    // exporting or printing.
    bool toFile = false;
    const auto notRecordedBefore = [&](const DbError& e) {
        const QString what = toFile ? QStringLiteral("before exporting, so nothing was exported")
                                    : QStringLiteral("before printing, so nothing was printed");
        Msg(QStringLiteral("The run could not be recorded %1:\r\n").arg(what) + e.description(), MsgIcon::Critical,
            kCaption, MsgButtons::Ok, this);
    };
    RunHandoff handoff;
    // Three answers: the job name once the run is written down; no name with the second flag set
    // after VouchersTaken has been shown; or a default value after a database failure, when the
    // operator is told nothing went out.
    handoff.writeDown = [&](const RunExit& exit) -> WrittenDown {
        toFile = exit.how == PreviewOutcome::Exported;
        const QString jobName = printing::UniqueJobName(exit.caption);
        try {
            written = printing::WriteDownRun(db_, kind, vouchers, user_, jobName, exit);
            return {jobName};
        } catch (const printing::VouchersTaken& taken) {
            Msg(taken.message(), MsgIcon::Critical, kCaption, MsgButtons::Ok, this);
            return {std::nullopt, true};
        } catch (const DbError& e) {
            notRecordedBefore(e);
            return {};
        }
    };
    // Just before it leaves, the run is claimed: another copy may have settled
    // it while it waited (on the operator's word that nothing came out).
    const auto claimed = [&](const std::function<void()>& claim) -> Claimed {
        // With nothing written down there is nothing to claim, so the output is let through.
        if (!written) return {true};
        try {
            claim();
            return {true};
        } catch (const printing::RunSettledMeanwhile& meanwhile) {
            // Emptied so that left and stayed neither close nor release a run another copy has
            // already settled.
            written.reset();
            Msg(meanwhile.message(kind, toFile), MsgIcon::Critical, kCaption, MsgButtons::Ok, this);
            return {false, true};
        } catch (const DbError& e) {
            notRecordedBefore(e);
            // The run is released here and `written` emptied, because the output it was claimed
            // for does not go ahead.
            handoff.stayed();
            return {};
        }
    };
    // Claiming before printing and noting the exported file's size and SHA-256 go through the same
    // guard, so a settled run or a database failure is handled alike in both cases.
    handoff.claim = [&] { return claimed([&] { printing::ClaimRun(db_, written->id); }); };
    handoff.fileWritten = [&](qint64 size, const QByteArray& sha256) {
        return claimed([&] { printing::NoteRunFile(db_, written->id, size, sha256); });
    };
    handoff.left = [&](PreviewOutcome, int) {
        if (!written) return;
        try {
            const printing::Recorded recorded = printing::CloseRun(db_, *written);
            recorded_ = recorded.slots;
            // Only a whole run that no other copy settled counts as Recorded. For example, 48 of
            // 50 vouchers gives RecordedInPart, and the message below names the other 2.
            outcome_ = recorded.whole() && !recorded.settledMeanwhile ? Outcome::Recorded : Outcome::RecordedInPart;
            if (recorded.settledMeanwhile)
                Msg(QStringLiteral("Another copy of the program (on this computer or another) released this run while "
                                   "it was on its way, on its operator's word that nothing had come out; it left all "
                                   "the same, so %1 of its %2 vouchers are recorded now. Vouchers printed from that "
                                   "copy meanwhile may have come out twice.")
                        .arg(recorded.vouchers)
                        .arg(recorded.of),
                    MsgIcon::Critical, kCaption, MsgButtons::Ok, this);
            else if (!recorded.whole())
                Msg(QStringLiteral("The run left the program, but only %1 of its %2 vouchers were recorded now: the "
                                   "other %3 were recorded meanwhile by another copy of the program, or are no longer "
                                   "in the database.")
                        .arg(recorded.vouchers)
                        .arg(recorded.of)
                        .arg(recorded.of - recorded.vouchers),
                    MsgIcon::Critical, kCaption, MsgButtons::Ok, this);
        } catch (const DbError& e) {
            // The run stays written down and open, and recorded_ is zeroed so the caller counts no
            // vouchers as recorded.
            outcome_ = Outcome::RecordFailed;
            recorded_ = 0;
            Msg(QStringLiteral("The run left the program but could not be recorded yet:\r\n") + e.description() +
                    QStringLiteral("\r\n\r\nIt is recorded when the printing window or the program next opens; "
                                   "until then its vouchers are not offered for printing."),
                MsgIcon::Critical, kCaption, MsgButtons::Ok, this);
        }
        // Emptied whether recording succeeded or not, so that a later stayed cannot release a run
        // that has already left.
        written.reset();
    };
    handoff.stayed = [&] {
        if (!written) return;
        try {
            // The preview ended without the run leaving, so its vouchers are given back to be
            // offered again.
            printing::ReleaseRun(db_, written->id);
        } catch (const DbError& e) {
            // Still open: settled as never sent the next time it is looked at.
            qWarning().noquote() << "A run that did not leave stays noted until it is settled:" << e.description();
        }
        written.reset();
    };
    // Runs the callbacks above as the preview proceeds, and returns how it ended.
    const PreviewOutcome shown = printing::PreviewRun(ActiveReport, handoff, this);
    if (shown == PreviewOutcome::Closed) {
        // Nothing left the program: the vouchers stay as they were and are
        // offered again.
        outcome_ = Outcome::NotPrinted;
        done(QDialog::Rejected);
        return;
    }
    // Any other ending accepts, even when recording failed; outcome_ and recorded_ carry what was
    // actually recorded.
    done(QDialog::Accepted);
}

// Rejects without setting outcome_; nothing has been written down at this point.
void FrmOut::CloseWindow() { done(QDialog::Rejected); }

}  // namespace lv
