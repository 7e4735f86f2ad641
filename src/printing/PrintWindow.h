#pragma once
// The printing window: one network's unprinted vouchers, printed as
// recharge cards on a chosen paper, whole or by range.
#include "controls/kvbutton/KvButton.h"
#include "printing/RangeControls.h"
#include "controls/updown/UpDown.h"
#include "session/Session.h"

#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace lv {

class OutputWindow;

// Opens the PIN loading window (LoadingWindow) modally over `parent`.
using OpenLoadingWindowFn = std::function<void(QWidget* parent)>;

// What the main window's "Print Vouchers" items call: writes the network code
// into Label9 and shows the printing window modally, working for `session`.
// `openLoading` is how the window offers to import PINs when the network has
// none (unset: it offers nothing more than the question).
void ShowPrintWindow(QWidget* parent, const Session& session, const QString& networkCode,
                     OpenLoadingWindowFn openLoading = {});

class PrintWindow : public QDialog {
    Q_OBJECT
public:
    explicit PrintWindow(Session session, QWidget* parent = nullptr, OpenLoadingWindowFn openLoading = {});

    QLabel* Image2;
    QLabel* Label1;
    QFrame* Line1;
    QLabel* Label8;
    QLabel* Label9;  // PrintNetwork
    QLabel* Image7;
    QGroupBox* Frame1;
    QGroupBox* Frame4;
    QLabel* Label2;
    QComboBox* Combo2;
    QGroupBox* Frame2;
    QRadioButton* Option1;
    QRadioButton* Option2;
    QGroupBox* Frame5;
    QGroupBox* Frame3;
    QCheckBox* Check1;
    QLabel* Label10;
    QCheckBox* Check2;
    QLineEdit* TextF;
    UpDown* UpDownF;
    QLabel* Label4;
    QLineEdit* TextT;
    UpDown* UpDownT;
    QLabel* Label5;
    QLineEdit* Text1;  // LastPrinted
    QLabel* Label6;
    QLineEdit* Text2;  // AllLoaded
    QFrame* Line2;
    QLabel* Label7;
    QLineEdit* Text3;     // QuantityLeft
    KvButton* kvbutton1;  // "Print"
    KvButton* kvbutton2;  // "Close"

    // Runs at the first show and each time the output window closes.
    void Activate();
    // The Print command (kvbutton1).
    void Print();
    // The output window of the run in progress; nullptr when none is open.
    OutputWindow* outputWindow() const { return output_; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Check1Click(bool ticked);
    void Check2Click(bool ticked);
    void Combo2GotFocus();
    void Combo2Click();
    // Counts what is left to print into the boxes (after settling).
    void CountStock();
    // Says why the stock could not be read (unless `why` is empty: the opener
    // said it) and closes the window with nothing counted.
    void CloseUnread(const QString& why);

    printing::RangeControls rangeView_{printing::RangeControls::SameText::Rewrite};
    printing::RangeInputs range_;
    bool shownOnce_ = false;
    OutputWindow* output_ = nullptr;
    Session session_;
    // The connection the last activation renewed; Print works on it.
    std::shared_ptr<Database> db_;
    OpenLoadingWindowFn openLoading_;
};

}  // namespace lv
