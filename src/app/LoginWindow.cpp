/*
 * Builds the login dialog and checks a username and password against the staff accounts in the
 * database. On a match it stores the account's name and designation in the shared LoggedInUser and
 * LoggedInDesig. The constructor paints its pictures at run time (a gradient banner and two round
 * badges) and picks a heading colour that stays readable over the darkest part of the banner
 * behind it. Three inputs start an attempt: the log-in badge, its caption, and Return in the
 * password box. loggedIn_ is set only after a successful lookup; until then Esc, the close button
 * and both Close links end the program.
 */
#include "app/LoginWindow.h"

#include "session/Shared.h"
#include "app/StaffLogin.h"
#include "ui/WindowSupport.h"
#include "platform/Contrast.h"
#include "platform/Interaction.h"
#include "platform/Twips.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>

namespace lv {

namespace {

const QString kTitle = QStringLiteral("Log in :: Larkvane");

// The log-in and close pictures: a round badge with an arrow or a cross.
QPixmap badge(bool cross)
{
    // Draws on a 32 by 32 transparent pixmap: a filled circle inset 2 pixels, then white
    // round-capped strokes, either two crossing diagonals or a horizontal shaft with two short
    // lines meeting at its right end.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(cross ? QColor(190, 30, 30) : QColor(30, 130, 60));
    p.drawEllipse(2, 2, 28, 28);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    if (cross) {
        p.drawLine(11, 11, 21, 21);
        p.drawLine(21, 11, 11, 21);
    } else {
        p.drawLine(9, 16, 22, 16);
        p.drawLine(17, 11, 22, 16);
        p.drawLine(17, 21, 22, 16);
    }
    return pm;
}

// Fills the given size with a left-to-right gradient between two pale tones; the caller passes
// Image16's size after its geometry is set, so the picture matches the label exactly.
QPixmap banner(const QSize& size) { return HorizontalGradient(size, QColor(245, 245, 250), QColor(200, 210, 230)); }

// The darkest colour of `picture` within `area` (in the picture's parent).
QColor darkestUnder(const QLabel* picture, const QRect& area)
{
    // area is in the parent's coordinates, so it is shifted by the picture's position and then
    // clipped to the image. Image16 sits at -960 twips, so Label1's left edge at 240 twips lands
    // 1200 twips into the picture. An area wholly outside the image leaves the loops empty, and
    // white is returned.
    const QImage img = picture->pixmap().toImage();
    const QRect inside = area.translated(-picture->pos()) & img.rect();
    QColor darkest = Qt::white;
    // Pixels are compared by qGray brightness, so the lowest luminance wins, and on a tie the
    // first pixel found is kept.
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (qGray(img.pixel(x, y)) < qGray(darkest.rgb())) darkest = QColor(img.pixel(x, y));
    return darkest;
}

}  // namespace

LoginWindow::LoginWindow(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kTitle);
    setAttribute(Qt::WA_DeleteOnClose);
    WhiteBackground(this);
    setFixedSize(TwipsToPixels(5370), TwipsToPixels(3525));

    // Each clickable is a ClickLabel with a hand cursor; its Click signal is what the connections
    // at the end of the constructor use.
    const auto clickable = [](QWidget* in, const char* name, const QRect& r) {
        auto* l = new ClickLabel(in);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(r);
        l->setCursor(Qt::PointingHandCursor);
        return l;
    };

    // The banner starts at negative coordinates and is wider than the dialog, so its edges are
    // clipped and it covers the whole top strip.
    Image16 = NamedLabel(this, "Image16", QString(), TwipsRect(-960, -240, 14205, 1155), font());
    Image16->setPixmap(banner(Image16->size()));
    Label1 = NamedLabel(this, "Label1", QStringLiteral("Administrator/Users'"), TwipsRect(240, 120, 4455, 375),
                        Face("Tahoma", 9, true));
    // The button-shadow grey of the design, darkened in its own hue until it
    // reads on the darkest part of the banner behind it.
    const QColor heading = ReadableOn(palette().color(QPalette::Dark), darkestUnder(Image16, Label1->geometry()));
    // The computed colour is applied through a style sheet by its #rrggbb name, which overrides
    // the palette for this label only.
    Label1->setStyleSheet(QStringLiteral("color: %1;").arg(heading.name()));
    Label11 =
        NamedLabel(this, "Label11", QStringLiteral("Enter your username and password in the spaces provided below."),
                   TwipsRect(240, 360, 3315, 465), Face("Tahoma", 8.25));
    Label11->setWordWrap(true);
    Image3 = NamedLabel(this, "Image3", QString(), TwipsRect(4680, 120, 510, 645), font());
    // The 32-pixel badge is scaled smoothly to fit Image3 with its proportions kept, so it never
    // looks stretched in the taller-than-wide label.
    Image3->setPixmap(badge(false).scaled(Image3->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));

