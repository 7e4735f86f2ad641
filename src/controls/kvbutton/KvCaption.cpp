// The button's caption: its layout beside the picture, its effects, the separator and the drop-down symbol.
#include "controls/kvbutton/KvPainter.h"
#include "controls/kvbutton/KvPaintCaches.h"
#include "controls/kvbutton/KvPaintNotation.h"

#include <QPainter>

#include <algorithm>

namespace lv::kv {

using namespace notation;

// Picks the picture for the state, lays out picture, caption and drop-down symbol, then paints
// them. A pressed look (down or toggled) uses PictureDown, falling back to PictureHot and then
// PictureNormal. The hot state uses PictureHot, falling back to PictureNormal. Every other state
// uses PictureNormal.
void KvPainter::Caption()
{
    Measure();
    const int state = f_.state;
    const bool pressedLook = state == StateDown || toggled();
    if (pressedLook)
        current_ = !p_.PictureDown.isNone()  ? &p_.PictureDown
                   : !p_.PictureHot.isNone() ? &p_.PictureHot
                                             : &p_.PictureNormal;
    else if (state == StateHot)
        current_ = !p_.PictureHot.isNone() ? &p_.PictureHot : &p_.PictureNormal;
    else
        current_ = &p_.PictureNormal;

    LayoutInput in;
    in.W = W;
    in.H = H;
    in.pictureWidth = current_->width();
    in.pictureHeight = current_->height();
    // The size comes from the chosen picture, but whether there is a picture at all depends only
    // on PictureNormal. So a Hot or Down picture with no Normal one is laid out as no picture.
    in.hasPicture = !p_.PictureNormal.isNone();
    in.captionBlank = p_.Caption.trimmed().isEmpty();
    in.PictureAlign = p_.PictureAlign;
    in.CaptionAlign = p_.CaptionAlign;
    in.DropDownSymbol = p_.DropDownSymbol;
    in.DropDownSeparator = p_.DropDownSeparator;
    in.ButtonStyle = p_.ButtonStyle;
    in.state = state;
    // The previous layout's picture box is handed back in, so LayOut can take the last placement
    // into account.
    in.lastPicture = layout_.picture;
    // The width limit is found before measuring, and measuring uses at least 1 pixel. A caption of
    // only spaces is still measured but counts as blank; an empty one leaves the text size at the
    // LayoutInput defaults.
    const int limit = CaptionWidthLimit(in);
    if (!p_.Caption.isEmpty()) {
        const QSize m = MeasureCaption(p_.Font, *img_, p_.Caption, std::max(limit, 1), H);
        in.textWidth = m.width();
        in.textHeight = m.height();
    }
    layout_ = LayOut(in);

    // The separator is drawn only when the caption ends left of W-8. Its colour is sampled from
    // pixel (7,7) of the face already filled, and it is drawn as a pair of lines at x W-16 and
    // W-15, shifted -0.1 and +0.1 from that colour.
    if (p_.DropDownSeparator && W - 8 > layout_.caption.r) {
        const Colorref c = surf_->pixel(7, 7);
        Line(W - 16, 3, W - 16, H - 3, Sh(c, -0.1));
        Line(W - 15, 3, W - 15, H - 3, Sh(c, 0.1));
    }
    const bool lifted = p_.PicturePushOnHover && state == StateHot;
    // Lifting draws a 0xC0C0C0 copy at the laid-out spot, then the real picture 2 pixels up and
    // left. The grey copy then serves as the shadow, which is why PictureShadow is skipped.
    if (lifted) {
        DrawPicture(layout_.picture, TranslateColor(0xC0C0C0));
        DrawPicture(layout_.picture.moved(-2, -2), std::nullopt);
    } else {
        DrawPicture(layout_.picture, std::nullopt);
    }
    if (p_.PictureShadow && !lifted) DrawPictureShadow();
    // Effects draw their copies first, so the plain text drawn next always lands on top.
    if (p_.CaptionEffects != 0) DrawCaptionEffects();
    const Colorref grey = TranslateColor(kOleGrayText);
    // Disabled gives grey text, the hot state gives ForeColorHover, and any other state gives
    // ForeColor.
    const Colorref colour = !p_.Enabled ? grey : TranslateColor(state == StateHot ? p_.ForeColorHover : p_.ForeColor);
    DrawCaptionText(layout_.caption, colour, 0, 0);
    if (p_.DropDownSymbol != 0) {
        Box sym = layout_.symbol;
        const int st = p_.ButtonStyle;
        // On styles 0, 1, 6, 7, 11 and 12 a down press nudges the symbol 1 pixel right and down.
        // The nudge is written back into layout_ because DrawDropDownSymbol reads the box from
        // there.
        if (state == StateDown && (st == 0 || st == 1 || st == 6 || st == 7 || st == 11 || st == 12)) sym.move(1, 1);
        layout_.symbol = sym;
        DrawDropDownSymbol(p_.DropDownSymbol, p_.Enabled ? TranslateColor(p_.ForeColor) : grey);
    }
}

// Raised puts a copy shifted +0.14 from BackColor 1 pixel up-left, and Sunken puts the same copy
// down-right. Shadow puts a 0xC0C0C0 copy down-right. The outlines put four diagonal copies. Any
// other value adds nothing before the caption itself.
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
    // Nothing is drawn for an empty caption or an empty box. dx and dy only move the box, so each
    // effect copy wraps exactly like the main text.
    if (p_.Caption.isEmpty() || r.width() <= 0 || r.height() <= 0) return;
    QPainter painter(img_);
    painter.setClipRect(surf_->clip());
    painter.setFont(p_.Font);
    painter.setPen(QColor::fromRgb(colour.toQRgb()));
    if (p_.RightToLeft) painter.setLayoutDirection(Qt::RightToLeft);
    // TextShowMnemonic shows an "&" as an underline under the next character, matching the access
    // key.
    painter.drawText(r.moved(dx, dy).toQRect(),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic, p_.Caption);
}

// Only the first character of the number's decimal form is used. For example, 6 gives "6", a down
// arrow; 36 gives "3", a left arrow; -1 gives "-", drawn as text.
void KvPainter::DrawDropDownSymbol(int glyph, Colorref colour)
{
    // The symbol face's arrows, drawn as the glyphs show them in a 14-pixel cell:
    // "3" left, "4" right, "5" up, "6" down. Other glyphs are drawn as their character.
    const QChar ch = QString::number(glyph).at(0);
    const Box& r = layout_.symbol;
    // The arrow is centred 7 pixels into the 14-pixel cell.
    const int cx = r.l + 7, cy = r.t + 7;
    auto tri = [&](int dir) {
        // Four rows or columns, with the half-width narrowing from 3 to 0. Down runs rows cy-2 to
        // cy+1, up runs cy+1 to cy-2, right runs columns cx-2 to cx+1 and left runs cx+1 to cx-2.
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

}  // namespace lv::kv
