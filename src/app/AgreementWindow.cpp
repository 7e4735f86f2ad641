/*
 * Shows the licence text as a top-level dialog that the user can only leave by agreeing or by
 * ending the program. The Agree button is enabled only while "I Agree" is checked. Agreeing
 * records the agreement, opens the main window and login, and accepts this dialog once the login
 * window closes. Until `agreed_` is set, Decline, the close box and reject all end the program
 * with code 0, and Esc is swallowed.
 */
#include "app/AgreementWindow.h"

#include "app/Agreement.h"
#include "app/LoginWindow.h"
#include "app/MainWindow.h"
#include "session/Shared.h"
#include "ui/WindowSupport.h"
#include "controls/kvbutton/KvButton.h"
#include "platform/Interaction.h"
#include "platform/Twips.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>

namespace lv {

namespace {

// Converted with fromLatin1, so the text must stay in Latin-1. Each "\n" starts one numbered
// clause as its own line in the word-wrapped label.
const char* const kAgreementText =
    "This agreement is between you and Hallvorn, the maker of Larkvane. By choosing \"I Agree\" you accept it.\n"
    "1. Licence. You may install and use Larkvane in your own business to load, keep, count and print recharge "
    "vouchers that you have bought lawfully.\n"
    "2. Your data. The vouchers, staff accounts and company details you keep in Larkvane are yours. Keep the "
    "database file and its password safe; anybody who has both can read your stock.\n"
    "3. Restrictions. You may not resell, rent out or redistribute Larkvane, or remove its notices.\n"
    "4. No warranty. Larkvane is provided as it is. Check your printed cards before you sell them; Hallvorn is "
    "not liable for lost stock, misprints or lost profits.\n"
    "5. Ending. This licence ends if you break its terms; you must then stop using Larkvane.";

}  // namespace

// With no parent the dialog is top-level. CustomizeWindowHint limits the frame to the listed
// title, minimise and close buttons.
AgreementWindow::AgreementWindow()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("eula"));
    setWindowTitle(QStringLiteral("End User License Agreement :: QVX"));
    setAttribute(Qt::WA_DeleteOnClose);
    WhiteBackground(this);
    setFixedSize(TwipsToPixels(7515), TwipsToPixels(6000));

    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(TwipsRect(0, 0, 8175, 735));
    Shape1->setStyleSheet(QStringLiteral("background: white;"));
    Label3 = NamedLabel(this, "Label3", QStringLiteral("License Agreement"), TwipsRect(240, 120, 2295, 375),
                        Face("Tahoma", 8.25, true));
    Label4 =
        NamedLabel(this, "Label4", QStringLiteral("Please read the following important information before continuing."),
                   TwipsRect(480, 360, 6255, 375), Face("Tahoma", 8.25));
    Image1 = NamedLabel(this, "Image1", QString(), TwipsRect(6840, 0, 615, 615), font());
    {
        // The pixmap is sized from the label after setGeometry, so it matches the 615-twip square
        // exactly. The box drawn on it is inset 6 px on each side.
        QPixmap pm(Image1->size());
        pm.fill(Qt::white);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(150, 20, 20));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(pm.rect().adjusted(6, 6, -6, -6), 6, 6);
        p.setPen(Qt::white);
        p.setFont(Face("Trebuchet MS", 14, true));
        p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("L"));
        Image1->setPixmap(pm);
    }
    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setGeometry(TwipsRect(-120, 705, 8040, 30));
    Label5 = NamedLabel(this, "Label5",
                        QStringLiteral("Please read the following License Agreement. You must accept the terms of this "
                                       "agreement before continuing with installation."),
                        TwipsRect(120, 840, 6615, 495), Face("Tahoma", 8.25));
    Label5->setWordWrap(true);
    // The text starts below the heading that lies over its top.
    Label1 = NamedLabel(this, "Label1", QStringLiteral("\n\n") + QString::fromLatin1(kAgreementText),
                        TwipsRect(120, 1320, 7335, 3495), Face("Microsoft Sans Serif", 9));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setStyleSheet(
        QStringLiteral("QLabel { background: palette(base); border: 1px solid palette(dark); padding: 2px; }"));
    // Placed at the same top as Label1 and created after it, so as the later sibling it is painted
    // over Label1's first lines. The two leading newlines keep text out from under it.
    Label2 = NamedLabel(this, "Label2", QStringLiteral("END USER LICENSE AGREEMENT FOR VORNA SOFTWARE."),
                        TwipsRect(120, 1320, 7335, 375), Face("Tahoma", 9, true));
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setStyleSheet(QStringLiteral("QLabel { background: palette(base); border: 1px solid palette(dark); }"));

    // Both radio buttons share this parent and are auto-exclusive, so checking one unchecks the
    // other.
    const auto option = [this](const char* name, const char* caption, const QRect& r) {
        auto* o = new QRadioButton(QString::fromLatin1(caption), this);
        o->setObjectName(QString::fromLatin1(name));
        o->setGeometry(r);
        o->setFont(Face("Tahoma", 8.25, true));
        return o;
    };
    Option4 = option("Option4", "I Agree", TwipsRect(120, 4920, 1215, 375));
    Option2 = option("Option2", "I Disagree", TwipsRect(2160, 4920, 1215, 375));

    Frame3 = new QFrame(this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    // Frame3 starts 600 twips left of the dialog, so child coordinates are offset. For example,
    // cmdAgree at 5520 lands at 4920 twips in the dialog, and its top at 5280 + 240 = 5520.
    Frame3->setGeometry(TwipsRect(-600, 5280, 8295, 1215));
    Frame3->setAutoFillBackground(true);
    Frame3->setBackgroundRole(QPalette::Base);
    cmdAgree = NamedButton(Frame3, "cmdAgree", "Agree", TwipsRect(5520, 240, 1215, 375), Face("Tahoma", 8.25, true));
    cmdDecline =
        NamedButton(Frame3, "cmdDecline", "Decline", TwipsRect(6840, 240, 1215, 375), Face("Tahoma", 8.25, true));

    // Agree follows the choice however it was made (mouse, arrows, code).
    connect(Option4, &QRadioButton::toggled, cmdAgree, &KvButton::setEnabled);
    connect(cmdAgree, &KvButton::Click, this, &AgreementWindow::AgreeClicked);
    connect(cmdDecline, &KvButton::Click, this, &AgreementWindow::DeclineClicked);
    // Needed because Option4 starts unchecked and never emits toggled at start-up. Without it,
    // Agree would be enabled before any choice is made.
    cmdAgree->setEnabled(false);
    // Starts on "I Disagree". Option4 was not checked, so this emits no toggled to Agree.
    Option2->setChecked(true);
    CentreOnScreen(this);
}

