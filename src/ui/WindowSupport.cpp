#include "ui/WindowSupport.h"

#include "controls/kvbutton/KvButton.h"
#include "platform/Contrast.h"

#include <algorithm>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QStyle>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWidget>

namespace lv {

namespace {

class CloseWatcher : public QObject {
public:
    CloseWatcher(QWidget* window, QObject* context, std::function<void()> closed)
        : QObject(window), context_(context), hasContext_(context != nullptr), closed_(std::move(closed))
    {
        // A dialog is closed when it finishes; being destroyed with its parent
        // is no close. Other windows count as closed once hidden or destroyed.
        if (auto* dialog = qobject_cast<QDialog*>(window)) {
            connect(dialog, &QDialog::finished, this, [this] { fire(); });
            return;
        }
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, this, [this] { fire(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Hide && watched == parent()) fire();
        return false;
    }

private:
    void fire()
    {
        if (fired_) return;
        fired_ = true;
        if (hasContext_ && !context_) return;
        if (closed_) closed_();
    }

    QPointer<QObject> context_;
    bool hasContext_;
    std::function<void()> closed_;
    bool fired_ = false;
};

}  // namespace

void WhenClosed(QWidget* window, QObject* context, std::function<void()> closed)
{
    if (!window) return;
    new CloseWatcher(window, context, std::move(closed));
}

void ShowModal(QWidget* window, QObject* context, std::function<void()> closed)
{
    window->setWindowModality(Qt::ApplicationModal);
    if (closed) WhenClosed(window, context, std::move(closed));
    window->show();
    window->raise();
    window->activateWindow();
}

namespace {

QRect availableArea(const QWidget* window)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

bool framedByDesktop(const QWidget* window)
{
    return !(window->windowFlags() & Qt::FramelessWindowHint) &&
           (window->windowType() == Qt::Window || window->windowType() == Qt::Dialog);
}

QMargins marginsOf(const QWidget* window)
{
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

// The frame the desktop puts (or will put) around `window`.
QMargins frameMargins(const QWidget* window)
{
    if (!framedByDesktop(window)) return {};
    if (window->isVisible() && window->frameGeometry() != window->geometry()) return marginsOf(window);
    // Not framed yet: as the desktop framed another window of the program.
    for (QWidget* other : QApplication::topLevelWidgets())
        if (other != window && other->isVisible() && framedByDesktop(other) &&
            other->frameGeometry() != other->geometry())
            return marginsOf(other);
    // None framed yet (or a desktop that frames nothing): the style's title bar.
    const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    const int border = std::max(1, window->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window));
    return {border, title + border, border, border};
}

// Where the window's frame is, or will be once the desktop has framed it: a
// window's move() places its frame.
QRect frameRect(const QWidget* window)
{
    if (window->isVisible() && window->frameGeometry() != window->geometry()) return window->frameGeometry();
    return QRect(window->pos(), window->size().grownBy(frameMargins(window)));
}

}  // namespace

void CentreOnScreen(QWidget* window)
{
    const QRect avail = availableArea(window);
    if (avail.isEmpty()) return;
    const QSize size = frameRect(window).size();
    window->move(avail.left() + (avail.width() - size.width()) / 2, avail.top() + (avail.height() - size.height()) / 2);
}

void KeepOnScreen(QWidget* window)
{
    const QRect avail = availableArea(window);
    if (avail.isEmpty()) return;
    const QRect frame = frameRect(window);
    const int x = std::max(avail.left(), std::min(frame.left(), avail.right() + 1 - frame.width()));
    const int y = std::max(avail.top(), std::min(frame.top(), avail.bottom() + 1 - frame.height()));
    if (x != frame.left() || y != frame.top()) window->move(x, y);
}

void FitOnScreen(QWidget* window)
{
    const QRect avail = availableArea(window);
    if (avail.isEmpty()) return;
    const QMargins m = frameMargins(window);
    const QSize room(avail.width() - m.left() - m.right(), avail.height() - m.top() - m.bottom());
    const QSize size = window->size();
    if (size.width() > room.width() || size.height() > room.height())
        window->resize(size.boundedTo(room).expandedTo(window->minimumSize()));
    KeepOnScreen(window);
}

namespace {

// Fits each window as it is shown, and once more at its first move or
// resize after that, when the desktop has framed it and the frame is known;
// marks it as keyboard-driven, so its controls draw their focus at once.
class WindowWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        const QEvent::Type type = e->type();
        if (type != QEvent::Show && type != QEvent::Move && type != QEvent::Resize) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || !w->isWindow() || !(w->windowType() == Qt::Window || w->windowType() == Qt::Dialog)) return false;
        // A maximised window is the desktop's to place (its restored size is the window's own).
        const bool placedByDesktop = w->isMaximized() || w->isFullScreen();
        if (type == QEvent::Show) {
            w->setAttribute(Qt::WA_KeyboardFocusChange);
            if (placedByDesktop) return false;
            FitOnScreen(w);
            w->setProperty(kAwaitingFrame, true);
        } else if (!placedByDesktop && w->property(kAwaitingFrame).toBool() && w->frameGeometry() != w->geometry()) {
            w->setProperty(kAwaitingFrame, false);
            // Queued: a move made inside the desktop's own move is undone by it.
            QTimer::singleShot(0, w, [w] { FitOnScreen(w); });
        }
        return false;
    }

private:
    static constexpr const char* kAwaitingFrame = "lvAwaitingFrame";
};

}  // namespace

