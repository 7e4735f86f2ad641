#pragma once
#include <QDialog>

class QFrame;
class QLabel;
class QRadioButton;

namespace lv {

class KvButton;

// The end-user agreement. Agree records the acceptance and opens the main
// window and the login; Decline, or closing the window, ends the program.
class AgreementWindow : public QDialog {
    Q_OBJECT
public:
    AgreementWindow();

    void AgreeClicked();
    void DeclineClicked();

    QFrame* Shape1;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Image1;
    QFrame* Line1;
    QLabel* Label5;
    QLabel* Label1;
    QLabel* Label2;
    QRadioButton* Option4;  // "I Agree"
    QRadioButton* Option2;  // "I Disagree"
    QFrame* Frame3;
    KvButton* cmdAgree;
    KvButton* cmdDecline;

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool agreed_ = false;
};

}  // namespace lv
