/*
 * Draws a tooltip once into an image and shows that image in a frameless topmost window. BodySize
 * measures the title row (bold caption plus an optional standard icon) and the wrapped text.
 * RenderToolTip paints the outline, with a stem for balloons, and then the title and text inside
 * the padding. ToolTipAnchor gives the stem's tip, which showAt puts at the requested screen
 * point.
 */
#include "toolbar/ToolbarToolTip.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace lv::toolbar {

namespace {

// Padding between the outline and the content on every side of the body.
constexpr int kPad = 6;
constexpr int kStem = 12;  // height of a balloon's stem
constexpr int kIconSize = 16;

// Icon_Info and any unknown value give the information picture; callers test HasIcon first, so
// Icon_None draws no icon.
QStyle::StandardPixmap IconPixmap(int icon)
{
    switch (icon) {
    case Icon_Warning:
        return QStyle::SP_MessageBoxWarning;
    case Icon_Error:
        return QStyle::SP_MessageBoxCritical;
    default:
        return QStyle::SP_MessageBoxInformation;
    }
}

bool HasIcon(int icon) { return icon == Icon_Info || icon == Icon_Warning || icon == Icon_Error; }

QFont TitleFont(const QFont& f)
{
    QFont t = f;
    t.setBold(true);
    return t;
}

// Size of the body without the stem: the text wrapped at most 400 pixels wide, with the title row
// above it. Example: text 120x30, title 80 wide with an icon, bold line height 15. Width is
// max(120, 80+20) + 12 = 132; height is 30 + (16+4) + 12 = 62.
QSize BodySize(const ToolTipContent& c)
{
    const QFontMetrics fm(c.font);
    const QFontMetrics tm(TitleFont(c.font));
    int w = fm.boundingRect(QRect(0, 0, 400, 2000), Qt::TextWordWrap, c.text).width();
    int h = fm.boundingRect(QRect(0, 0, 400, 2000), Qt::TextWordWrap, c.text).height();
    const int titleW = tm.horizontalAdvance(c.title) + (HasIcon(c.icon) ? kIconSize + 4 : 0);
    // The title row takes no height when there is neither a title nor an icon.
    const int titleH =
        c.title.isEmpty() && !HasIcon(c.icon) ? 0 : std::max(tm.height(), HasIcon(c.icon) ? kIconSize : 0) + 4;
    w = std::max(w, titleW);
    h += titleH;
    return {w + 2 * kPad, h + 2 * kPad};
}

}  // namespace

// A balloon's stem tip is at (12, 0) on the picture's top edge; a rectangle anchors at its
// top-left corner.
QPoint ToolTipAnchor(const ToolTipContent& c) { return c.style == Tip_Normal ? QPoint(0, 0) : QPoint(kStem, 0); }

QImage RenderToolTip(const ToolTipContent& c)
{
    const QSize body = BodySize(c);
    const bool balloon = c.style != Tip_Normal;
    const int top = balloon ? kStem : 0;
    // One extra pixel in each direction fits the 1-pixel outline's right and bottom edges; a
    // balloon adds the stem's 12 pixels above the body.
    QImage img(body.width() + 1, body.height() + top + 1, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    const QColor back = ToQColor(c.back);
    const QColor fore = ToQColor(c.fore);
    if (balloon) {
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // Half-pixel offsets keep the antialiased 1-pixel outline on whole pixels.
        path.addRoundedRect(QRectF(0.5, top + 0.5, body.width() - 1, body.height() - 1), 8, 8);
        QPainterPath stem;
        stem.moveTo(kStem, 0.5);
        // The stem's base runs 2 pixels below the body's top edge, so the union joins them without
        // a gap.
        stem.lineTo(kStem + 4, top + 2);
        stem.lineTo(kStem + 16, top + 2);
        stem.closeSubpath();
        path = path.united(stem);
        p.setPen(QPen(fore, 1));
        p.setBrush(back);
        p.drawPath(path);
        p.setRenderHint(QPainter::Antialiasing, false);
    } else {
        p.setPen(QPen(fore, 1));
        p.setBrush(back);
        p.drawRect(QRect(0, 0, body.width() - 1, body.height() - 1));
    }
    int y = top + kPad;
    int x = kPad;
    if (!c.title.isEmpty() || HasIcon(c.icon)) {
        const QFontMetrics tm(TitleFont(c.font));
        const int lineH = std::max(tm.height(), HasIcon(c.icon) ? kIconSize : 0);
        if (HasIcon(c.icon)) {
            const QIcon icon = QApplication::style()->standardIcon(IconPixmap(c.icon));
            icon.paint(&p, QRect(x, y + (lineH - kIconSize) / 2, kIconSize, kIconSize));
            x += kIconSize + 4;
        }
        p.setFont(TitleFont(c.font));
        p.setPen(fore);
        p.drawText(QRect(x, y, body.width(), lineH), Qt::AlignLeft | Qt::AlignVCenter, c.title);
        // Advances by the same lineH + 4 that BodySize reserved for the title row.
        y += lineH + 4;
    }
    p.setFont(c.font);
    p.setPen(fore);
    p.drawText(QRect(kPad, y, body.width() - 2 * kPad, body.height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               c.text);
    return img;
}

ToolTipWindow::ToolTipWindow(const ToolTipContent& c, QWidget* owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), content_(c)
{
    setObjectName(QStringLiteral("ToolTipWindow"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Keeps the pixels outside a balloon's path transparent on screen.
    setAttribute(Qt::WA_TranslucentBackground);
    picture_ = RenderToolTip(c);
    resize(picture_.size());
}

void ToolTipWindow::showAt(const QPoint& globalPos)
{
    move(globalPos - ToolTipAnchor(content_));
    show();
}

void ToolTipWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, picture_);
}

}  // namespace lv::toolbar
