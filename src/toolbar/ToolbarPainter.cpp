/*
 * Paints a ToolbarModel onto a Surface's image. DrawToolbar fills the back colour and lays the
 * cached background image over it; if BackgroundCached is false, it first rebuilds that image from
 * the gradient or tiled picture. It then draws the border and either the bar's own cells or, on a
 * chevron surface, the ChevronItems. Each cell goes through DrawButton or DrawSeparator: a frame
 * chosen by ButtonsMode, then the icon and the wrapped caption placed by the button's alignment,
 * then the design-time marker. A pressed chevron cell clears BackgroundCached and calls the popup
 * callback.
 */
#include "toolbar/ToolbarPainter.h"

#include "toolbar/ToolbarEffects.h"

#include <QFontMetrics>
#include <QPainter>

namespace lv::toolbar {

namespace {

// One pixel-exact line: columns x0..x1 of row y, or rows y0..y1 of column x.
void HLine(QPainter& p, int x0, int x1, int y, Rgb c)
{
    // Both ends are inclusive: HLine(p, 2, 5, y, c) fills four pixels, and a reversed range draws
    // nothing.
    if (x1 >= x0) p.fillRect(QRect(x0, y, x1 - x0 + 1, 1), ToQColor(c));
}
void VLine(QPainter& p, int x, int y0, int y1, Rgb c)
{
    if (y1 >= y0) p.fillRect(QRect(x, y0, 1, y1 - y0 + 1), ToQColor(c));
}

// The platform's rounded rectangle from (x, y) to (x + w, y + h), right and
// bottom exclusive, corners of a 6 x 6 ellipse, one-pixel border.
void RoundBox(QPainter& p, int x, int y, int w, int h, Rgb border, Rgb fill)
{
    if (w < 1 || h < 1) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(ToQColor(border), 1));
    p.setBrush(ToQColor(fill));
    // Qt's one-pixel outline of a QRect covers one pixel more than its width, so w - 1 yields
    // exactly w columns; radius 3 gives the 6 x 6 corner ellipse.
    p.drawRoundedRect(QRect(x, y, w - 1, h - 1), 3, 3);
    p.restore();
}

const QChar kChevronMark(187);

}  // namespace

void Surface::resize(const QSize& size)
{
    // An unchanged size keeps the buffer and the cached background; any other size makes a new
    // buffer of at least 1 x 1 and drops the background image.
    if (buffer.size() == size) return;
    buffer = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    background = QImage();
}

