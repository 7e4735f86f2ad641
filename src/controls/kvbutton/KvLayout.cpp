/*
 * Places a button's caption, picture and drop-down symbol as boxes computed only from the sizes
 * and properties in LayoutInput. LayOut positions the caption by CaptionAlign, nudges it for the
 * picture alignment and drop-down, clamps it for StyleSystemTheme, and only then places the
 * picture against that final caption box; the symbol follows, and a down state moves all three for
 * some styles. CaptionWidthLimit gives the wrap width the caption text is measured at.
 */
#include "controls/kvbutton/KvLayout.h"

#include "controls/kvbutton/KvModel.h"

#include <algorithm>

namespace lv::kv {

namespace {

bool HasDropDown(const LayoutInput& in) { return in.DropDownSymbol != 0 || in.DropDownSeparator; }

Box PlacePicture(const LayoutInput& in, const Box& cap)
{
    if (!in.hasPicture) return in.lastPicture;
    const int pw = in.pictureWidth, ph = in.pictureHeight;
    const int v = DivTrunc(in.H - ph, 2);
    const int centre = DivTrunc(in.W - pw, 2);
    const bool dd = HasDropDown(in);
    Box p = in.lastPicture;
    int left = p.l, top = p.t;
    if (in.PictureAlign != PicCentre && !in.captionBlank) {
        const int moved = dd ? (in.PictureAlign == PicRightEdge || in.PictureAlign == PicRightOfCaption ? -16 : -8) : 0;
        switch (in.PictureAlign) {
        case PicLeftEdge:
            left = 3;
            top = v;
            break;
        case PicLeftOfCaption:
            left = cap.l - pw - 4;
            top = v;
            break;
        case PicRightEdge:
            // max keeps the picture two pixels clear of the caption: W 100, pw 16 and a drop-down
            // give 65, so a caption ending at 90 puts the picture at 92.
            left = std::max(in.W - pw - 3 + moved, cap.r + 2);
            top = v;
            break;
        case PicRightOfCaption:
            // With a drop-down moved is -16, so this always yields cap.r + 2; without one it
            // yields cap.r + 4.
            left = std::max(cap.r + 4 + moved, cap.r + 2);
            top = v;
            break;
        case PicTopEdge:
            left = centre + moved;
            top = 4;
            break;
        case PicAboveCaption:
            left = centre + moved;
            top = cap.t - ph - 2;
            break;
        case PicBottomEdge:
            left = centre + moved;
            top = in.H - ph - 4;
            break;
        case PicBelowCaption:
            left = centre + moved;
            top = cap.b + 2;
            break;
        default:
            break;  // any other value leaves the picture where it was
        }
    } else {
        left = centre + (dd ? -8 : 0);
        top = v;
    }
    return Box{left, top, left + pw, top + ph};
}

}  // namespace

int CaptionWidthLimit(const LayoutInput& in)
{
    if (!HasDropDown(in)) return in.W - 8;
    // For W 100: 92 without a drop-down, 76 with one and a right-side picture, 84 with one and any
    // other alignment.
    return (in.PictureAlign == PicRightEdge || in.PictureAlign == PicRightOfCaption) ? in.W - 24 : in.W - 16;
}

LayoutResult LayOut(const LayoutInput& in)
{
    const bool dd = HasDropDown(in);
    const int pw = in.pictureWidth, ph = in.pictureHeight;
    Box cap{0, 0, in.textWidth, in.textHeight};
    const int tw = in.textWidth, th = in.textHeight;

    switch (in.CaptionAlign) {
    case CaptionLeft:
        cap.move(2, DivTrunc(in.H - th, 2));
        break;
    case CaptionCentre:
        // Adding pw sets a centred caption right of centre for every picture alignment; the top
        // and bottom alignments then take DivTrunc(pw, 2) back off, so with W 100, tw 40 and pw 16
        // they start from DivTrunc(76, 2) and subtract DivTrunc(16, 2).
        cap.move(DivTrunc(in.W - tw + pw, 2), DivTrunc(in.H - th, 2));
        if (dd) cap.move(-8, 0);
        if (in.PictureAlign >= PicTopEdge && in.PictureAlign <= PicBelowCaption) cap.move(-DivTrunc(pw, 2), 0);
        break;
    case CaptionRight:
        cap.move(in.W - tw - 4, DivTrunc(in.H - th, 2));
        break;
    default:
        break;
    }

    // These nudges need a picture and an alignment from 0 to 8; otherwise the caption stays where
    // CaptionAlign put it, apart from the drop-down and theme steps.
    if (in.hasPicture && in.PictureAlign >= 0 && in.PictureAlign <= 8) {
        switch (in.PictureAlign) {
        case PicLeftEdge:
        case PicLeftOfCaption:
            if (in.CaptionAlign != CaptionCentre && cap.l < pw + 4) {
                cap.l = pw + 4;
                cap.r += pw + 4;
            }
            break;
        case PicRightEdge:
        case PicRightOfCaption:
            if (cap.r > in.W - pw - 4) {
                cap.r = in.W - pw - 4;
                cap.l -= pw + 4;
            }
            if (in.CaptionAlign == CaptionCentre) cap.move(-12, 0);
            break;
        case PicCentre:
            if (in.CaptionAlign == CaptionCentre) cap.move(-16, 0);
            break;
        case PicTopEdge:
        case PicAboveCaption:
            cap.move(0, DivTrunc(ph, 2));
            break;
        case PicBottomEdge:
        case PicBelowCaption:
            cap.move(0, -DivTrunc(ph, 2));
            break;
        default:
            break;
        }
    }
    if (in.CaptionAlign == CaptionRight && dd) cap.move(-16, 0);
    if (in.ButtonStyle == StyleSystemTheme) {
        cap.l = std::max(cap.l, 4);
        cap.t = std::max(cap.t, 4);
        cap.r = std::min(cap.r, in.W - 4);
        cap.b = std::min(cap.b, in.H - 4);
    }

    LayoutResult out;
    out.caption = cap;
    // Placed after every caption move and the clamp, because the beside, above and below
    // alignments measure from the final caption box.
    out.picture = PlacePicture(in, cap);
    // Without a symbol this box stays all zero and is still moved by the down state below.
    if (in.DropDownSymbol != 0)
        out.symbol = Box{in.W - 15, static_cast<int>(RoundHalfEven(in.H / 2.0 - 7)), in.W,
                         static_cast<int>(RoundHalfEven(in.H / 2.0 + 8))};

    // Only these styles press their contents in when down; 2, 3, 4, 8, 9 and any other value leave
    // all three boxes still.
    if (in.state == StateDown) {
        switch (in.ButtonStyle) {
        case 0:
        case 1:
        case 5:
        case 6:
        case 7:
        case 10:
        case 11:
        case 12:
            out.caption.move(1, 1);
            out.picture.move(1, 1);
            out.symbol.move(1, 1);
            break;
        default:
            break;
        }
    }
    return out;
}

}  // namespace lv::kv
