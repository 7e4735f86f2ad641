#include "printing/PrintWindow.h"

#include "ui/ShowRefusal.h"
#include "ui/WindowSupport.h"
#include "platform/Interaction.h"
#include "platform/OwnFocus.h"
#include "platform/TextValue.h"
#include "platform/Twips.h"
#include "printing/OutputWindow.h"
#include "printing/PaperTypes.h"
#include "printing/PrintChecks.h"
#include "printing/PrintRun.h"
#include "printing/PrintSelection.h"
#include "printing/PrinterPicture.h"
#include "printing/SettleInWindow.h"
#include "vouchers/Networks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>

namespace lv {

namespace {

const QString kCaption = QStringLiteral("Recharge Cards Printing Window");

// A database that cannot be read is said once, with the engine's text, and
// never shown as an empty stock: the window closes with nothing counted.
QString UnreadText(const QString& network, const DbError& e)
{
    return QStringLiteral("The %1 stock could not be read from the database; nothing is shown.\r\n\r\n").arg(network) +
           e.description();
}

}  // namespace

void ShowPrintWindow(QWidget* parent, const Session& session, const QString& networkCode,
                     OpenLoadingWindowFn openLoading)
{
    PrintWindow form(session, parent, std::move(openLoading));
    form.Label9->setText(networkCode);
    form.exec();
}

PrintWindow::PrintWindow(Session session, QWidget* parent, OpenLoadingWindowFn openLoading)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      range_(rangeView_, printing::RangeRules::Printing),
      session_(std::move(session)),
      openLoading_(std::move(openLoading))
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(kCaption);
    setFixedSize(TwipsToPixels(9345), TwipsToPixels(5010));
    setStyleSheet(QStringLiteral("QDialog#Form3 { background: white; }"));

    const QFont trebuchet = Face("Trebuchet MS", 9.75, true);
    const QFont frameCaption = Face("Calibri", 11.25, true);
    const QColor darkBlue(0, 0, 128);
    auto blue = [&](QWidget* w) {
        QPalette p = w->palette();
        p.setColor(QPalette::WindowText, darkBlue);
        w->setPalette(p);
    };

    Image2 = NamedChild<QLabel>(this, "Image2", 0, 120, 1500, 1380);
    Image2->setPixmap(QPixmap::fromImage(printing::PrinterPicture(Image2->size())));
    Image2->setScaledContents(true);
    Label1 = NamedChild<QLabel>(this, "Label1", 1680, 360, 5295, 495);
    Label1->setText(QStringLiteral("Print Loaded Vouchers"));
    Label1->setFont(Face("Calibri", 18, true, true));
    blue(Label1);
    Line1 = NamedChild<QFrame>(this, "Line1", 1680, 960, 7680, 15);
    Line1->setFrameShape(QFrame::HLine);
    Label8 = NamedChild<QLabel>(this, "Label8", 1680, 1080, 5415, 375);
    Label8->setText(QStringLiteral(" Voucher To Print: "));
    Label8->setFont(Face("Calibri", 14.25, true));
    Label8->setFrameShape(QFrame::Box);
    Label9 = NamedChild<QLabel>(this, "Label9", 9480, 720, 15, 15);
    Label9->setVisible(false);
    Image7 = NamedChild<QLabel>(this, "Image7", 9360, 840, 480, 480);

    Frame1 = NamedChild<QGroupBox>(this, "Frame1", 120, 1560, 9135, 3375);
    Frame1->setTitle(QStringLiteral("::"));
    Frame1->setFont(Face("Tahoma", 8.25, true));

