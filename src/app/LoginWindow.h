#pragma once
#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;

namespace lv {

class ClickLabel;

// The login. The only way past it is a successful attempt; closing it in any
// other way ends the program.
class LoginWindow : public QDialog {
    Q_OBJECT
public:
    explicit LoginWindow(QWidget* parent = nullptr);

    void LoginAttempt();
    void CloseClicked();

    QLabel* Image16;
    QLabel* Label1;
    QLabel* Label11;
    QLabel* Image3;
    QGroupBox* Frame1;
    QLabel* Label5;
    QLineEdit* TUser;
    QLabel* Label6;
    QLineEdit* TPass;
    ClickLabel* command1;
    ClickLabel* Label2;
    ClickLabel* cmdclose;
    ClickLabel* Label8;

public Q_SLOTS:
    void reject() override;  // Esc and the platform's close end the program

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    bool loggedIn_ = false;
};

}  // namespace lv
