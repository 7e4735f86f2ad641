/*
 * Reads a small uncompressed AVI into memory as a list of RGB32 images, and plays that list in a
 * label. ReadAviFrames walks the RIFF chunks of the whole file. The hdrl list gives a Format
 * (size, row order, bit depth, frame time) through readHeaders. Only once that Format is valid is
 * the movi list decoded, frame by frame, by readMovi and decodeFrame. AnimationView holds the
 * decoded clip and a timer: Open replaces the clip and shows frame 0, and Play starts the timer,
 * whose ticks call step to loop through the frames.
 */
#include "platform/Animation.h"

#include <QFile>
#include <QPixmap>
#include <QTimer>
#include <QtEndian>
#include <algorithm>

namespace lv {

namespace {

// Bounds on what a file can make the reader allocate: each side in pixels, and the number of
// frames kept.
constexpr quint32 kMaxSide = 2048;
constexpr int kMaxFrames = 1000;

// Little-endian reads at a byte offset. Each caller first checks that the offset plus the width
// lies inside the data.
quint32 u32(const QByteArray& d, qsizetype at) { return qFromLittleEndian<quint32>(d.constData() + at); }
quint16 u16(const QByteArray& d, qsizetype at) { return qFromLittleEndian<quint16>(d.constData() + at); }
qint32 i32(const QByteArray& d, qsizetype at) { return qFromLittleEndian<qint32>(d.constData() + at); }
// mid gives fewer than four bytes near the end of the data, so a short tail never matches.
bool isId(const QByteArray& d, qsizetype at, const char* id) { return d.mid(at, 4) == QByteArray(id, 4); }

// bits is set to 0 when the stream's pixels are not plain RGB, and readHeaders then rejects the
// format.
struct Format {
    int width = 0;
    int height = 0;  // rows as stored; bottomUp says in which order
    bool bottomUp = true;
    int bits = 0;
    int frameMs = 0;
};

// Walks the chunks of [begin, end) and calls f(id, bodyStart, bodySize) for
// each; stops at the first chunk that runs past the end.
template <typename F>
void chunks(const QByteArray& d, qsizetype begin, qsizetype end, F f)
{
    // Each chunk is an 8-byte header (a four-character id and a little-endian body size) followed
    // by the body, padded to an even length. For example, a chunk at 12 with size 5 has its body
    // at 20..24 and the next header at 26.
    qsizetype at = begin;
    while (at + 8 <= end) {
        const qsizetype size = u32(d, at + 4);
        const qsizetype body = at + 8;
        // A chunk that claims more bytes than remain ends the walk instead of being read past the
        // end.
        if (size > end - body) return;
        // f returns false to end the walk early; readMovi does so at the frame limit.
        if (!f(d.mid(at, 4), body, size)) return;
        at = body + size + (size & 1);
    }
}

bool readHeaders(const QByteArray& d, qsizetype begin, qsizetype end, Format& fmt)
{
    bool haveVideo = false;
    chunks(d, begin, end, [&](const QByteArray& id, qsizetype body, qsizetype size) {
        // The main header's first field is microseconds per frame, so 66666 becomes 66 ms.
        if (id == "avih" && size >= 40) {
            fmt.frameMs = static_cast<int>(u32(d, body) / 1000);
        } else if (id == "LIST" && size >= 4 && isId(d, body, "strl") && !haveVideo) {
            bool video = false;
            chunks(d, body + 4, body + size, [&](const QByteArray& sid, qsizetype sb, qsizetype ss) {
                if (sid == "strh" && ss >= 32) {
                    video = isId(d, sb, "vids");
                    // When the main header gave no frame time, the stream header's scale and rate
                    // give it: scale 1 and rate 15 give 1000*1/15 = 66 ms.
                    const quint32 scale = u32(d, sb + 20), rate = u32(d, sb + 24);
                    if (video && fmt.frameMs <= 0 && scale && rate)
                        fmt.frameMs = static_cast<int>(1000ull * scale / rate);
                } else if (sid == "strf" && video && ss >= 40) {
                    // A negative height in the bitmap header means the rows are stored top-down;
                    // the absolute value is kept as the row count.
                    const qint32 h = i32(d, sb + 8);
                    fmt.width = i32(d, sb + 4);
                    fmt.height = h < 0 ? -h : h;
                    fmt.bottomUp = h > 0;
                    fmt.bits = u16(d, sb + 14);
                    const quint32 compression = u32(d, sb + 16);
                    // Plain RGB only (BI_RGB, or BI_BITFIELDS with the usual masks for 32-bit).
                    if (compression != 0 && !(compression == 3 && fmt.bits == 32)) fmt.bits = 0;
                    haveVideo = true;
                }
                return true;
            });
        }
        return true;
    });
    // Accepts only a video stream whose sides lie in 1..kMaxSide and whose depth is 24 or 32 bits;
    // otherwise the caller skips the movi list.
    return haveVideo && fmt.width > 0 && fmt.height > 0 && static_cast<quint32>(fmt.width) <= kMaxSide &&
           static_cast<quint32>(fmt.height) <= kMaxSide && (fmt.bits == 24 || fmt.bits == 32);
}

QImage decodeFrame(const QByteArray& d, qsizetype body, qsizetype size, const Format& fmt)
{
    const int bytesPerPixel = fmt.bits / 8;
    // Rows are padded to a multiple of four bytes: 3 pixels at 24 bits take 9 bytes, stored as
    // (9+3)&~3 = 12.
    const qsizetype stride = (static_cast<qsizetype>(fmt.width) * bytesPerPixel + 3) & ~qsizetype(3);
    // A frame chunk too short to hold every row gives a null image and is skipped, not read past.
    if (size < stride * fmt.height) return {};
    QImage img(fmt.width, fmt.height, QImage::Format_RGB32);
    for (int y = 0; y < fmt.height; ++y) {
        // Bottom-up storage puts the image's top row last, so image row y comes from stored row
        // height-1-y.
        const int srcRow = fmt.bottomUp ? fmt.height - 1 - y : y;
        const uchar* src = reinterpret_cast<const uchar*>(d.constData() + body + srcRow * stride);
        QRgb* dst = reinterpret_cast<QRgb*>(img.scanLine(y));
        // Pixels are stored as blue, green, red; the fourth byte of a 32-bit pixel is ignored.
        for (int x = 0; x < fmt.width; ++x, src += bytesPerPixel) dst[x] = qRgb(src[2], src[1], src[0]);
    }
    return img;
}

void readMovi(const QByteArray& d, qsizetype begin, qsizetype end, const Format& fmt, AviClip& clip)
{
    chunks(d, begin, end, [&](const QByteArray& id, qsizetype body, qsizetype size) {
        // rec lists group frames. They are walked recursively into the same clip, so they share
        // its frame count.
        if (id == "LIST" && size >= 4 && isId(d, body, "rec ")) {
            readMovi(d, body + 4, body + size, fmt, clip);
        } else if (id.startsWith("00") && (id.endsWith("db") || id.endsWith("dc"))) {
            QImage frame = decodeFrame(d, body, size, fmt);
            if (!frame.isNull()) clip.frames.push_back(std::move(frame));
        }
        // At kMaxFrames this walk stops, and the same check then stops every enclosing walk.
        return static_cast<int>(clip.frames.size()) < kMaxFrames;
    });
}

}  // namespace

std::optional<AviClip> ReadAviFrames(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray d = f.readAll();
    if (d.size() < 12 || !isId(d, 0, "RIFF") || !isId(d, 8, "AVI ")) return std::nullopt;
    // The walk ends at the end the RIFF header declares or at the end of the file, whichever comes
    // first, so a truncated file is read as far as it goes.
    const qsizetype end = std::min<qsizetype>(d.size(), 8 + static_cast<qsizetype>(u32(d, 4)));

    Format fmt;
    bool haveFormat = false;
    AviClip clip;
    // A movi list that comes before any valid hdrl is skipped, because haveFormat is still false.
    chunks(d, 12, end, [&](const QByteArray& id, qsizetype body, qsizetype size) {
        if (id != "LIST" || size < 4) return true;
        if (isId(d, body, "hdrl"))
            haveFormat = readHeaders(d, body + 4, body + size, fmt);
        else if (isId(d, body, "movi") && haveFormat)
            readMovi(d, body + 4, body + size, fmt, clip);
        return true;
    });
    if (!haveFormat || clip.frames.empty()) return std::nullopt;
    // A missing frame time defaults to 100 ms, and any frame time is held to 10..1000 ms.
    clip.frameMs = std::clamp(fmt.frameMs > 0 ? fmt.frameMs : 100, 10, 1000);
    return clip;
}

AnimationView::AnimationView(QWidget* parent) : QLabel(parent), timer_(new QTimer(this))
{
    setAlignment(Qt::AlignCenter);
    connect(timer_, &QTimer::timeout, this, &AnimationView::step);
}

bool AnimationView::Open(const QString& path)
{
    // The timer is stopped first, so it cannot step through a clip while the clip is being
    // replaced.
    Stop();
    auto clip = ReadAviFrames(path);
    if (!clip) {
        Close();
        return false;
    }
    clip_ = std::move(*clip);
    showFrame(0);
    return true;
}

void AnimationView::Play()
{
    if (clip_.frames.empty()) return;
    timer_->start(clip_.frameMs);
}

void AnimationView::Stop() { timer_->stop(); }

void AnimationView::Close()
{
    timer_->stop();
    clip_ = AviClip{};
    current_ = 0;
    clear();
}

bool AnimationView::isPlaying() const { return timer_->isActive(); }

void AnimationView::step()
{
    if (clip_.frames.empty()) return;
    // Wraps after the last frame: with 12 frames, frame 11 steps to 0.
    showFrame((current_ + 1) % frameCount());
}

void AnimationView::showFrame(int index)
{
    current_ = index;
    // index must be a valid frame. Callers pass 0 after a successful Open, or a value taken modulo
    // the frame count.
    setPixmap(QPixmap::fromImage(clip_.frames[index]));
}

}  // namespace lv
