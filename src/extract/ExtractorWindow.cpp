/*
 * Gives the stock a window for turning a bulk file of PINs into stock and for cutting a network's
 * PINs out of the stock into an extract file. The constructor lays out every control in twips,
 * wires each click to a handler, and ends with Form_Load, which sets the defaults. Option clicks
 * keep two strings, SelectedNetwork and ExtractMode. PickFile sets PendingBulkFile, which Convert
 * consumes and clears. Each Extract button gathers the typed inputs, checks them, runs a
 * conversion first in Direct mode, then hands a request to stock_.extract and reports the result
 * or the refusal.
 */
#include "extract/ExtractorWindow.h"

#include "controls/kvbutton/KvButton.h"
#include "extract/SellableRecord.h"
#include "platform/Interaction.h"
#include "platform/OwnFocus.h"
#include "platform/TextValue.h"
#include "platform/Twips.h"
#include "ui/ShowRefusal.h"
#include "ui/WindowSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QRadioButton>
#include <QStyle>

namespace lv {

namespace {

// Title of the window and of every message box it raises.
const QString kTitle = QStringLiteral("Larkvane");
const QString kPathPrompt = QStringLiteral("Select destination path name...");

// Places a KvButton by twips and names it. Bold Tahoma 8.25 is the default; only the two convert
// buttons pass false.
KvButton* button(QWidget* parent, const char* name, const char* caption, double l, double t, double w, double h,
                 bool bold = true)
{
    auto* b = Place(new KvButton(QString::fromLatin1(caption), parent), QString::fromLatin1(name), l, t, w, h);
    b->setFont(Face("Tahoma", 8.25, bold));
    return b;
}

// A flat filled frame used as a rule. Callers give pixels through TwipsRect. Auto-fill is what
// makes the palette's Window colour paint at all.
QFrame* line(QWidget* parent, const char* name, QRect r, const QColor& colour)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setGeometry(r);
    f->setAutoFillBackground(true);
    QPalette p = f->palette();
    p.setColor(QPalette::Window, colour);
    f->setPalette(p);
    return f;
}

// Makes a caption's font smaller until it fits beside its box: the faces
// installed here can be wider than the ones the window was drawn with.
void shrinkToFit(QRadioButton* option)
{
    QFont f = option->font();
    // Steps down a quarter point at a time but never below 6 points. A 9-point caption therefore
    // takes at most 12 steps, and it may still overflow at 6.
    while (option->sizeHint().width() > option->width() && f.pointSizeF() > 6) {
        f.setPointSizeF(f.pointSizeF() - 0.25);
        option->setFont(f);
    }
}

// The banner across the top: a dark gradient in place of the shipped picture.
QPixmap banner(QSize size) { return HorizontalGradient(size, QColor(0x12, 0x2b, 0x4a), QColor(0x2f, 0x6d, 0xa8)); }

}  // namespace

