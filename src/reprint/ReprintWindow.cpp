/*
 * Builds the re-printing dialog and drives it. The constructor lays out the controls in twips and
 * wires their signals to handlers. ShowReprintWindow writes the network code into Label9, calls
 * Activate, then runs the dialog modally. Activate and a batch picked in Combo1 read the reprint
 * stock queries through db_, which those steps renew and the other handlers reuse, to fill the
 * counters and the range bounds. Print checks the choice, prepares a run and opens an output
 * window over this one, and its closing runs Activate again unless the window was closed. Range
 * boxes, arrows and the two ticks are handled through range_ and rangeView_.
 */
#include "reprint/ReprintWindow.h"

#include "ui/ShowRefusal.h"
#include "ui/WindowSupport.h"
#include "controls/kvbutton/KvButton.h"
#include "platform/NoRows.h"
#include "platform/Interaction.h"
#include "platform/KeyFilter.h"
#include "platform/OwnFocus.h"
#include "platform/TextValue.h"
#include "platform/Twips.h"
#include "reprint/ReprintCheck.h"
#include "printing/OutputWindow.h"
#include "printing/PaperTypes.h"
#include "printing/SettleInWindow.h"
#include "printing/PrintModes.h"
#include "printing/PrinterPicture.h"
#include "vouchers/Networks.h"
#include "reprint/ReprintCommand.h"
#include "reprint/ReprintStock.h"
#include "controls/updown/UpDown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace lv {

namespace {

const QString kCaption = QStringLiteral("Recharge Cards Re-Print Window");

// Creates a named child label at a twips rectangle and gives it its text. Every caption in the
// constructor uses it.
QLabel* label(QWidget* parent, const QString& name, const QString& text, double l, double t, double w, double h)
{
    auto* lbl = NamedChild<QLabel>(parent, name, l, t, w, h);
    lbl->setText(text);
    return lbl;
}

// Every counter box is 1215×285 twips and starts at 0. It is disabled so the operator cannot type
// into it; only RefreshReprintCounters writes it.
QLineEdit* counterBox(QWidget* parent, const QString& name, double l, double t)
{
    auto* box = NamedChild<QLineEdit>(parent, name, l, t, 1215, 285);
    box->setText(QStringLiteral("0"));
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setEnabled(false);
    ReadableWhenDisabled(box);
    return box;
}

// Reads a box's text as a number through NumericValue. It is used to work out Text3 as loaded
// minus printed.
double num(const QLineEdit* box) { return NumericValue(box->text()); }

}  // namespace

