// The button painter's frame: shared faces, window shapes, the dispatch to each look, the drawing primitives.
#include "controls/kvbutton/KvPainter.h"
#include "controls/kvbutton/KvPaintCaches.h"
#include "controls/kvbutton/KvPaintNotation.h"

#include <QGuiApplication>
#include <QHashFunctions>
#include <QPalette>

#include <algorithm>

namespace lv::kv {

using namespace notation;

namespace {

const EffectTables& SharedTables()
{
    static const EffectTables tables;
    return tables;
}

}  // namespace

KvPainter::KvPainter(Properties& props, Flags& flags) : p_(props), f_(flags), tables_(SharedTables()) {}

Colorref KvPainter::base() const { return TranslateColor(p_.BackColor); }

void KvPainter::Measure()
{
    W = img_->width();
    H = img_->height();
}

void KvPainter::Fill(Colorref c) { surf_->fill(0, 0, W, H, c); }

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
    if (r - l < 1 || b - t < 1) return;
    auto dot = [&](int x, int y) {
        if (((x + y) & 1) == 0) {
            const Colorref c = surf_->pixel(x, y);
            surf_->setPixel(x, y, Colorref::Rgb(255 - c.r(), 255 - c.g(), 255 - c.b()));
        }
    };
    for (int x = l; x < r; ++x) {
        dot(x, t);
        if (b - 1 != t) dot(x, b - 1);
    }
    for (int y = t + 1; y < b - 1; ++y) {
        dot(l, y);
        if (r - 1 != l) dot(r - 1, y);
    }
}

int KvPainter::CornerCut(int style)
{
    if (style == 2 || style == 3 || style == 7 || style == 9) return 1;  // 3 x 3 corner ellipses: the corner pixel
    if (style == 6 || style == 10) return 2;  // 4 x 4: the corner pixel and its two neighbours
    return 0;
}

QRegion KvPainter::RegionFor(int style, int W, int H)
{
    const int cut = CornerCut(style);
    if (cut == 0 || W < 2 || H < 2) return QRegion(0, 0, W, H);
    // Every button of a window asks for the same few shapes, at every paint: the
    // shapes are kept (a shared region compares equal to the mask at once).
    KvPaintCaches* caches = KvPaintCaches::Get();
    if (caches)
        if (const QRegion* kept = caches->shape(cut, W, H)) return *kept;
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
    if (caches) caches->keepShape(cut, W, H, r);
    return r;
}

void KvPainter::ApplyRegion() { region_ = RegionFor(p_.ButtonStyle, W, H); }

std::optional<QRegion> KvPainter::takeRegion()
{
    auto r = std::move(region_);
    region_.reset();
    return r;
}

// ---- Redraw ----

void KvPainter::ForgetSharedFaces()
{
    if (KvPaintCaches* caches = KvPaintCaches::Get()) caches->forget();  // the kept caption measures too
}

bool KvPainter::faceKey(const KvPaintCaches& caches, const QImage& image, QSize size, FaceKey& key) const
{
    // The desktop's own look (style 13) draws with the widget's style and palette.
    if (!shareFaces || p_.ButtonStyle == StyleSystemTheme) return false;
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
        if (face->region) region_ = face->region;
        return;
    }
    // A shape asked for before this drawing stays asked for when the drawing asks for none.
    std::optional<QRegion> earlier = std::move(region_);
    region_.reset();
    Draw(image);
    caches->keepFace(std::move(key), SharedFace{image, p_, f_, layout_, region_});
    if (!region_) region_ = std::move(earlier);
}

void KvPainter::Draw(QImage& image)
{
    PixelSurface surface(image);
    img_ = &image;
    surf_ = &surface;
    Measure();
    surface.fill(0, 0, W, H, Sys(syscolor::kButtonFace));
    if (p_.Mode != ModePush && p_.ButtonStyle != 0 && p_.ButtonStyle != 6 && p_.Value) f_.state = StateDown;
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

// ---- Primitives ----

void KvPainter::FillGradient(PixelSurface& s, int x, int y, int w, int h, Colorref c1, Colorref c2, int d)
{
    if (w < 1 || h < 1) return;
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
    if (area.isEmpty()) return;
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

}  // namespace lv::kv
