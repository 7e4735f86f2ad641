#include "printing/OutputWindow.h"

#include "ui/WindowSupport.h"
#include "platform/Interaction.h"
#include "platform/Twips.h"
#include "printing/PrintModes.h"
#include "printing/RunPreview.h"
#include "printing/RunRecording.h"
#include "printing/VoucherMarking.h"

#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

namespace lv {

namespace {
const QString kCaption = QStringLiteral("Output Option");
}

OutputWindow::OutputWindow(const report::ReportRun& run, const QString& printMode, Database& db, const QString& user,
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
    Option2->setEnabled(false);
    Option4->setEnabled(false);
    Option1->setChecked(true);

    const QFont button = Face("Trebuchet MS", 10);
    kvbutton1 = Place(new KvButton(QStringLiteral("&Proceed"), this), "kvbutton1", 120, 1920, 1215, 375);
    kvbutton1->setFont(button);
    Label1 = NamedChild<QLabel>(this, "Label1", 3360, 2040, 15, 15);
    kvbutton2 = Place(new KvButton(QStringLiteral("&Close"), this), "kvbutton2", 3360, 1920, 975, 375);
    kvbutton2->setFont(button);

    setTabOrder(Option1, Option2);
    setTabOrder(Option2, Option4);
    setTabOrder(Option4, kvbutton1);
    setTabOrder(kvbutton1, kvbutton2);
    Option1->setFocus();

    connect(kvbutton1, &KvButton::Click, this, &OutputWindow::Proceed);
    connect(kvbutton2, &KvButton::Click, this, &OutputWindow::CloseWindow);
}

QString OutputWindow::ReprintMark() const { return Label1->text(); }
void OutputWindow::setReprintMark(const QString& mark) { Label1->setText(mark); }

void OutputWindow::Proceed()
{
    // The run is written down before it leaves and recorded the moment it has
    // left, while the preview is still open: a crash, a power cut or a locked
    // database at any step leaves its vouchers either recorded or offered
    // again, never both (what is left open is settled by RunSettling).
    const printing::RunKind kind =
        ReprintMark() == kReprintMark ? printing::RunKind::Reprint : printing::RunKind::Print;
    printing::RunRecording recording(db_, kind, printing::ShownVouchers(ActiveReport.rows), user_, kCaption, this);
    const PreviewOutcome shown = printing::PreviewRun(ActiveReport, recording.handoff(), this);
    recorded_ = recording.recorded();
    if (shown == PreviewOutcome::Closed) {
        // Nothing left the program: the vouchers stay as they were and are
        // offered again.
        outcome_ = Outcome::NotPrinted;
        done(QDialog::Rejected);
        return;
    }
    outcome_ = recording.outcome();
    done(QDialog::Accepted);
}

void OutputWindow::CloseWindow() { done(QDialog::Rejected); }

}  // namespace lv
