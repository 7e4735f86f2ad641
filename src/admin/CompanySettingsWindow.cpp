/*
 * Builds the Company Settings dialog, fills its name and location boxes from the database, and
 * saves them back. ShowCompanyWindow refuses anyone who is not an administrator, then builds the
 * window and calls Form_Load before exec, so both boxes are filled before the window shows. Save
 * checks the administrator again, requires a name and hands both texts to SaveCompanyDetails;
 * Close rejects the dialog. The location box gets LocationFilter, and its context menu and drops
 * are turned off, so keys are the only way text reaches it.
 */
#include "admin/CompanySettingsWindow.h"

#include "admin/AdminWindows.h"
#include "admin/CompanyDetails.h"
#include "ui/WindowSupport.h"
#include "controls/kvbutton/KvButton.h"
#include "platform/Interaction.h"
#include "platform/KeyFilter.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

namespace lv::admin {

namespace {

const QString kCaption = QStringLiteral("Company Settings");
const QString kFrameCaption = QStringLiteral("Add/Edit Details");

// Keys typed into the location box pass the location filter; a paste by
// keyboard inserts the clipboard's text with what the box does not take left
// out. The box has no context menu and takes no drops, so nothing else reaches it.
class LocationFilter : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true swallows the key. Only key presses are looked at, and a key that
    // PassesEveryKeyFilter accepts is left to the box as it is, before any paste or character
    // check.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (PassesEveryKeyFilter(*key)) return false;
        auto* box = static_cast<QLineEdit*>(watched);
        // A keyboard paste is replaced and consumed: the clipboard text is filtered before it goes
        // in at the cursor, so "St. Paul's 2" becomes "St. Pauls ".
        if (key->matches(QKeySequence::Paste)) {
            box->insert(FilterLocationText(QGuiApplication::clipboard()->text()));
            return true;
        }
        // Editing and moving keys carry no character, or Delete's.
        if (key->text().isEmpty() || key->key() == Qt::Key_Delete) return false;
        // One character the box does not take rejects the whole key text, so a typed digit is
        // swallowed while backspace (code 8) passes.
        for (QChar c : key->text())
            if (!IsLocationKey(c)) return true;
        return false;
    }
};

}  // namespace

CompanySettingsWindow::CompanySettingsWindow(Session session, QWidget* parent)
    : QDialog(parent), session_(std::move(session))
{
    setObjectName(QStringLiteral("frmfieldutilities"));
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The size is given in twips and turned into pixels by TwipsToPixels.
    setFixedSize(TwipsToPixels(6330), TwipsToPixels(3690));
    WhiteBackground(this);

    Picture1 = NamedChild<QLabel>(this, QStringLiteral("Picture1"), 120, 240, 1455, 1335);
    Picture1->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(TwipsToPixels(1335)));
    Picture1->setScaledContents(true);
    Label1 = NamedChild<QLabel>(this, QStringLiteral("Label1"), 1800, 600, 4395, 495);
    Label1->setText(QStringLiteral("Company Details"));
    Label1->setFont(Face("Arial", 18, true, true));
    Label1->setStyleSheet(QStringLiteral("color: #0000c0;"));

    Frame3 = NamedChild<QGroupBox>(this, QStringLiteral("Frame3"), 120, 1680, 6135, 1335);
    Frame3->setTitle(kFrameCaption);
    Frame3->setFont(Face("Times New Roman", 9.75, true));
    Label8 = NamedChild<QLabel>(Frame3, QStringLiteral("Label8"), 120, 360, 1815, 375);
    Label8->setText(QStringLiteral("Name of Company :"));
    Label32 = NamedChild<QLabel>(Frame3, QStringLiteral("Label32"), 120, 840, 1815, 255);
    Label32->setText(QStringLiteral("Location :"));
    for (QLabel* l : {Label8, Label32}) {
        l->setFont(Face("Trebuchet MS", 9.75));
        ShrinkToFit(l);
    }
    Text7 = NamedChild<QLineEdit>(Frame3, QStringLiteral("Text7"), 1920, 240, 4095, 315);
    Text7->setFont(Face("Verdana", 9));
    Text7->setStyleSheet(QStringLiteral("color: #c04000;"));
    Text1 = NamedChild<QLineEdit>(Frame3, QStringLiteral("Text1"), 1920, 840, 4095, 315);
    Text1->setFont(Face("Verdana", 9));
    // The filter is parented to the box, so it is deleted along with it.
    Text1->installEventFilter(new LocationFilter(Text1));
    Text1->setContextMenuPolicy(Qt::NoContextMenu);
    Text1->setAcceptDrops(false);

    kvbutton1 =
        NamedButton(this, "kvbutton1", "&Save", TwipsRect(3960, 3240, 1095, 375), Face("Trebuchet MS", 9.75, true));
    kvbutton2 =
        NamedButton(this, "kvbutton2", "&Close", TwipsRect(5160, 3240, 1095, 375), Face("Trebuchet MS", 9.75, true));
    connect(kvbutton1, &KvButton::Click, this, [this] { kvbutton1_Click(); });
    connect(kvbutton2, &KvButton::Click, this, [this] { kvbutton2_Click(); });
}

void CompanySettingsWindow::Form_Load()
{
    try {
        // session_.database() throws NoDatabase when no connection can be had, and the boxes then
        // stay empty.
        const CompanyDetails details = LoadCompanyDetails(*session_.database());
        Text7->setText(details.name);
        // Stored text is shown as it is, even where the box would not take it typed.
        Text1->setText(details.location);
    } catch (const NoDatabase&) {
        // The opener has said why.
    } catch (const DbError& e) {
        Msg(e.description(), MsgIcon::Critical, QStringLiteral("Larkvane"), MsgButtons::Ok, this);
    }
}

void CompanySettingsWindow::kvbutton1_Click()
{
    // The administrator is checked again at Save, not only when the window opens.
    if (RefusedToNonAdministrator(session_, kCaption, this)) return;
    std::shared_ptr<Database> db;
    try {
        db = session_.database();
    } catch (const NoDatabase&) {
        return;  // the opener has said why
    }
    // Only the name is required; an empty location is saved as it is.
    if (Text7->text().isEmpty()) {
        Msg(QStringLiteral("Enter the name of Company to be added."), MsgIcon::Exclamation, kFrameCaption,
            MsgButtons::Ok, this);
        Text7->setFocus();
        return;
    }
    try {
        // On a DbError the success message is skipped, and the boxes keep what was typed.
        SaveCompanyDetails(*db, {Text7->text(), Text1->text()});
    } catch (const DbError& e) {
        Msg(e.description(), MsgIcon::Critical, QStringLiteral("Larkvane"), MsgButtons::Ok, this);
        return;
    }
    Msg(QStringLiteral("Updated Successfully."), MsgIcon::Information, kFrameCaption, MsgButtons::Ok, this);
}

void CompanySettingsWindow::kvbutton2_Click() { reject(); }

void ShowCompanyWindow(QWidget* parent, const Session& session)
{
    // A refused member of staff never sees the window. Form_Load runs before exec so that the
    // boxes are filled when the window appears.
    if (RefusedToNonAdministrator(session, kCaption, parent)) return;
    CompanySettingsWindow window(session, parent);
    window.Form_Load();
    window.exec();
}

}  // namespace lv::admin
