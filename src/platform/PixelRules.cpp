#include "platform/PixelRules.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lv {

Colorref GradientStep(Colorref c1, Colorref c2, int k, int n)
{
    if (n == 0) return Colorref::Rgb(c1.r() / 2 + c2.r() / 2, c1.g() / 2 + c2.g() / 2, c1.b() / 2 + c2.b() / 2);
    return Colorref::Rgb(c1.r() + DivTrunc((c2.r() - c1.r()) * k, n), c1.g() + DivTrunc((c2.g() - c1.g()) * k, n),
                         c1.b() + DivTrunc((c2.b() - c1.b()) * k, n));
}

std::optional<Colorref> SystemColor(int index)
{
    const QPalette pal = QGuiApplication::palette();
    auto role = [&](QPalette::ColorRole r, QPalette::ColorGroup g = QPalette::Active) {
        return std::optional<Colorref>(Colorref::FromQRgb(pal.color(g, r).rgb()));
    };
    switch (index) {
    case 0:  // scroll bar
    case syscolor::kButtonFace:
    case 4:  // menu
        return role(QPalette::Button);
    case 1:   // desktop
    case 12:  // application workspace
        return role(QPalette::Mid);
    case 2:  // active caption
    case syscolor::kHighlight:
        return role(QPalette::Highlight);
    case 3:  // inactive caption
        return role(QPalette::Highlight, QPalette::Inactive);
    case syscolor::kWindow:
        return role(QPalette::Base);
    case 6:  // window frame
    case syscolor::kDarkShadow:
        return role(QPalette::Shadow);
    case 7:  // menu text
    case syscolor::kWindowText:
        return role(QPalette::Text);
    case 9:  // caption text
    case syscolor::kHighlightText:
        return role(QPalette::HighlightedText);
    case 10:  // active border
    case 11:  // inactive border
        return role(QPalette::Button);
    case syscolor::kButtonShadow:
        return role(QPalette::Dark);
    case syscolor::kGrayText:
        return role(QPalette::Text, QPalette::Disabled);
    case syscolor::kButtonText:
        return role(QPalette::ButtonText);
    case 19:  // inactive caption text
        return role(QPalette::HighlightedText, QPalette::Inactive);
    case syscolor::kButtonHighlight:
        return role(QPalette::Light);
    case syscolor::kLight:
        return role(QPalette::Midlight);
    case syscolor::kInfoText:
        return role(QPalette::ToolTipText);
    case syscolor::kInfoBackground:
        return role(QPalette::ToolTipBase);
    case 26:  // hot-track
        return role(QPalette::Link);
    case 27:  // gradient active caption
        return role(QPalette::Highlight);
    case 28:  // gradient inactive caption
        return role(QPalette::Highlight, QPalette::Inactive);
    case 29:  // menu highlight
        return role(QPalette::Highlight);
    case 30:  // menu bar
        return role(QPalette::Window);
    default:
        return std::nullopt;
    }
}

std::optional<Colorref> TranslateOle(std::uint32_t ole)
{
    if (IsSystemColor(ole)) return SystemColor(static_cast<int>(ole & 0xFFFFu));
    if (ole & 0xFF000000u) return std::nullopt;
    return Colorref(ole);
}

PixelSurface::PixelSurface(QImage& image) : img_(image), clip_(image.rect())
{
    const auto f = img_.format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied)
        img_ = img_.convertToFormat(QImage::Format_RGB32);
}

Colorref PixelSurface::pixel(int x, int y) const
{
    if (!img_.rect().contains(x, y)) return Colorref();
    return Colorref::FromQRgb(img_.pixel(x, y));
}

void PixelSurface::setPixel(int x, int y, Colorref c)
{
    if (inside(x, y)) reinterpret_cast<QRgb*>(img_.scanLine(y))[x] = c.toQRgb();
}

void PixelSurface::line(int x1, int y1, int x2, int y2, Colorref c)
{
    if (y1 == y2) {
        // Horizontal: every column from x1 towards x2, x2 itself left out.
        if (x1 <= x2)
            fill(x1, y1, x2, y1 + 1, c);
        else
            fill(x2 + 1, y1, x1 + 1, y1 + 1, c);
        return;
    }
    if (x1 == x2) {
        if (y1 <= y2)
            fill(x1, y1, x1 + 1, y2, c);
        else
            fill(x1, y2 + 1, x1 + 1, y1 + 1, c);
        return;
    }
    // Any other slope: Bresenham from the first point, the last point left out.
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    int x = x1, y = y1;
    while (!(x == x2 && y == y2)) {
        setPixel(x, y, c);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void PixelSurface::frame(int x, int y, int w, int h, Colorref c)
{
    if (w <= 0 || h <= 0) return;
    fill(x, y, x + w, y + 1, c);
    fill(x, y + h - 1, x + w, y + h, c);
    fill(x, y, x + 1, y + h, c);
    fill(x + w - 1, y, x + w, y + h, c);
}

void PixelSurface::fill(const QRect& r, Colorref c)
{
    // An inverted rectangle is empty, as the platform's fills treat it.
    const QRect a = r.intersected(clip_);
    if (a.isEmpty()) return;
    const QRgb q = c.toQRgb();
    // One look at the image's sharing per fill, not per row.
    uchar* bits = img_.bits();
    const qsizetype stride = img_.bytesPerLine();
    const int n = a.width();
    for (int y = a.top(); y <= a.bottom(); ++y) FillRow(reinterpret_cast<QRgb*>(bits + y * stride) + a.left(), n, q);
}

void PixelSurface::FillRow(QRgb* row, int n, QRgb q)
{
    // Faces are filled row by row, and a pixel at a time that is most of their
    // drawing: four pixels go in one store.
#if defined(__SSE2__)
    const __m128i four = _mm_set1_epi32(static_cast<int>(q));
    int i = 0;
    for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), four);
    for (; i < n; ++i) row[i] = q;
#else
    std::fill_n(row, n, q);
#endif
}

}  // namespace lv
