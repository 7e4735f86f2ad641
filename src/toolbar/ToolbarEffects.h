#pragma once
// Pixel services of the toolbar's painting: gradients, the tiled background
// picture and the grey copy of a picture.
#include "toolbar/ToolbarColour.h"

class QPainter;

namespace lv::toolbar {

// A gradient from c2 to c1 over columns l..l+w-1 and rows t..t+h-1, in the
// direction given; Fill_None paints nothing, equal colours one plain
// rectangle, an unknown direction black.
void FillGradientArea(QPainter& dc, int l, int t, int w, int h, OleColor c1, OleColor c2, int direction);

// One gradient bitmap from s to e (directions 1, 3, 5 and 6; any other
// paints black), copied in one transfer. Nothing when w or h is below 1.
void PaintGradientDib(QPainter& dc, int x, int y, int w, int h, Rgb s, Rgb e, int direction);

// The bitmap tiled over (l, t)..(r, b), right and bottom exclusive, with its
// top-left corner at (l, t). Icons and missing pictures paint nothing.
void TileBitmap(const PictureRef& picture, QPainter& dc, int l, int t, int r, int b);

// A grey copy of the picture (each pixel (b + g + r) / 3) stretched to
// lWidth x lHeight at (lLeft, lTop); -1 keeps the picture's own size. An
// icon's transparent parts keep what is below. False when nothing could be
// painted (no image).
bool PaintGrayScale(QPainter& dc, const PictureRef& picture, int lLeft, int lTop, int lWidth = -1, int lHeight = -1);

}  // namespace lv::toolbar
