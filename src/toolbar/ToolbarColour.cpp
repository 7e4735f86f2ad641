/*
 * Turns OLE colours into RGB values, using black when TranslateOle yields none, and blends two
 * colours channel by channel with halves rounded to even; Light of black gives 127 in each
 * channel.
 */
#include "toolbar/ToolbarColour.h"

namespace lv::toolbar {

Rgb TranslateOleColor(OleColor c) { return TranslateOle(c).value_or(Colorref(0)).value(); }

Rgb BlendColor(OleColor a, OleColor b, int w)
{
    const Rgb ca = TranslateOleColor(a);
    const Rgb cb = TranslateOleColor(b);
    auto mix = [w](int x, int y) { return RoundEven((255.0 - w) * y / 255.0 + double(w) * x / 255.0); };
    return RGBv(mix(RedOf(ca), RedOf(cb)), mix(GreenOf(ca), GreenOf(cb)), mix(BlueOf(ca), BlueOf(cb)));
}

}  // namespace lv::toolbar
