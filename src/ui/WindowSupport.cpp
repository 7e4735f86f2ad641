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

void CentreOnScreen(QWidget* window)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect avail = screen->availableGeometry();
    const QSize size = window->frameGeometry().size();
    window->move(avail.left() + (avail.width() - size.width()) / 2, avail.top() + (avail.height() - size.height()) / 2);
}

void KeepOnScreen(QWidget* window)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect avail = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    const int x = std::max(avail.left(), std::min(frame.left(), avail.right() + 1 - frame.width()));
    const int y = std::max(avail.top(), std::min(frame.top(), avail.bottom() + 1 - frame.height()));
    if (x != frame.left() || y != frame.top()) window->move(x, y);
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
    for (QWidget* child : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->move(child->pos() + QPoint(0, shift));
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
