#include "printing/FrmOut.h"

#include "ui/WindowSupport.h"
#include "platform/Interaction.h"
#include "platform/Twips.h"
#include "printing/PrintHandover.h"
#include "printing/VoucherMarking.h"

#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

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

    connect(kvbutton1, &KvButton::Click, this, &FrmOut::Proceed);
    connect(kvbutton2, &KvButton::Click, this, &FrmOut::CloseWindow);
}

QString FrmOut::ReprintMark() const { return Label1->text(); }
void FrmOut::setReprintMark(const QString& mark) { Label1->setText(mark); }

void FrmOut::Proceed()
{
    // The run is recorded the moment it leaves the program, while the
    // preview is still open: a crash or power cut after that must not send
    // its vouchers out again. Closing the preview afterwards records nothing.
    const auto record = [this](PreviewOutcome) {
        const auto vouchers = printing::RunVouchers(ActiveReport.rows);
        try {
            recorded_ = ReprintMark() == kReprintMark ? printing::StampVouchersReprinted(db_, vouchers, user_)
                                                      : printing::MarkVouchersPrinted(db_, vouchers, user_);
            outcome_ = Outcome::Recorded;
        } catch (const DbError& e) {
            outcome_ = Outcome::RecordFailed;
            recorded_ = 0;
            Msg(QStringLiteral("The run left the program but could not be recorded:\r\n") + e.description(),
                MsgIcon::Critical, kCaption, MsgButtons::Ok, this);
        }
    };
    const PreviewOutcome shown = Ui().PreviewReport(ActiveReport, record, this);
    if (shown == PreviewOutcome::Closed) {
        // Nothing left the program: the vouchers stay as they were and are
        // offered again.
        outcome_ = Outcome::NotPrinted;
        done(QDialog::Rejected);
        return;
    }
    done(QDialog::Accepted);
}

void FrmOut::CloseWindow() { done(QDialog::Rejected); }

}  // namespace lv