    Frame4 = NamedChild<QGroupBox>(Frame1, "Frame4", 120, 240, 3735, 2415);
    Label2 = NamedChild<QLabel>(Frame4, "Label2", 120, 240, 1815, 255);
    Label2->setText(QStringLiteral("Select Paper Type"));
    Label2->setFont(trebuchet);
    Combo2 = NamedChild<QComboBox>(Frame4, "Combo2", 120, 480, 2775, 390);
    Combo2->setEditable(false);
    // Filled from the start too: the list may hold the focus as the window
    // opens, and the operator's first click must not find it empty.
    Combo2->addItems(printing::PaperTypeNames());
    Combo2->setCurrentIndex(-1);
    Combo2->setFont(trebuchet);
    Frame2 = NamedChild<QGroupBox>(Frame4, "Frame2", 120, 1080, 3255, 1215);
    Frame2->setTitle(QStringLiteral("Select Paper Layout"));
    Frame2->setFont(frameCaption);
    blue(Frame2);
    Option1 = NamedChild<QRadioButton>(Frame2, "Option1", 120, 480, 2415, 195);
    Option1->setText(QStringLiteral("Portrait"));
    Option1->setChecked(true);
    Option2 = NamedChild<QRadioButton>(Frame2, "Option2", 120, 840, 2415, 255);
    Option2->setText(QStringLiteral("Landscape"));
    Option2->setEnabled(false);
    for (QRadioButton* o : {Option1, Option2}) o->setFont(trebuchet);

    Frame5 = NamedChild<QGroupBox>(Frame1, "Frame5", 3960, 240, 5055, 3015);
    Frame3 = NamedChild<QGroupBox>(Frame5, "Frame3", 120, 240, 4815, 1335);
    Frame3->setTitle(printing::kQuantityFrameCaption);
    Frame3->setFont(frameCaption);
    blue(Frame3);
    Check1 = NamedChild<QCheckBox>(Frame3, "Check1", 120, 360, 1575, 255);
    Check1->setText(QStringLiteral("PRINT ALL"));
    Label10 = NamedChild<QLabel>(Frame3, "Label10", 1680, 360, 3015, 255);
    Label10->setFont(Face("Tahoma", 9, true));
    blue(Label10);
    Check2 = NamedChild<QCheckBox>(Frame3, "Check2", 120, 840, 1575, 270);
    Check2->setText(QStringLiteral("PRINT RANGE"));
    for (QCheckBox* c : {Check1, Check2}) {
        c->setFont(trebuchet);
        ShrinkToFit(c);
    }
    TextF = NamedChild<QLineEdit>(Frame3, "TextF", 1800, 840, 855, 285);
    TextF->setText(QStringLiteral("1"));
    UpDownF = NamedChild<UpDown>(Frame3, "UpDownF", 2640, 840, 255, 285);
    Label4 = NamedChild<QLabel>(Frame3, "Label4", 3000, 840, 255, 255);
    Label4->setText(QStringLiteral("TO"));
    TextT = NamedChild<QLineEdit>(Frame3, "TextT", 3360, 840, 855, 285);
    TextT->setText(QStringLiteral("10"));
    UpDownT = NamedChild<UpDown>(Frame3, "UpDownT", 4200, 840, 255, 285);
    for (QLineEdit* t : {TextF, TextT}) {
        t->setAlignment(Qt::AlignCenter);
        t->setFont(Face("Verdana", 8.25));
        t->installEventFilter(this);
    }

    auto counter = [&](const char* label, const char* box, const QString& caption, double top, QLabel*& l,
                       QLineEdit*& t) {
        l = NamedChild<QLabel>(Frame5, label, 120, top, 2175, 255);
        l->setText(caption);
        l->setFont(trebuchet);
        t = NamedChild<QLineEdit>(Frame5, box, 3480, top, 1095, 285);
        t->setText(QStringLiteral("0"));
        t->setEnabled(false);
        ReadableWhenDisabled(t);
        t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        t->setFont(trebuchet);
    };
    counter("Label5", "Text1", QStringLiteral("Last Quantity Printed"), 1800, Label5, Text1);
    counter("Label6", "Text2", QStringLiteral("All Loaded PINs"), 2160, Label6, Text2);
    Line2 = NamedChild<QFrame>(Frame5, "Line2", 120, 2520, 4800, 15);
    Line2->setFrameShape(QFrame::HLine);
    counter("Label7", "Text3", QStringLiteral("Quantit(y/ies) Left"), 2640, Label7, Text3);

