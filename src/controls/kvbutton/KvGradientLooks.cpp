// The drawn looks, styles 2 to 10: the gradients, bevels, rims and corners of each look in each state.
#include "controls/kvbutton/KvPainter.h"
#include "controls/kvbutton/KvPaintNotation.h"

namespace lv::kv {

using namespace notation;

// ---- Style 2 ----

void KvPainter::PaintRoundedGradient(int state)
{
    Measure();
    const int scheme = p_.ColorScheme;
    // Disabled returns here whatever the state, so it never gets the focus rim, the focus
    // rectangle or the scheme border drawn at the end of this look.
    if (!p_.Enabled) {
        ApplyRegion();
        Fill(Avg(Sys(syscolor::kButtonFace), S(0.1)));
        Caption();
        Frame(0, 0, W, H, S(-0.1));
        Corners(S(-0.1));
        return;
    }
    const int half = RoundHalfEven(H / 2.0);
    // Shared by the normal and hot states and drawn before their lines: scheme 2 splits the face
    // at half, every other scheme lays a four-row band over one full gradient, and Caption follows
    // either way.
    auto face = [&] {
        if (scheme == 2) {
            Grad(0, 0, W, half, S(0.22), base(), 1);
            Grad(0, half, W, half, S(-0.01), S(-0.15), 1);
        } else {
            Grad(0, 0, W, H, S(0.07), base(), 1);
            Grad(0, 0, W, 4, S(0.1), S(0.08), 1);
        }
        Caption();
    };
    // Only the normal state calls ApplyRegion; a state outside these three paints no face but
    // still reaches the border and corners below.
    if (state == StateNormal) {
        ApplyRegion();
        face();
        if (scheme == 2) {
            Line(W - 2, 2, W - 2, H - 2, kWhite);
            Line(1, 1, 1, H - 2, kWhite);
        } else {
            Line(1, H - 2, W - 2, H - 2, S(-0.09));
            Line(1, H - 3, W - 2, H - 3, S(-0.05));
            Line(1, H - 4, W - 2, H - 4, S(-0.01));
            Line(W - 2, 2, W - 2, H - 2, S(-0.08));
            Line(1, 1, 1, H - 2, Avg(kWhite, base()));
        }
    } else if (state == StateHot) {
        face();
        Line(1, 2, W - 2, 2, C(0x0089D8FD));
        Line(1, 1, W - 2, 1, C(0x00CFF0FF));
        Line(1, 1, 1, H - 2, C(0x0049BDF9));
        Line(W - 2, 2, W - 2, H - 2, C(0x0049BDF9));
        Line(2, 2, 2, H - 3, C(0x007AD2FC));
        Line(W - 3, 3, W - 3, H - 3, C(0x007AD2FC));
        Line(2, H - 3, W - 2, H - 3, C(0x0030B3F8));
        Line(2, H - 2, W - 2, H - 2, C(0x000097E5));
    } else if (state == StateDown) {
        // Scheme 2 presses in with a gradient stopping six rows above H and a second one from
        // there; other schemes fill flat and edge the face with lines of negative S arguments on
        // top and left, positive on bottom and right.
        if (scheme == 2) {
            Grad(0, 0, W, H - 6, S(-0.2), S(0.05), 1);
            Grad(0, H - 6, W, H - 1, S(0.08), kWhite, 1);
            Caption();
            Frame(1, 1, W - 2, H - 2, kWhite);
        } else {
            Fill(S(-0.05));
            Caption();
            Line(1, 1, W - 2, 1, S(-0.16));
            Line(1, 2, W - 2, 2, S(-0.1));
            Line(1, H - 2, W - 2, H - 2, S(0.01));
            Line(1, 1, 1, H - 2, S(-0.16));
            Line(2, 2, 2, H - 2, S(-0.1));
            Line(W - 2, 2, W - 2, H - 2, S(0.04));
        }
    }

    const bool focusOrDefault = f_.hasFocus || f_.displayAsDefault;
    // The rim is drawn only for a normal button with focus or default status in an active parent,
    // at the same eight positions as the hot outline. Scheme 1 picks kGreen, scheme 2 kGrey, and
    // scheme 0 or any other value kBlue.
    if (f_.parentActive && focusOrDefault && state == StateNormal) {
        struct Rim {
            std::uint32_t c[8];
        };
        static constexpr Rim kBlue{
            {0x00F6D4BC, 0x00FFE7CE, 0x00E6AF8E, 0x00E6AF8E, 0x00F4D1B8, 0x00F4D1B8, 0x00E4AD89, 0x00EE8269}};
        static constexpr Rim kGreen{
            {0x008FD1C2, 0x0080CBB1, 0x0068C8A0, 0x0068C8A0, 0x0068C8A0, 0x0068C8A0, 0x0068C8A0, 0x0066A7A8}};
        static constexpr Rim kGrey{
            {0x00F6D4BC, 0x00FFE7CE, 0x00E6AF8E, 0x00E6AF8E, 0x00FFFFFF, 0x00FFFFFF, 0x00E4AD89, 0x00EE8269}};
        const Rim& rim = scheme == 1 ? kGreen : scheme == 2 ? kGrey : kBlue;
        Line(1, 2, W - 2, 2, C(rim.c[0]));
        Line(1, 1, W - 2, 1, C(rim.c[1]));
        Line(1, 1, 1, H - 2, C(rim.c[2]));
        Line(W - 2, 2, W - 2, H - 2, C(rim.c[3]));
        Line(2, 2, 2, H - 3, C(rim.c[4]));
        Line(W - 3, 3, W - 3, H - 3, C(rim.c[5]));
        Line(2, H - 3, W - 2, H - 3, C(rim.c[6]));
        Line(2, H - 2, W - 2, H - 2, C(rim.c[7]));
    }
    // Unlike the rim, this is not limited to the normal state, so a focused or default button also
    // shows it while hot or down.
    if (f_.parentActive && p_.ShowFocusRect && focusOrDefault) FocusRect(2, 2, W - 2, H - 2);
    // Border and corners come after every other call in all three states; scheme 1 has its own
    // border colour, all other schemes share one.
    const Colorref border = scheme == 1 ? C(0x00066237) : C(0x00743C00);
    Frame(0, 0, W, H, border);
    Corners(Sh(border, 0.3));
}

// ---- Style 3 ----

void KvPainter::PaintGlassHalves(int state)
{
    Measure();
    const int half = RoundHalfEven(H / 2.0);
    if (!p_.Enabled) {
        ApplyRegion();
        Fill(S(0.03));
        Caption();
        Frame(0, 0, W, H, S(-0.25));
        Frame(1, 1, W - 2, H - 2, S(0.25));
        Corners(S(-0.03));
        return;
    }
    // Heights of the hot and down side strips; for H = 24 their arguments are already whole, 10
    // and 11, so only an odd H leaves a fraction to round.
    const int upper = RoundHalfEven(H / 2.0 - 2);
    const int lower = RoundHalfEven(H - H / 2.0 - 1);
    if (state == StateNormal) {
        ApplyRegion();
        Grad(1, 1, W - 1, H, S(0.05), base(), 1);
        Grad(1, half, W - 2, H - 2, S(-0.02), S(-0.15), 1);
        Caption();
        Frame(0, 0, W, H, C(0x00707070));
        Frame(1, 1, W - 2, H - 2, kWhite);
    } else if (state == StateHot) {
        Grad(1, 1, W - 2, half, C(0x00FFF7E4), C(0x00FFF3DA), 1);
        Grad(1, half, W - 2, H - 2, C(0x00FFE9C1), C(0x00FDE1AE), 1);
        // The side strips pass 0 where the faces pass 1, and the pair at W - 6 takes the left
        // pair's colours in swapped order, so the two sides mirror each other.
        Grad(1, 3, 5, upper, C(0x00FFEECD), C(0x00FFF7E4), 0);
        Grad(1, half, 5, lower, C(0x00FAD68F), Sh(0x00FDE1AC, 0.01), 0);
        Grad(W - 6, 3, 5, upper, C(0x00FFF7E4), C(0x00FFEECD), 0);
        Grad(W - 6, half, 5, lower, Sh(0x00FDE1AC, 0.01), C(0x00FAD68F), 0);
        Caption();
        Frame(0, 0, W, H, C(0x00A77532));
        Frame(1, 1, W - 2, H - 2, kWhite);
    } else if (state == StateDown) {
        Grad(1, 1, W - 1, H, C(0x00F6E4C2), C(0x00F6E4C2), 1);
        Grad(1, half, W - 2, H - 2, C(0x00F0D29A), C(0x00F0D29A), 1);
        Frame(0, 0, W, H, C(0x005C411D));
        Line(1, 1, W - 1, 1, C(0x00B39C71));
        Line(1, 2, W - 1, 2, C(0x00D6C6A9));
        Line(1, 3, W - 1, 3, C(0x00ECD9B9));
        Line(1, 1, 1, RoundHalfEven(H / 2.0 - 1), C(0x00CFB073));
        Grad(1, 3, 5, upper, Sh(0x00E6C891, 0.02), Sh(0x00F6E4C2, -0.01), 0);
        Grad(1, half, 5, lower, Sh(0x00DCAB4E, 0.02), Sh(0x00F0D29A, -0.01), 0);
        Grad(W - 6, 3, 5, upper, Sh(0x00F6E4C2, -0.01), Sh(0x00E6C891, 0.02), 0);
        Grad(W - 6, half, 5, lower, Sh(0x00F0D29A, -0.01), Sh(0x00DCAB4E, 0.02), 0);
        Caption();
    }
    if (f_.parentActive) {
        // These two frames repeat the normal ones at the same coordinates in other colours; the
        // focus rectangle below needs hasFocus itself, so a default button without focus does not
        // get it here.
        if (state == StateNormal && (f_.hasFocus || f_.displayAsDefault)) {
            Frame(0, 0, W, H, C(0x00A77532));
            Frame(1, 1, W - 2, H - 2, C(0x00FBD848));
        }
        if (p_.ShowFocusRect && f_.hasFocus) FocusRect(2, 2, W - 2, H - 2);
    }
    Corners(C(0x00BE965F));
}

// ---- Style 4 ----

void KvPainter::PaintFlatHighlight(int state)
{
    Measure();
    Colorref fill, border;
    switch (p_.ColorScheme) {
    case 0:
        fill = C(0x00EED2C1);
        border = C(0x00C56A31);
        break;
    case 1:
        fill = C(0x00BAD6D4);
        border = C(0x0070A093);
        break;
    case 2:
        fill = C(0x00E3DFE0);
        border = C(0x00BFB4B2);
        break;
    default:
        fill = base();
        border = S(-0.12);
        break;
    }
    // Toggled returns here whatever the state or Enabled: it fills and frames once, and with the
    // mouse inside does both again with Sh(fill, -0.01) in place of Sh(fill, -0.05).
    if (toggled()) {
        Fill(Sh(fill, -0.05));
        Frame(0, 0, W, H, border);
        if (f_.mouseInside) {
            Fill(Sh(fill, -0.01));
            Frame(0, 0, W, H, border);
        }
        Caption();
        return;
    }
    // Scheme colours only show on hot and down; normal fills with base() and, like any other state
    // value, gets no frame.
    if (state == StateNormal)
        Fill(base());
    else if (state == StateHot)
        Fill(Sh(fill, 0.03));
    else if (state == StateDown)
        Fill(Sh(fill, -0.08));
    Caption();
    if (state == StateHot || state == StateDown) Frame(0, 0, W, H, border);
}

// ---- Style 5 ----

void KvPainter::PaintAmberGradient(int state)
{
    Measure();
    const int half = RoundHalfEven(H / 2.0);
    // Toggled ignores the state and returns early; with the mouse inside it uses the down state's
    // two colours, otherwise its own pair, framed alike.
    if (toggled()) {
        if (f_.mouseInside)
            Grad(0, 0, W, H, C(0x004E91FE), C(0x008ED3FF), 1);
        else
            Grad(0, 0, W, H, C(0x008CD5FF), C(0x0055ADFF), 1);
        Caption();
        Frame(0, 0, W, H, C(0x00800000));
        return;
    }
    if (state == StateNormal) {
        ApplyRegion();
        Grad(0, 0, W, half, Avg(kWhite, S(0.08)), base(), 1);
        Grad(0, half, W, RoundHalfEven(H / 2.0 + 1), base(), S(-0.15), 1);
    } else if (state == StateHot) {
        Grad(0, 0, W, H, C(0x00CCF4FF), C(0x0091D0FF), 1);
    } else if (state == StateDown) {
        Grad(0, 0, W, H, C(0x004E91FE), C(0x008ED3FF), 1);
    }
    Caption();
    // The frame follows f_.state, not the state argument, so it depends on the stored state
    // whatever look was just painted.
    if (f_.state != StateNormal) Frame(0, 0, W, H, C(0x00800000));
}

// ---- Style 6 ----

void KvPainter::PaintSoftToolbar(int state)
{
    Measure();
    // ForeColor is written back into p_ on every paint, so a ForeColor set elsewhere is replaced
    // while this look is in use.
    const std::uint32_t text = SystemButtonTextRgb();
    p_.ForeColor = state == StateDown ? 0x00FFFFFF : text;
    // Outside ModePush a set Value forces the down look while the mouse is down, or draws the
    // latched look and returns; the forced down look keeps the ForeColor chosen from the state
    // passed in, since that was set before state changed.
    if (p_.Mode != ModePush) {
        if (p_.Value && f_.mouseDown)
            state = StateDown;
        else if (p_.Value) {
            Fill(C(0x00FEFEFE));
            p_.ForeColor = text;
            Caption();
            Frame(0, 0, W, H, C(0x00AF987A));
            Corners(Sh(0x00C1B3A0, -0.2));
            if (state == StateHot) {
                Line(W - 2, 2, W - 2, H - 2, C(0x00EDF0F2));
                Line(2, H - 2, W - 2, H - 2, C(0x00D8DEE4));
                Line(1, H - 3, W - 1, H - 3, C(0x00E8ECEF));
                Line(1, H - 4, W - 1, H - 4, C(0x00F8F9FA));
            }
            return;
        }
    }
    const int half = RoundHalfEven(H / 2.0);
    if (state == StateNormal) {
        ApplyRegion();
        Fill(base());
        Caption();
    } else if (state == StateHot) {
        Grad(0, 0, W, half, C(0x00FDFEFE), C(0x00EEF4F4), 1);
        Grad(0, half, W, half, C(0x00EEF4F4), C(0x00EAF1F1), 1);
        Caption();
        Line(W - 2, 2, W - 2, H - 2, C(0x00E0E7EA));
        Line(W - 3, 2, W - 3, H - 2, C(0x00EAF0F0));
        Line(0, H - 4, W, H - 4, C(0x00E5EDEE));
        Line(0, H - 3, W, H - 3, C(0x00D6E1E4));
        Line(0, H - 2, W, H - 2, C(0x00C6D2D7));
        Frame(0, 0, W, H, C(0x00C3CECE));
        Corners(Sh(0x00C9D4D4, -0.05));
    } else if (state == StateDown) {
        Fill(C(0x00DDE4E5));
        Caption();
        Line(1, 1, W - 2, 1, Sh(0x00D1DADC, -0.02));
        Line(1, 2, W - 2, 2, Sh(0x00DAE1E3, -0.02));
        Line(1, H - 3, W - 2, H - 3, Sh(0x00DEE5E6, 0.02));
        Line(1, H - 2, W - 2, H - 2, Sh(0x00E5EAEB, 0.02));
        Frame(0, 0, W, H, C(0x00929D9D));
        Corners(Sh(0x00ABB4B5, -0.2));
    }
}

// ---- Style 7 ----

void KvPainter::PaintPaleToolbar(int state)
{
    Measure();
    if (!p_.Enabled) {
        Fill(base());
        Caption();
        Corners(base());
        return;
    }
    if (state == StateNormal) {
        ApplyRegion();
        Fill(base());
        Caption();
    } else if (state == StateHot) {
        Grad(1, 1, W - 2, H - 2, C(0x00FDF9F1), C(0x00F8ECD0), 1);
        // This second gradient passes the first one's end colour for both its ends, from
        // RoundHalfEven(H / 1.7) on.
        Grad(1, RoundHalfEven(H / 1.7), W - 2, H - 2, C(0x00F8ECD0), C(0x00F8ECD0), 1);
        Caption();
        Frame(0, 0, W, H, C(0x00CA9E61));
        Frame(1, 1, W - 2, H - 2, kWhite);
        Corners(Sh(0x00CA9E61, 0.3));
    } else if (state == StateDown) {
        Grad(1, 1, W - 2, H - 2, C(0x00F1DEB0), C(0x00F9F1DB), 1);
        Caption();
        Frame(0, 0, W, H, C(0x00CA9E61));
        Frame(1, 1, W - 2, H - 2, kWhite);
        Corners(Sh(0x00CA9E61, 0.3));
    }
}

// ---- Style 8 ----

void KvPainter::PaintSplitAmber(int state)
{
    Measure();
    // Both come from the unrounded H / 2.7: lowerH is taken from H less that quotient, not from H
    // - s.
    const int s = RoundHalfEven(H / 2.7);
    const int lowerH = RoundHalfEven(H - H / 2.7);
    auto halves = [&](Colorref u1, Colorref u2, Colorref l1, Colorref l2) {
        Grad(0, 0, W, s, u1, u2, 1);
        Grad(0, s, W, lowerH, l1, l2, 1);
    };
    const Colorref border = S(-0.34);
    // Toggled returns before the state branches and does not check Enabled; with the mouse inside
    // it repeats halves and the frame with the down state's colours.
    if (toggled()) {
        halves(C(0x00A9D9FF), C(0x006FC0FF), C(0x003FABFF), C(0x0075E1FF));
        Frame(0, 0, W, H, border);
        if (f_.mouseInside) {
            halves(C(0x0058C1FF), C(0x0051AFFF), C(0x00468FFF), C(0x005FD3FF));
            Frame(0, 0, W, H, border);
        }
        Caption();
        return;
    }
    if (state == StateNormal) {
        Fill(base());
        halves(Avg(S(0.09), kWhite), Avg(S(0.07), base()), base(), S(0.03));
    } else if (state == StateHot) {
        halves(C(0x00E1FFFF), C(0x00ACEAFF), C(0x0067D7FF), C(0x0099E4FF));
    } else if (state == StateDown) {
        halves(C(0x0058C1FF), C(0x0051AFFF), C(0x00468FFF), C(0x005FD3FF));
    }
    Caption();
    Frame(0, 0, W, H, border);
}

// ---- Style 9 ----

void KvPainter::PaintWhiteTop(int state)
{
    Measure();
    // A disabled button is painted exactly as a normal one, ApplyRegion included, so this look has
    // no disabled face of its own.
    if (!p_.Enabled) state = StateNormal;
    const int half = RoundHalfEven(H / 2.0);
    if (state == StateNormal) ApplyRegion();
    // Hot is identical to normal in this look; only down changes the gradients and the shades of
    // frame and bottom line.
    if (state == StateNormal || state == StateHot) {
        Grad(0, 0, W, half, kWhite, base(), 1);
        Grad(0, half, W, H, base(), base(), 1);
        Caption();
        Frame(1, 1, W - 2, H, kWhite);
        Frame(0, 0, W, H, S(-0.2));
        Line(2, H - 1, W - 2, H - 1, S(-0.25));
    } else if (state == StateDown) {
        Grad(0, 0, W, half, kWhite, S(-0.1), 1);
        Grad(0, half, W, H, S(-0.1), S(-0.05), 1);
        Caption();
        Frame(1, 1, W - 2, H, kWhite);
        Frame(0, 0, W, H, S(-0.23));
        Line(2, H - 1, W - 2, H - 1, S(-0.4));
    }
    Corners(S(0.05));
    if (f_.parentActive && p_.ShowFocusRect && (f_.hasFocus || f_.displayAsDefault)) FocusRect(3, 3, W - 3, H - 3);
}

// ---- Style 10 ----

void KvPainter::PaintGlossBand(int state)
{
    Measure();
    // One shade per call below: fill for Fill, k for the top band, b1 and k2 for the lower
    // gradient's ends, then border and corners; region decides whether ApplyRegion runs.
    struct Look {
        bool region;
        double fill, k, b1, k2, border, corners;
    };
    Look look{false, 0, 0.05, -0.02, 0.08, -0.2, -0.23};  // disabled; its fill is base itself
    // Enabled rows go by state: normal, hot, and any other state, down included, takes the third;
    // only the normal row sets region.
    if (p_.Enabled) {
        if (state == StateNormal)
            look = {true, -0.03, 0.1, -0.05, 0.1, -0.33, -0.36};
        else if (state == StateHot)
            look = {false, -0.03, 0.15, -0.05, 0.2, -0.28, -0.36};
        else
            look = {false, -0.03, 0.1, -0.08, 0.05, -0.36, -0.36};
    }
    if (look.region) ApplyRegion();
    Fill(p_.Enabled ? S(look.fill) : base());
    Grad(0, 0, W, 5, Sh(Avg(base(), kWhite), look.k), base(), 1);
    Grad(0, 6, W, H - 1, S(look.b1), Avg(kWhite, S(look.k2)), 1);
    Caption();
    Frame(0, 0, W, H, S(look.border));
    Corners(S(look.corners));
}

}  // namespace lv::kv