// range_ is built over rangeView_, which the class declares before range_, so rangeView_ is
// already constructed here. Swapping those two declarations would hand range_ an object not yet
// built.
ReprintWindow::ReprintWindow(Session session, QWidget* parent)
    : QDialog(parent), range_(rangeView_, printing::RangeRules::Reprinting), session_(std::move(session))
{
    setObjectName(QStringLiteral("RPrint"));
    setWindowTitle(kCaption);
    // CustomizeWindowHint with only WindowTitleHint leaves the title bar without a close button.
    // Closing therefore goes through Close or CloseWindow, which set closed_.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The fixed size of 9375×5400 twips is converted to pixels, so that every child placed in
    // twips fits inside it.
    setFixedSize(TwipsToPixels(9375), TwipsToPixels(5400));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    // The printer picture is drawn at the label's own size and scaled with it.
    Image2 = NamedChild<QLabel>(this, QStringLiteral("Image2"), 120, 60, 1500, 1380);
    Image2->setPixmap(QPixmap::fromImage(printing::PrinterPicture(Image2->size())));
    Image2->setScaledContents(true);
    Label1 = label(this, QStringLiteral("Label1"), QStringLiteral("Re-print Loaded Vouchers"), 1800, 240, 7335, 615);
    Label1->setFont(Face("Tahoma", 20, true, true));
    Label1->setStyleSheet(QStringLiteral("color: #0000c0;"));
    Label8 = label(this, QStringLiteral("Label8"), QStringLiteral(" Voucher To Print: "), 1800, 960, 7335, 375);
    Label8->setFrameShape(QFrame::Box);
    Label8->setFont(Face("Tahoma", 9.75, true));
    // At 15×15 twips this label is effectively unseen. It carries the network code that
    // ShowReprintWindow writes and every handler reads.
    Label9 = label(this, QStringLiteral("Label9"), QString(), 9240, 0, 15, 15);

    Frame1 = NamedChild<QGroupBox>(this, QStringLiteral("Frame1"), 120, 1440, 9135, 3840);
    Frame1->setTitle(QStringLiteral("::"));

    Label2 = label(Frame1, QStringLiteral("Label2"), QStringLiteral("Select Paper Type"), 120, 240, 2775, 255);
    Combo2 = NamedChild<QComboBox>(Frame1, QStringLiteral("Combo2"), 120, 480, 2775, 390);
    Combo2->setFont(Face("Trebuchet MS", 9.75, true));
    Frame2 = NamedChild<QGroupBox>(Frame1, QStringLiteral("Frame2"), 120, 1080, 2775, 1095);
    Frame2->setTitle(QStringLiteral("Select Paper Layout"));
    Option1 = NamedChild<QRadioButton>(Frame2, QStringLiteral("Option1"), 240, 360, 2295, 255);
    Option1->setText(QStringLiteral("Portrait"));
    Option1->setChecked(true);
    Option2 = NamedChild<QRadioButton>(Frame2, QStringLiteral("Option2"), 240, 720, 2295, 255);
    Option2->setText(QStringLiteral("Landscape"));
    Option2->setEnabled(false);

    // The "&o" mnemonic with Combo1 as buddy sends Alt+O to Combo1, and that focus reloads the
    // batch list through Combo1_GotFocus.
    Label11 = label(Frame1, QStringLiteral("Label11"), QStringLiteral("Index N&o :"), 3120, 300, 1020, 255);
    Combo1 = NamedChild<QComboBox>(Frame1, QStringLiteral("Combo1"), 4200, 240, 2175, 315);
    // Together with the key filter in eventFilter, these settings stop the operator from typing,
    // pasting or dropping into Combo1. With NoInsert, typed text is never added to the list.
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
    Combo1->lineEdit()->setAcceptDrops(false);
    Label11->setBuddy(Combo1);
    Label12 = label(Frame1, QStringLiteral("Label12"), QString(), 6480, 300, 2400, 255);
    // BatchLoadDate formats the batch date as dd/MM/yyyy, and this label shows it.
    Label12->setToolTip(QStringLiteral("dd/mm/yyyy"));
    Label12->setStyleSheet(QStringLiteral("color: #ff8000;"));
    Label12->setFont(Face("Tahoma", 9, true));

    Frame3 = NamedChild<QGroupBox>(Frame1, QStringLiteral("Frame3"), 3120, 720, 5895, 1335);
    Frame3->setTitle(printing::kQuantityFrameCaption);
    Check1 = NamedChild<QCheckBox>(Frame3, QStringLiteral("Check1"), 120, 360, 1500, 255);
    Check1->setText(QStringLiteral("RE-PRINT ALL"));
    Label10 = label(Frame3, QStringLiteral("Label10"), QString(), 1680, 360, 3015, 255);
    Label10->setFont(Face("Tahoma", 9, true));
    Label10->setStyleSheet(QStringLiteral("color: #000080;"));
    Check2 = NamedChild<QCheckBox>(Frame3, QStringLiteral("Check2"), 120, 840, 1620, 255);
    Check2->setText(QStringLiteral("PRINT RANGE"));
    TextF = NamedChild<QLineEdit>(Frame3, QStringLiteral("TextF"), 1800, 840, 855, 285);
    UpDownF = NamedChild<UpDown>(Frame3, QStringLiteral("UpDownF"), 2640, 840, 255, 285);
    Label4 = label(Frame3, QStringLiteral("Label4"), QStringLiteral("TO"), 3000, 870, 315, 255);
    TextT = NamedChild<QLineEdit>(Frame3, QStringLiteral("TextT"), 3360, 840, 855, 285);
    UpDownT = NamedChild<UpDown>(Frame3, QStringLiteral("UpDownT"), 4200, 840, 255, 285);
    for (auto* box : {TextF, TextT}) {
        box->setAlignment(Qt::AlignCenter);
        box->setFont(Face("Verdana", 8.25));
    }
    // This default range of 1 to 10 holds until the counters are read. RefreshReprintCounters then
    // rewrites the start.
    TextF->setText(QStringLiteral("1"));
    TextT->setText(QStringLiteral("10"));

    Label5 = label(Frame1, QStringLiteral("Label5"), QStringLiteral("Last Quantity Printed"), 3120, 2220, 3240, 255);
    Text1 = counterBox(Frame1, QStringLiteral("Text1"), 6480, 2190);
    Label6 = label(Frame1, QStringLiteral("Label6"), QStringLiteral("Available PINs"), 3120, 2580, 3240, 255);
    Text2 = counterBox(Frame1, QStringLiteral("Text2"), 6480, 2550);
    Line1 = NamedChild<QFrame>(Frame1, QStringLiteral("Line1"), 3120, 2910, 4575, 30);
    Line1->setFrameShape(QFrame::HLine);
    Label7 = label(Frame1, QStringLiteral("Label7"), QStringLiteral("Quantit(y/ies) Left"), 3120, 3030, 3240, 255);
    Text3 = counterBox(Frame1, QStringLiteral("Text3"), 6480, 3000);

    // KvButton is created directly rather than through NamedChild, so its object name and geometry
    // are set by hand.
    kvbutton1 = new KvButton(QStringLiteral("&Print"), Frame1);
    kvbutton1->setObjectName(QStringLiteral("kvbutton1"));
    kvbutton1->setGeometry(TwipsRect(120, 3240, 1215, 375));
    kvbutton2 = new KvButton(QStringLiteral("&Close"), Frame1);
    kvbutton2->setObjectName(QStringLiteral("kvbutton2"));
    kvbutton2->setGeometry(TwipsRect(1440, 3240, 1215, 375));
    for (auto* b : {kvbutton1, kvbutton2}) b->setFont(Face("Trebuchet MS", 9.75, true));
    for (QCheckBox* c : {Check1, Check2}) ShrinkToFit(c);
    // From here on, range_ works on these seven controls through rangeView_.
    rangeView_.bind({TextF, UpDownF, TextT, UpDownT, Check1, Check2, Label10}, range_);

    // Counter boxes and labels take no focus; the window opens on Close.
    QWidget::setTabOrder(kvbutton2, kvbutton1);
    QWidget::setTabOrder(kvbutton1, TextT);
    QWidget::setTabOrder(TextT, TextF);
    QWidget::setTabOrder(TextF, Check2);
    QWidget::setTabOrder(Check2, Check1);
    QWidget::setTabOrder(Check1, Combo2);
    QWidget::setTabOrder(Combo2, Option1);
    QWidget::setTabOrder(Option1, Combo1);
    // Focus starts on Close, not on Combo1 or Combo2. Their focus handlers would clear the default
    // batch set by Activate, or the paper choice.
    kvbutton2->setFocus();

    // The line edit is watched alongside Combo1 because key presses reach it rather than the combo
    // box.
    for (QObject* o : {static_cast<QObject*>(Combo1), static_cast<QObject*>(Combo1->lineEdit()),
                       static_cast<QObject*>(Combo2), static_cast<QObject*>(TextF), static_cast<QObject*>(TextT)})
        o->installEventFilter(this);

    // activated fires only when the operator picks from the list. Activate's setEditText does not
    // run Combo1_Click.
    connect(Combo1, &QComboBox::activated, this, [this] { Combo1_Click(); });
    // toggled also fires when the code calls setChecked, so each tick handler runs the other one
    // when it unticks it.
    connect(Check1, &QCheckBox::toggled, this, [this] { Check1_Click(); });
    connect(Check2, &QCheckBox::toggled, this, [this] { Check2_Click(); });
    connect(UpDownF, &UpDown::DownClick, this, [this] { UpDownF_DownClick(); });
    connect(UpDownF, &UpDown::UpClick, this, [this] { UpDownF_UpClick(); });
    connect(UpDownT, &UpDown::DownClick, this, [this] { UpDownT_DownClick(); });
    connect(UpDownT, &UpDown::UpClick, this, [this] { UpDownT_UpClick(); });
    connect(kvbutton1, &KvButton::Click, this, [this] { kvbutton1_Click(); });
    connect(kvbutton2, &KvButton::Click, this, [this] { kvbutton2_Click(); });
    // A re-print run held while the print system did not answer is recorded
    // once it answers, without waiting for the window to open again.
    printing::KeepSettling(
        this, [this] { return db_ ? db_.get() : nullptr; }, kCaption,
        [this] {
            // Label9 is read when the run is settled, not when the window is built, so the note
            // carries the network the window is showing then.
            return printing::NoteScope{Label9->text(), {}};
        },
        {});
}

