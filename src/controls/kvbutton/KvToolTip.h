// The button's own tooltip window: text wrapped at 240 pixels, an optional
// title with an icon, its own background colour, a balloon shape and a
// right-to-left layout. It watches the button's mouse itself and shows once the
// mouse rests; an empty text shows nothing.
#pragma once

#include <QLabel>
#include <QTimer>

namespace lv {

struct ToolTipLook {
    QString text;
    QString title;
    int icon = 0;  // 0 none, 1 information, 2 warning, 3 error; shown only with a title
    bool balloon = false;
    bool rightToLeft = false;
    QRgb background = 0;  // 0 keeps the tooltip's own colour
    bool hasBackground = false;
};

class KvToolTip : public QLabel {
    Q_OBJECT
public:
    KvToolTip(const ToolTipLook& look, QWidget* tool);
    const ToolTipLook& look() const { return look_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void popUp();
    static QPalette QToolTipPalette();
    ToolTipLook look_;
    QWidget* tool_;
    QTimer wait_;
};

}  // namespace lv
