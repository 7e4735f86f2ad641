/*
 * A spin control of two auto-repeating arrow buttons, stacked with no margins or spacing so they
 * fill the widget. Button clicks and the Up and Down keys both come out as the UpClick and
 * DownClick signals. The buttons never take focus, so a child ring drawn over them shows the
 * widget's own focus. Each resize fits the ring to the widget and raises it, and focus changes
 * repaint it.
 */
#include "controls/updown/UpDown.h"

#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace lv {

namespace {

// The arrows cover the whole control, so its focus is drawn over them: a
// ring that takes no mouse input and shows while the control has the focus.
class FocusRing : public QWidget {
public:
    explicit FocusRing(QWidget* control) : QWidget(control)
    {
        // Clicks pass through the ring to the arrow buttons beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The ring paints nothing while the control lacks focus; the focus handlers call update so
        // this test runs again.
        if (!parentWidget()->hasFocus()) return;
        QPainter p(this);
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        p.setBrush(Qt::NoBrush);
        // The 2-pixel pen is centred on a rectangle inset by 1, so the whole stroke stays inside
        // the ring.
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

}  // namespace

UpDown::UpDown(QWidget* parent) : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this))
{
    // Tab focus only, so clicking the arrows (which take no focus) leaves focus where it was.
    setFocusPolicy(Qt::TabFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton* b : {up_, down_}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(b);
    }
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    connect(up_, &QToolButton::clicked, this, &UpDown::UpClick);
    connect(down_, &QToolButton::clicked, this, &UpDown::DownClick);
    // The ring is outside the layout; its geometry is set in resizeEvent.
    ring_ = new FocusRing(this);
}

void UpDown::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    ring_->setGeometry(rect());
    // Raising keeps the ring above the buttons, which were created before it.
    ring_->raise();
}

void UpDown::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    ring_->update();
}

void UpDown::focusOutEvent(QFocusEvent* e)
{
    QWidget::focusOutEvent(e);
    ring_->update();
}

void UpDown::keyPressEvent(QKeyEvent* e)
{
    // Any other key goes to the base class.
    if (e->key() == Qt::Key_Up)
        Q_EMIT UpClick();
    else if (e->key() == Qt::Key_Down)
        Q_EMIT DownClick();
    else
        QWidget::keyPressEvent(e);
}

}  // namespace lv
