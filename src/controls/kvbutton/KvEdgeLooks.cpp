// The desktop-like looks: edge styles 0, 1, 11 and 12 with their 3-D edges, and style 13, the desktop's own.
#include "controls/kvbutton/KvPainter.h"
#include "controls/kvbutton/KvPaintNotation.h"

namespace lv::kv {

using namespace notation;

// Draws one or two one-pixel rings. The second colour fills the whole bottom row and right column,
// so it owns the top-right and bottom-left corners. A ring narrower or shorter than 1 pixel is
// skipped.
void KvPainter::DrawEdge(Edge kind, int l, int t, int r, int b)
{
    // One ring: top and left in the first colour, then bottom and right in the second.
    auto ring = [&](int l0, int t0, int r0, int b0, Colorref tl, Colorref br) {
        if (r0 - l0 < 1 || b0 - t0 < 1) return;
        surf_->fill(l0, t0, r0 - 1, t0 + 1, tl);
        surf_->fill(l0, t0, l0 + 1, b0 - 1, tl);
        surf_->fill(l0, b0 - 1, r0, b0, br);
        surf_->fill(r0 - 1, t0, r0, b0, br);
    };
    const Colorref light = Sys(syscolor::kLight), dark = Sys(syscolor::kDarkShadow);
    const Colorref hilite = Sys(syscolor::kButtonHighlight), shadow = Sys(syscolor::kButtonShadow);
    switch (kind) {
    case Edge::Raised:
        ring(l, t, r, b, light, dark);
        ring(l + 1, t + 1, r - 1, b - 1, hilite, shadow);
        break;
    case Edge::RaisedInner:
        ring(l, t, r, b, hilite, shadow);
        break;
    case Edge::Sunken:
        ring(l, t, r, b, shadow, hilite);
        ring(l + 1, t + 1, r - 1, b - 1, dark, light);
        break;
    }
}

// ---- Style 13 ----

void KvPainter::PaintSystemTheme(int state)
{
    // The first match wins: disabled, hot, pressed, then defaulted (parent active with focus or
    // default role), otherwise normal.
    int part = ThemeNormal;
    if (!p_.Enabled)
        part = ThemeDisabled;
    else if (state == StateHot)
        part = ThemeHot;
    else if (state == StateDown)
        part = ThemePressed;
    else if (f_.parentActive && (f_.hasFocus || f_.displayAsDefault))
        part = ThemeDefaulted;
    if (themeDrawer) {
        QRegion shape;
        // Only a successful theme draw replaces region_; an empty shape means the full rectangle.
        // With no drawer, or a failed draw, the region stays as it was, and the caption is drawn
        // either way.
        if (themeDrawer(*img_, QRect(0, 0, W, H), part, shape)) region_ = shape.isEmpty() ? QRegion(0, 0, W, H) : shape;
    }
    Caption();
}

// ---- Styles 0, 1, 11, 12 ----

void KvPainter::PaintEdgeStyles(int state)
{
    Measure();
    const int style = p_.ButtonStyle;
    // When disabled, only styles 0 and 1 get an edge; 11 and 12 stay flat.
    if (!p_.Enabled) {
        if (style == 0)
            DrawEdge(Edge::Raised, 0, 0, W, H);
        else if (style == 1)
            DrawEdge(Edge::RaisedInner, 0, 0, W, H);
        Caption();
        return;
    }
    // A toggled button returns before the focus code below, so it gets only the style-0 frame at
    // inset 4.
    if (toggled()) {
        Fill(S(0.02));
        Caption();
        if (style != 12) DrawEdge(Edge::Sunken, 0, 0, W, H);
        if (style == 0 && p_.ShowFocusRect && f_.hasFocus) Frame(4, 4, W - 7, H - 7, TranslateColor(kOleAppWorkspace));
        return;
    }
    if (state == StateNormal) {
        // Only the normal state re-applies the region.
        ApplyRegion();
        Fill(base());
        Caption();
        if (style == 0)
            DrawEdge(Edge::Raised, 0, 0, W, H);
        else if (style == 1)
            DrawEdge(Edge::RaisedInner, 0, 0, W, H);
    } else if (state == StateHot) {
        Fill(base());
        Caption();
        // Hot gives styles 1 and 12 the thin edge and styles 0 and 11 the full raised edge.
        DrawEdge(style == 1 || style == 12 ? Edge::RaisedInner : Edge::Raised, 0, 0, W, H);
    } else if (state == StateDown) {
        Fill(base());
        Caption();
        if (style == 0) {
            Frame(1, 1, W - 2, H - 2, C(0x0099A8AC));
            Frame(0, 0, W, H, kBlack);
        } else if (style == 1 || style == 12) {
            Frame(0, 0, W, H, kWhite);
            // The second frame is one pixel larger than the white one, so it covers only the right
            // and bottom sides.
            Frame(0, 0, W + 1, H + 1, TranslateColor(kOleGrayText));
        } else {
            DrawEdge(Edge::Sunken, 0, 0, W, H);
        }
    } else {
        // An unknown state draws nothing at all.
        return;
    }
    if (f_.hasFocus || f_.displayAsDefault) {
        // The focus rectangle needs user mode, ShowFocusRect and an active parent. It sits at
        // inset 4 for styles 0 and 11 and inset 3 for the others.
        if (userMode && p_.ShowFocusRect && f_.parentActive) {
            if (style == 0 || style == 11)
                FocusRect(4, 4, W - 4, H - 4);
            else
                FocusRect(3, 3, W - 3, H - 3);
        }
        // Style 0's default border is drawn only when normal or hot, since the down look already
        // has a black frame.
        if (style == 0 && (state == StateNormal || state == StateHot)) {
            DrawEdge(Edge::Raised, 0, 0, W - 1, H - 1);
            Frame(0, 0, W - 1, H - 1, TranslateColor(kOleAppWorkspace));
            Frame(0, 0, W, H, kBlack);
        }
    }
}

}  // namespace lv::kv
