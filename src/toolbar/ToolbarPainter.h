#pragma once
// Painting of the toolbar onto a surface's back buffer: background (kept as
// the surface's background picture), border, buttons in each look and state,
// pictures, wrapped captions, separators, the chevron button and the
// design-time marker.
#include "toolbar/ToolbarModel.h"

#include <QImage>
#include <QRect>
#include <QStringList>

#include <functional>

class QPainter;

namespace lv::toolbar {

// One of the control's two drawing surfaces (the strip, the chevron popup).
struct Surface {
    QImage buffer;      // what the window shows
    QImage background;  // drawn over the back colour whenever the buffer is reset; null for none
    bool isChevron = false;

    void resize(const QSize& size);
};

// Widths of texts in the caption font; tests give their own.
using MeasureText = std::function<int(const QString&)>;

// True where a caption may wrap: every character but A-Z, a-z and '_'.
bool IsBreakChar(QChar c);
// The lines of a caption wrapped to the width limit.
QStringList WrapCaption(const QString& text, int limit, const MeasureText& width);

// The top of a caption's first line in a box at y of height h: the block of
// `lines` lines (plus the shift: 1 with the picture above, -1 below) centred.
int CaptionTop(int y, int h, int lines, int shift, int lineHeight);

class ToolbarPainter {
public:
    // controlSize: the control's inner size (the strip's surface).
    // showChevronPopup: places, draws and shows the popup; called when the
    // chevron button is drawn pressed.
    ToolbarPainter(ToolbarModel& m, QSize controlSize, std::function<void()> showChevronPopup = {});

    // Full redraw of the surface. A failure ends the redraw where it occurred.
    void DrawToolbar(Surface& s);

    // The box of item n (0 the chevron button) on the surface it lives on.
    QRect CellRect(int n) const;

    // The primitives, drawn through the painter on the current surface.
    void Draw3DFrame(QPainter& p, OleColor c, int x, int y, int w, int h, bool pressed, int style, bool face);
    void DrawOfficeXPBox(QPainter& p, OleColor c, int x, int y, int w, int h, bool pressed);
    void DrawWinXPBox(QPainter& p, OleColor c, int x, int y, int w, int h, bool hovered, bool pressed);
    void DrawPlastikBox(QPainter& p, int x, int y, int w, int h, bool hovered, bool pressed);
    void DrawIcon(QPainter& p, const PictureRef& pic, int x0, int y0, int w0, int h0, bool enabled, bool lifted);
    void DrawIconShadow(QPainter& p, const PictureRef& pic, int x, int y, int w, int h);
    void DrawCaption(QPainter& p, const QString& text, int x, int y, int w, int h, bool enabled, int shift);

private:
    void DrawButton(QPainter& p, int n, const PictureRef& pic, const QString& caption, bool pressed, bool enabled);
    void DrawSeparator(QPainter& p, int n);
    void DrawDesignMarker(QPainter& p, int l, int t, int n);
    bool pressedLook(int n) const;

    ToolbarModel& m_;
    QSize control_;
    std::function<void()> showChevronPopup_;
    int surfaceHeight_ = 0;
};

}  // namespace lv::toolbar
