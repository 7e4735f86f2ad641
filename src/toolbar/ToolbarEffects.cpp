/*
 * Paints the toolbar's pixel effects through a QPainter. FillGradientArea chooses between a plain
 * fill, one gradient bitmap and two middle-out halves, and hands each gradient to
 * PaintGradientDib, which fills a colour table once and copies it into a single RGB32 image.
 * TileBitmap repeats a non-icon picture as a brush. PaintGrayScale draws a grey ARGB copy of a
 * picture, stretched or mirrored when asked. Both restore the painter's state after drawing.
 */
#include "toolbar/ToolbarEffects.h"

#include <QPainter>

namespace lv::toolbar {

void PaintGradientDib(QPainter& dc, int x, int y, int w, int h, Rgb s, Rgb e, int direction)
{
    if (w < 1 || h < 1) return;
    // n is the number of steps, so there is one table entry for each distinct column, row or
    // diagonal. For w 4 and h 3, a diagonal has n = 5, and c + r runs from 0 to 5.
    const int n = direction == Fill_Horizontal ? w - 1 : direction == Fill_Vertical ? h - 1 : w + h - 2;
    // The table holds gradient pixels, red high and blue low, as Format_RGB32
    // stores them; pixels are copied from it, never computed per position.
    std::vector<QRgb> table(size_t(n) + 1);
    for (int i = 0; i <= n; ++i) table[size_t(i)] = lv::GradientStep(Colorref(s), Colorref(e), i, n).toQRgb();
    QImage dib(w, h, QImage::Format_RGB32);
    for (int r = 0; r < h; ++r) {
        auto* line = reinterpret_cast<QRgb*>(dib.scanLine(r));
        for (int c = 0; c < w; ++c) {
            QRgb p = qRgb(0, 0, 0);
            switch (direction) {
            case Fill_Horizontal:
                p = table[size_t(c)];
                break;
            case Fill_Vertical:
                p = table[size_t(r)];
                break;
            case Fill_DownwardDiagonal:
                p = table[size_t(c + r)];
                break;
            case Fill_UpwardDiagonal:
                // Counting rows from the bottom gives the bottom-left pixel table entry 0 and the
                // top-right pixel entry n.
                p = table[size_t(c + (h - 1 - r))];
                break;
            default:
                break;
            }
            line[c] = p;
        }
    }
    dc.drawImage(QPoint(x, y), dib);
}

void FillGradientArea(QPainter& dc, int l, int t, int w, int h, OleColor c1, OleColor c2, int direction)
{
    if (direction == Fill_None) return;
    if (c1 == c2) {
        if (w > 0 && h > 0) dc.fillRect(QRect(l, t, w, h), ToQColor(TranslateOleColor(c1)));
        return;
    }
    // Start and end are swapped, so the gradient runs from c2 to c1.
    const Rgb s = TranslateOleColor(c2);
    const Rgb e = TranslateOleColor(c1);
    switch (direction) {
    case Fill_HorizontalMiddleOut:
        // The two halves share one column. For w 10 at l 0, the first half covers columns 0..4
        // from c2 to c1, and the second covers columns 4..9 back to c2.
        PaintGradientDib(dc, l, t, RoundEven(w / 2.0), h, s, e, Fill_Horizontal);
        PaintGradientDib(dc, RoundEven(w / 2.0 + l - 1), t, RoundEven(w / 2.0 + 1), h, e, s, Fill_Horizontal);
        break;
    case Fill_VerticalMiddleOut:
        PaintGradientDib(dc, l, t, w, RoundEven(h / 2.0), s, e, Fill_Vertical);
        PaintGradientDib(dc, l, RoundEven(h / 2.0 + t - 1), w, RoundEven(h / 2.0 + 1), e, s, Fill_Vertical);
        break;
    default:
        PaintGradientDib(dc, l, t, w, h, s, e, direction);
        break;
    }
}

void TileBitmap(const PictureRef& picture, QPainter& dc, int l, int t, int r, int b)
{
    if (!picture || picture->isIcon || picture->image.isNull()) return;
    const QImage tile = picture->image.convertToFormat(QImage::Format_RGB32);
    dc.save();
    dc.setBrushOrigin(l, t);
    // A QRect built from two corner points includes both of them, so r - 1 and b - 1 keep the
    // right and bottom edges outside the fill.
    dc.fillRect(QRect(QPoint(l, t), QPoint(r - 1, b - 1)), QBrush(tile));
    dc.restore();
}

bool PaintGrayScale(QPainter& dc, const PictureRef& picture, int lLeft, int lTop, int lWidth, int lHeight)
{
    if (!picture || picture->image.isNull()) return false;
    QImage grey = picture->image.convertToFormat(QImage::Format_ARGB32);
    for (int r = 0; r < grey.height(); ++r) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(r));
        for (int c = 0; c < grey.width(); ++c) {
            const QRgb p = line[c];
            // The mean is truncated: channels 10, 20 and 31 give 20.
            const int g = (qRed(p) + qGreen(p) + qBlue(p)) / 3;
            // An icon's mask is all or nothing: a pixel either covers or not.
            const int alpha = picture->isIcon ? (qAlpha(p) >= 128 ? 255 : 0) : 255;
            line[c] = qRgba(g, g, g, alpha);
        }
    }
    const int w = lWidth == -1 ? grey.width() : lWidth;
    const int h = lHeight == -1 ? grey.height() : lHeight;
    if (w == 0 || h == 0) return false;
    // A negative size mirrors the copy and moves its edge back: lWidth -30 scales to 30 columns,
    // flips them and draws from lLeft - 30. Nearest-pixel scaling keeps edges hard.
    if (w != grey.width() || h != grey.height())
        grey =
            grey.scaled(std::abs(w), std::abs(h), Qt::IgnoreAspectRatio, Qt::FastTransformation).mirrored(w < 0, h < 0);
    // A stretch too large for memory paints nothing.
    if (grey.isNull()) return false;
    dc.save();
    // Source mode replaces the target with the opaque grey. An icon uses SourceOver, so its pixels
    // with alpha 0 leave the background showing.
    dc.setCompositionMode(picture->isIcon ? QPainter::CompositionMode_SourceOver : QPainter::CompositionMode_Source);
    dc.drawImage(QPoint(w < 0 ? lLeft + w : lLeft, h < 0 ? lTop + h : lTop), grey);
    dc.restore();
    return true;
}

}  // namespace lv::toolbar
