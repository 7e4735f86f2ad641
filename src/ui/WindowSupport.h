#pragma once
// Small helpers every window shares.
#include "platform/PixelRules.h"
#include "platform/Twips.h"

#include <QApplication>
#include <QColor>
#include <QLabel>
#include <QPixmap>
#include <QString>
#include <functional>

class QCheckBox;
class QGroupBox;
class QWidget;

namespace lv {

// Runs `closed` once when `window` is hidden (closed) or destroyed, unless
// `context` is gone by then.
void WhenClosed(QWidget* window, QObject* context, std::function<void()> closed);

// Shows a window application-modal without a nested event loop: the caller
// goes on at once and learns of the close through `closed`.
void ShowModal(QWidget* window, QObject* context = nullptr, std::function<void()> closed = {});

// Centres a window on the screen it is on (the primary one before it shows).
// Moves `window` the least it takes for its frame to lie inside the free part
// of its screen; one larger than that keeps its top-left corner (and title
// bar) on the screen.
// Before the window is first shown, the frame the desktop will add is
// estimated from a window already framed (or from the style's title bar).
void KeepOnScreen(QWidget* window);
void CentreOnScreen(QWidget* window);
// Makes a window no larger than the free part of its screen, frame included
// (down to its minimum size), then keeps it on the screen as KeepOnScreen does.
void FitOnScreen(QWidget* window);
// From now on every top-level window (not menus or tips), when it is shown:
// - is fitted onto its screen, and once more when the desktop has framed it,
//   so none opens past the screen's edge or larger than the screen;
// - draws its focus from the start (the style otherwise waits for a first
//   Tab), so the operator sees where Space and Enter will land.
void WatchProgramWindows();

class KvButton;

// Makes a one-line label's font smaller until its text fits its width: the
// faces installed here can be wider than the ones the window was drawn with.
void ShrinkToFit(QLabel* label);
// The same for the caption of a check box, beside its box.
void ShrinkToFit(QCheckBox* box);

// The row in which the style draws `frame`'s top line (0 when it draws none):
// found by drawing the empty frame, since styles differ (Fusion puts the line
// below the caption, the old platform through its middle).
int FrameTopLine(QGroupBox* frame);
// Keeps a frame's contents as far below its top line as they were designed:
// where the style draws the line lower than through the middle of the
// caption, moves every child of `frame` down by the difference and makes the
// frame that much taller. Call once its children are placed.
void AlignToFrameLine(QGroupBox* frame);

// The platform's grey-text colour as the windows were designed against (a dark
// grey, 109 of 255 in each channel: about 5.3 to 1 on white). Qt's disabled
// text is far lighter and does not read as ordinary text.
inline QColor GreyText() { return QColor(109, 109, 109); }

// A locked box that shows a value (a counter, a preset name) stays disabled,
// as its window was drawn, but its text keeps the platform's readable grey:
// about 5 to 1 on the disabled box's own ground, where Qt's disabled text is
// far paler.
void ReadableWhenDisabled(QWidget* box);

// A font of the given face and size.
QFont Face(const char* family, double pt, bool bold = false, bool italic = false);
// The white background most of the shell's windows have.
void WhiteBackground(QWidget* w);
// A label or button placed on `parent`, named as its window names it.
QLabel* NamedLabel(QWidget* parent, const char* name, const QString& text, const QRect& r, const QFont& f);
KvButton* NamedButton(QWidget* parent, const char* name, const char* caption, const QRect& r, const QFont& f);

// Names a child as its window names it and places it at a rectangle given in
// twips; NamedChild makes the child too.
template <typename W>
W* Place(W* child, const QString& name, double left, double top, double width, double height)
{
    child->setObjectName(name);
    child->setGeometry(TwipsRect(left, top, width, height));
    return child;
}
template <typename W>
W* NamedChild(QWidget* parent, const QString& name, double left, double top, double width, double height)
{
    return Place(new W(parent), name, left, top, width, height);
}

// An OLE colour value: &H00BBGGRR (blue in the high byte, as the platform
// stores colours), or &H800000nn for system colour nn as the controls map it.
// A value that cannot be translated gives black.
inline QColor OleColor(quint32 ole)
{
    return QColor::fromRgb(TranslateOle(ole).value_or(Colorref::Rgb(0, 0, 0)).toQRgb());
}

// A label or picture that answers a left click.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

Q_SIGNALS:
    void Click();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

// A picture of `size` shading from `left` to `right`: the banners drawn in
// place of the pictures the program shipped.
QPixmap HorizontalGradient(const QSize& size, const QColor& left, const QColor& right);

// The hourglass for work that can take seconds; restored on every way out.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace lv
