// The short names the button's looks are written in (colours, shifts, averages); for the painter's files only.
#pragma once

#include "controls/kvbutton/KvColour.h"
#include "controls/kvbutton/KvModel.h"

#include <cstdint>

namespace lv::kv::notation {

inline constexpr Colorref kWhite(0x00FFFFFF);
inline constexpr Colorref kBlack(0);

// A system colour as the looks use it; one the desktop lacks draws as the invalid colour.
inline Colorref Sys(int index) { return SystemColor(index).value_or(Colorref::Invalid()); }

inline Colorref Sh(Colorref c, double f) { return ShiftColor(c, f); }
inline Colorref Sh(std::uint32_t c, double f) { return ShiftColor(Colorref(c), f); }
inline Colorref Avg(Colorref a, Colorref b) { return AverageColor(a, b); }
constexpr Colorref C(std::uint32_t v) { return Colorref(v); }

}  // namespace lv::kv::notation