    Frame1 = new QGroupBox(QStringLiteral("Login"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(TwipsRect(120, 1080, 5055, 1815));
    Frame1->setFont(Face("Tahoma", 9));
    Label5 =
        NamedLabel(Frame1, "Label5", QStringLiteral("Username"), TwipsRect(120, 360, 1335, 255), Face("Tahoma", 9));
    const auto box = [&](const char* name, const QRect& r) {
        auto* e = new QLineEdit(Frame1);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(r);
        e->setFont(Face("Verdana", 9));
        // Both boxes get the same pale yellow ground and black text; the password character only
        // has an effect in TPass, the one box whose echo mode is set to Password.
        e->setStyleSheet(
            QStringLiteral("QLineEdit { background: rgb(255, 255, 192); color: black; "
                           "lineedit-password-character: 42; }"));
        return e;
    };
    TUser = box("TUser", TwipsRect(120, 600, 3855, 315));
    Label6 =
        NamedLabel(Frame1, "Label6", QStringLiteral("Password"), TwipsRect(120, 1035, 1335, 255), Face("Tahoma", 9));
    TPass = box("TPass", TwipsRect(120, 1320, 3855, 315));
    TPass->setEchoMode(QLineEdit::Password);
    command1 = clickable(Frame1, "command1", TwipsRect(3960, 1230, 480, 480));
    command1->setPixmap(badge(false));
    Label2 = clickable(Frame1, "Label2", TwipsRect(4440, 1335, 735, 255));
    Label2->setText(QStringLiteral("Log in"));
    Label2->setFont(Face("Tahoma", 9));

    cmdclose = clickable(this, "cmdclose", TwipsRect(4080, 3000, 480, 480));
    cmdclose->setPixmap(badge(true));
    Label8 = clickable(this, "Label8", TwipsRect(4560, 3120, 735, 255));
    Label8->setText(QStringLiteral("Close"));
    Label8->setFont(Face("Tahoma", 9));
    Label8->setStyleSheet(QStringLiteral("color: rgb(64, 64, 64);"));

    // Three triggers lead to the same attempt; Return in the username box is not connected and
    // does not start one.
    connect(command1, &ClickLabel::Click, this, &LoginWindow::LoginAttempt);
    connect(Label2, &ClickLabel::Click, this, &LoginWindow::LoginAttempt);
    connect(TPass, &QLineEdit::returnPressed, this, &LoginWindow::LoginAttempt);
    connect(cmdclose, &ClickLabel::Click, this, &LoginWindow::CloseClicked);
    connect(Label8, &ClickLabel::Click, this, &LoginWindow::CloseClicked);
    TUser->setFocus();
}

void LoginWindow::LoginAttempt()
{
    // Empty fields are caught here before the database is touched, and focus goes back to the
    // field that is missing.
    if (TUser->text().isEmpty()) {
        Msg(QStringLiteral("Enter username."), MsgIcon::Exclamation, kTitle, MsgButtons::Ok, this);
        TUser->setFocus();
        return;
    }
    if (TPass->text().isEmpty()) {
        Msg(QStringLiteral("Enter password."), MsgIcon::Exclamation, kTitle, MsgButtons::Ok, this);
        TPass->setFocus();
        return;
    }
    try {
        // An empty result means no account matches; database failures come back as DbError and
        // show its description, leaving both fields as they were.
        const auto account = FindStaffAccount(Connected(OpenDatabase()), TUser->text(), TPass->text());
        if (!account) {
            Msg(QStringLiteral("Authentication failed! Username or Password is incorrect."), MsgIcon::Critical, kTitle,
                MsgButtons::Ok, this);
            // After a failed match the whole password is selected, so the next keystrokes replace
            // it.
            TPass->setSelection(0, TPass->text().size());
            TPass->setFocus();
            return;
        }
        // The shared user and designation are written only on success; MainWindow reads
        // LoggedInDesig afterwards to decide admin access.
        LoggedInUser = account->userName;
        LoggedInDesig = account->desig;
    } catch (const DbError& e) {
        Msg(e.description(), MsgIcon::Critical, kTitle, MsgButtons::Ok, this);
        return;
    }
    // loggedIn_ is set before accept() so that neither reject nor closeEvent ends the program as
    // the dialog goes away.
    loggedIn_ = true;
    accept();
}

void LoginWindow::CloseClicked() { Ui().EndProgram(0); }

void LoginWindow::reject()
{
    // Before a successful login, Esc ends the program; afterwards a late reject is ignored.
    if (!loggedIn_) Ui().EndProgram(0);
}

void LoginWindow::closeEvent(QCloseEvent* e)
{
    if (loggedIn_) {
        e->accept();
        return;
    }
    // The close is refused and the program is ended, so the dialog never just disappears without a
    // login.
    e->ignore();
    Ui().EndProgram(0);
}

}  // namespace lv
