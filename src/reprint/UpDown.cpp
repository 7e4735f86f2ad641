/*
 * Builds a widget of two arrow buttons stacked without margins, up above down. Each click only
 * raises UpClick or DownClick.
 */
#include "reprint/UpDown.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace lv {

UpDown::UpDown(QWidget* parent) : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this))
{
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    for (auto* b : {up_, down_}) {
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // The arrows take no focus, so clicking them leaves focus in the range boxes.
        b->setFocusPolicy(Qt::NoFocus);
        box->addWidget(b);
    }
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    // Holding an arrow repeats clicked, and each repeat raises one more event.
    up_->setAutoRepeat(true);
    down_->setAutoRepeat(true);
    connect(up_, &QToolButton::clicked, this, &UpDown::UpClick);
    connect(down_, &QToolButton::clicked, this, &UpDown::DownClick);
}

}  // namespace lv
