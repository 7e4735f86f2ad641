// What the button painters keep between paints, one owner per application: measures, fonts, faces, shapes.
#pragma once

#include "controls/kvbutton/KvLayout.h"
#include "controls/kvbutton/KvModel.h"

#include <QFont>
#include <QImage>
#include <QMetaObject>
#include <QRegion>
#include <QSize>

#include <array>
#include <cstddef>
#include <optional>

class QGuiApplication;

namespace lv::kv {

// What a face is drawn from, besides the image's own earlier pixels (the first
// fill covers them all): the properties and flags, the size and resolution, the
// last place of the picture, the mode, and the desktop's colours and fonts.
struct FaceKey {
    std::size_t hash = 0;
    Properties p;
    Flags f;
    QSize size;
    int dpmX = 0, dpmY = 0;
    Box lastPicture;
    bool userMode = true;
    qint64 palette = 0;
    QFont appFont;
    unsigned fontGeneration = 0;

    bool operator==(const FaceKey& o) const
    {
        return hash == o.hash && size == o.size && f == o.f && dpmX == o.dpmX && dpmY == o.dpmY &&
               lastPicture == o.lastPicture && userMode == o.userMode && palette == o.palette &&
               fontGeneration == o.fontGeneration && p == o.p && appFont == o.appFont;
    }
};

// A face as drawing left it: the pixels, and what drawing wrote back into the
// instance (properties, flags, layout, the shape it asked for).
struct SharedFace {
    QImage image;
    Properties p;
    Flags f;
    LayoutResult layout;
    std::optional<QRegion> region;
};

// The last N entries; a new one takes the place of the oldest.
template <typename Entry, std::size_t N>
class RecentEntries {
public:
    template <typename Match>
    const Entry* find(const Match& match) const
    {
        for (const auto& e : entries_)
            if (e && match(*e)) return &*e;
        return nullptr;
    }
    void keep(Entry e)
    {
        entries_[next_].emplace(std::move(e));
        next_ = (next_ + 1) % N;
    }
    void clear()
    {
        for (auto& e : entries_) e.reset();
    }

private:
    std::array<std::optional<Entry>, N> entries_;
    std::size_t next_ = 0;
};

class KvPaintCaches {
public:
    // The caches of the running QGuiApplication, made on its thread at first use
    // and freed as the application closes, before it lets its fonts and screens
    // go. Null without an application, on another thread, or once the
    // application has freed them: nothing is kept then.
    static KvPaintCaches* Get();

    KvPaintCaches(const KvPaintCaches&) = delete;
    KvPaintCaches& operator=(const KvPaintCaches&) = delete;
    ~KvPaintCaches();

    // The size of `caption` word-wrapped at `limit` pixels (QFontMetrics::boundingRect
    // with mnemonics), measured again only for a caption, font, size or resolution
    // not among the last few dozen.
    QSize measureCaption(const QFont& font, const QImage& device, const QString& caption, int limit, int H);

    // A face drawn before from `key`, or null; valid until the next keepFace or forget.
    const SharedFace* face(const FaceKey& key) const;
    void keepFace(FaceKey key, SharedFace face);

    // The window shape of a look cutting `cut` pixels at a size, or null.
    const QRegion* shape(int cut, int W, int H) const;
    void keepShape(int cut, int W, int H, const QRegion& region);

    // Changes when the desktop's fonts change (and on forget): faces and measures
    // of another generation are never taken.
    unsigned fontGeneration() const { return generation_; }
    // Makes every kept face and caption measure stale.
    void forget();

private:
    explicit KvPaintCaches(QGuiApplication* app);
    static void Release();

    struct CaptionMeasure {
        QFont font;
        int dpiX, dpiY;
        QString caption;
        int limit, H;
        unsigned generation;
        QSize size;
    };
    // A window's buttons share their font: the font made for the device (and the
    // face it loads, a costly look-up) is kept for the next caption.
    struct ResolvedFont {
        QFont font;
        int dpiY;
        unsigned generation;
        QFont forDevice;
    };
    struct KeptFace {
        FaceKey key;
        SharedFace face;
    };
    struct Shape {
        int cut, W, H;
        QRegion region;
    };

    unsigned generation_ = 0;
    QMetaObject::Connection fontWatch_;
    RecentEntries<CaptionMeasure, 48> measures_;
    std::optional<ResolvedFont> resolved_;
    RecentEntries<KeptFace, 96> faces_;
    RecentEntries<Shape, 16> shapes_;
};

// The caption's size as KvPaintCaches::measureCaption gives it, through the
// application's caches where there are any.
QSize MeasureCaption(const QFont& font, const QImage& device, const QString& caption, int limit, int H);

}  // namespace lv::kv