// The stock is taken by value and moved in, so the window owns it. Form_Load runs last, after the
// textChanged connections, so the start box's "0" goes through PathBox_Change like any later edit.
ExtractorWindow::ExtractorWindow(extract::Stock stock, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), stock_(std::move(stock))
{
    setObjectName(QStringLiteral("FrmPins"));
    setWindowTitle(kTitle);
    setFixedSize(TwipsToPixels(7935), TwipsToPixels(5520));
    WhiteBackground(this);
    setFont(Face("Calibri", 11.25));

    Image4 = Place(new QLabel(this), QStringLiteral("Image4"), 0, 0, 11535, 420);
    Image4->setPixmap(banner(Image4->size()));
    Label3 =
        Place(new QLabel(QStringLiteral("VORNA ePIN Extractor"), this), QStringLiteral("Label3"), 120, 120, 3375, 255);
    Label3->setFont(Face("Tahoma", 8.25, true));
    Label3->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    Image7 = Place(new QLabel(this), QStringLiteral("Image7"), 7080, 0, 480, 480);
    Image7->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(Image7->size()));
    Label4 = Place(new QLabel(QStringLiteral("Extract Vouchers"), this), QStringLiteral("Label4"), 480, 600, 3495, 495);
    Label4->setFont(Face("Arial", 14.25, true, true));
    Label4->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(OleColor(0x0080FF).name()));

    Option2 = Place(new QRadioButton(QStringLiteral("EnC"), this), QStringLiteral("Option2"), 5760, 840, 735, 270);
    Option1 = Place(new QRadioButton(QStringLiteral("Direct"), this), QStringLiteral("Option1"), 6600, 840, 855, 270);
    // EnC starts checked to match the "EC" mode that Form_Load sets.
    Option2->setChecked(true);

    Frame1 = Place(new QGroupBox(QStringLiteral("Pin Details"), this), QStringLiteral("Frame1"), 480, 1080, 6975, 3855);
    Text1 = Place(new QLineEdit(kPathPrompt, Frame1), QStringLiteral("Text1"), 120, 375, 4215, 330);
    // Read-only, so only PickFile and the clears after a conversion or extract change the path
    // shown.
    Text1->setReadOnly(true);
    Text1->setFont(Face("Calibri", 9.75, true));
    kvbutton2 = button(Frame1, "kvbutton2", "CSV", 4320, 360, 465, 345);
    kvbutton10 = button(Frame1, "kvbutton10", "TXT", 4800, 360, 465, 345);
    Text3 = Place(new QLineEdit(QStringLiteral("Start"), Frame1), QStringLiteral("Text3"), 6000, 360, 855, 390);
    Text3->setFont(Face("Calibri", 11.25, true));
    for (QLineEdit* box : {Text1, Text3}) {
        QPalette p = box->palette();
        p.setColor(QPalette::Base, palette().color(QPalette::Dark));
        box->setPalette(p);
    }

    Frame2 =
        Place(new QGroupBox(QStringLiteral("Select Network"), Frame1), QStringLiteral("Frame2"), 120, 735, 6735, 1335);
    Frame2->setFont(Face("MS Sans Serif", 9.75));
    // Each network option stores its caption as SelectedNetwork when clicked, so the caption text
    // is the value the request later carries; renaming a caption changes what is sent.
    auto option = [this](const char* name, const char* caption, double l, double t) {
        auto* o =
            Place(new QRadioButton(QString::fromLatin1(caption), Frame2), QString::fromLatin1(name), l, t, 1215, 360);
        o->setFont(Face("Tahoma", 9, true));
        QPalette p = o->palette();
        p.setColor(QPalette::WindowText, OleColor(0x000080));
        o->setPalette(p);
        connect(o, &QRadioButton::clicked, this, [this, o] { NetworkOption_Click(o); });
        return o;
    };
    OptAir = option("OptAir", "AIRTEL", 960, 360);
    OptEti = option("OptEti", "ETISALAT", 2520, 360);
    OptGlo = option("OptGlo", "GLO", 4560, 360);
    OptMtn = option("OptMtn", "MTN", 960, 840);
    OptStar = option("OptStar", "STARCOMMS", 2520, 840);
    OptVisa = option("OptVisa", "VISAFONE", 4560, 840);
    // Checked to match the "MTN" that Form_Load puts in SelectedNetwork.
    OptMtn->setChecked(true);
    // Run after every font is set, since the fit is measured with each option's final font.
    for (QRadioButton* o : {Option2, Option1, OptAir, OptEti, OptGlo, OptMtn, OptStar, OptVisa}) shrinkToFit(o);
    const QColor shadow = palette().color(QPalette::Mid);
    Line2 = line(Frame2, "Line2", TwipsRect(2280, 360, 15, 720), shadow);
    Line3 = line(Frame2, "Line3", TwipsRect(4320, 360, 15, 720), shadow);

    Label1 = Place(new QLabel(QStringLiteral("Denomination"), Frame1), QStringLiteral("Label1"), 120, 2160, 1695, 240);
    Combo1 = Place(new QComboBox(Frame1), QStringLiteral("Combo1"), 120, 2400, 1695, 390);
    Label5 = Place(new QLabel(QStringLiteral("Quantity"), Frame1), QStringLiteral("Label5"), 1920, 2160, 1455, 240);
    Combo2 = Place(new QComboBox(Frame1), QStringLiteral("Combo2"), 1920, 2400, 1455, 390);
    Label2 =
        Place(new QLabel(QStringLiteral("Business name"), Frame1), QStringLiteral("Label2"), 3600, 2160, 3255, 240);
    Text2 = Place(new QLineEdit(Frame1), QStringLiteral("Text2"), 3600, 2400, 3255, 365);
    Text2->setFont(Face("Calibri", 9.75));
    Line1 = line(Frame1, "Line1", TwipsRect(0, 2880, 6960, 60), OleColor(0x404040));

    // Each button its own access key: Alt+M, A, G and 9 extract, Alt+S and
    // T convert, Alt+C closes.
    kvbutton1 = button(Frame1, "kvbutton1", "Extract &MTN", 120, 3240, 1575, 375);
    kvbutton5 = button(Frame1, "kvbutton5", "Extract &AIRTEL", 1800, 3240, 1695, 375);
    kvbutton6 = button(Frame1, "kvbutton6", "Extract &GLO", 3600, 3240, 1455, 375);
    kvbutton7 = button(Frame1, "kvbutton7", "Extract &9MOBILE", 5160, 3240, 1575, 375);
    kvbutton4 = button(this, "kvbutton4", " Convert (.C&SV)", 480, 5040, 1815, 375, false);
    kvbutton9 = button(this, "kvbutton9", "Convert (.&TXT)", 2400, 5040, 1815, 375, false);
    kvbutton3 = button(this, "kvbutton3", "&Close", 6120, 5040, 1335, 375);
    // The two convert buttons take the desktop's own push-button look.
    for (KvButton* b : {kvbutton4, kvbutton9}) {
        b->setButtonStyle(kv::StyleSystemTheme);
        b->setBackColor(0);
    }

    connect(Option2, &QRadioButton::clicked, this, &ExtractorWindow::Option2_Click);
    connect(Option1, &QRadioButton::clicked, this, &ExtractorWindow::Option1_Click);
    connect(Text1, &QLineEdit::textChanged, this, [this] { PathBox_Change(Text1); });
    connect(Text3, &QLineEdit::textChanged, this, [this] { PathBox_Change(Text3); });
    connect(kvbutton2, &KvButton::Click, this, &ExtractorWindow::kvbutton2_Click);
    connect(kvbutton10, &KvButton::Click, this, &ExtractorWindow::kvbutton10_Click);
    connect(kvbutton4, &KvButton::Click, this, &ExtractorWindow::kvbutton4_Click);
    connect(kvbutton9, &KvButton::Click, this, &ExtractorWindow::kvbutton9_Click);
    connect(kvbutton1, &KvButton::Click, this, &ExtractorWindow::kvbutton1_Click);
    connect(kvbutton5, &KvButton::Click, this, &ExtractorWindow::kvbutton5_Click);
    connect(kvbutton6, &KvButton::Click, this, &ExtractorWindow::kvbutton6_Click);
    connect(kvbutton7, &KvButton::Click, this, &ExtractorWindow::kvbutton7_Click);
    connect(kvbutton3, &KvButton::Click, this, &ExtractorWindow::kvbutton3_Click);
    // Lets eventFilter see focus and first use on the two lists and the start box.
    for (QObject* o : {static_cast<QObject*>(Combo1), static_cast<QObject*>(Combo2), static_cast<QObject*>(Text3)})
        o->installEventFilter(this);

    CentreOnScreen(this);
    Form_Load();
}

