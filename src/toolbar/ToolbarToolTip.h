#pragma once
// The tooltip window of a hovered button: a rectangle (Tip_Normal) or a
// balloon (any other style) with the button's caption as its title, the
// title's icon, and the tip text, in the toolbar's tooltip colours.
#include "toolbar/ToolbarColour.h"

#include <QFont>
#include <QImage>
#include <QWidget>

namespace lv::toolbar {

struct ToolTipContent {
    int style = Tip_Balloon;  // TooTipStyle: 1 rectangular, anything else a balloon
    int icon = Icon_None;     // ToolTipIcon of the button
    QString title;            // the button's Caption, shown as it stands
    QString text;             // the button's ToolTip
    Rgb back = 0xE6FDFD;
    Rgb fore = 0;
    QFont font;
};

// The tooltip as it looks; a balloon's stem points up-left from its top edge.
QImage RenderToolTip(const ToolTipContent& c);
// Where the stem's tip is in the rendered picture (the point placed at the mouse).
QPoint ToolTipAnchor(const ToolTipContent& c);

// The window itself: topmost, never activated, shown at the mouse after the
// platform's usual delay.
class ToolTipWindow : public QWidget {
public:
    ToolTipWindow(const ToolTipContent& c, QWidget* owner);
    const ToolTipContent& content() const { return content_; }
    // Shows the tip with its anchor at a screen point.
    void showAt(const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ToolTipContent content_;
    QImage picture_;
};

}  // namespace lv::toolbar