void AgreementWindow::AgreeClicked()
{
    try {
        // DbError from recording, and any exception from opening the windows, both end in the
        // message below. If the window step fails, the "Agreed" row is already stored.
        RecordAgreement(*DbConnection);
        LoginWindow* login = ShowMainWindowAndLogin();
        WhenClosed(login, this, [this] {
            // Set before accept() so that reject and closeEvent let the dialog go instead of
            // ending the program.
            agreed_ = true;
            accept();
        });
    } catch (...) {
        Msg(QStringLiteral("Application failed to complete operation"), MsgIcon::Critical, QStringLiteral("Larkvane"),
            MsgButtons::Ok, this);
    }
}

// Ends the whole program with exit code 0; the dialog is never just rejected.
void AgreementWindow::DeclineClicked() { Ui().EndProgram(0); }

void AgreementWindow::reject()
{
    // Once agreed_ is set this does nothing, so QDialog never reports a rejection after agreement.
    if (!agreed_) DeclineClicked();
}

void AgreementWindow::keyPressEvent(QKeyEvent* e)
{
    // The window has no cancel button: Esc does nothing.
    if (e->key() == Qt::Key_Escape) return;
    // Every key except Esc keeps QDialog's default handling.
    QDialog::keyPressEvent(e);
}

void AgreementWindow::closeEvent(QCloseEvent* e)
{
    if (agreed_) {
        e->accept();
        return;
    }
    // The close is refused before agreement, and the program is ended instead.
    e->ignore();
    DeclineClicked();
}

}  // namespace lv
