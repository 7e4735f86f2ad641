#pragma once
// The Registered Users window: lists the staff accounts (never a password)
// and deletes the chosen one.
#include "session/Session.h"

#include <QDialog>

class QLabel;
class QTreeWidget;

namespace lv {
class KvButton;
}

namespace lv::admin {

class UsersWindow : public QDialog {
    Q_OBJECT
public:
    explicit UsersWindow(Session session, QWidget* parent = nullptr);

    // The window's load: renews the connection and lists the accounts.
    void Form_Load();
    // Lists every account but the built-in one, from a fresh read.
    void user();

    void lv_Click();         // choose the selected account
    void kvbutton1_Click();  // Delete
    void kvbutton2_Click();  // Close

    QLabel* Label1;
    QLabel* Image2;
    QTreeWidget* lv;
    KvButton* kvbutton1;
    KvButton* kvbutton2;
    QLabel* Label2;

private:
    Session session_;
    std::shared_ptr<Database> db_;  // the connection the load opened
};

}  // namespace lv::admin