// Returning true swallows the event before the watched object sees it.
bool ReprintWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Combo1->lineEdit() || watched == Combo1) {
        // The batch comes from the list only: no key types into the box.
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Only keys that would change the text count as edits. Arrow keys carry no text, so
            // browsing the list still works.
            const bool edits = !key->text().isEmpty() || key->key() == Qt::Key_Delete ||
                               key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut) ||
                               key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo);
            // An editing key is dropped unless PassesEveryKeyFilter accepts it.
            if (edits && !PassesEveryKeyFilter(*key)) return true;
        }
        // Only Combo1 itself, not its line edit, triggers the list reload.
        if (watched == Combo1 && IsOwnFocusIn(event)) Combo1_GotFocus();
    } else if (watched == Combo2) {
        if (IsOwnFocusIn(event)) Combo2_GotFocus();
    } else if (watched == TextF || watched == TextT) {
        if (IsOwnFocusIn(event)) RangeBox_GotFocus();
    }
    // Every event not swallowed above reaches its target as usual.
    return QDialog::eventFilter(watched, event);
}

// ---- Activation, batch choice and counters ----------------------------------

bool ReprintWindow::Activate()
{
    // The caption uses NetworkDisplayName, while Combo1_Click later shows the raw code.
    const QString network = Label9->text();
    Label8->setText(QStringLiteral(" Voucher To Print: ") + NetworkDisplayName(network));
    // The connection is renewed on every activation, including after an output window closes. If
    // it is null, the steps below meet it through Connected as NoDatabase.
    db_ = session_.openDatabase();
    // A run of this network left open when a copy of the program stopped is
    // recorded or released (or asked about) before the printed vouchers are
    // looked at.
    try {
        printing::SettleOpenRunsIn(this, Connected(db_), kCaption, {network, {}});
    } catch (const NoDatabase&) {
        // The opener has said why; the steps below meet it as a closed connection.
    }
    // If the query throws, batch stays empty and Combo1 shows no batch.
    QString batch;
    try {
        batch = reprint::DefaultReprintBatch(Connected(db_), network);
    } catch (const DbError& e) {
        TreatAsNoRows(e, "The default re-print batch");
    }
    // setEditText does not fire activated, so the counters are refreshed explicitly below.
    Combo1->setEditText(batch);
    // On false the window is already closed, and ShowReprintWindow skips exec.
    if (!CheckPrintedVouchers(network)) return false;
    RefreshReprintCounters(network, Combo1->currentText());
    return true;
}

