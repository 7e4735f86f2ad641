#pragma once
// The program's one rounding rule, for the controls' pixel arithmetic and the
// printing window's quantities alike.
#include <cmath>

namespace lv {

// The whole number nearest to v, a half going to the even neighbour (2.5 -> 2,
// 3.5 -> 4, -2.5 -> -2). qRound and std::round send halves away from zero:
// never use them where this rule holds. Exact for every double, whatever the
// floating-point rounding mode.
inline double RoundHalfEven(double v)
{
    const double down = std::floor(v);
    const double rest = v - down;
    return rest > 0.5 || (rest == 0.5 && std::fmod(down, 2) != 0) ? down + 1 : down;
}

}  // namespace lv
