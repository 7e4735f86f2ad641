#pragma once
#include <QDialog>

class QFrame;
class QLabel;

namespace lv {

class KvButton;

// The about box.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);

    // There is no system-information tool on this platform.
    void StartSysInfo();

    QLabel* lblTitle;
    QLabel* lblCopyright;
    QLabel* lblVersion;
    KvButton* cmdSysInfo;
    KvButton* cmdOK;
};

}  // namespace lv
