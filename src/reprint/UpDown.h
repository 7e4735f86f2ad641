#pragma once
// A pair of arrow buttons bound to no box: a click only raises its event.
#include <QWidget>

class QToolButton;

namespace lv {

class UpDown : public QWidget {
    Q_OBJECT
public:
    explicit UpDown(QWidget* parent = nullptr);

    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

Q_SIGNALS:
    void UpClick();
    void DownClick();

private:
    QToolButton* up_;
    QToolButton* down_;
};

}  // namespace lv
