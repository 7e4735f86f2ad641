#pragma once
// The Company Settings window: the company name and location printed on the cards.
#include "session/Session.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;

namespace lv {
class KvButton;
}

namespace lv::admin {

class CompanySettingsWindow : public QDialog {
    Q_OBJECT
public:
    explicit CompanySettingsWindow(Session session, QWidget* parent = nullptr);

    void Form_Load();        // fills both boxes
    void kvbutton1_Click();  // Save
    void kvbutton2_Click();  // Close

    QLabel* Picture1;
    QLabel* Label1;
    QGroupBox* Frame3;
    QLabel* Label8;
    QLineEdit* Text7;
    QLabel* Label32;
    QLineEdit* Text1;
    KvButton* kvbutton1;
    KvButton* kvbutton2;

private:
    Session session_;
};

}  // namespace lv::admin
