// The button's pictures: their place, shadow and silhouettes, opacity, greyscale, lighten and darken.
#include "controls/kvbutton/KvPainter.h"
#include "controls/kvbutton/KvPaintNotation.h"

#include <QPainter>

namespace lv::kv {

using namespace notation;

// Nothing is drawn without a current picture. Icons use a fixed grey as their mask colour and
// other pictures use MaskColor. Alpha bitmaps take the per-pixel alpha path and ignore the mask.
void KvPainter::DrawPicture(const Box& r, std::optional<Colorref> silhouette)
{
    if (!current_ || current_->isNone()) return;
    // Blit fills an icon's background with this colour and then, when UseMaskColor is set, skips
    // pixels of it.
    const Colorref mask = current_->type == Picture::Icon ? TranslateColor(0xC0C0C0) : TranslateColor(p_.MaskColor);
    if (current_->isAlphaBitmap())
        BlitAlphaPicture(*surf_, r.l, r.t, current_->width(), current_->height(), *current_, silhouette);
    else
        BlitPicture(*surf_, r.l, r.t, current_->width(), current_->height(), *current_, mask, silhouette);
}

void KvPainter::DrawPictureShadow()
{
    // The offset copies are drawn farthest first, so the one at 1,1 covers part of the one at 2,2,
    // and the picture itself goes on top.
    const Colorref b = Avg(TranslateColor(0x808080), TranslateColor(p_.BackColor));
    DrawPicture(layout_.picture.moved(2, 2), Sh(b, 0.05));
    DrawPicture(layout_.picture.moved(1, 1), Sh(b, -0.1));
    DrawPicture(layout_.picture, std::nullopt);
}

int KvPainter::BlitEffect() const
{
    // Only the hot and down states take an effect; every other state draws the picture unchanged.
    if (f_.state == StateHot) return p_.PictureEffectOnOver;
    if (f_.state == StateDown) return p_.PictureEffectOnDown;
    return PictureEffectNone;
}

int KvPainter::BlitOpacity(bool& greyscale) const
{
    greyscale = false;
    // The hot state is tested before Enabled. Opacities keep their low 8 bits, 0 to 255.
    if (f_.state == StateHot) return p_.PictureOpacityOnOver & 0xFF;
    if (p_.Enabled) return p_.PictureOpacity & 0xFF;
    if (p_.DisabledPictureMode == DisabledFaded) return 52;
    if (p_.DisabledPictureMode == DisabledGreyscale) {
        greyscale = true;
        // Three quarters of the opacity, rounded half to even: 255 gives 191.25, so 191, and 2
        // gives 1.5, so 2.
        return RoundHalfEven((p_.PictureOpacity & 0xFF) * 0.75);
    }
    // Any other disabled mode gives 0, so Blit skips every pixel.
    return 0;
}

void KvPainter::BlitPicture(PixelSurface& s, int x, int y, int w, int h, const Picture& pic, Colorref mask,
                            std::optional<Colorref> silhouette) const
{
    Blit(s, x, y, w, h, pic, Weigh::ByMask, mask, silhouette);
}

void KvPainter::BlitAlphaPicture(PixelSurface& s, int x, int y, int w, int h, const Picture& pic,
                                 std::optional<Colorref> silhouette) const
{
    Blit(s, x, y, w, h, pic, Weigh::ByAlpha, Colorref(), silhouette);
}

// The colour a picture's pixel is drawn in: the silhouette, its grey, or
// its lightened or darkened form.
Colorref KvPainter::pictureColour(Colorref P, std::optional<Colorref> silhouette, bool grey, int effect) const
{
    // A silhouette overrides greyscale, and greyscale overrides the lighten or darken effect.
    if (silhouette) return *silhouette;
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

void KvPainter::Blit(PixelSurface& s, int x, int y, int w, int h, const Picture& pic, Weigh weigh, Colorref mask,
                     std::optional<Colorref> silhouette) const
{
    // A zero size draws nothing, and a negative size means the picture's own size. The loops below
    // also clip to the source image.
    if (w == 0 || h == 0 || pic.isNone()) return;
    const int effect = BlitEffect();
    bool grey = false;
    const int d = BlitOpacity(grey);
    if (w < 0) w = pic.width();
    if (h < 0) h = pic.height();
    QImage src;
    if (weigh == Weigh::ByAlpha) {
        src = pic.image.convertToFormat(QImage::Format_ARGB32);
    } else if (pic.type == Picture::Icon) {
        // An icon is first drawn over a background of the mask colour.
        src = QImage(pic.image.size(), QImage::Format_RGB32);
        src.fill(QColor::fromRgb(mask.toQRgb()));
        QPainter painter(&src);
        painter.drawImage(0, 0, pic.image);
    } else {
        src = pic.image.convertToFormat(QImage::Format_RGB32);
    }
    const bool leaveMasked = weigh == Weigh::ByMask && p_.UseMaskColor;
    // Only the low 24 bits are kept for comparing pixels against the mask.
    const Colorref masked(mask.value() & 0xFFFFFF);
    for (int j = 0; j < h && j < src.height(); ++j) {
        const QRgb* row = reinterpret_cast<const QRgb*>(src.constScanLine(j));
        for (int i = 0; i < w && i < src.width(); ++i) {
            const Colorref P = Colorref::FromQRgb(row[i]);
            if (leaveMasked && P == masked) continue;
            // Alpha pixels scale the opacity by their own alpha, truncated. With alpha 128 and
            // opacity 191, 24448 / 255 gives 95. Mask-weighted pixels all use the opacity as it
            // is.
            const int a = weigh == Weigh::ByAlpha ? DivTrunc(qAlpha(row[i]) * d, 255) : d;
            if (a <= 0) continue;
            const Colorref T = pictureColour(P, silhouette, grey, effect);
            // Full weight writes the colour directly, skipping the mix.
            if (a == 255) {
                s.setPixel(x + i, y + j, T);
                continue;
            }
            // Part weights mix in 256ths, a shade short of the full colour.
            const int inv = 255 - a;
            const Colorref D = s.pixel(x + i, y + j);
            // With a = 254, T = 255 and D = 255, the sum (64770 + 255) / 256 gives 254. With a =
            // 128, T = 255 and D = 0, 32640 / 256 gives 127.
            s.setPixel(x + i, y + j,
                       Colorref::Rgb(DivTrunc(a * T.r() + inv * D.r(), 256), DivTrunc(a * T.g() + inv * D.g(), 256),
                                     DivTrunc(a * T.b() + inv * D.b(), 256)));
        }
    }
}

}  // namespace lv::kv
