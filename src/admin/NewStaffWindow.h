#pragma once
// The New Staff Setup window: creates a staff account, or gives an existing
// one a new password (the logged-in user's own, in Change Password use).
#include "admin/StaffAccounts.h"
#include "session/Session.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace lv {
class KvButton;
}

namespace lv::admin {

class NewStaffWindow : public QDialog {
    Q_OBJECT
public:
    enum class Use { NewStaff, ChangePassword };

    NewStaffWindow(Session session, Use use, QWidget* parent = nullptr);

    Use use() const { return use_; }

    void kvbutton1_Click();  // Save
    void kvbutton2_Click();  // Close
    void Check1_Click();     // Show Password

    QLabel* Picture1;
    QLabel* Label7;
    QGroupBox* Frame1;
    QLabel* Label11;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLineEdit* Text1;
    QLineEdit* t4;
    QLineEdit* t5;
    QCheckBox* Check1;
    KvButton* kvbutton1;
    KvButton* kvbutton2;

private:
    // Shows a refusal of Save, titled "Staff Data Entry" unless it names a title.
    void refuse(const StaffRefusal& refusal);

    Session session_;
    Use use_;
};

}  // namespace lv::admin