// Returns the base result, so every event still reaches its control. Each focus-in rebuilds a list
// and drops its choice, and each focus-in on the start box empties it.
bool ExtractorWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A list that took the focus while the window was inactive (after a
    // message, at start) missed its got-focus: it is filled when first used.
    const bool used = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress;
    // An empty list on a press is filled before the press is handled, so the drop-down opens with
    // items in it.
    if (used && watched == Combo1 && Combo1->count() == 0) Combo1_GotFocus();
    if (used && watched == Combo2 && Combo2->count() == 0) Combo2_GotFocus();
    if (IsOwnFocusIn(event)) {
        if (watched == Combo1)
            Combo1_GotFocus();
        else if (watched == Combo2)
            Combo2_GotFocus();
        else if (watched == Text3)
            Text3_GotFocus();
    }
    return QWidget::eventFilter(watched, event);
}

void ExtractorWindow::Form_Load()
{
    // "0" means the first record, as 1 does.
    Text3->setText(QStringLiteral("0"));
    SelectedNetwork = QStringLiteral("MTN");
    ExtractMode = QStringLiteral("EC");
}

void ExtractorWindow::NetworkOption_Click(QRadioButton* option) { SelectedNetwork = option->text(); }
void ExtractorWindow::Option2_Click() { ExtractMode = QStringLiteral("EC"); }
// ExtractPins treats any mode but "EC" as direct, so "Fresh" turns on the conversion step.
void ExtractorWindow::Option1_Click() { ExtractMode = QStringLiteral("Fresh"); }

