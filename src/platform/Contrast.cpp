#include "platform/Contrast.h"

#include <algorithm>
#include <cmath>

namespace lv {

namespace {

double channel(int v)
{
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c)
{
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.red()) + 0.7152 * channel(rgb.green()) + 0.0722 * channel(rgb.blue());
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& text, const QColor& ground, double ratio)
{
    if (ContrastRatio(text, ground) >= ratio) return text;
    // Darker text on a light ground, lighter on a dark one; the hue and
    // saturation stay, only the lightness moves, one step at a time.
    const bool darken = luminance(ground) > 0.18;
    const QColor hsl = text.toHsl();
    const int from = hsl.lightness();
    for (int step = 1; step <= 255; ++step) {
        const int l = darken ? from - step : from + step;
        if (l < 0 || l > 255) break;
        const QColor c = QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), l).toRgb();
        if (ContrastRatio(c, ground) >= ratio) return c;
    }
    return darken ? QColor(Qt::black) : QColor(Qt::white);
}

}  // namespace lv