bool IsBreakChar(QChar c)
{
    const ushort u = c.unicode();
    // Only ASCII letters and the underscore glue words together, so digits, spaces and punctuation
    // all count as break points.
    return !((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_');
}

QStringList WrapCaption(const QString& raw, int limit, const MeasureText& width)
{
    QString text = raw;
    // Only CR-LF pairs are removed; a lone CR or LF stays in the text.
    text.remove(QStringLiteral("\r\n"));
    if (text.isEmpty()) return {};
    if (width(text) < limit) return {text};
    QStringList lines;
    QString line;
    int lastBreak = -1;
    for (const QChar c : text) {
        // The position is recorded before c is appended, so a split here starts the next line with
        // the break character itself.
        if (IsBreakChar(c) && !line.isEmpty()) lastBreak = int(line.size());
        // The non-empty test means a single character wider than the limit still goes on a line of
        // its own. Example: with "Open" on the line and a space that reaches the limit, "Open" is
        // emitted and the line continues as " file".
        if (!line.isEmpty() && width(line + c) >= limit) {
            if (lastBreak >= 0) {
                lines.append(line.left(lastBreak).trimmed());
                line = line.mid(lastBreak);
            } else {
                lines.append(line.trimmed());
                line.clear();
            }
            lastBreak = -1;
        }
        line.append(c);
    }
    // Only the last line needs its leading spaces stripped here, since earlier lines are trimmed
    // when emitted.
    int lead = 0;
    while (lead < line.size() && line.at(lead).isSpace()) ++lead;
    lines.append(line.mid(lead));
    return lines;
}

int CaptionTop(int y, int h, int lines, int shift, int lineHeight)
{
    // Centres the lines plus `shift` extra line heights. Example: h 40, one line, lineHeight 14
    // gives y + 13; shift 1 gives y + 6 (half a line up); shift -1 gives y + 20.
    return y + RoundEven((h - (double(lines) + shift) * lineHeight) / 2.0);
}

ToolbarPainter::ToolbarPainter(ToolbarModel& m, QSize controlSize, std::function<void()> showChevronPopup)
    : m_(m), control_(controlSize), showChevronPopup_(std::move(showChevronPopup))
{
}

bool ToolbarPainter::pressedLook(int n) const
{
    // Cell 0 is the chevron; it only looks pressed while the mouse is held on it, whereas a button
    // also stays pressed through its own Pressed flag.
    if (n == 0) return m_.Button_Index == 0 && m_.ButtonIsDown;
    const ButtonInfo& b = m_.button(n);
    return b.Pressed || (m_.Button_Index == n && m_.ButtonIsDown);
}

QRect ToolbarPainter::CellRect(int n) const
{
    // The chevron cell is 10 pixels wide, 2 from the right edge, bottom-aligned, and raised 2 more
    // when a border is drawn.
    if (n == 0)
        return {control_.width() - 12, control_.height() - m_.ButtonsHeight - (m_.BorderStyle != 0 ? 2 : 0), 10,
                m_.ButtonsHeight};
    if (n < 1 || n > m_.Button_Count) return {};
    const ButtonInfo& b = m_.button(n);
    // Items moved into the chevron take the full button width, even separators.
    const int w = (!b.InChevron && b.Type != TYP_Button) ? m_.ButtonsSeperatorWidth : m_.ButtonsWidth;
    return {b.Left, b.Top, w, m_.ButtonsHeight};
}

void ToolbarPainter::DrawToolbar(Surface& s)
{
    try {
        QPainter p(&s.buffer);
        const int w = s.buffer.width();
        const int h = s.buffer.height();
        // DrawCaption clips captions against this height.
        surfaceHeight_ = h;
        s.buffer.fill(ToQColor(TranslateOleColor(m_.BackColor)));
        if (!s.background.isNull()) p.drawImage(0, 0, s.background);
        p.setFont(m_.Font);
        if (!m_.BackgroundCached) {
            s.background = QImage();
            // A gradient takes precedence over the background picture.
            if (m_.BackGradient != Fill_None)
                FillGradientArea(p, 0, 0, w, h, m_.BackColor, m_.BackGradientCol, m_.BackGradient);
            else if (m_.BackGround)
                TileBitmap(m_.BackGround, p, 0, 0, w, h);
            // The copy is taken before the frame and cells are drawn, so the cache holds only the
            // background.
            s.background = s.buffer.copy();
            m_.BackgroundCached = true;
        }
        // The chevron popup always gets a raised frame, whatever BorderStyle is.
        if (s.isChevron || m_.BorderStyle == BDR_RAISED)
            Draw3DFrame(p, m_.BackColor, 0, 0, w, h, false, 0, false);
        else if (m_.BorderStyle == BDR_InSet)
            Draw3DFrame(p, m_.BackColor, 0, 0, w, h, true, 0, false);

        if (!s.isChevron) {
            for (int n = 1; n <= m_.Button_Count; ++n) {
                const ButtonInfo& b = m_.button(n);
                if (b.InChevron) continue;
                if (b.Type != TYP_Button)
                    DrawSeparator(p, n);
                else
                    DrawButton(p, n, b.Icon, b.Caption, pressedLook(n), b.Enabled);
            }
            // The chevron cell appears only when layout has moved some buttons into ChevronItems.
            if (!m_.ChevronItems.isEmpty()) DrawButton(p, 0, nullptr, QString(kChevronMark), pressedLook(0), true);
        } else {
            // Loops over a copy, so a change to ChevronItems during drawing cannot disturb the
            // iteration.
            for (const int k : QList<int>(m_.ChevronItems)) {
                const ButtonInfo b = m_.button(k);
                DrawButton(p, k, b.Icon, b.Caption, pressedLook(k), b.Enabled);
            }
        }
    } catch (const ToolbarError&) {
        // The redraw ends where it failed; the buffer keeps what was drawn.
    }
}

void ToolbarPainter::DrawButton(QPainter& p, int n, const PictureRef& pic, const QString& caption, bool pressed,
                                bool enabled)
{
    // Button_Index is also the hover index, so the selected button always draws with the hover
    // look.
    const bool hovered = m_.Button_Index == n;
    if (!m_.Enabled) enabled = false;
    const QRect cell = CellRect(n);
    const int L = cell.x(), T = cell.y(), W = cell.width(), H = cell.height();
    const int alignment = n == 0 ? int(ALN_Top) : m_.button(n).IconAlignment;
    // The icon slot is the image plus 10 pixels of padding in each direction.
    const int iw = pic ? pic->image.width() + 10 : 0;
    const int ih = pic ? pic->image.height() + 10 : 0;

    int x = L, y = T, w = W, h = H, o = 0;
    bool lifted = false;
    switch (m_.ButtonsMode) {
    case Style_Flat:
        if (hovered || pressed) Draw3DFrame(p, m_.ButtonsBackColor, L, T, W, H, pressed, 0, true);
        // A pressed flat button shifts its icon one pixel down and right; the caption does not
        // move.
        o = pressed ? 1 : 0;
        break;
    case Style_Soft:
        Draw3DFrame(p, m_.ButtonsBackColor, L, T, W, H, pressed, 0, true);
        o = pressed ? 1 : 0;
        break;
    case Style_Solid:
        Draw3DFrame(p, m_.ButtonsBackColor, L, T, W, H, pressed, 1, true);
        o = pressed ? 1 : 0;
        break;
    case Style_Win9X:
        Draw3DFrame(p, m_.ButtonsBackColor, L, T, W, H, pressed, 2, true);
        o = pressed ? 1 : 0;
        break;
    case Style_OfficeXP:
        if (hovered || pressed) DrawOfficeXPBox(p, m_.HoverColor, L + 1, T + 1, W - 2, H - 2, pressed);
        w = W - 1, h = H - 1;
        // A hovered but unpressed icon is drawn raised over a shadow (see DrawIcon).
        lifted = hovered && !pressed;
        break;
    case Style_WinXP:
        DrawWinXPBox(p, m_.ButtonsBackColor, L, T, W - 1, H - 1, hovered, pressed);
        w = W - 1, h = H - 1;
        lifted = hovered && !pressed;
        break;
    case Style_Plastik:
        DrawPlastikBox(p, L, T, W - 1, H - 1, hovered, pressed);
        w = W - 1, h = H - 1;
        o = pressed ? 1 : 0;
        break;
    default:
        // An unknown mode draws no frame and gives the caption area zero height.
        h = 0;
        break;
    }

    // A ToolbarError while drawing the icon or caption still lets the chevron check below run.
    try {
        switch (alignment) {
        case ALN_Top:
            if (pic) DrawIcon(p, pic, x + o, y + o, w, ih, enabled, lifted);
            DrawCaption(p, caption, x, y + ih, w, h - ih, enabled, 1);
            break;
        case ALN_Bottom:
            if (pic) DrawIcon(p, pic, x + o, y + o + h - ih, w, ih, enabled, lifted);
            DrawCaption(p, caption, x, y, w, h - ih, enabled, -1);
            break;
        case ALN_Left:
            if (pic) DrawIcon(p, pic, x + o, y + o, iw, h, enabled, lifted);
            // The trailing space pads the caption away from the cell's right edge; ALN_Right puts
            // it on the left instead.
            DrawCaption(p, caption + QLatin1Char(' '), x + iw, y, w - iw, h, enabled, 0);
            break;
        case ALN_Right:
            if (pic) DrawIcon(p, pic, x + o + w - iw, y + o, iw, h, enabled, lifted);
            DrawCaption(p, QLatin1Char(' ') + caption, x, y, w - iw, h, enabled, 0);
            break;
        case ALN_Center:
            if (pic) DrawIcon(p, pic, x + o, y + o, w, h, enabled, lifted);
            DrawCaption(p, caption, x, y, w, h, enabled, 0);
            break;
        default:
            break;
        }
        DrawDesignMarker(p, L, T, n);
    } catch (const ToolbarError&) {
        // This button ends here; the redraw goes on with the next item.
    }
    // The popup is opened after the chevron is drawn pressed; the background is marked stale so
    // the next redraw rebuilds it.
    if (n == 0 && pressed) {
        m_.BackgroundCached = false;
        if (showChevronPopup_) showChevronPopup_();
    }
}

void ToolbarPainter::Draw3DFrame(QPainter& p, OleColor c, int x, int y, int w, int h, bool pressed, int style,
                                 bool face)
{
    const Rgb A = pressed ? Dark(c) : Light(c);
    const Rgb B = pressed ? Light(c) : Dark(c);
    const Rgb black = 0;
    const Rgb plain = TranslateOleColor(c);
    if (style == 0) {
        // Raised: light top-left, dark bottom-right; pressed swaps them. The top and left lines
        // stop one pixel short, so the bottom-right colour owns those corners.
        HLine(p, x, x + w - 2, y, A);
        VLine(p, x, y, y + h - 2, A);
        VLine(p, x + w - 1, y, y + h - 1, B);
        HLine(p, x, x + w - 1, y + h - 1, B);
    } else {
        // Style 1 always draws black on the top-left; style 2 puts black bottom-right when raised
        // and top-left when pressed, with the plain colour opposite.
        const bool blackFirst = style == 1 || pressed;
        const Rgb topLeft = blackFirst ? black : plain;
        const Rgb bottomRight = blackFirst ? plain : black;
        HLine(p, x, x + w - 2, y, topLeft);
        VLine(p, x, y, y + h - 2, topLeft);
        VLine(p, x + w - 1, y, y + h - 1, bottomRight);
        HLine(p, x, x + w - 1, y + h - 1, bottomRight);
        HLine(p, x + 1, x + w - 3, y + 1, A);
        VLine(p, x + 1, y + 1, y + h - 3, A);
        VLine(p, x + w - 2, y + 1, y + h - 2, B);
        HLine(p, x + 1, x + w - 2, y + h - 2, B);
    }
    if (!face) return;
    // The face fills inside the rings. Example: w 32, style 2 gives a 28-pixel face starting at x
    // + 2.
    const int inset = style == 0 ? 1 : 2;
    FillGradientArea(p, x + inset, y + inset, w - 2 * inset, h - 2 * inset, m_.ButtonsBackColor, m_.ButtonsGradientCol,
                     m_.ButtonsGradient);
}

void ToolbarPainter::DrawOfficeXPBox(QPainter& p, OleColor c, int x, int y, int w, int h, bool pressed)
{
    // The platform's Rectangle: (x, y) to (x + w - 1, y + h - 1), exclusive.
    const int cols = w - 1, rows = h - 1;
    if (cols < 1 || rows < 1) return;
    // The box covers w - 1 by h - 1 pixels; a pressed box is filled with the plain colour,
    // otherwise with the lighter tint.
    p.fillRect(QRect(x, y, cols, rows), ToQColor(pressed ? TranslateOleColor(c) : Light(c)));
    const Rgb border = Dark(c);
    HLine(p, x, x + cols - 1, y, border);
    HLine(p, x, x + cols - 1, y + rows - 1, border);
    VLine(p, x, y, y + rows - 1, border);
    VLine(p, x + cols - 1, y, y + rows - 1, border);
}

void ToolbarPainter::DrawWinXPBox(QPainter& p, OleColor c, int x, int y, int w, int h, bool hovered, bool pressed)
{
    const bool hot = hovered && !pressed;
    RoundBox(p, x, y, w, h, Dark(c), TranslateOleColor(hot ? m_.HoverColor : m_.ButtonsBackColor));
    // A hot button keeps a 3-pixel hover-coloured ring around the gradient, instead of 2.
    const int d = hot ? 3 : 2;
    // When pressed, the face is a flat colour (both gradient ends equal), and only if a gradient
    // mode is set; otherwise the RoundBox fill shows.
    if (!pressed)
        FillGradientArea(p, x + d, y + d, w - 2 * d, h - 2 * d, m_.ButtonsBackColor, m_.ButtonsGradientCol,
                         m_.ButtonsGradient);
    else if (m_.ButtonsGradient != Fill_None)
        FillGradientArea(p, x + d, y + d, w - 2 * d, h - 2 * d, m_.ButtonsBackColor, m_.ButtonsBackColor,
                         m_.ButtonsGradient);
}

void ToolbarPainter::DrawPlastikBox(QPainter& p, int x, int y, int w, int h, bool hovered, bool pressed)
{
    const bool hot = hovered && !pressed;
    RoundBox(p, x, y, w, h, Dark(m_.ButtonsBackColor), TranslateOleColor(hot ? m_.HoverColor : m_.ButtonsBackColor));
    const int f = hot ? 3 : 2;
    // The unpressed fill spans almost the full width and is inset only vertically; when hovered,
    // it starts from the gradient colour.
    if (!pressed)
        FillGradientArea(p, x + 1, y + f, w - 2, h - 2 * f, hovered ? m_.ButtonsGradientCol : m_.ButtonsBackColor,
                         m_.ButtonsGradientCol, m_.ButtonsGradient);
    else if (m_.ButtonsGradient != Fill_None)
        FillGradientArea(p, x + f, y + f, w - 2 * f, h - 2 * f, m_.ButtonsBackColor, m_.ButtonsBackColor,
                         m_.ButtonsGradient);
}

void ToolbarPainter::DrawIcon(QPainter& p, const PictureRef& pic, int x0, int y0, int w0, int h0, bool enabled,
                              bool lifted)
{
    if (!pic) return;
    const int iw = pic->image.width();
    const int ih = pic->image.height();
    // The image is centred in the given area. Example: a 16-pixel image in a 42-pixel slot starts
    // at x0 + 13.
    const int x = x0 + RoundEven((w0 - iw) / 2.0);
    const int y = y0 + RoundEven((h0 - ih) / 2.0);
    if (pic->image.isNull()) return;  // a picture object without an image shows nothing
    if (!enabled) {
        PaintGrayScale(p, pic, x, y, iw, ih);
    } else if (lifted) {
        DrawIconShadow(p, pic, x + 1, y + 1, iw, ih);
        p.drawImage(x - 1, y - 1, pic->image);
    } else {
        p.drawImage(x, y, pic->image);
    }
}

void ToolbarPainter::DrawIconShadow(QPainter& p, const PictureRef& pic, int x, int y, int w, int h)
{
    if (!pic || pic->image.isNull()) return;
    QImage shadow = pic->image.convertToFormat(QImage::Format_ARGB32).scaled(w, h);
    for (int r = 0; r < shadow.height(); ++r) {
        auto* line = reinterpret_cast<QRgb*>(shadow.scanLine(r));
        // Non-icon pictures give a solid grey block; icons are grey only where alpha is at least
        // 128.
        for (int c = 0; c < shadow.width(); ++c)
            line[c] = (!pic->isIcon || qAlpha(line[c]) >= 128) ? qRgba(128, 128, 128, 255) : qRgba(0, 0, 0, 0);
    }
    p.drawImage(x, y, shadow);
}

void ToolbarPainter::DrawCaption(QPainter& p, const QString& text, int x, int y, int w, int h, bool enabled, int shift)
{
    if (text.isEmpty()) return;
    const QFontMetrics fm(m_.Font, p.device());
    const int lineHeight = fm.height();
    // Wrapping leaves a 5-pixel margin inside the caption width.
    const QStringList lines = WrapCaption(text, w - 5, [&fm](const QString& s) { return fm.horizontalAdvance(s); });
    if (lines.isEmpty()) return;
    int top = CaptionTop(y, h, int(lines.size()), shift, lineHeight);
    p.save();
    p.setFont(m_.Font);
    p.setPen(ToQColor(TranslateOleColor(enabled ? m_.ForeColor : kSysGrayText)));
    // Before the first DrawToolbar, surfaceHeight_ is 0 and the device height is used.
    const int bottom = surfaceHeight_ > 0 ? surfaceHeight_ : p.device()->height();
    for (const QString& line : lines) {
        // Each line is clipped to a box running from its top to the surface bottom, centred
        // horizontally, with an ampersand drawn as a mnemonic underline.
        const QRect box(x, top, w, std::max(0, bottom - top));
        p.setClipRect(box);
        p.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextSingleLine, line);
        top += lineHeight;
    }
    p.restore();
}

void ToolbarPainter::DrawSeparator(QPainter& p, int n)
{
    const ButtonInfo& b = m_.button(n);
    if (m_.ShowSeperator) {
        // Two lines, dark then light, sit at the middle of the separator. Example: width 10 places
        // them at Left + 5 and Left + 6.
        const int x = b.Left + RoundEven(m_.ButtonsSeperatorWidth / 2.0);
        VLine(p, x, b.Top + 2, b.Top + m_.ButtonsHeight - 5, Dark(m_.BackColor));
        VLine(p, x + 1, b.Top + 2, b.Top + m_.ButtonsHeight - 5, Light(m_.BackColor));
    }
    DrawDesignMarker(p, b.Left, b.Top, n);
}

void ToolbarPainter::DrawDesignMarker(QPainter& p, int l, int t, int n)
{
    // Drawn only at design time, and after any icon and caption, so the marker lies on top.
    if (m_.runMode) return;
    const Rgb ink = TranslateOleColor(m_.ForeColor);
    // Flat, Solid and Win9X give the selected cell a 3-pixel bar along its top in the fore colour.
    if (n == m_.Button_Index &&
        (m_.ButtonsMode == Style_Flat || m_.ButtonsMode == Style_Solid || m_.ButtonsMode == Style_Win9X)) {
        const bool separator = n >= 1 && m_.button(n).Type != TYP_Button;
        const int w = separator ? m_.ButtonsSeperatorWidth : m_.ButtonsWidth;
        if (w - 3 > 0) p.fillRect(QRect(l + 1, t + 1, w - 3, 3), ToQColor(ink));
    }
    p.save();
    p.setPen(ToQColor(ink));
    p.setFont(m_.Font);
    const QFontMetrics fm(m_.Font, p.device());
    // Every cell is labelled with its number at the top-left; the chevron cell shows 0.
    p.drawText(QPoint(l, t + 2 + fm.ascent()), QString::number(n));
    p.restore();
}

}  // namespace lv::toolbar
