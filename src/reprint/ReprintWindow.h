#pragma once
// The re-printing window: one printed batch of one network printed again,
// whole or by range, through the output window.
#include "printing/RangeControls.h"
#include "session/Session.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace lv {
namespace reprint {
enum class ReprintField;
struct ReprintRun;
}  // namespace reprint

class OutputWindow;
class KvButton;
class UpDown;

class ReprintWindow : public QDialog {
    Q_OBJECT
public:
    explicit ReprintWindow(Session session, QWidget* parent = nullptr);

    // The window's activation: on first show and whenever a run's output window
    // has closed over it. False when it closed the window (nothing printed).
    bool Activate();

    // Event handlers, one per control event, as the controls raise them.
    void Combo1_GotFocus();
    void Combo1_Click();
    void Combo2_GotFocus();
    void Check1_Click();
    void Check2_Click();
    void TextF_Change();
    void TextT_Change();
    void RangeBox_GotFocus();
    void UpDownF_DownClick();
    void UpDownF_UpClick();
    void UpDownT_DownClick();
    void UpDownT_UpClick();
    void kvbutton1_Click();  // the re-print command
    void kvbutton2_Click();  // Close

    // The output window of the run in progress, shown window-modal over this
    // one; nullptr when none is open. Its closing re-runs the activation.
    OutputWindow* outputWindow() const { return output_; }

    QLabel* Image2;
    QLabel* Label1;
    QLabel* Label8;
    QLabel* Label9;
    QGroupBox* Frame1;
    QLabel* Label2;
    QComboBox* Combo2;
    QGroupBox* Frame2;
    QRadioButton* Option1;
    QRadioButton* Option2;
    QLabel* Label11;
    QComboBox* Combo1;
    QLabel* Label12;
    QGroupBox* Frame3;
    QCheckBox* Check1;
    QCheckBox* Check2;
    QLineEdit* TextF;
    UpDown* UpDownF;
    QLabel* Label4;
    QLineEdit* TextT;
    UpDown* UpDownT;
    QLabel* Label10;
    QLabel* Label5;
    QLineEdit* Text1;
    QLabel* Label6;
    QLineEdit* Text2;
    QFrame* Line1;
    QLabel* Label7;
    QLineEdit* Text3;
    KvButton* kvbutton1;
    KvButton* kvbutton2;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The command's checks and unit rules; false after a refusal was shown.
    bool PassesChecks();
    // The control that shows a field a refusal names; null for none.
    QWidget* control(reprint::ReprintField field) const;
    void RefreshReprintCounters(const QString& network, const QString& batch);
    // False when it found no printed voucher and closed the window.
    bool CheckPrintedVouchers(const QString& network);
    void ShowOutputWindow(reprint::ReprintRun run);
    void RecountLabel();
    void CloseWindow();

    printing::RangeControls rangeView_{printing::RangeControls::SameText::Skip};
    printing::RangeInputs range_;
    OutputWindow* output_ = nullptr;
    bool closed_ = false;
    Session session_;
    // The connection renewed last (by the activation or a batch list event);
    // the other handlers work on it.
    std::shared_ptr<Database> db_;
};

// Opens the re-printing window for a network code ("MTN", "MTNN", "AIRTEL",
// "ETISALAT", "GLO", "STARCOMMS", "VISAFONE"), modally, working for
// `session`; returns when it closes.
void ShowReprintWindow(QWidget* parent, const Session& session, const QString& networkCode);

}  // namespace lv
