#pragma once
// The load-complete animation: our own reader of a small uncompressed AVI
// (24- or 32-bit DIB frames in a RIFF file) and a label that plays it.
#include <QImage>
#include <QLabel>
#include <QString>
#include <optional>
#include <vector>

class QTimer;

namespace lv {

struct AviClip {
    std::vector<QImage> frames;
    int frameMs = 100;
};

// The frames of an uncompressed AVI; nothing when the file cannot be read or
// is not such a file.
std::optional<AviClip> ReadAviFrames(const QString& path);

class AnimationView : public QLabel {
    Q_OBJECT
public:
    explicit AnimationView(QWidget* parent = nullptr);

    // Loads the clip and shows its first frame; false (and nothing shown)
    // when the file cannot be read.
    bool Open(const QString& path);
    // Plays the opened clip in a loop; does nothing without one.
    void Play();
    // Stops on the frame shown.
    void Stop();
    // Forgets the clip and shows nothing.
    void Close();

    bool isPlaying() const;
    int frameCount() const { return static_cast<int>(clip_.frames.size()); }
    int currentFrame() const { return current_; }
    // Advances one frame as the timer does.
    void step();

private:
    void showFrame(int index);

    AviClip clip_;
    int current_ = 0;
    QTimer* timer_;
};

}  // namespace lv
