#pragma once
// An up-down control: two arrows beside a box, bound to nothing; each arrow
// only raises its click.
#include <QWidget>

class QToolButton;

namespace lv {

class UpDown : public QWidget {
    Q_OBJECT
public:
    explicit UpDown(QWidget* parent = nullptr);

    void clickUp() { Q_EMIT UpClick(); }
    void clickDown() { Q_EMIT DownClick(); }

Q_SIGNALS:
    void UpClick();
    void DownClick();

private:
    QToolButton* up_;
    QToolButton* down_;
};

}  // namespace lv
