#pragma once
// The loading window for 17-digit MTN PIN files (and the comma networks,
// Starcomms included); it stores its vouchers in LoadedPin only.
#include "loading/LoadChecks.h"
#include "loading/NewPinLoader.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTimer;

namespace lv {

class AnimationView;
class KvButton;
class UpDown;

class frmNewPin : public QDialog {
    Q_OBJECT
public:
    explicit frmNewPin(QWidget* parent = nullptr);

    // Values of the window that outlive it: the accepted records of the last
    // run and the denomination the records left.
    static inline qint64 loadcount = 0;
    static inline QString loaddenom;
    // Lets a test make the database refuse a statement of the read loop.
    static inline std::function<void(NewPinStatement, qint64)> StatementHook;

    // "&Load PINs".
    void LoadPinFile();
    // The completion step that Timer1 runs 2.5 s after a run.
    void Timer1_Timer();

    // The window stays open until Done or Refresh closes it.
    void reject() override {}

Q_SIGNALS:
    // Refresh built this fresh window in place of the old one.
    void Refreshed(frmNewPin* fresh);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void pickFile();
    void check1Click();
    void check2Click();
    void modeStep();
    void setRangeEnabled(bool on);
    void clampFrom();
    void clampTo();
    void refresh();
    void done_();
    LoadInputs inputs() const;

    QLabel* Picture1;
    QLabel* Label4;
    QLineEdit* Text1;
    KvButton* kvbutton2;
    QGroupBox* Frame1;
    QRadioButton* OptAir;
    QRadioButton* OptEti;
    QRadioButton* OptGlo;
    QRadioButton* OptMtn;
    QRadioButton* OptStar;
    QRadioButton* OptVisa;
    QLabel* Label1;
    QLineEdit* Text2;
    QCheckBox* Check1;
    QCheckBox* Check2;
    QLineEdit* TextF;
    UpDown* UpDownF;
    QLabel* Label2;
    QLineEdit* TextT;
    UpDown* UpDownT;
    AnimationView* fl;
    KvButton* kvbutton1;
    KvButton* kvbutton3;
    KvButton* kvbutton;
    QLabel* net;
    QTimer* Timer1;

    QString dialogFileName_;  // what the file dialog reports after a cancel
    qint64 stored_ = 0;       // vouchers the last run of this window wrote
};

// "Import PIN File (17 Digits MTN)": shows frmNewPin modally and returns when
// Done closes it, or when Refresh leaves a fresh modeless window open.
void ShowNewPinWindow(QWidget* parent);
// When set (tests), ShowNewPinWindow shows the window modal without waiting
// and hands it here.
inline std::function<void(frmNewPin*)> NewPinWindowOpened;

}  // namespace lv