void ExtractorWindow::Combo1_GotFocus()
{
    // Cleared first, so refilling on every focus never doubles the items.
    Combo1->clear();
    // What the conversion takes into the stock is what this list sells.
    for (qint64 d : extract::SoldDenominations()) Combo1->addItem(QString::number(d));
    // Nothing is chosen, so ExtractPins sends an empty denomination until the user picks one.
    Combo1->setCurrentIndex(-1);
}

void ExtractorWindow::Combo2_GotFocus()
{
    Combo2->clear();
    for (int n : {10, 20, 30, 40, 50, 100, 150, 200, 250, 300, 400, 500, 600, 700, 1000})
        Combo2->addItem(QString::number(n));
    Combo2->setCurrentIndex(-1);
}

// Empties the box on focus so typed digits replace the "0" rather than join it.
void ExtractorWindow::Text3_GotFocus() { Text3->clear(); }

void ExtractorWindow::PathBox_Change(QLineEdit* box)
{
    QPalette p = box->palette();
    // The text turns grey only while it equals this prompt exactly; any other text, the empty
    // string included, is black.
    p.setColor(QPalette::Text, box->text() == QStringLiteral("Enter destination path name...")
                                   ? palette().color(QPalette::Mid)
                                   : QColor(Qt::black));
    box->setPalette(p);
}

void ExtractorWindow::PickFile(const QString& filter)
{
    // An empty answer is a cancelled dialog. If nothing was ever picked, dialogFile_ is empty,
    // Text1 clears, and Convert then refuses.
    const QString chosen = Ui().OpenFile(QString(), filter, this);
    // A cancelled dialog keeps the name it had, and that name is taken again.
    if (!chosen.isEmpty()) dialogFile_ = chosen;
    Text1->setText(dialogFile_);
    // Both fields take the same name; only PendingBulkFile is consumed and cleared by Convert.
    PendingBulkFile = dialogFile_;
    BulkFilePath = dialogFile_;
}

void ExtractorWindow::kvbutton2_Click() { PickFile(QStringLiteral("Text file (*.csv)")); }
void ExtractorWindow::kvbutton10_Click() { PickFile(QStringLiteral("Text file (*.txt)")); }
void ExtractorWindow::kvbutton4_Click() { ConvertCsv(); }
void ExtractorWindow::kvbutton9_Click() { ConvertTxt(); }

// Maps a refusal's field to the widget to focus. The bulk file maps to the CSV picker button, and
// None gives nullptr, so nothing is focused.
QWidget* ExtractorWindow::control(extract::ExtractField field) const
{
    switch (field) {
    case extract::ExtractField::BulkFile:
        return kvbutton2;
    case extract::ExtractField::Denomination:
        return Combo1;
    case extract::ExtractField::Quantity:
        return Combo2;
    case extract::ExtractField::Business:
        return Text2;
    case extract::ExtractField::Start:
        return Text3;
    case extract::ExtractField::None:
        break;
    }
    return nullptr;
}

void ExtractorWindow::Report(const extract::Refusal& refusal)
{
    ShowRefusal(this, kTitle, refusal, control(refusal.focus));
}

