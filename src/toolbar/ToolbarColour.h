#pragma once
// Colour and rounding rules of the toolbar: OLE colours, RGB values
// 0x00BBGGRR, the gradient's pixels 0x00RRGGBB, halves rounded to even.
#include "platform/PixelRules.h"
#include "toolbar/ToolbarTypes.h"

#include <QColor>

namespace lv::toolbar {

using Rgb = std::uint32_t;  // 0x00BBGGRR

// Nearest integer, a half going to the even neighbour (2.5 -> 2, -0.5 -> 0).
inline int RoundEven(double v) { return static_cast<int>(RoundHalfEven(v)); }

inline constexpr Rgb RGBv(int r, int g, int b) { return Rgb(r & 255) | Rgb(g & 255) << 8 | Rgb(b & 255) << 16; }
inline constexpr int RedOf(Rgb c) { return int(c & 255); }
inline constexpr int GreenOf(Rgb c) { return int(c >> 8 & 255); }
inline constexpr int BlueOf(Rgb c) { return int(c >> 16 & 255); }
// Qt's colours (and the gradient's pixels, red high and blue low) are reached
// only through Colorref, which keeps the channel order in one place.
inline QColor ToQColor(Rgb c) { return QColor(Colorref(c).toQRgb()); }
inline Rgb FromQColor(const QColor& c) { return Colorref::FromQRgb(c.rgb()).value(); }

// The RGB value of an OLE colour; a system colour gives its current value
// (from the application's palette), one that cannot be translated black.
Rgb TranslateOleColor(OleColor c);

// Each channel (255 - w) * b / 255 + w * a / 255, rounded.
Rgb BlendColor(OleColor a, OleColor b, int weightOfA);
inline Rgb Light(OleColor c) { return BlendColor(c, 0xFFFFFF, 128); }
inline Rgb Dark(OleColor c) { return BlendColor(c, 0x000000, 128); }

inline constexpr OleColor kSysButtonFace = 0x8000000F;
inline constexpr OleColor kSysMenu = 0x80000004;
inline constexpr OleColor kSysGrayText = 0x80000011;

}  // namespace lv::toolbar
