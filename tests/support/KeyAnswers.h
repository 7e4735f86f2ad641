#pragma once
// Answering the program's real message boxes with keys, as the operator
// does: the key goes where the keyboard's focus is, not to the box, so a box
// that something covers is not answered. What stood over each box is noted.
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>
#include <deque>
#include <vector>

namespace lv::test {

struct Keystroke {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// What stood on the screen when a key answered a message box.
struct KeyedBox {
    QString text;
    bool progressOpen = false;   // a progress window was open (shown or not)
    bool progressShown = false;  // a progress window was up too
    bool onTop = false;          // the box was the window the keys went to
    bool answered = false;       // it closed after its key (not closed by the test for want of an answer)
};

class KeyAnswers {
public:
    // A box stands this long before its key comes: past the moment a
    // progress window's own timer shows it.
    static constexpr int kStandMs = 600;
    // A box still up this long after its key was not answered by it.
    static constexpr int kGiveUpMs = 3000;

    explicit KeyAnswers(std::deque<Keystroke> keys) : keys_(std::move(keys))
    {
        timer_.setInterval(25);
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start();
    }

    const std::vector<KeyedBox>& boxes() const { return boxes_; }
    bool allUsed() const { return keys_.empty(); }

private:
    static QMessageBox* shownBox()
    {
        QMessageBox* found = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) found = box;
        return found;
    }
    static bool progress(bool shown)
    {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* p = qobject_cast<QProgressDialog*>(w); p && (!shown || p->isVisible())) return true;
        return false;
    }

    void look()
    {
        QMessageBox* box = shownBox();
        if (pressed_) {
            if (box != pressed_) {
                pressed_ = nullptr;
            } else if (clock_.hasExpired(kGiveUpMs)) {
                // Not answered by its key: closed, so the test ends and says so.
                boxes_.back().answered = false;
                pressed_->done(QMessageBox::Cancel);
                pressed_ = nullptr;
            }
            return;
        }
        if (!box) return;
        if (box != standing_) {
            standing_ = box;
            clock_.start();
            return;
        }
        if (!clock_.hasExpired(kStandMs) || keys_.empty()) return;
        KeyedBox seen;
        seen.text = box->text();
        seen.progressOpen = progress(false);
        seen.progressShown = progress(true);
        seen.onTop = QApplication::activeModalWidget() == box && QApplication::activeWindow() == box;
        boxes_.push_back(seen);
        const Keystroke k = keys_.front();
        keys_.pop_front();
        pressed_ = box;
        standing_ = nullptr;
        clock_.start();
        QWidget* target = QApplication::focusWidget();
        if (!target) target = QApplication::activeWindow();
        if (!target) target = QApplication::activeModalWidget();
        if (!target) target = box;
        // A button's access key clicks it a moment later, as a mouse would.
        boxes_.back().answered = true;
        QTest::keyClick(target, k.key, k.modifiers);
    }

    std::deque<Keystroke> keys_;
    std::vector<KeyedBox> boxes_;
    QTimer timer_;
    QElapsedTimer clock_;
    QPointer<QMessageBox> standing_;
    QPointer<QMessageBox> pressed_;
};

}  // namespace lv::test
