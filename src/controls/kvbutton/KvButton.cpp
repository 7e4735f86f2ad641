#include "controls/kvbutton/KvButton.h"

#include <QKeyEvent>

namespace lv {

KvButton::KvButton(QWidget* parent) : KvButton(QString(), parent) {}

KvButton::KvButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent)
{
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, &KvButton::Click);
}

void KvButton::keyPressEvent(QKeyEvent* e)
{
    // Enter acts on the press, and again for each repeat of a held key.
    if (isEnabled() && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        e->accept();
        Q_EMIT Click();
        return;
    }
    QPushButton::keyPressEvent(e);
}

}  // namespace lv