bool ReprintWindow::CheckPrintedVouchers(const QString& network)
{
    // A failed query leaves this false, so the window then closes with the "nothing printed"
    // message.
    bool printed = false;
    try {
        printed = reprint::HasPrintedVouchers(Connected(db_), network);
    } catch (const DbError& e) {
        TreatAsNoRows(e, "The printed-voucher check");
    }
    if (printed) return true;
    Msg(QStringLiteral("No previously printed ") + network + QStringLiteral(" PINs available for re-printing!"),
        MsgIcon::Exclamation, kCaption, MsgButtons::Ok, this);
    // CloseWindow sets closed_, so an output window that closes later does not run Activate again.
    CloseWindow();
    return false;
}

void ReprintWindow::RefreshReprintCounters(const QString& network, const QString& batch)
{
    // The figures are what the batch holds, whatever order it was loaded or
    // printed in; the range boxes keep to its running numbers.
    QString first = QStringLiteral("1");
    try {
        const auto counts = reprint::BatchCounts(Connected(db_), network, batch);
        if (counts.available) {
            // Worked example: lowest 501, available 600 and printed 40 give Text2 100 and Text1
            // 40, with bounds from lastPrinted to 600.
            Text2->setText(QString::number(counts.loaded()));
            Text1->setText(QString::number(counts.printed));
            rangeView_.setBounds(counts.lastPrinted.value_or(0), *counts.available);
        }
        // The range start becomes the batch's lowest running number, or 1 when there is none.
        if (counts.lowest) first = QString::number(*counts.lowest);
    } catch (const DbError& e) {
        TreatAsNoRows(e, "The re-print counters");
    }
    rangeView_.writeStart(first);
    // Worked example: loaded 100 minus printed 40 gives 60 left.
    Text3->setText(NumberText(num(Text2) - num(Text1)));
    RecountLabel();
    // Under RE-PRINT ALL the label shows the printed count, for example "40 vouchers", and
    // replaces what RecountLabel wrote.
    if (Check1->isChecked()) Label10->setText(Text1->text() + QStringLiteral(" vouchers"));
}

