// The application's button paint caches: their lifetime and their look-ups.
#include "controls/kvbutton/KvPaintCaches.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>

namespace lv::kv {

namespace {

// The caches hold fonts, and a font must not outlive the application's font
// database. QGuiApplication's destructor runs the post routines first, while
// fonts and screens still stand, so the caches go there. Kept for the GUI thread
// only, where every button paints.
KvPaintCaches* gCaches = nullptr;
// A paint during the rest of the teardown must not make caches again: its post
// routine would run only after the fonts are gone.
QPointer<QCoreApplication> gReleasedFor;

QSize MeasureNow(const QFontMetrics& fm, const QString& caption, int limit, int H)
{
    return fm.boundingRect(QRect(0, 0, limit, H), Qt::TextWordWrap | Qt::TextShowMnemonic, caption).size();
}

}  // namespace

KvPaintCaches* KvPaintCaches::Get()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread()) return nullptr;
    if (!gCaches && gReleasedFor != app) {
        gCaches = new KvPaintCaches(app);
        qAddPostRoutine(&KvPaintCaches::Release);
    }
    return gCaches;
}

void KvPaintCaches::Release()
{
    gReleasedFor = QCoreApplication::instance();
    delete gCaches;
    gCaches = nullptr;
}

KvPaintCaches::KvPaintCaches(QGuiApplication* app)
{
    // Laying a caption out again after the desktop's fonts changed could give another size.
    fontWatch_ = QObject::connect(app, &QGuiApplication::fontDatabaseChanged, app, [this] { ++generation_; });
}

KvPaintCaches::~KvPaintCaches() { QObject::disconnect(fontWatch_); }

// Laying a caption out to measure it costs as much as drawing it, and a window's
// buttons are measured at every paint and every time the window opens.
QSize KvPaintCaches::measureCaption(const QFont& font, const QImage& device, const QString& caption, int limit, int H)
{
    const int dpiX = device.logicalDpiX(), dpiY = device.logicalDpiY();
    const CaptionMeasure* kept = measures_.find([&](const CaptionMeasure& k) {
        return k.generation == generation_ && k.limit == limit && k.H == H && k.dpiX == dpiX && k.dpiY == dpiY &&
               k.caption == caption && k.font == font;
    });
    if (kept) return kept->size;
    if (!resolved_ || resolved_->generation != generation_ || resolved_->dpiY != dpiY || !(resolved_->font == font))
        resolved_.emplace(ResolvedFont{font, dpiY, generation_, QFont(font, &device)});
    const QSize size = MeasureNow(QFontMetrics(resolved_->forDevice), caption, limit, H);
    measures_.keep(CaptionMeasure{font, dpiX, dpiY, caption, limit, H, generation_, size});
    return size;
}

const SharedFace* KvPaintCaches::face(const FaceKey& key) const
{
    const KeptFace* kept = faces_.find([&](const KeptFace& k) { return k.key == key; });
    return kept ? &kept->face : nullptr;
}

void KvPaintCaches::keepFace(FaceKey key, SharedFace face) { faces_.keep(KeptFace{std::move(key), std::move(face)}); }

const QRegion* KvPaintCaches::shape(int cut, int W, int H) const
{
    const Shape* kept = shapes_.find([&](const Shape& k) { return k.cut == cut && k.W == W && k.H == H; });
    return kept ? &kept->region : nullptr;
}

void KvPaintCaches::keepShape(int cut, int W, int H, const QRegion& region) { shapes_.keep(Shape{cut, W, H, region}); }

void KvPaintCaches::forget()
{
    ++generation_;
    faces_.clear();
}

QSize MeasureCaption(const QFont& font, const QImage& device, const QString& caption, int limit, int H)
{
    if (KvPaintCaches* caches = KvPaintCaches::Get()) return caches->measureCaption(font, device, caption, limit, H);
    return MeasureNow(QFontMetrics(font, &device), caption, limit, H);
}

}  // namespace lv::kv
