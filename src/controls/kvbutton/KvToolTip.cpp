/*
 * A tooltip window built once from a ToolTipLook: the text is HTML-escaped with newlines turned
 * into breaks, and it can have a bold title with a marker, a background colour, a balloon mask and
 * a layout direction. The tip filters its tool's events. A mouse move over the tool starts a 500
 * ms single-shot wait while the tip is hidden. Leaving, clicking, the wheel, a key or the tool
 * hiding stops the wait and hides the tip. When the wait ends, popUp shows the tip near the
 * cursor.
 */
#include "controls/kvbutton/KvToolTip.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QPainterPath>
#include <QStyle>

namespace lv {

namespace {
constexpr int kMaxTipWidth = 240;
constexpr int kInitialDelayMs = 500;
}  // namespace

KvToolTip::KvToolTip(const ToolTipLook& look, QWidget* tool)
    : QLabel(tool, Qt::ToolTip | Qt::BypassGraphicsProxyWidget), look_(look), tool_(tool)
{
    setObjectName(QStringLiteral("KvToolTip"));
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setAutoFillBackground(true);
    QPalette pal = QToolTipPalette();
    // Only hasBackground decides whether the colour replaces the palette's ToolTipBase; the
    // background value itself is never tested.
    if (look.hasBackground) pal.setColor(QPalette::ToolTipBase, QColor::fromRgb(look.background));
    setPalette(pal);
    setMargin(4);
    setWordWrap(true);
    setMaximumWidth(kMaxTipWidth);
    setTextFormat(Qt::RichText);
    setLayoutDirection(look.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    // Escaping comes before the newline replacement, so markup in the text shows literally while
    // the inserted <br> tags stay live.
    QString html = look.text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"));
    if (!look.title.isEmpty()) {
        QString icon;
        static const QStyle::StandardPixmap kIcons[] = {QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxWarning,
                                                        QStyle::SP_MessageBoxCritical};
        // An icon value outside 1 to 3 gives a plain bold title with no marker and no icon
        // properties; a valid value indexes both tables as icon - 1.
        if (look.icon >= 1 && look.icon <= 3) {
            // The icon is named in the text so a reader (and a test) sees which one.
            const QStringList names{QStringLiteral("information"), QStringLiteral("warning"), QStringLiteral("error")};
            setProperty("titleIcon", names.at(look.icon - 1));
            setProperty("titleIconPixmap", style()->standardIcon(kIcons[look.icon - 1]).pixmap(16, 16));
            icon = QStringLiteral("&#9679; ");
        }
        html = QStringLiteral("<b>%1%2</b><br>%3").arg(icon, look.title.toHtmlEscaped(), html);
    }
    setText(html);
    // The size is settled before the balloon mask is cut, so the rounded region matches the
    // label's final rectangle.
    adjustSize();
    if (look.balloon) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
    wait_.setSingleShot(true);
    wait_.setInterval(kInitialDelayMs);
    connect(&wait_, &QTimer::timeout, this, &KvToolTip::popUp);
    tool_->installEventFilter(this);
    // A tool already under the mouse gets its wait at once; otherwise the wait waits for the first
    // mouse move.
    if (tool_->underMouse()) wait_.start();
}

QPalette KvToolTip::QToolTipPalette() { return QApplication::palette("QTipLabel"); }

bool KvToolTip::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == tool_) {
        switch (e->type()) {
        case QEvent::MouseMove:
            // Starting a running single-shot timer restarts it, so the tip appears only after 500
            // ms with no movement.
            if (!isVisible()) wait_.start();
            break;
        case QEvent::Leave:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::Hide:
        case QEvent::KeyPress:
            wait_.stop();
            hide();
            break;
        default:
            break;
        }
    }
    // The filter only watches: returning false lets the tool receive every event as usual.
    return false;
}

void KvToolTip::popUp()
{
    // An empty text, or a tool hidden during the wait, shows nothing.
    if (look_.text.isEmpty() || !tool_->isVisible()) return;
    move(QCursor::pos() + QPoint(2, 20));
    show();
}

}  // namespace lv
