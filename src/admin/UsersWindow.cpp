/*
 * Lists the registered staff accounts and deletes the chosen one. Form_Load opens the database
 * into db_ and fills the tree through user(). Clicking a row stores its id in the hidden Label2
 * and the stored name, in capitals, in Label1; Delete then reads both. Delete checks in order that
 * a row is chosen, that more than one is listed, administrator rights, DeleteStaffRefusal, and
 * confirmation. After deleting, or finding the account already gone, it refills the list and
 * clears the choice.
 */
#include "admin/UsersWindow.h"

#include "admin/AdminWindows.h"
#include "admin/StaffAccounts.h"
#include "ui/ShowRefusal.h"
#include "ui/WindowSupport.h"
#include "controls/kvbutton/KvButton.h"
#include "platform/Interaction.h"
#include "platform/NoRows.h"

#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QTreeWidget>

namespace lv::admin {

namespace {
const QString kCaption = QStringLiteral("Registered Users");
const QString kTitle = QStringLiteral("Larkvane");
}  // namespace

UsersWindow::UsersWindow(Session session, QWidget* parent) : QDialog(parent), session_(std::move(session))
{
    setObjectName(QStringLiteral("FrmUser"));
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(TwipsToPixels(4785), TwipsToPixels(4245));
    WhiteBackground(this);

    Label1 = NamedChild<QLabel>(this, QStringLiteral("Label1"), 0, 120, 4815, 495);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setAutoFillBackground(true);
    Label1->setStyleSheet(QStringLiteral("background: #808080; color: white;"));
    Label1->setFont(Face("Verdana", 14.25, true));
    Image2 = NamedChild<QLabel>(this, QStringLiteral("Image2"), 4080, 0, 720, 600);
    Image2->setPixmap(style()->standardIcon(QStyle::SP_DirHomeIcon).pixmap(TwipsToPixels(600)));
    Image2->setScaledContents(true);

    lv = NamedChild<QTreeWidget>(this, QStringLiteral("lv"), 360, 840, 3975, 2775);
    lv->setFont(Face("Trebuchet MS", 9.75));
    lv->setRootIsDecorated(false);
    lv->setHeaderLabels({QStringLiteral("Username"), QStringLiteral("Password"), QStringLiteral("Designation")});
    for (int c = 0; c < 3; ++c) lv->setColumnWidth(c, TwipsToPixels(1440));
    lv->setSelectionMode(QAbstractItemView::SingleSelection);
    lv->setEditTriggers(QAbstractItemView::NoEditTriggers);

    kvbutton1 = NamedButton(this, "kvbutton1", "&Delete", TwipsRect(2280, 3720, 975, 375), Face("Tahoma", 8.25, true));
    kvbutton2 = NamedButton(this, "kvbutton2", "&Close", TwipsRect(3360, 3720, 975, 375), Face("Tahoma", 8.25, true));
    // Hidden holder of the chosen account's id. Empty text means nothing is chosen, which Delete
    // checks first.
    Label2 = NamedChild<QLabel>(this, QStringLiteral("Label2"), 240, 3840, 15, 15);
    Label2->setVisible(false);

    // Both a mouse click and keyboard activation choose a row, and both go through lv_Click.
    connect(lv, &QTreeWidget::itemClicked, this, [this] { lv_Click(); });
    connect(lv, &QTreeWidget::itemActivated, this, [this] { lv_Click(); });
    connect(kvbutton1, &KvButton::Click, this, [this] { kvbutton1_Click(); });
    connect(kvbutton2, &KvButton::Click, this, [this] { kvbutton2_Click(); });
}

void UsersWindow::Form_Load()
{
    // db_ serves listing and clicks. Delete fetches its own connection and stores it here
    // afterwards.
    db_ = session_.openDatabase();
    user();
}

void UsersWindow::user()
{
    // Clearing Label1 and Label2 also drops any earlier choice, so Delete refuses until a row is
    // clicked again.
    lv->clear();
    Label1->clear();
    Label2->clear();
    std::vector<ListedUser> users;
    try {
        users = ListStaffAccounts(Connected(db_));
    } catch (const NoDatabase&) {
        return;  // the opener has said why
    } catch (const DbError& e) {
        TreatAsNoRows(e, "Registered users");
        return;
    }
    const QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
    for (const ListedUser& u : users) {
        // The password column shows only a fixed mask. The id is kept in column 0's user role for
        // lv_Click to read.
        auto* item = new QTreeWidgetItem(lv, {u.userName, QStringLiteral("********"), u.desig});
        item->setIcon(0, icon);
        item->setData(0, Qt::UserRole, u.id);
    }
}

void UsersWindow::lv_Click()
{
    // Returns early for an empty list or a click that left no current item.
    if (lv->topLevelItemCount() == 0) return;
    QTreeWidgetItem* item = lv->currentItem();
    if (!item) return;
    const qint64 id = item->data(0, Qt::UserRole).toLongLong();
    // The id is stored before the name lookup, so a DbError keeps the choice and leaves Label1
    // showing its earlier text.
    Label2->setText(QString::number(id));
    try {
        const auto name = StaffUserName(Connected(db_), id);
        // The name is read afresh from the table rather than from the row. If the account was
        // deleted meanwhile, Label1 becomes empty while Label2 keeps the id.
        Label1->setText(name ? name->toUpper() : QString());
    } catch (const DbError& e) {
        Msg(e.description(), MsgIcon::Critical, kTitle, MsgButtons::Ok, this);
    }
}

void UsersWindow::kvbutton1_Click()
{
    if (Label2->text().isEmpty()) {
        Msg(QStringLiteral(" No user selected! Select user to delete."), MsgIcon::Exclamation,
            QStringLiteral("Delete User"), MsgButtons::Ok, this);
        lv->setFocus();
        return;
    }
    // Counts the listed rows, which exclude the built-in account, so deleting the only listed
    // account is refused before any database access.
    if (lv->topLevelItemCount() <= 1) {
        Msg(QStringLiteral("Application cannot delete user! Atleast on user must be available."), MsgIcon::Information,
            kTitle, MsgButtons::Ok, this);
        return;
    }
    if (RefusedToNonAdministrator(session_, kCaption, this)) return;
    const qint64 id = Label2->text().toLongLong();
    std::shared_ptr<Database> db;
    try {
        // A fresh connection from the session, not db_; it is kept in db so the refresh below can
        // use it.
        db = session_.database();
        if (const auto refusal = DeleteStaffRefusal(*db, id, session_.user)) {
            ShowRefusal(this, kCaption, *refusal, nullptr);
            return;
        }
        // Any answer other than Yes cancels, with nothing written and the list left as it was.
        if (Ask(QStringLiteral("Are you sure you want to delete user: ") + Label1->text() +
                    QStringLiteral(" from the system?"),
                MsgIcon::Question, QStringLiteral("Deletge User"), MsgButtons::YesNo, MsgResult::No,
                this) != MsgResult::Yes)
            return;
        // Zero rows means the account vanished after the refusal check. This case, like a
        // successful delete, falls through to the refresh.
        if (DeleteStaffAccount(*db, id) == 0) {
            Msg(QStringLiteral("User ") + Label1->text() +
                    QStringLiteral(" is no longer registered; nothing was deleted."),
                MsgIcon::Critical, kTitle, MsgButtons::Ok, this);
        } else {
            Msg(QStringLiteral("User successfully deleted."), MsgIcon::Information, kTitle, MsgButtons::Ok, this);
        }
    } catch (const NoDatabase&) {
        return;  // the opener has said why
    } catch (const DbError& e) {
        Msg(kAccountNotDeleted + QStringLiteral("\r\n") + e.description(), MsgIcon::Critical, kTitle, MsgButtons::Ok,
            this);
        return;
    }
    // As if the window were opened again: read afresh, nothing chosen.
    db_ = db;
    user();
}

void UsersWindow::kvbutton2_Click() { reject(); }

void ShowUsersWindow(QWidget* parent, const Session& session)
{
    // Non-administrators are refused before the window is built, so they never see the list;
    // Delete repeats the same check.
    if (RefusedToNonAdministrator(session, kCaption, parent)) return;
    UsersWindow window(session, parent);
    window.Form_Load();
    window.exec();
}

}  // namespace lv::admin
