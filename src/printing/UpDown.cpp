/*
 * A pair of stacked arrow buttons that fill the widget and only pass their clicks on as UpClick
 * and DownClick; nothing here holds or changes a value.
 */
#include "printing/UpDown.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace lv {

UpDown::UpDown(QWidget* parent) : QWidget(parent)
{
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    up_ = new QToolButton(this);
    down_ = new QToolButton(this);
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up_, down_}) {
        // Holding an arrow repeats its click, and with no focus of their own the arrows leave the
        // caret in the box beside them.
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        box->addWidget(b);
    }
    connect(up_, &QToolButton::clicked, this, &UpDown::UpClick);
    connect(down_, &QToolButton::clicked, this, &UpDown::DownClick);
}

}  // namespace lv
