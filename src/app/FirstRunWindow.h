#pragma once
#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;

namespace lv {

class KvButton;
class SplashScreen;

// First-run preparation: copies fc.avi and tools from a folder the operator
// names, then lets the paused splash go on. Cancel ends the program.
class FirstRunWindow : public QDialog {
    Q_OBJECT
public:
    explicit FirstRunWindow(SplashScreen* splash);

    // Centred, in front of ordinary windows, shown.
    void Form_Load();
    void cmdLoadPicture_Click(int index);
    void OkClicked();
    void CancelClicked();

    QLabel* Label2;
    QLineEdit* text1;
    KvButton* cmdLoadPicture;  // element 0 of its control array
    KvButton* cmdOK;
    KvButton* cmdCancel;

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QPointer<SplashScreen> splash_;
    bool copied_ = false;
};

}  // namespace lv
