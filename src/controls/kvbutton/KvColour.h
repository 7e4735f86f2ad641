// Colour arithmetic of the button control's painters: the shift and average of
// colours and the tables behind the picture effects.
#pragma once

#include "platform/PixelRules.h"

#include <array>
#include <cstdint>

namespace lv::kv {

// Each channel plus 255 x f, rounded half to even and clamped (above 255 when f > 0,
// below 0 otherwise). f is taken as a single-precision number, as the painters give
// it; the offset 255 x f is rounded on its own so that 0.3 adds 77 and 0.1 adds 26.
Colorref ShiftColor(Colorref c, double f);
// Per channel, the rounded (half to even) mean.
Colorref AverageColor(Colorref a, Colorref b);

// The lighten and darken tables of one control instance.
struct EffectTables {
    std::array<std::uint8_t, 256> lighten{};
    std::array<std::uint8_t, 256> darken{};
    EffectTables();
};

// The grey of a pixel for greyscale pictures: r(G x 0.59 + r(R x 0.3) + B x 0.11).
int GreyOf(int r, int g, int b);

}  // namespace lv::kv
