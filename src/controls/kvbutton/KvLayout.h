// Where the button's caption, picture and drop-down symbol go, to the pixel.
// A pure function of sizes and properties, so the table of cases can drive it.
#pragma once

#include <QRect>

namespace lv::kv {

// A rectangle as the control measures it: left and top inclusive, right and bottom exclusive.
struct Box {
    int l = 0, t = 0, r = 0, b = 0;
    int width() const { return r - l; }
    int height() const { return b - t; }
    void move(int dx, int dy)
    {
        l += dx;
        r += dx;
        t += dy;
        b += dy;
    }
    Box moved(int dx, int dy) const
    {
        Box x = *this;
        x.move(dx, dy);
        return x;
    }
    QRect toQRect() const { return QRect(l, t, r - l, b - t); }
    friend bool operator==(const Box&, const Box&) = default;
};

struct LayoutInput {
    int W = 0, H = 0;
    int textWidth = 0, textHeight = 0;        // of the word-wrapped caption, measured at captionWidthLimit()
    int pictureWidth = 0, pictureHeight = 0;  // of the current picture (0 for none)
    bool hasPicture = false;                  // PictureNormal is set
    bool captionBlank = false;                // the caption is empty once its outer spaces are gone
    int PictureAlign = 1;
    int CaptionAlign = 1;
    int DropDownSymbol = 0;
    bool DropDownSeparator = false;
    int ButtonStyle = 2;
    int state = 0;
    Box lastPicture;  // a picture keeps its last place when PictureNormal is none
};

struct LayoutResult {
    Box caption;
    Box picture;
    Box symbol;
};

// The width the caption wraps at: W - 8, less with a drop-down separator or symbol.
int CaptionWidthLimit(const LayoutInput& in);
// The caption, picture and symbol rectangles, moved by (1, 1) for the looks that press in.
LayoutResult LayOut(const LayoutInput& in);

}  // namespace lv::kv
