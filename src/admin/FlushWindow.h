#pragma once
// The Vouchers Flushing Window: removes loaded (unprinted) or printed
// vouchers for good, all of them or one batch, and shows facts about the
// chosen network item meanwhile.
#include "session/Session.h"
#include "admin/VoucherFlush.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QRadioButton;

namespace lv {
class KvButton;
}

namespace lv::admin {

class FlushWindow : public QDialog {
    Q_OBJECT
public:
    explicit FlushWindow(Session session, QWidget* parent = nullptr);

    // The window's activation: the option's caption and the stock check.
    // False when it refused or found no stock and closed the window.
    bool Form_Activate();

    void Combo1_GotFocus();  // refills the network list
    void Combo1_Click();     // an item was chosen
    void Combo2_GotFocus();  // refills the reference list
    void Option1_Click();
    void Option2_Click();
    void kvbutton1_Click();  // Flush
    void kvbutton2_Click();  // Close

    QLabel* Image2;
    QLabel* Label1;
    QFrame* Line1;
    QLabel* Label8;
    QGroupBox* Frame1;
    QLabel* Label9;
    QComboBox* Combo1;
    QGroupBox* Frame5;
    QLabel* Label5;
    QLabel* Label15;
    QLabel* Label6;
    QLabel* Label14;
    QLabel* Label7;
    QLabel* Label13;
    QLabel* Label12;
    QLabel* Label17;
    QGroupBox* Frame4;
    QGroupBox* Frame2;
    QRadioButton* Option1;
    QRadioButton* Option2;
    QComboBox* Combo2;
    KvButton* kvbutton1;
    KvButton* kvbutton2;
    QLabel* Label4;   // FlushMode, handed over
    QLabel* Label2;   // network code of the chosen item
    QLabel* Label10;  // denomination of the chosen item

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showFacts(const NetworkItem& item);
    FlushMode mode() const;
    void finish(QDialog::DialogCode code);
    // Runs the flush on a worker thread with the engine lent to it, the
    // window disabled and painting, and its progress shown with Cancel (which
    // stops it with nothing flushed: FlushResult::stopped). Throws what the
    // flush threw, NoDatabase when `db` is null.
    FlushResult runFlush(const std::shared_ptr<Database>& db, const FlushRequest& request);

    Session session_;
};

}  // namespace lv::admin