void ReprintWindow::Combo1_GotFocus()
{
    // On a DbError the old list stays and the error is shown; no rows are assumed.
    db_ = session_.openDatabase();
    QStringList batches;
    try {
        batches = reprint::PrintedBatches(Connected(db_), Label9->text());
    } catch (const DbError& e) {
        Msg(e.description(), MsgIcon::Critical, kCaption, MsgButtons::Ok, this);
        return;
    }
    // The list is rebuilt on every focus, with no row chosen and the text cleared, so a batch must
    // be picked again. The counters change only after the pick.
    Combo1->clear();
    Combo1->addItems(batches);
    Combo1->setCurrentIndex(-1);
    Combo1->clearEditText();
}

void ReprintWindow::Combo1_Click()
{
    const QString network = Label9->text();
    // After a pick, the caption reads "Re-print" followed by the raw network code.
    Label8->setText(QStringLiteral(" Voucher To Re-print: ") + network);
    db_ = session_.openDatabase();
    try {
        // Label12 changes only when the batch has a load date.
        if (const auto date = reprint::BatchLoadDate(Connected(db_), network, Combo1->currentText()))
            Label12->setText(*date);
    } catch (const DbError& e) {
        TreatAsNoRows(e, "The batch's load date");
    }
    // The printed check is repeated here, and it closes the window when nothing of the network is
    // printed.
    if (!CheckPrintedVouchers(network)) return;
    RefreshReprintCounters(network, Combo1->currentText());
}

void ReprintWindow::kvbutton2_Click() { CloseWindow(); }

// ---- The re-print command ------------------------------------------------------

bool ReprintWindow::PassesChecks()
{
    reprint::ReprintChoice choice;
    choice.paperType = Combo2->currentText();
    choice.batch = Combo1->currentText();
    choice.reprintAll = Check1->isChecked();
    choice.printRange = Check2->isChecked();
    choice.fromText = TextF->text();
    choice.toText = TextT->text();
    // The unit's waiver measures a range against the running numbers printed.
    choice.lastPrintedText = rangeView_.lastPrintedText();
    const auto refusal = reprint::CheckReprintChoice(choice);
    if (!refusal) return true;
    // The control matching the refusal's field is handed to ShowRefusal, or null when the refusal
    // names no field.
    ShowRefusal(this, kCaption, *refusal, control(refusal->focus));
    return false;
}

// None, and any value not listed, gives nullptr.
QWidget* ReprintWindow::control(reprint::ReprintField field) const
{
    switch (field) {
    case reprint::ReprintField::PaperType:
        return Combo2;
    case reprint::ReprintField::Batch:
        return Combo1;
    case reprint::ReprintField::RangeEnd:
        return TextT;
    case reprint::ReprintField::None:
        break;
    }
    return nullptr;
}

