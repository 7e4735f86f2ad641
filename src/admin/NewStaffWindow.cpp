/*
 * Builds the staff dialog and handles its Save. In NewStaff use, Save creates an account for the
 * typed name; if the name already exists and the user agrees, it resets that account's password
 * instead. In ChangePassword use, Save resets the logged-in user's own password. Save first checks
 * the boxes through CheckStaffInput, then looks the name up, and only then writes through the
 * StaffAccounts functions, focusing the box a refusal names. ShowStaffWindow picks the use from
 * whether a name is preset and refuses some cases before the dialog opens.
 */
#include "admin/NewStaffWindow.h"

#include "admin/AdminWindows.h"
#include "admin/StaffAccounts.h"
#include "ui/ShowRefusal.h"
#include "ui/WindowSupport.h"
#include "controls/kvbutton/KvButton.h"
#include "platform/Interaction.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

namespace lv::admin {

namespace {

// Switches one password box between masked and plain text, changing the font with the echo mode:
// Tahoma while shown, Verdana while masked.
void MaskPassword(QLineEdit* box, bool clear)
{
    box->setEchoMode(clear ? QLineEdit::Normal : QLineEdit::Password);
    box->setFont(clear ? Face("Tahoma", 9) : Face("Verdana", 9));
}

}  // namespace

NewStaffWindow::NewStaffWindow(Session session, Use use, QWidget* parent)
    : QDialog(parent), session_(std::move(session)), use_(use)
{
    setObjectName(QStringLiteral("frmcopy1"));
    setWindowTitle(kStaffCaption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(TwipsToPixels(5910), TwipsToPixels(3930));
    WhiteBackground(this);

    Picture1 = NamedChild<QLabel>(this, QStringLiteral("Picture1"), 240, 240, 855, 975);
    Picture1->setPixmap(style()->standardIcon(QStyle::SP_DirHomeIcon).pixmap(TwipsToPixels(855)));
    Picture1->setScaledContents(true);
    Label7 = NamedChild<QLabel>(this, QStringLiteral("Label7"), 1320, 480, 4335, 495);
    Label7->setText(QStringLiteral("Staff Setup"));
    Label7->setFont(Face("Arial", 18, true, true));
    Label7->setStyleSheet(QStringLiteral("color: #0000c0;"));

    Frame1 = NamedChild<QGroupBox>(this, QStringLiteral("Frame1"), 240, 1320, 5415, 1985);
    Frame1->setTitle(kStaffFrameCaption);
    Frame1->setFont(Face("Tahoma", 9.75, true));
    Frame1->setStyleSheet(QStringLiteral("QGroupBox { color: #ff0000; }"));
    Label11 = NamedChild<QLabel>(Frame1, QStringLiteral("Label11"), 0, 360, 5400, 135);
    Label11->setStyleSheet(QStringLiteral("background: #404040;"));
    Label1 = NamedChild<QLabel>(Frame1, QStringLiteral("Label1"), 120, 600, 1905, 315);
    Label1->setText(QStringLiteral("Username :"));
    Label2 = NamedChild<QLabel>(Frame1, QStringLiteral("Label2"), 120, 1080, 1905, 315);
    Label2->setText(QStringLiteral("Access Key :"));
    Label3 = NamedChild<QLabel>(Frame1, QStringLiteral("Label3"), 120, 1560, 1905, 315);
    Label3->setText(QStringLiteral("Re-type Access Key :"));
    for (QLabel* l : {Label1, Label2, Label3}) {
        l->setFont(Face("Trebuchet MS", 9.75));
        l->setStyleSheet(QStringLiteral("color: black;"));
        ShrinkToFit(l);
    }
    Text1 = NamedChild<QLineEdit>(Frame1, QStringLiteral("Text1"), 2040, 600, 3135, 315);
    Text1->setFont(Face("Verdana", 9));
    t4 = NamedChild<QLineEdit>(Frame1, QStringLiteral("t4"), 2040, 1080, 3135, 330);
    t5 = NamedChild<QLineEdit>(Frame1, QStringLiteral("t5"), 2040, 1560, 3135, 315);
    // The retype box takes as much as the password box, so any password that
    // can be typed can be confirmed.
    t5->setMaxLength(t4->maxLength());
    // Both password boxes start masked, which matches Check1 starting unchecked.
    for (QLineEdit* box : {t4, t5}) MaskPassword(box, false);
    for (QLineEdit* box : {Text1, t4, t5}) box->setStyleSheet(QStringLiteral("color: black;"));

    Check1 = NamedChild<QCheckBox>(this, QStringLiteral("Check1"), 240, 3360, 2055, 255);
    Check1->setText(QStringLiteral("Show Password"));
    Check1->setFont(Face("Trebuchet MS", 9.75));
    ShrinkToFit(Check1);

    kvbutton1 =
        NamedButton(this, "kvbutton1", "&Save", TwipsRect(3600, 3480, 975, 375), Face("Trebuchet MS", 9.75, true));
    kvbutton2 =
        NamedButton(this, "kvbutton2", "&Close", TwipsRect(4680, 3480, 975, 375), Face("Trebuchet MS", 9.75, true));

    connect(kvbutton1, &KvButton::Click, this, [this] { kvbutton1_Click(); });
    connect(kvbutton2, &KvButton::Click, this, [this] { kvbutton2_Click(); });
    // toggled fires on every change of state, so Check1_Click reads isChecked each time and
    // applies it to both boxes together.
    connect(Check1, &QCheckBox::toggled, this, [this] { Check1_Click(); });
}

void NewStaffWindow::Check1_Click()
{
    for (QLineEdit* box : {t4, t5}) MaskPassword(box, Check1->isChecked());
}

void NewStaffWindow::kvbutton2_Click() { reject(); }

void NewStaffWindow::refuse(const StaffRefusal& refusal)
{
    // Maps the refused field to its box so ShowRefusal can put focus there. A refusal naming
    // StaffField::None, such as a reserved name or a full table, gets no box.
    QLineEdit* box = refusal.focus == StaffField::UserName   ? Text1
                     : refusal.focus == StaffField::Password ? t4
                     : refusal.focus == StaffField::Retype   ? t5
                                                             : nullptr;
    ShowRefusal(this, kStaffFrameCaption, refusal, box);
}

void NewStaffWindow::kvbutton1_Click()
{
    // The box checks run first and touch no database. Only the first failing check is shown, so an
    // empty name is reported even when the passwords also differ.
    if (const auto refusal = CheckStaffInput(Text1->text(), t4->text(), t5->text())) {
        refuse(*refusal);
        return;
    }
    // Only creating an account needs administrator rights, and the check is repeated on every
    // Save, not only when the window opens.
    if (use_ == Use::NewStaff && RefusedToNonAdministrator(session_, kStaffCaption, this)) return;
    // A password change is for the logged-in account, whatever the box holds.
    const QString name = use_ == Use::ChangePassword ? session_.user : Text1->text();
    // What a failing step leaves undone, named before the engine's text.
    QString notDone = use_ == Use::ChangePassword ? kPasswordNotChanged : kAccountNotSaved;
    try {
        const std::shared_ptr<Database> db = session_.database();
        // The lookup trims the name and ignores case, so " Bob " and "BOB" both find an account
        // stored as "bob". Several matching rows give several ids, and every one of them gets the
        // new password below.
        const std::vector<qint64> ids = FindStaffIds(*db, name);
        // With no match, ChangePassword use stops because the logged-in account has gone. NewStaff
        // use goes on to create the account.
        if (ids.empty()) {
            if (use_ == Use::ChangePassword) {
                Msg(QStringLiteral("User ") + StaffName(name).toUpper() +
                        QStringLiteral(" is no longer registered; no password was changed."),
                    MsgIcon::Critical, kStaffFrameCaption, MsgButtons::Ok, this);
                return;
            }
            // The full reserved list applies only to new accounts; an existing account is checked
            // against the shorter list further down.
            if (IsReservedForNewAccount(name)) {
                refuse(ReservedNameRefusal(name));
                return;
            }
            // A refusal comes back only when the table is full. A DbError from the insert reaches
            // the catch with notDone still naming the unsaved account.
            if (const auto full = AddStaffAccount(*db, name, t4->text(), session_.user)) {
                refuse(*full);
                return;
            }
            Msg(RegisteredText(name), MsgIcon::Information, kStaffCaption, MsgButtons::Ok, this);
            return;
        }
        // For an existing name, in either use, nothing is written unless the user answers Yes.
        if (Msg(UpdateQuestionText(name), MsgIcon::Question, kStaffFrameCaption, MsgButtons::YesNo, this) !=
            MsgResult::Yes)
            return;
        if (IsReservedForNewPassword(name)) {
            refuse(ReservedNameRefusal(name));
            return;
        }
        // From here the write is a password change even in NewStaff use, so a database failure
        // must be reported as an unchanged password, not an unsaved account.
        notDone = kPasswordNotChanged;
        // Zero means none of the found ids still existed at update time, for example because the
        // account was deleted after the lookup.
        if (SetStaffPassword(*db, ids, t4->text()) == 0) {
            Msg(QStringLiteral("User ") + StaffName(name).toUpper() +
                    QStringLiteral(" is no longer registered; no password was changed."),
                MsgIcon::Critical, kStaffFrameCaption, MsgButtons::Ok, this);
            return;
        }
        Msg(QStringLiteral("User's details updated."), MsgIcon::Information, kStaffFrameCaption, MsgButtons::Ok, this);
    } catch (const NoDatabase&) {
        // The opener has said why.
    } catch (const DbError& e) {
        // The message puts what was left undone on the first line and the engine's own description
        // on the next.
        Msg(notDone + QStringLiteral("\r\n") + e.description(), MsgIcon::Critical, QStringLiteral("Larkvane"),
            MsgButtons::Ok, this);
    }
}

// Chooses the use, runs the refusals that apply before opening, fills and locks the name box for a
// password change, then runs the dialog modally.
void ShowStaffWindow(QWidget* parent, const Session& session, const QString& presetUser)
{
    const bool changePassword = !presetUser.isEmpty();
    // The designation checked is the session's own, so a session with an administrator designation
    // cannot change its password here.
    if (changePassword && IsAdminDesig(session.desig)) {
        Msg(QStringLiteral("Operation Denied! Administrator's password cannot be changed."), MsgIcon::Critical,
            QStringLiteral("Admin Password"), MsgButtons::Ok, parent);
        return;
    }
    if (!changePassword && RefusedToNonAdministrator(session, kStaffCaption, parent)) return;
    NewStaffWindow window(session, changePassword ? NewStaffWindow::Use::ChangePassword : NewStaffWindow::Use::NewStaff,
                          parent);
    if (changePassword) {
        // The name is shown but cannot be edited; in this use Save takes the name from
        // session_.user, not from this box.
        window.Text1->setText(presetUser);
        window.Text1->setEnabled(false);
        ReadableWhenDisabled(window.Text1);
    }
    window.exec();
}

}  // namespace lv::admin