    kvbutton1 = new KvButton(QStringLiteral("Print"), Frame1);
    kvbutton1->setObjectName(QStringLiteral("kvbutton1"));
    kvbutton1->setGeometry(TwipsRect(120, 2760, 1215, 495));
    kvbutton2 = new KvButton(QStringLiteral("Close"), Frame1);
    kvbutton2->setObjectName(QStringLiteral("kvbutton2"));
    kvbutton2->setGeometry(TwipsRect(1440, 2760, 1455, 495));
    for (KvButton* b : {kvbutton1, kvbutton2}) b->setFont(Face("Trebuchet MS", 9.75));
    rangeView_.bind({TextF, UpDownF, TextT, UpDownT, Check1, Check2, Label10}, range_);

    Combo2->installEventFilter(this);
    connect(Combo2, &QComboBox::currentIndexChanged, this, [this] { Combo2Click(); });
    connect(Check1, &QCheckBox::toggled, this, &PrintWindow::Check1Click);
    connect(Check2, &QCheckBox::toggled, this, &PrintWindow::Check2Click);
    connect(UpDownF, &UpDown::UpClick, this, [this] { range_.StartUp(); });
    connect(UpDownF, &UpDown::DownClick, this, [this] { range_.StartDown(); });
    connect(UpDownT, &UpDown::UpClick, this, [this] { range_.EndUp(); });
    connect(UpDownT, &UpDown::DownClick, this, [this] { range_.EndDown(); });
    connect(kvbutton1, &KvButton::Click, this, &PrintWindow::Print);
    connect(kvbutton2, &KvButton::Click, this, [this] { done(QDialog::Rejected); });
    // A run held while the print system did not answer is recorded once it
    // answers, without waiting for the window to open again.
    printing::KeepSettling(
        this, [this] { return db_ ? db_.get() : nullptr; }, kCaption,
        [this] {
            return printing::NoteScope{Label9->text(), {}};
        },
        [this] { CountStock(); });
}

void PrintWindow::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The first activation runs once the window is up (and, when shown
    // modally, once its own loop runs, so closing it from there ends that loop).
    if (!shownOnce_) {
        shownOnce_ = true;
        QMetaObject::invokeMethod(this, &PrintWindow::Activate, Qt::QueuedConnection);
    }
}

bool PrintWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (IsOwnFocusIn(e)) {
        if (watched == Combo2) Combo2GotFocus();
        if (watched == TextF || watched == TextT) range_.BoxFocus();
    }
    return QDialog::eventFilter(watched, e);
}

void PrintWindow::Activate()
{
    const QString network = Label9->text();
    Label8->setText(QStringLiteral(" Voucher To Print: ") + NetworkDisplayName(network));
    db_ = session_.openDatabase();
    if (!db_) return CloseUnread({});  // the opener has said why
    try {
        // A run of this network left open when a copy of the program stopped is
        // recorded or offered again (or asked about) before anything is counted.
        printing::SettleOpenRunsIn(this, *db_, kCaption, {network, {}});
    } catch (const DbError& e) {
        return CloseUnread(UnreadText(network, e));
    }
    CountStock();
}

void PrintWindow::CloseUnread(const QString& why)
{
    if (!why.isEmpty()) Msg(why, MsgIcon::Critical, kCaption, MsgButtons::Ok, this);
    done(QDialog::Rejected);
    db_.reset();
}