void ReprintWindow::kvbutton1_Click()
{
    // rangeView_.commit runs before the checks and the request read TextF and TextT.
    rangeView_.commit();
    if (!PassesChecks()) return;
    reprint::ReprintRequest request;
    request.network = Label9->text();
    request.batch = Combo1->currentText();
    request.paperType = Combo2->currentText();
    // When both boxes are ticked, RE-PRINT ALL wins and the range is ignored.
    request.range = Check2->isChecked() && !Check1->isChecked();
    request.fromText = TextF->text();
    request.toText = TextT->text();
    request.lastPrintedText = Text1->text();
    reprint::ReprintRun run;
    try {
        run = reprint::PrepareReprintRun(Connected(db_), request);
    } catch (const DbError& e) {
        // NoDatabase derives from DbError, so a missing connection also ends here as a refusal. It
        // is then shown the same way as a failed check.
        run.refusal = reprint::Refusal{e.description(), MsgIcon::Critical};
    }
    if (run.refusal) {
        ShowRefusal(this, kCaption, *run.refusal, control(run.refusal->focus));
        return;
    }
    ShowOutputWindow(std::move(run));
}

void ReprintWindow::ShowOutputWindow(reprint::ReprintRun run)
{
    // db_ is non-null here: without it, PrepareReprintRun would have thrown NoDatabase above.
    output_ = new OutputWindow(run.run, run.printMode, *db_, session_.user, this);
    output_->setReprintMark(kReprintMark);
    // The window is deleted with deleteLater because finished is emitted from it. output_ is set
    // to null so that outputWindow() reports that none is open.
    connect(output_, &QDialog::finished, this, [this] {
        output_->deleteLater();
        output_ = nullptr;
        // The output window has closed over this window: activation runs again.
        if (!closed_) Activate();
    });
    // open() shows the output window window-modal and returns at once, so the Print handler ends
    // while the run goes on.
    output_->open();
}

void ReprintWindow::CloseWindow()
{
    // closed_ is set before done, so a later finished signal from an output window does not run
    // Activate again.
    closed_ = true;
    done(QDialog::Rejected);
}

// ---- Paper list, mode and range inputs --------------------------------------

void ReprintWindow::Combo2_GotFocus()
{
    // Unticking both boxes runs their handlers through toggled. The paper list is then rebuilt
    // with nothing selected.
    Check1->setChecked(false);
    Check2->setChecked(false);
    Combo2->clear();
    Combo2->addItems(printing::PaperTypeNames());
    Combo2->setCurrentIndex(-1);
}

void ReprintWindow::Check1_Click()
{
    if (Check1->isChecked()) {
        // RE-PRINT ALL ignores the range, so its inputs end disabled even when
        // PRINT RANGE was ticked before.
        Check2->setChecked(false);
        // This must follow the setChecked above. Unticking Check2 runs Check2_Click, which enables
        // the range inputs, and this call disables them again.
        rangeView_.setEnabled(false);
        Label10->setText(Text1->text() + QStringLiteral(" vouchers"));
    } else {
        rangeView_.setEnabled(false);
        RecountLabel();
    }
}

void ReprintWindow::Check2_Click()
{
    if (Check2->isChecked()) {
        Check1->setChecked(false);
        RecountLabel();
    }
    // Ticking PRINT RANGE unticks RE-PRINT ALL, whose handler disables the inputs. This line then
    // leaves them enabled.
    rangeView_.setEnabled(true);
}

// Each of these handlers passes its event to range_, which acts through the controls bound to
// rangeView_.
void ReprintWindow::TextF_Change() { range_.StartChanged(); }
void ReprintWindow::TextT_Change() { range_.EndChanged(); }
void ReprintWindow::RangeBox_GotFocus() { range_.BoxFocus(); }
void ReprintWindow::UpDownF_DownClick() { range_.StartDown(); }
void ReprintWindow::UpDownF_UpClick() { range_.StartUp(); }
void ReprintWindow::UpDownT_DownClick() { range_.EndDown(); }
void ReprintWindow::UpDownT_UpClick() { range_.EndUp(); }
void ReprintWindow::RecountLabel() { range_.RecomputeLabel(); }

// ---- Opening ------------------------------------------------------------------

void ShowReprintWindow(QWidget* parent, const Session& session, const QString& networkCode)
{
    // Label9 must be set before Activate, because Activate reads the network from it.
    ReprintWindow window(session, parent);
    window.Label9->setText(networkCode);
    // When Activate found nothing printed and closed the window, exec is skipped.
    if (!window.Activate()) return;
    window.exec();
}

}  // namespace lv
