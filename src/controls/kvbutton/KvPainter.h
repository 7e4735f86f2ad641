// The button control's drawing: the fourteen looks in their states, the
// caption and picture on the face, and the window shape of each look. Draws
// into an image with the controls' pixel rules; no widgets, so tests check the
// pixels and the benchmark times it.
#pragma once

#include "controls/kvbutton/KvColour.h"
#include "controls/kvbutton/KvLayout.h"
#include "controls/kvbutton/KvModel.h"

#include <QImage>
#include <QRegion>

#include <functional>
#include <optional>

namespace lv::kv {

class KvPaintCaches;
struct FaceKey;

// Visual-styles "Button" part states of a push button.
enum ThemeState : int { ThemeNormal = 1, ThemeHot = 2, ThemePressed = 3, ThemeDisabled = 4, ThemeDefaulted = 5 };

// The desktop's own push-button look: draws the part in `state` over `rc` of the
// image and gives the part's shape; false when the desktop has no such look.
using ThemeDrawer = std::function<bool(QImage& image, const QRect& rc, int state, QRegion& shape)>;

class KvPainter {
public:
    // The painter reads and, where the looks say so, writes the instance's
    // properties and flags (style 13's fallback, style 6's caption colour, the
    // pressed state of a toggled button).
    KvPainter(Properties& props, Flags& flags);

    // Whether the desktop is themed, asked at most once per instance (style 13).
    std::function<bool()> isThemed;
    ThemeDrawer themeDrawer;
    // True at run time, false in a designer (the edge looks' focus rectangle).
    bool userMode = true;
    // A face drawn before from the same properties, flags and size is taken from
    // the application's KvPaintCaches, which every instance shares (as the
    // desktop's styles keep their bevels): a window's buttons open again without
    // drawing. Off: every Redraw draws.
    bool shareFaces = true;

    // Repaints the whole control, `size` in pixels, into `image`.
    void Redraw(QImage& image, QSize size);
    // Forgets every shared face and kept caption measure (the next Redraw draws).
    static void ForgetSharedFaces();

    // The window shape the last paint asked for; taken by the host.
    std::optional<QRegion> takeRegion();
    // The shape of a look at a size (ApplyRegion).
    static QRegion RegionFor(int style, int W, int H);
    // How many pixels a look cuts from each corner along its edges (0: a rectangle).
    static int CornerCut(int style);

    const LayoutResult& layout() const { return layout_; }
    const EffectTables& tables() const { return tables_; }

    // Primitives, public so the worked examples can be checked one by one.
    static void FillGradient(PixelSurface& s, int x, int y, int w, int h, Colorref c1, Colorref c2, int d);
    void BlitPicture(PixelSurface& s, int x, int y, int w, int h, const Picture& pic, Colorref mask,
                     std::optional<Colorref> silhouette) const;
    Colorref pictureColour(Colorref P, std::optional<Colorref> silhouette, bool grey, int effect) const;
    void BlitAlphaPicture(PixelSurface& s, int x, int y, int w, int h, const Picture& pic,
                          std::optional<Colorref> silhouette) const;

private:
    void Draw(QImage& image);
    bool faceKey(const KvPaintCaches& caches, const QImage& image, QSize size, FaceKey& key) const;

    // Notation of the looks.
    Colorref base() const;
    Colorref S(double f) const { return ShiftColor(base(), f); }
    void Fill(Colorref c);
    void Grad(int x, int y, int w, int h, Colorref c1, Colorref c2, int d)
    {
        FillGradient(*surf_, x, y, w, h, c1, c2, d);
    }
    void Line(int x1, int y1, int x2, int y2, Colorref c) { surf_->line(x1, y1, x2, y2, c); }
    void Frame(int x, int y, int w, int h, Colorref c) { surf_->frame(x, y, w, h, c); }
    void Corners(Colorref c);
    void FocusRect(int l, int t, int r, int b);
    enum class Edge { Raised, RaisedInner, Sunken };
    void DrawEdge(Edge kind, int l, int t, int r, int b);
    void ApplyRegion();
    void Measure();

    // Looks.
    void PaintRoundedGradient(int state);
    void PaintSystemTheme(int state);
    void PaintEdgeStyles(int state);
    void PaintGlassHalves(int state);
    void PaintFlatHighlight(int state);
    void PaintAmberGradient(int state);
    void PaintSoftToolbar(int state);
    void PaintPaleToolbar(int state);
    void PaintSplitAmber(int state);
    void PaintWhiteTop(int state);
    void PaintGlossBand(int state);
    bool toggled() const { return p_.Mode != ModePush && p_.Value; }

    // Caption and picture.
    void Caption();
    void DrawPicture(const Box& r, std::optional<Colorref> silhouette);
    void DrawPictureShadow();
    void DrawCaptionEffects();
    void DrawCaptionText(const Box& r, Colorref colour, int dx, int dy);
    void DrawDropDownSymbol(int glyph, Colorref colour);
    int BlitOpacity(bool& greyscale) const;
    int BlitEffect() const;
    // A bitmap or icon leaves out its mask colour (when UseMaskColor); an alpha
    // bitmap weighs each pixel by its alpha.
    enum class Weigh { ByMask, ByAlpha };
    void Blit(PixelSurface& s, int x, int y, int w, int h, const Picture& pic, Weigh weigh, Colorref mask,
              std::optional<Colorref> silhouette) const;

    Properties& p_;
    Flags& f_;
    // The same for every instance: built once.
    const EffectTables& tables_;
    QImage* img_ = nullptr;
    PixelSurface* surf_ = nullptr;
    int W = 0, H = 0;
    LayoutResult layout_;
    const Picture* current_ = nullptr;
    std::optional<QRegion> region_;
    bool themeChecked_ = false;
    bool themed_ = false;
};

}  // namespace lv::kv