void PrintWindow::CountStock()
{
    if (!db_) return;
    const QString network = Label9->text();
    printing::PrintStock stock;
    try {
        stock = printing::CountPrintStock(*db_, network);
    } catch (const DbError& e) {
        return CloseUnread(UnreadText(network, e));
    }
    if (!stock.anyVoucher) {
        const MsgResult answer =
            Msg(QStringLiteral("No %1 PINs available for printing!\r\n\r\nWould you import %1 PINs now?").arg(network),
                MsgIcon::Exclamation, kCaption, MsgButtons::YesNo, this);
        QWidget* owner = parentWidget();
        done(QDialog::Rejected);
        // Let go of the engine: the loading window lends it to its worker thread.
        db_.reset();
        if (answer == MsgResult::Yes && openLoading_) openLoading_(owner);
        return;
    }
    // The figures are what the batch holds, whatever order it was loaded or
    // printed in; the range boxes keep to its running numbers.
    if (stock.hasBatch()) {
        Text2->setText(NumberText(stock.loaded()));
        Text1->setText(NumberText(stock.printed()));
        Text3->setText(NumberText(stock.unprinted));
        rangeView_.setBounds(stock.lastPrinted(), stock.allLoaded);
    } else {
        Text3->setText(NumberText(NumericValue(Text2->text()) - NumericValue(Text1->text())));
    }
    // PRINT ALL prints a whole batch: locked once any of it is printed (or
    // held by a run on its way to paper).
    if (stock.printed() + stock.held > 0) Check1->setEnabled(false);
    if (stock.firstUnprinted > 0) {
        // The first vouchers left: ten of a batch not yet printed from, else a
        // whole row of the paper's cards, so a stray Enter prints it rather
        // than being refused for its unit; never past a printed voucher.
        const int unit = printing::PaperTypeForUnit(Combo2->currentText()).printUnit;
        const qint64 wanted = stock.printed() + stock.held > 0 ? unit : 10;
        TextF->setText(NumberText(stock.firstUnprinted));
        TextT->setText(NumberText(std::min(stock.openEnd, stock.firstUnprinted + wanted - 1)));
    }
    if (NumericValue(Text3->text()) < 1) {
        TextF->setText(stock.hasBatch() ? NumberText(stock.lastPrinted()) : Text1->text());
        Label10->setVisible(false);
        Msg(stock.held > 0 ? printing::AllPrintedOrHeldText(stock.held) : printing::kAllPrinted, MsgIcon::Critical,
            kCaption, MsgButtons::Ok, this);
    }
}

void PrintWindow::Print()
{
    rangeView_.commit();
    // Read once: one command is one run.
    printing::PrintCommand command;
    command.paperType = Combo2->currentText();
    command.portrait = Option1->isChecked();
    command.landscape = Option2->isChecked();
    command.printAll = Check1->isChecked();
    command.printRange = Check2->isChecked();
    command.fromText = TextF->text();
    command.toText = TextT->text();
    command.quantityLeftText = Text3->text();

    printing::PreparedRun prepared;
    try {
        prepared = printing::PreparePrintRun(Connected(db_), command, Label9->text());
    } catch (const DbError& e) {
        prepared.refusal = printing::Refusal{e.description(), MsgIcon::Critical};
    }
    if (prepared.refusal) {
        const printing::Refusal& r = *prepared.refusal;
        if (r.focus != printing::PrintField::PaperType) {
            ShowRefusal(this, kCaption, r, r.focus == printing::PrintField::RangeEnd ? TextT : nullptr);
            return;
        }
        Msg(r.text, r.icon, kCaption, MsgButtons::Ok, this);
        // The paper list is refilled as it takes the focus; focus it already
        // holds, or cannot take, raises no focus event.
        const bool had = Combo2->hasFocus();
        Combo2->setFocus(Qt::OtherFocusReason);
        if (had || !Combo2->hasFocus()) Combo2GotFocus();
        return;
    }

    output_ = new OutputWindow(prepared.run, prepared.printMode, *db_, session_.user, this);
    output_->setAttribute(Qt::WA_DeleteOnClose);
    connect(output_, &QDialog::finished, this, [this] {
        output_ = nullptr;
        Activate();
    });
    output_->open();
}

void PrintWindow::Check1Click(bool ticked)
{
    rangeView_.setEnabled(false);
    if (ticked) {
        Check2->setChecked(false);
        // What PRINT ALL prints: every voucher left.
        Label10->setText(Text3->text() + QStringLiteral(" vouchers"));
    } else {
        range_.RecomputeLabel();
    }
}

void PrintWindow::Check2Click(bool ticked)
{
    if (ticked) {
        Check1->setChecked(false);
        range_.RecomputeLabel();
    }
    rangeView_.setEnabled(true);
}

void PrintWindow::Combo2GotFocus()
{
    Check2->setChecked(false);
    Check1->setChecked(false);
    const QSignalBlocker quiet(Combo2);
    Combo2->clear();
    Combo2->addItems(printing::PaperTypeNames());
    Combo2->setCurrentIndex(-1);
}

void PrintWindow::Combo2Click()
{
    Check2->setChecked(false);
    Check1->setChecked(false);
    const printing::PaperType* paper = printing::FindPaperType(Combo2->currentText());
    if (paper && paper->choosesPrintAll) Check1->setChecked(true);
}

}  // namespace lv
