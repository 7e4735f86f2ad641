#include "controls/kvbutton/KvPainter.h"
#include "controls/kvbutton/KvPaintCaches.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHashFunctions>
#include <QPalette>
#include <QPainter>

#include <algorithm>

namespace lv::kv {

namespace {

constexpr Colorref kWhite(0x00FFFFFF);
constexpr Colorref kBlack(0);

Colorref Sys(int index)
{
    return SystemColor(index).value_or(Colorref::Invalid());
}

Colorref Sh(Colorref c, double f)
{
    return ShiftColor(c, f);
}
Colorref Sh(std::uint32_t c, double f)
{
    return ShiftColor(Colorref(c), f);
}
Colorref Avg(Colorref a, Colorref b)
{
    return AverageColor(a, b);
}
constexpr Colorref C(std::uint32_t v)
{
    return Colorref(v);
}

}  // namespace

namespace {

const EffectTables& SharedTables()
{
    static const EffectTables tables;
    return tables;
}
}  // namespace

KvPainter::KvPainter(Properties& props, Flags& flags) : p_(props), f_(flags), tables_(SharedTables()) {}

Colorref KvPainter::base() const
{
    return TranslateColor(p_.BackColor);
}

void KvPainter::Measure()
{
    W = img_->width();
    H = img_->height();
}

void KvPainter::Fill(Colorref c)
{
    surf_->fill(0, 0, W, H, c);
}

void KvPainter::Corners(Colorref c)
{
    Measure();
    surf_->setPixel(1, 1, c);
    surf_->setPixel(1, H - 2, c);
    surf_->setPixel(W - 2, 1, c);
    surf_->setPixel(W - 2, H - 2, c);
}

void KvPainter::FocusRect(int l, int t, int r, int b)
{
    // The platform's dotted focus rectangle: every other pixel of the outline inverted.
    if (r - l < 1 || b - t < 1)
        return;
    auto dot = [&](int x, int y) {
        if (((x + y) & 1) == 0) {
            const Colorref c = surf_->pixel(x, y);
            surf_->setPixel(x, y, Colorref::Rgb(255 - c.r(), 255 - c.g(), 255 - c.b()));
        }
    };
    for (int x = l; x < r; ++x) {
        dot(x, t);
        if (b - 1 != t)
            dot(x, b - 1);
    }
    for (int y = t + 1; y < b - 1; ++y) {
        dot(l, y);
        if (r - 1 != l)
            dot(r - 1, y);
    }
}

void KvPainter::DrawEdge(Edge kind, int l, int t, int r, int b)
{
    // One ring: top and left in the first colour, then bottom and right in the second.
    auto ring = [&](int l0, int t0, int r0, int b0, Colorref tl, Colorref br) {
        if (r0 - l0 < 1 || b0 - t0 < 1)
            return;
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

int KvPainter::CornerCut(int style)
{
    if (style == 2 || style == 3 || style == 7 || style == 9)
        return 1;  // 3 x 3 corner ellipses: the corner pixel
    if (style == 6 || style == 10)
        return 2;  // 4 x 4: the corner pixel and its two neighbours
    return 0;
}

QRegion KvPainter::RegionFor(int style, int W, int H)
{
    const int cut = CornerCut(style);
    if (cut == 0 || W < 2 || H < 2)
        return QRegion(0, 0, W, H);
    // Every button of a window asks for the same few shapes, at every paint: the
    // shapes are kept (a shared region compares equal to the mask at once).
    KvPaintCaches* caches = KvPaintCaches::Get();
    if (caches)
        if (const QRegion* kept = caches->shape(cut, W, H))
            return *kept;
    QRegion r;
    if (cut == 1 && H >= 3) {
        // Rows from top to bottom: the outer two lose their end pixels.
        const QRect rows[] = {QRect(1, 0, W - 2, 1), QRect(0, 1, W, H - 2), QRect(1, H - 1, W - 2, 1)};
        r.setRects(rows, 3);
    } else if (cut == 2 && W >= 5 && H >= 5) {
        const QRect rows[] = {QRect(2, 0, W - 4, 1), QRect(1, 1, W - 2, 1), QRect(0, 2, W, H - 4),
                              QRect(1, H - 2, W - 2, 1), QRect(2, H - 1, W - 4, 1)};
        r.setRects(rows, 5);
    } else {
        // Too small for rows of their own: the corner pixels taken away one by one.
        r = QRegion(0, 0, W, H);
        auto corner = [&](int x, int y, int sx, int sy) {
            r -= QRegion(x, y, 1, 1);
            if (cut == 2) {
                r -= QRegion(x + sx, y, 1, 1);
                r -= QRegion(x, y + sy, 1, 1);
            }
        };
        corner(0, 0, 1, 1);
        corner(W - 1, 0, -1, 1);
        corner(0, H - 1, 1, -1);
        corner(W - 1, H - 1, -1, -1);
    }
    if (caches)
        caches->keepShape(cut, W, H, r);
    return r;
}

void KvPainter::ApplyRegion()
{
    region_ = RegionFor(p_.ButtonStyle, W, H);
}

std::optional<QRegion> KvPainter::takeRegion()
{
    auto r = std::move(region_);
    region_.reset();
    return r;
}

// ---- Redraw ----

void KvPainter::ForgetSharedFaces()
{
    if (KvPaintCaches* caches = KvPaintCaches::Get())
        caches->forget();  // the kept caption measures too
}

bool KvPainter::faceKey(const KvPaintCaches& caches, const QImage& image, QSize size, FaceKey& key) const
{
    // The desktop's own look (style 13) draws with the widget's style and palette.
    if (!shareFaces || p_.ButtonStyle == StyleSystemTheme)
        return false;
    key.p = p_;
    key.f = f_;
    key.size = size;
    key.dpmX = image.dotsPerMeterX();
    key.dpmY = image.dotsPerMeterY();
    key.lastPicture = layout_.picture;
    key.userMode = userMode;
    key.palette = QGuiApplication::palette().cacheKey();
    key.appFont = QGuiApplication::font();
    key.fontGeneration = caches.fontGeneration();
    key.hash = qHashMulti(0, p_.ButtonStyle, p_.Caption, p_.BackColor, p_.Enabled, f_.state, f_.hasFocus,
                          f_.parentActive, size.width(), size.height());
    return true;
}

void KvPainter::Redraw(QImage& image, QSize size)
{
    if (image.size() != size || image.format() != QImage::Format_RGB32)
        image = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    KvPaintCaches* caches = shareFaces ? KvPaintCaches::Get() : nullptr;
    FaceKey key;
    if (!caches || !faceKey(*caches, image, size, key)) {
        Draw(image);
        return;
    }
    if (const SharedFace* face = caches->face(key)) {
        image = face->image;
        p_ = face->p;
        f_ = face->f;
        layout_ = face->layout;
        if (face->region)
            region_ = face->region;
        return;
    }
    // A shape asked for before this drawing stays asked for when the drawing asks for none.
    std::optional<QRegion> earlier = std::move(region_);
    region_.reset();
    Draw(image);
    caches->keepFace(std::move(key), SharedFace{image, p_, f_, layout_, region_});
    if (!region_)
        region_ = std::move(earlier);
}

void KvPainter::Draw(QImage& image)
{
    PixelSurface surface(image);
    img_ = &image;
    surf_ = &surface;
    Measure();
    surface.fill(0, 0, W, H, Sys(syscolor::kButtonFace));
    if (p_.Mode != ModePush && p_.ButtonStyle != 0 && p_.ButtonStyle != 6 && p_.Value)
        f_.state = StateDown;
    const int state = f_.state;
    switch (p_.ButtonStyle) {
    case 0:
    case 1:
    case 11:
    case 12:
        PaintEdgeStyles(state);
        break;
    case 2:
        PaintRoundedGradient(state);
        break;
    case 3:
        PaintGlassHalves(state);
        break;
    case 4:
        PaintFlatHighlight(state);
        break;
    case 5:
        PaintAmberGradient(state);
        break;
    case 6:
        PaintSoftToolbar(state);
        break;
    case 7:
        PaintPaleToolbar(state);
        break;
    case 8:
        PaintSplitAmber(state);
        break;
    case 9:
        PaintWhiteTop(state);
        break;
    case 10:
        PaintGlossBand(state);
        break;
    case 13: {
        if (!themeChecked_) {
            themed_ = isThemed ? isThemed() : false;
            themeChecked_ = true;
        }
        if (themed_) {
            PaintSystemTheme(state);
        } else {
            // Unthemed desktop: the instance becomes style 2 for good.
            p_.ButtonStyle = StyleRoundedGradient;
            p_.ColorScheme = SchemeBlue;
            ApplyStyleDefaults(p_);
            PaintRoundedGradient(state);
        }
        break;
    }
    default:
        break;  // an unknown style leaves the cleared surface
    }
    surf_ = nullptr;
    img_ = nullptr;
}

// ---- Style 2 ----

void KvPainter::PaintRoundedGradient(int state)
{
    Measure();
    const int scheme = p_.ColorScheme;
    if (!p_.Enabled) {
        ApplyRegion();
        Fill(Avg(Sys(syscolor::kButtonFace), S(0.1)));
        Caption();
        Frame(0, 0, W, H, S(-0.1));
        Corners(S(-0.1));
        return;
    }
    const int half = RoundHalfEven(H / 2.0);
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
    if (f_.parentActive && focusOrDefault && state == StateNormal) {
        struct Rim {
            std::uint32_t c[8];
        };
        static constexpr Rim kBlue{{0x00F6D4BC, 0x00FFE7CE, 0x00E6AF8E, 0x00E6AF8E, 0x00F4D1B8, 0x00F4D1B8, 0x00E4AD89,
                                    0x00EE8269}};
        static constexpr Rim kGreen{{0x008FD1C2, 0x0080CBB1, 0x0068C8A0, 0x0068C8A0, 0x0068C8A0, 0x0068C8A0, 0x0068C8A0,
                                     0x0066A7A8}};
        static constexpr Rim kGrey{{0x00F6D4BC, 0x00FFE7CE, 0x00E6AF8E, 0x00E6AF8E, 0x00FFFFFF, 0x00FFFFFF, 0x00E4AD89,
                                    0x00EE8269}};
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
    if (f_.parentActive && p_.ShowFocusRect && focusOrDefault)
        FocusRect(2, 2, W - 2, H - 2);
    const Colorref border = scheme == 1 ? C(0x00066237) : C(0x00743C00);
    Frame(0, 0, W, H, border);
    Corners(Sh(border, 0.3));
}

// ---- Style 13 ----

void KvPainter::PaintSystemTheme(int state)
{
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
        if (themeDrawer(*img_, QRect(0, 0, W, H), part, shape))
            region_ = shape.isEmpty() ? QRegion(0, 0, W, H) : shape;
    }
    Caption();
}

// ---- Styles 0, 1, 11, 12 ----

void KvPainter::PaintEdgeStyles(int state)
{
    Measure();
    const int style = p_.ButtonStyle;
    if (!p_.Enabled) {
        if (style == 0)
            DrawEdge(Edge::Raised, 0, 0, W, H);
        else if (style == 1)
            DrawEdge(Edge::RaisedInner, 0, 0, W, H);
        Caption();
        return;
    }
    if (toggled()) {
        Fill(S(0.02));
        Caption();
        if (style != 12)
            DrawEdge(Edge::Sunken, 0, 0, W, H);
        if (style == 0 && p_.ShowFocusRect && f_.hasFocus)
            Frame(4, 4, W - 7, H - 7, TranslateColor(kOleAppWorkspace));
        return;
    }
    if (state == StateNormal) {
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
        DrawEdge(style == 1 || style == 12 ? Edge::RaisedInner : Edge::Raised, 0, 0, W, H);
    } else if (state == StateDown) {
        Fill(base());
        Caption();
        if (style == 0) {
            Frame(1, 1, W - 2, H - 2, C(0x0099A8AC));
            Frame(0, 0, W, H, kBlack);
        } else if (style == 1 || style == 12) {
            Frame(0, 0, W, H, kWhite);
            Frame(0, 0, W + 1, H + 1, TranslateColor(kOleGrayText));
        } else {
            DrawEdge(Edge::Sunken, 0, 0, W, H);
        }
    } else {
        return;
    }
    if (f_.hasFocus || f_.displayAsDefault) {
        if (userMode && p_.ShowFocusRect && f_.parentActive) {
            if (style == 0 || style == 11)
                FocusRect(4, 4, W - 4, H - 4);
            else
                FocusRect(3, 3, W - 3, H - 3);
        }
        if (style == 0 && (state == StateNormal || state == StateHot)) {
            DrawEdge(Edge::Raised, 0, 0, W - 1, H - 1);
            Frame(0, 0, W - 1, H - 1, TranslateColor(kOleAppWorkspace));
            Frame(0, 0, W, H, kBlack);
        }
    }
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
        if (state == StateNormal && (f_.hasFocus || f_.displayAsDefault)) {
            Frame(0, 0, W, H, C(0x00A77532));
            Frame(1, 1, W - 2, H - 2, C(0x00FBD848));
        }
        if (p_.ShowFocusRect && f_.hasFocus)
            FocusRect(2, 2, W - 2, H - 2);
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
    if (state == StateNormal)
        Fill(base());
    else if (state == StateHot)
        Fill(Sh(fill, 0.03));
    else if (state == StateDown)
        Fill(Sh(fill, -0.08));
    Caption();
    if (state == StateHot || state == StateDown)
        Frame(0, 0, W, H, border);
}

// ---- Style 5 ----

void KvPainter::PaintAmberGradient(int state)
{
    Measure();
    const int half = RoundHalfEven(H / 2.0);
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
    if (f_.state != StateNormal)
        Frame(0, 0, W, H, C(0x00800000));
}

// ---- Style 6 ----

void KvPainter::PaintSoftToolbar(int state)
{
    Measure();
    const std::uint32_t text = SystemButtonTextRgb();
    p_.ForeColor = state == StateDown ? 0x00FFFFFF : text;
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
    const int s = RoundHalfEven(H / 2.7);
    const int lowerH = RoundHalfEven(H - H / 2.7);
    auto halves = [&](Colorref u1, Colorref u2, Colorref l1, Colorref l2) {
        Grad(0, 0, W, s, u1, u2, 1);
        Grad(0, s, W, lowerH, l1, l2, 1);
    };
    const Colorref border = S(-0.34);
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
    if (!p_.Enabled)
        state = StateNormal;
    const int half = RoundHalfEven(H / 2.0);
    if (state == StateNormal)
        ApplyRegion();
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
    if (f_.parentActive && p_.ShowFocusRect && (f_.hasFocus || f_.displayAsDefault))
        FocusRect(3, 3, W - 3, H - 3);
}

// ---- Style 10 ----

void KvPainter::PaintGlossBand(int state)
{
    Measure();
    struct Look {
        bool region;
        double fill, k, b1, k2, border, corners;
    };
    Look look{false, 0, 0.05, -0.02, 0.08, -0.2, -0.23};  // disabled; its fill is base itself
    if (p_.Enabled) {
        if (state == StateNormal)
            look = {true, -0.03, 0.1, -0.05, 0.1, -0.33, -0.36};
        else if (state == StateHot)
            look = {false, -0.03, 0.15, -0.05, 0.2, -0.28, -0.36};
        else
            look = {false, -0.03, 0.1, -0.08, 0.05, -0.36, -0.36};
    }
    if (look.region)
        ApplyRegion();
    Fill(p_.Enabled ? S(look.fill) : base());
    Grad(0, 0, W, 5, Sh(Avg(base(), kWhite), look.k), base(), 1);
    Grad(0, 6, W, H - 1, S(look.b1), Avg(kWhite, S(look.k2)), 1);
    Caption();
    Frame(0, 0, W, H, S(look.border));
    Corners(S(look.corners));
}

// ---- Caption and picture ----

void KvPainter::Caption()
{
    Measure();
    const int state = f_.state;
    const bool pressedLook = state == StateDown || toggled();
    if (pressedLook)
        current_ = !p_.PictureDown.isNone() ? &p_.PictureDown : !p_.PictureHot.isNone() ? &p_.PictureHot : &p_.PictureNormal;
    else if (state == StateHot)
        current_ = !p_.PictureHot.isNone() ? &p_.PictureHot : &p_.PictureNormal;
    else
        current_ = &p_.PictureNormal;

    LayoutInput in;
    in.W = W;
    in.H = H;
    in.pictureWidth = current_->width();
    in.pictureHeight = current_->height();
    in.hasPicture = !p_.PictureNormal.isNone();
    in.captionBlank = p_.Caption.trimmed().isEmpty();
    in.PictureAlign = p_.PictureAlign;
    in.CaptionAlign = p_.CaptionAlign;
    in.DropDownSymbol = p_.DropDownSymbol;
    in.DropDownSeparator = p_.DropDownSeparator;
    in.ButtonStyle = p_.ButtonStyle;
    in.state = state;
    in.lastPicture = layout_.picture;
    const int limit = CaptionWidthLimit(in);
    if (!p_.Caption.isEmpty()) {
        const QSize m = MeasureCaption(p_.Font, *img_, p_.Caption, std::max(limit, 1), H);
        in.textWidth = m.width();
        in.textHeight = m.height();
    }
    layout_ = LayOut(in);

    if (p_.DropDownSeparator && W - 8 > layout_.caption.r) {
        const Colorref c = surf_->pixel(7, 7);
        Line(W - 16, 3, W - 16, H - 3, Sh(c, -0.1));
        Line(W - 15, 3, W - 15, H - 3, Sh(c, 0.1));
    }
    const bool lifted = p_.PicturePushOnHover && state == StateHot;
    if (lifted) {
        DrawPicture(layout_.picture, TranslateColor(0xC0C0C0));
        DrawPicture(layout_.picture.moved(-2, -2), std::nullopt);
    } else {
        DrawPicture(layout_.picture, std::nullopt);
    }
    if (p_.PictureShadow && !lifted)
        DrawPictureShadow();
    if (p_.CaptionEffects != 0)
        DrawCaptionEffects();
    const Colorref grey = TranslateColor(kOleGrayText);
    const Colorref colour = !p_.Enabled ? grey : TranslateColor(state == StateHot ? p_.ForeColorHover : p_.ForeColor);
    DrawCaptionText(layout_.caption, colour, 0, 0);
    if (p_.DropDownSymbol != 0) {
        Box sym = layout_.symbol;
        const int st = p_.ButtonStyle;
        if (state == StateDown && (st == 0 || st == 1 || st == 6 || st == 7 || st == 11 || st == 12))
            sym.move(1, 1);
        layout_.symbol = sym;
        DrawDropDownSymbol(p_.DropDownSymbol, p_.Enabled ? TranslateColor(p_.ForeColor) : grey);
    }
}

void KvPainter::DrawPicture(const Box& r, std::optional<Colorref> silhouette)
{
    if (!current_ || current_->isNone())
        return;
    const Colorref mask = current_->type == Picture::Icon ? TranslateColor(0xC0C0C0) : TranslateColor(p_.MaskColor);
    if (current_->isAlphaBitmap())
        BlitAlphaPicture(*surf_, r.l, r.t, current_->width(), current_->height(), *current_, silhouette);
    else
        BlitPicture(*surf_, r.l, r.t, current_->width(), current_->height(), *current_, mask, silhouette);
}

void KvPainter::DrawPictureShadow()
{
    const Colorref b = Avg(TranslateColor(0x808080), TranslateColor(p_.BackColor));
    DrawPicture(layout_.picture.moved(2, 2), Sh(b, 0.05));
    DrawPicture(layout_.picture.moved(1, 1), Sh(b, -0.1));
    DrawPicture(layout_.picture, std::nullopt);
}

void KvPainter::DrawCaptionEffects()
{
    const Colorref c = TranslateColor(p_.BackColor);
    const Box& r = layout_.caption;
    switch (p_.CaptionEffects) {
    case EffectRaised:
        DrawCaptionText(r, Sh(c, 0.14), -1, -1);
        break;
    case EffectSunken:
        DrawCaptionText(r, Sh(c, 0.14), 1, 1);
        break;
    case EffectShadow:
        DrawCaptionText(r, TranslateColor(0xC0C0C0), 1, 1);
        break;
    case EffectOutlineLight:
    case EffectOutlineDark: {
        const Colorref o = Sh(c, p_.CaptionEffects == EffectOutlineLight ? 0.1 : -0.1);
        DrawCaptionText(r, o, 1, 1);
        DrawCaptionText(r, o, 1, -1);
        DrawCaptionText(r, o, -1, 1);
        DrawCaptionText(r, o, -1, -1);
        break;
    }
    default:
        break;
    }
    DrawCaptionText(r, p_.Enabled ? TranslateColor(p_.ForeColor) : TranslateColor(kOleGrayText), 0, 0);
}

void KvPainter::DrawCaptionText(const Box& r, Colorref colour, int dx, int dy)
{
    if (p_.Caption.isEmpty() || r.width() <= 0 || r.height() <= 0)
        return;
    QPainter painter(img_);
    painter.setClipRect(surf_->clip());
    painter.setFont(p_.Font);
    painter.setPen(QColor::fromRgb(colour.toQRgb()));
    if (p_.RightToLeft)
        painter.setLayoutDirection(Qt::RightToLeft);
    painter.drawText(r.moved(dx, dy).toQRect(), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic,
                     p_.Caption);
}

void KvPainter::DrawDropDownSymbol(int glyph, Colorref colour)
{
    // The symbol face's arrows, drawn as the glyphs show them in a 14-pixel cell:
    // "3" left, "4" right, "5" up, "6" down. Other glyphs are drawn as their character.
    const QChar ch = QString::number(glyph).at(0);
    const Box& r = layout_.symbol;
    const int cx = r.l + 7, cy = r.t + 7;
    auto tri = [&](int dir) {
        for (int i = 0; i < 4; ++i) {
            const int half = 3 - i;
            switch (dir) {
            case 6:
                Line(cx - half, cy - 2 + i, cx + half + 1, cy - 2 + i, colour);
                break;
            case 5:
                Line(cx - half, cy + 1 - i, cx + half + 1, cy + 1 - i, colour);
                break;
            case 4:
                Line(cx - 2 + i, cy - half, cx - 2 + i, cy + half + 1, colour);
                break;
            case 3:
                Line(cx + 1 - i, cy - half, cx + 1 - i, cy + half + 1, colour);
                break;
            }
        }
    };
    if (ch >= QLatin1Char('3') && ch <= QLatin1Char('6')) {
        tri(ch.digitValue());
        return;
    }
    QPainter painter(img_);
    QFont f;
    f.setPixelSize(14);
    painter.setFont(f);
    painter.setPen(QColor::fromRgb(colour.toQRgb()));
    painter.drawText(r.toQRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, QString(ch));
}

// ---- Primitives ----

void KvPainter::FillGradient(PixelSurface& s, int x, int y, int w, int h, Colorref c1, Colorref c2, int d)
{
    if (w < 1 || h < 1)
        return;
    c1 = Colorref(c1.value() & 0xFFFFFF);
    c2 = Colorref(c2.value() & 0xFFFFFF);
    int n = 0;
    switch (d) {
    case 0:
        n = w - 1;
        break;
    case 1:
        n = h - 1;
        break;
    default:
        n = w + h - 2;
        break;
    }
    // Only what falls inside the surface is painted; callers rely on it.
    const QRect area = QRect(x, y, w, h).intersected(s.clip());
    if (area.isEmpty())
        return;
    // Written straight into the rows: the area is already clipped.
    uchar* bits = s.image().bits();
    const qsizetype stride = s.image().bytesPerLine();
    const int cols = area.width();
    const QRgb* first = nullptr;
    for (int py = area.top(); py <= area.bottom(); ++py) {
        const int j = py - y;
        QRgb* row = reinterpret_cast<QRgb*>(bits + py * stride) + area.left();
        if (d == 1) {
            PixelSurface::FillRow(row, cols, GradientStep(c1, c2, j, n).toQRgb());
            continue;
        }
        if (d == 0 && first) {
            // Every row of a horizontal gradient is the same.
            std::copy_n(first, cols, row);
            continue;
        }
        for (int px = area.left(); px <= area.right(); ++px) {
            const int i = px - x;
            int k = i;
            if (d == 2)
                k = i + j;
            else if (d == 3)
                k = i + (h - 1 - j);
            row[px - area.left()] = GradientStep(c1, c2, k, n).toQRgb();
        }
        first = row;
    }
}

int KvPainter::BlitEffect() const
{
    if (f_.state == StateHot)
        return p_.PictureEffectOnOver;
    if (f_.state == StateDown)
        return p_.PictureEffectOnDown;
    return PictureEffectNone;
}

int KvPainter::BlitOpacity(bool& greyscale) const
{
    greyscale = false;
    if (f_.state == StateHot)
        return p_.PictureOpacityOnOver & 0xFF;
    if (p_.Enabled)
        return p_.PictureOpacity & 0xFF;
    if (p_.DisabledPictureMode == DisabledFaded)
        return 52;
    if (p_.DisabledPictureMode == DisabledGreyscale) {
        greyscale = true;
        return RoundHalfEven((p_.PictureOpacity & 0xFF) * 0.75);
    }
    return 0;
}

void KvPainter::BlitPicture(PixelSurface& s, int x, int y, int w, int h, const Picture& pic, Colorref mask,
                            std::optional<Colorref> silhouette) const
{
    if (w == 0 || h == 0 || pic.isNone())
        return;
    const int effect = BlitEffect();
    bool grey = false;
    const int d = BlitOpacity(grey);
    if (w < 0)
        w = pic.width();
    if (h < 0)
        h = pic.height();
    // An icon is first drawn over a background of the mask colour.
    QImage src;
    if (pic.type == Picture::Icon) {
        src = QImage(pic.image.size(), QImage::Format_RGB32);
        src.fill(QColor::fromRgb(mask.toQRgb()));
        QPainter painter(&src);
        painter.drawImage(0, 0, pic.image);
    } else {
        src = pic.image.convertToFormat(QImage::Format_RGB32);
    }
    const int inv = 255 - d;
    for (int j = 0; j < h && j < src.height(); ++j) {
        const QRgb* row = reinterpret_cast<const QRgb*>(src.constScanLine(j));
        for (int i = 0; i < w && i < src.width(); ++i) {
            const Colorref P = Colorref::FromQRgb(row[i]);
            if (p_.UseMaskColor && P == Colorref(mask.value() & 0xFFFFFF))
                continue;
            const Colorref T = pictureColour(P, silhouette, grey, effect);
            if (d == 255) {
                s.setPixel(x + i, y + j, T);
            } else if (d > 0) {
                const Colorref D = s.pixel(x + i, y + j);
                s.setPixel(x + i, y + j,
                           Colorref::Rgb(DivTrunc(d * T.r() + inv * D.r(), 256), DivTrunc(d * T.g() + inv * D.g(), 256),
                                         DivTrunc(d * T.b() + inv * D.b(), 256)));
            }
        }
    }
}

// The colour a picture's pixel is drawn in: the silhouette, its grey, or
// its lightened or darkened form.
Colorref KvPainter::pictureColour(Colorref P, std::optional<Colorref> silhouette, bool grey, int effect) const
{
    if (silhouette)
        return *silhouette;
    if (grey) {
        const int l = GreyOf(P.r(), P.g(), P.b());
        return Colorref::Rgb(l, l, l);
    }
    if (effect == PictureEffectLighten)
        return Colorref::Rgb(tables_.lighten[P.r()], tables_.lighten[P.g()], tables_.lighten[P.b()]);
    if (effect == PictureEffectDarken)
        return Colorref::Rgb(tables_.darken[P.r()], tables_.darken[P.g()], tables_.darken[P.b()]);
    return P;
}

void KvPainter::BlitAlphaPicture(PixelSurface& s, int x, int y, int w, int h, const Picture& pic,
                                 std::optional<Colorref> silhouette) const
{
    if (w == 0 || h == 0 || pic.isNone())
        return;
    const int effect = BlitEffect();
    bool grey = false;
    const int d = BlitOpacity(grey);
    if (w < 0)
        w = pic.width();
    if (h < 0)
        h = pic.height();
    const QImage src = pic.image.convertToFormat(QImage::Format_ARGB32);
    for (int j = 0; j < h && j < src.height(); ++j) {
        const QRgb* row = reinterpret_cast<const QRgb*>(src.constScanLine(j));
        for (int i = 0; i < w && i < src.width(); ++i) {
            const Colorref P = Colorref::FromQRgb(row[i]);
            const int A = DivTrunc(qAlpha(row[i]) * d, 255);
            const Colorref T = pictureColour(P, silhouette, grey, effect);
            if (A == 255) {
                s.setPixel(x + i, y + j, T);
            } else if (A > 0) {
                const int inv = 255 - A;
                const Colorref D = s.pixel(x + i, y + j);
                s.setPixel(x + i, y + j,
                           Colorref::Rgb(DivTrunc(A * T.r() + inv * D.r(), 256), DivTrunc(A * T.g() + inv * D.g(), 256),
                                         DivTrunc(A * T.b() + inv * D.b(), 256)));
            }
        }
    }
}

}  // namespace lv::kv
