#pragma once
// A pair of arrow buttons without a buddy box: the window decides what a
// click changes.
#include <QWidget>

class QToolButton;

namespace lv {

class UpDown : public QWidget {
    Q_OBJECT
public:
    explicit UpDown(QWidget* parent = nullptr);
    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }
    void clickUp() { Q_EMIT UpClick(); }
    void clickDown() { Q_EMIT DownClick(); }

Q_SIGNALS:
    void UpClick();
    void DownClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    QToolButton* up_;
    QToolButton* down_;
    QWidget* ring_ = nullptr;  // shows the focus over the arrows
};

}  // namespace lv