void WatchProgramWindows()
{
    static QPointer<WindowWatcher> watcher;
    if (watcher || !qApp) return;
    watcher = new WindowWatcher(qApp);
    qApp->installEventFilter(watcher);
}

namespace {
void shrinkFont(QWidget* w, const QString& text, int room)
{
    QFont f = w->font();
    while (f.pointSizeF() > 6 && QFontMetrics(f).horizontalAdvance(text) > room) f.setPointSizeF(f.pointSizeF() - 0.25);
    w->setFont(f);
}
}  // namespace

void ShrinkToFit(QLabel* label) { shrinkFont(label, label->text(), label->contentsRect().width()); }

void ShrinkToFit(QCheckBox* box)
{
    const QStyle* style = box->style();
    const int indicator = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
                          style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box);
    shrinkFont(box, box->text(), box->width() - indicator - 2);
}

int FrameTopLine(QGroupBox* frame)
{
    // A colour no style draws a frame in, so any other pixel is the line.
    const QRgb ground = qRgb(255, 0, 255);
    QImage img(frame->size(), QImage::Format_RGB32);
    img.fill(ground);
    frame->render(&img, QPoint(), QRegion(), QWidget::RenderFlags());
    // Right of the caption (clear of it and of the rounded corner).
    const int captionEnd = QFontMetrics(frame->font()).horizontalAdvance(frame->title()) + 16;
    const int x = std::min(frame->width() - 8, (captionEnd + frame->width()) / 2);
    if (x < 0) return 0;
    for (int y = 0; y < img.height(); ++y)
        if (img.pixel(x, y) != ground) return y;
    return 0;
}

void AlignToFrameLine(QGroupBox* frame)
{
    const int designedLine = frame->title().isEmpty() ? 0 : QFontMetrics(frame->font()).height() / 2;
    const int shift = FrameTopLine(frame) - designedLine;
    if (shift <= 0) return;
    for (QWidget* child : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->move(child->pos() + QPoint(0, shift));
    frame->resize(frame->width(), frame->height() + shift);
}

QFont Face(const char* family, double pt, bool bold, bool italic)
{
    QFont f(QString::fromLatin1(family));
    f.setPointSizeF(pt);
    f.setBold(bold);
    if (italic) f.setItalic(true);
    return f;
}

void ReadableWhenDisabled(QWidget* box)
{
    // Above the guidelines' 4.5 to 1, as the platform's own disabled boxes were.
    constexpr double kLockedContrast = 5.0;
    QPalette pal = box->palette();
    const QColor ground = pal.color(QPalette::Disabled, QPalette::Base);
    const QColor text = ReadableOn(GreyText(), ground, kLockedContrast);
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        pal.setColor(QPalette::Disabled, role, text);
    box->setPalette(pal);
}

void WhiteBackground(QWidget* w)
{
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::white);
    w->setPalette(pal);
}

QLabel* NamedLabel(QWidget* parent, const char* name, const QString& text, const QRect& r, const QFont& f)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(r);
    l->setFont(f);
    return l;
}

KvButton* NamedButton(QWidget* parent, const char* name, const char* caption, const QRect& r, const QFont& f)
{
    auto* b = new KvButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(r);
    b->setFont(f);
    return b;
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) Q_EMIT Click();
    QLabel::mouseReleaseEvent(e);
}

QPixmap HorizontalGradient(const QSize& size, const QColor& left, const QColor& right)
{
    QPixmap pm(size);
    QPainter p(&pm);
    QLinearGradient g(0, 0, size.width(), 0);
    g.setColorAt(0, left);
    g.setColorAt(1, right);
    p.fillRect(pm.rect(), g);
    return pm;
}

}  // namespace lv
