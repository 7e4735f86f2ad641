#pragma once
#include <QRect>
#include <cmath>

namespace lv {

// Window and layout geometry is given in twips: 1440 to the inch, 15 to a
// pixel at 96 dpi.
constexpr double kTwipsPerPixel = 15.0;

inline int TwipsToPixels(double twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); }
inline double PixelsToTwips(double pixels) { return pixels * kTwipsPerPixel; }
inline QRect TwipsRect(double left, double top, double width, double height)
{
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}
// Points of a printed page (1/72 inch) from twips (1/1440 inch).
inline double TwipsToPoints(double twips) { return twips / 20.0; }

}  // namespace lv
