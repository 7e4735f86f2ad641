// Colour and pixel rules shared by the owner-drawn controls (the button and the
// toolbar library): one colour type stored as the controls store colours (red
// in the low byte), the rounding and division rules of their arithmetic, and the
// one surface through which their pixels are written. Knows nothing of the program.
#pragma once

#include "platform/Rounding.h"

#include <QImage>
#include <QRect>
#include <QRgb>

#include <cstdint>
#include <optional>

namespace lv {

// A colour as the controls keep it: 0x00BBGGRR. Only PixelSurface turns it into
// Qt's 0xAARRGGBB, so red and blue cannot change places anywhere else.
class Colorref {
public:
    constexpr Colorref() = default;
    constexpr explicit Colorref(std::uint32_t bgr) : v_(bgr) {}
    static constexpr Colorref Rgb(int r, int g, int b)
    {
        return Colorref(static_cast<std::uint32_t>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16)));
    }
    // The controls' "cannot translate" value; its channels read as 255.
    static constexpr Colorref Invalid() { return Colorref(0xFFFFFFFFu); }

    constexpr std::uint32_t value() const { return v_; }
    constexpr int r() const { return static_cast<int>(v_ & 0xFF); }
    constexpr int g() const { return static_cast<int>((v_ >> 8) & 0xFF); }
    constexpr int b() const { return static_cast<int>((v_ >> 16) & 0xFF); }
    constexpr bool isInvalid() const { return v_ == 0xFFFFFFFFu; }
    // Opaque Qt colour of the low 24 bits.
    constexpr QRgb toQRgb() const { return qRgb(r(), g(), b()); }
    static constexpr Colorref FromQRgb(QRgb c) { return Rgb(qRed(c), qGreen(c), qBlue(c)); }

    friend constexpr bool operator==(Colorref a, Colorref b) = default;

private:
    std::uint32_t v_ = 0;
};

// Integer division of the controls: truncates toward zero (-63.75 -> -63), which is
// what C++ '/' on integers does; named so the rule is visible where it is relied on.
constexpr int DivTrunc(int a, int b) { return a / b; }

// Step k of n of a gradient from c1 to c2: each channel c1 + ((c2 - c1) * k) div n;
// with n = 0 the one colour is (c1 div 2) + (c2 div 2) per channel.
Colorref GradientStep(Colorref c1, Colorref c2, int k, int n);

// OLE colours: 0x80000000 + n names system colour n, anything else is 0x00BBGGRR.
constexpr bool IsSystemColor(std::uint32_t ole) { return (ole & 0xFF000000u) == 0x80000000u; }
// The current RGB of system colour n, taken from the application's palette;
// nothing for an index the platform does not know.
std::optional<Colorref> SystemColor(int index);
// The RGB of an OLE colour; nothing when it cannot be translated (an unknown
// system colour, or a value with other high bits set).
std::optional<Colorref> TranslateOle(std::uint32_t ole);

// System colour numbers the controls use.
namespace syscolor {
constexpr int kWindow = 5;
constexpr int kWindowText = 8;
constexpr int kHighlight = 13;
constexpr int kHighlightText = 14;
constexpr int kButtonFace = 15;
constexpr int kButtonShadow = 16;
constexpr int kGrayText = 17;
constexpr int kButtonText = 18;
constexpr int kButtonHighlight = 20;
constexpr int kDarkShadow = 21;
constexpr int kLight = 22;
constexpr int kInfoText = 23;
constexpr int kInfoBackground = 24;
}  // namespace syscolor

// A drawing surface with the controls' pixel rules: a line leaves out its end
// point, rectangles exclude their right and bottom edges, and everything outside
// the image (or the clip) is dropped. The one place where pixels are written.
class PixelSurface {
public:
    // The image is taken as it is when it holds 32-bit pixels, else converted to them.
    explicit PixelSurface(QImage& image);

    QImage& image() { return img_; }
    int width() const { return img_.width(); }
    int height() const { return img_.height(); }
    void setClip(const QRect& r) { clip_ = r.intersected(img_.rect()); }
    void resetClip() { clip_ = img_.rect(); }
    QRect clip() const { return clip_; }

    Colorref pixel(int x, int y) const;
    void setPixel(int x, int y, Colorref c);
    // From (x1, y1) towards (x2, y2), the end point not painted.
    void line(int x1, int y1, int x2, int y2, Colorref c);
    // Columns x and x + w - 1, rows y and y + h - 1.
    void frame(int x, int y, int w, int h, Colorref c);
    // Left, top inclusive; right, bottom exclusive.
    void fill(const QRect& r, Colorref c);
    void fill(int left, int top, int right, int bottom, Colorref c)
    {
        fill(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), c);
    }
    // n pixels from row on set to q; no clipping.
    static void FillRow(QRgb* row, int n, QRgb q);

private:
    bool inside(int x, int y) const { return clip_.contains(x, y); }
    QImage& img_;
    QRect clip_;
};

}  // namespace lv
