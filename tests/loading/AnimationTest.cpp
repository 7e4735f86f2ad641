/*
 * Checks the clip reader and the view that plays it. `ReadAviFrames` turns the shipped clip into
 * 16×16 frames with a 100 ms frame time. Unreadable or missing files give no clip and leave the
 * view empty and still. `AnimationView` opens a clip, loops its frames with `step`, and keeps its
 * place on `Stop`. Each test calls `installSupportFiles` first so that `fc.avi` is in the fixture
 * folder.
 */
#include "platform/Animation.h"

#include "support/ProgramFixture.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace lv;

namespace {

class AnimationTest : public lv::test::ProgramFixture {};

TEST_F(AnimationTest, ShippedClipReadsAsFramesOfABarThatMoves)
{
    installSupportFiles();
    const auto clip = ReadAviFrames(file(QStringLiteral("fc.avi")));
    ASSERT_TRUE(clip.has_value());
    ASSERT_GE(clip->frames.size(), 2u);
    EXPECT_EQ(clip->frameMs, 100);
    const QImage& first = clip->frames.front();
    const QImage& last = clip->frames.back();
    EXPECT_EQ(first.size(), QSize(16, 16));
    // Rows are stored bottom-up: the grey border frames the picture either way,
    // but the bar is dark blue at the left in the first frame, at the right in the last.
    EXPECT_EQ(first.pixel(0, 0), qRgb(128, 128, 128));
    // Row 8 crosses the bar. Column 2 is dark blue in the first frame and white in the last, and
    // column 13 is the reverse.
    EXPECT_EQ(first.pixel(2, 8), qRgb(0, 0, 139));
    EXPECT_EQ(first.pixel(13, 8), qRgb(255, 255, 255));
    EXPECT_EQ(last.pixel(13, 8), qRgb(0, 0, 139));
    EXPECT_EQ(last.pixel(2, 8), qRgb(255, 255, 255));
    // Top and bottom rows of the bar area differ from the border rows, so a
    // flipped frame would show.
    EXPECT_EQ(first.pixel(2, 2), qRgb(255, 255, 255));
    EXPECT_EQ(first.pixel(2, 3), qRgb(0, 0, 139));
}

TEST_F(AnimationTest, UnreadableFilesOpenNothing)
{
    installSupportFiles();
    QFile shipped(file(QStringLiteral("fc.avi")));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray good = shipped.readAll();

    // Every case must fail both in the reader and in the view. "huge sizes" swaps each 16-by-16
    // size pair after the first eight bytes for 65535 by 65535.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"text", QByteArray("not an animation at all\r\n")},
        {"wave", QByteArray("RIFF\x04\0\0\0WAVE", 12)},
        {"cut short", good.left(300)},
        {"huge sizes", good.left(8) + good.mid(8).replace(QByteArray("\x10\0\0\0\x10\0\0\0", 8),
                                                          QByteArray("\xff\xff\0\0\xff\xff\0\0", 8))},
    };
    // One view is reused for every case, so each failed `Open` must leave nothing behind: zero
    // frames, a null pixmap, and a `Play` that does not start.
    AnimationView view;
    for (const auto& c : cases) {
        const QString path = writeFile(QStringLiteral("bad.avi"), c.bytes);
        EXPECT_FALSE(ReadAviFrames(path).has_value()) << c.name;
        EXPECT_FALSE(view.Open(path)) << c.name;
        EXPECT_EQ(view.frameCount(), 0) << c.name;
        EXPECT_TRUE(view.pixmap().isNull()) << c.name;
        view.Play();
        EXPECT_FALSE(view.isPlaying()) << c.name;
    }
    EXPECT_FALSE(view.Open(file(QStringLiteral("missing.avi"))));
}

TEST_F(AnimationTest, PlaysInALoopAndStops)
{
    installSupportFiles();
    AnimationView view;
    ASSERT_TRUE(view.Open(file(QStringLiteral("fc.avi"))));
    EXPECT_FALSE(view.pixmap().isNull());
    view.Play();
    EXPECT_TRUE(view.isPlaying());
    // From frame 0, stepping `frameCount` times wraps back to 0, and one more step lands on 1. For
    // example, with four frames the steps go 1, 2, 3, 0, 1.
    for (int i = 0; i < view.frameCount(); ++i) view.step();
    EXPECT_EQ(view.currentFrame(), 0);
    view.step();
    EXPECT_EQ(view.currentFrame(), 1);
    view.Stop();
    EXPECT_FALSE(view.isPlaying());
    // `Stop` keeps the frame it was on rather than rewinding to 0.
    EXPECT_EQ(view.currentFrame(), 1);
}

}  // namespace