bool ExtractorWindow::Convert(extract::BulkLayout layout)
{
    // Empty either because nothing was picked or because this file was already converted, since
    // success clears it below.
    if (PendingBulkFile.isEmpty()) {
        Msg(QStringLiteral("Selected file has been loaded! Select another."), MsgIcon::Exclamation, kTitle,
            MsgButtons::Ok, this);
        Text1->clear();
        return false;
    }
    if (Text2->text().trimmed().isEmpty()) {
        Msg(QStringLiteral("Enter recipiect's business name."), MsgIcon::Exclamation, kTitle, MsgButtons::Ok, this);
        Text2->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // Both checks come before the stock is touched, so a refusal here changes nothing.
    extract::ConversionResult result;
    {
        // The busy cursor ends with this block, before any message box opens.
        BusyCursor busy;
        result = stock_.convert(layout, PendingBulkFile, Text2->text());
    }
    // A half-finished earlier run that this call settled is reported first, whether this
    // conversion then succeeds or is refused.
    if (!result.settled.isEmpty()) Msg(result.settled, MsgIcon::Information, kTitle, MsgButtons::Ok, this);
    if (result.refusal) {
        Report(*result.refusal);
        return false;
    }
    // Success is said too, with how many PINs joined the stock.
    QString joined = QStringLiteral("%1 PIN(s) were added to the stock.").arg(result.records);
    // Each optional note is set off by a blank line, and empty notes are skipped.
    if (!result.setAsideText.isEmpty()) joined += QStringLiteral("\r\n\r\n") + result.setAsideText;
    if (!result.heldBackText.isEmpty()) joined += QStringLiteral("\r\n\r\n") + result.heldBackText;
    if (!result.noteWarning.isEmpty()) joined += QStringLiteral("\r\n\r\n") + result.noteWarning;
    Msg(joined, MsgIcon::Information, kTitle, MsgButtons::Ok, this);
    // Clearing this is what makes a second Convert on the same file refuse with the "has been
    // loaded" message.
    PendingBulkFile.clear();
    Text1->clear();
    return true;
}

void ExtractorWindow::ExtractPins(extract::ExtractNetwork network)
{
    extract::ExtractInputs inputs;
    inputs.direct = ExtractMode != QStringLiteral("EC");
    inputs.path = Text1->text();
    // An index of -1 means nothing chosen and yields "", which CheckExtractInputs refuses with
    // focus on the list.
    inputs.denomination = Combo1->currentIndex() >= 0 ? Combo1->currentText() : QString();
    inputs.quantity = Combo2->currentIndex() >= 0 ? Combo2->currentText() : QString();
    inputs.business = Text2->text();
    inputs.start = Text3->text();
    if (auto refusal = extract::CheckExtractInputs(inputs)) {
        Report(*refusal);
        return;
    }
    // Direct mode converts the picked file into the stock first; the PINs
    // already in the stock stay there.
    if (inputs.direct && !ConvertCsv()) return;

    extract::ExtractRequest request;
    request.network = network;
    request.selectedNetwork = SelectedNetwork;
    request.denomination = inputs.denomination;
    // NumericInteger converts text that CheckExtractInputs has already accepted.
    request.quantity = NumericInteger(inputs.quantity);
    request.business = inputs.business;
    request.start = NumericInteger(inputs.start);
    extract::ExtractResult result;
    {
        BusyCursor busy;
        result = stock_.extract(request);
    }
    // On refusal the settled note needs its own box; on success message() carries it.
    if (result.refusal) {
        if (!result.settled.isEmpty()) Msg(result.settled, MsgIcon::Information, kTitle, MsgButtons::Ok, this);
        Report(*result.refusal);
        return;
    }
    Msg(result.message(), MsgIcon::Information, kTitle, MsgButtons::Ok, this);
    // Only the path and business name clear. The lists, the start box and dialogFile_ keep their
    // values for the next extract.
    Text1->clear();
    Text2->clear();
}

// Each button passes its own network; SelectedNetwork travels separately in the request, and
// CheckExtractRequest weighs the two.
void ExtractorWindow::kvbutton1_Click() { ExtractPins(extract::ExtractNetwork::Mtn); }
void ExtractorWindow::kvbutton5_Click() { ExtractPins(extract::ExtractNetwork::Airtel); }
void ExtractorWindow::kvbutton6_Click() { ExtractPins(extract::ExtractNetwork::Glo); }
void ExtractorWindow::kvbutton7_Click() { ExtractPins(extract::ExtractNetwork::NineMobile); }

// The staging file is the stock of PINs not yet extracted: it stays.
void ExtractorWindow::kvbutton3_Click() { Ui().EndProgram(0); }

}  // namespace lv
