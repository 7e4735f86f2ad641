#include "controls/kvbutton/KvColour.h"

#include <algorithm>

namespace lv::kv {

Colorref ShiftColor(Colorref c, double f)
{
    // The painters' factors are single-precision: 0.3 is a hair above 0.3, so 255 x f
    // lies a hair above 76.5 and rounds to 77. Adding the channel first and rounding
    // in single precision would lose that hair (192.5 exactly, giving 192).
    const double offset = 255.0 * static_cast<double>(static_cast<float>(f));
    auto ch = [&](int v) {
        int n = RoundHalfEven(static_cast<double>(v) + offset);
        return f > 0 ? std::min(n, 255) : std::max(n, 0);
    };
    // A value of f > 0 caps at 255; otherwise a channel cannot go above 255 anyway
    // unless f is 0, and then it is unchanged.
    return Colorref::Rgb(std::clamp(ch(c.r()), 0, 255), std::clamp(ch(c.g()), 0, 255), std::clamp(ch(c.b()), 0, 255));
}

Colorref AverageColor(Colorref a, Colorref b)
{
    auto ch = [](int x, int y) { return RoundHalfEven((x + y) / 2.0); };
    return Colorref::Rgb(ch(a.r(), b.r()), ch(a.g(), b.g()), ch(a.b(), b.b()));
}

EffectTables::EffectTables()
{
    for (int v = 0; v < 256; ++v) {
        lighten[v] = static_cast<std::uint8_t>(std::min(255, DivTrunc(v * 293, 255)));
        darken[v] = static_cast<std::uint8_t>(DivTrunc(v * 217, 255));
    }
}

int GreyOf(int r, int g, int b) { return RoundHalfEven(g * 0.59 + RoundHalfEven(r * 0.3) + b * 0.11); }

}  // namespace lv::kv
