#pragma once
// The Reference List window: one read-only line per batch reference and
// voucher status of LoadedPin.
#include "session/Session.h"

#include <QDialog>

class QTreeWidget;

namespace lv {
class KvButton;
}

namespace lv::admin {

class ReferenceListWindow : public QDialog {
    Q_OBJECT
public:
    explicit ReferenceListWindow(Session session, QWidget* parent = nullptr);

    // Builds the list afresh, as each activation does.
    void Form_Activate();
    void kvbutton2_Click();  // Close

    QTreeWidget* lv;
    KvButton* kvbutton2;

private:
    Session session_;
};

}  // namespace lv::admin
