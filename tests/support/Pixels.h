#pragma once
// Measuring what a window really draws: rendered pixels, not the colours and
// places the code asked for.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace lv::test {

// Relative luminance of an sRGB colour (0 black .. 1 white).
inline double Luminance(QRgb c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

// Contrast ratio of two colours, 1 (none) to 21 (black on white).
inline double ContrastRatio(QRgb a, QRgb b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The commonest colour of an area: its background.
inline QRgb CommonestColour(const QImage& img, const QRect& area)
{
    std::map<QRgb, int> seen;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) ++seen[img.pixel(x, y) | 0xFF000000u];
    QRgb best = 0;
    int most = -1;
    for (const auto& [c, n] : seen)
        if (n > most) best = c, most = n;
    return best;
}

// The colour of `area` furthest in contrast from `background`: the text's own
// colour where its strokes are solid.
inline QRgb StrongestInk(const QImage& img, const QRect& area, QRgb background)
{
    QRgb best = background;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (ContrastRatio(img.pixel(x, y), background) > ContrastRatio(best, background)) best = img.pixel(x, y);
    return best;
}

// The smallest rectangle of `area` holding every pixel for which `isInk`
// holds; nothing when there is none.
template <typename Pred>
std::optional<QRect> InkBounds(const QImage& img, const QRect& area, Pred isInk)
{
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (isInk(img.pixel(x, y))) ink |= QRect(x, y, 1, 1);
    if (ink.isNull()) return std::nullopt;
    return ink;
}

// Ink of a coloured text among the greys of frames and grounds: pixels whose
// channels differ by `spread` or more.
inline auto Coloured(int spread = 48)
{
    return [spread](QRgb c) {
        const int hi = std::max({qRed(c), qGreen(c), qBlue(c)});
        const int lo = std::min({qRed(c), qGreen(c), qBlue(c)});
        return hi - lo >= spread;
    };
}

// Whether anything of `w` is drawn in its first or last column, on white: a
// text clipped at its box is.
inline bool InkTouchesSides(QWidget* w)
{
    QImage img(w->size(), QImage::Format_ARGB32);
    img.fill(Qt::white);
    w->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    for (int y = 0; y < img.height(); ++y)
        if (img.pixel(0, y) != qRgb(255, 255, 255) || img.pixel(img.width() - 1, y) != qRgb(255, 255, 255)) return true;
    return false;
}

}  // namespace lv::test
