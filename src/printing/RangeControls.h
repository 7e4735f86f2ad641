#pragma once
// The range inputs' view of a window's controls: what the printing and the
// re-printing windows hand to RangeInputs.
#include "printing/RangeInputs.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace lv {
class TypedBox;
class UpDown;
}

namespace lv::printing {

// The caption of the frame that holds the range controls in both windows.
inline const QString kQuantityFrameCaption = QStringLiteral("Quantity Specification");

class RangeControls : public RangeInputsView {
public:
    // What a write of the text a box already holds does: Rewrite sets it
    // again (the caret goes to the end and the box forgets its undo steps),
    // Skip leaves the box as it is.
    enum class SameText { Rewrite, Skip };

    // The window's controls, set once it has built them.
    struct Controls {
        QLineEdit* start;        // TextF
        UpDown* startStep;       // UpDownF
        QLineEdit* end;          // TextT
        UpDown* endStep;         // UpDownT
        QCheckBox* whole;        // Check1
        QCheckBox* range;        // Check2
        QLabel* count;           // Label10
    };

    explicit RangeControls(SameText sameText) : sameText_(sameText) {}
    // Binds the window's controls and hands the boxes' events to `inputs`
    // through TypedBox: a write by the program runs a box's rules at once;
    // typing shows the count (RangeInputs::Typed), and the rules run when the
    // operator leaves the box or presses Enter there, or at commit().
    void bind(const Controls& controls, RangeInputs& inputs);
    // Runs the rules of a box typed in and not left yet: what Print reads is
    // the range as the rules hold it.
    void commit();

    // Both boxes and their up-downs.
    void setEnabled(bool on);
    // The running numbers the rules keep the range to (lastPrintedText,
    // upperText), from what the batch holds; both 0 until set.
    void setBounds(qint64 lastPrinted, qint64 upper);

    QString startText() const override;
    QString endText() const override;
    void writeStart(const QString& text) override;
    void writeEnd(const QString& text) override;
    bool wholeTicked() const override;
    void tickRange() override;
    void setCountLabel(const QString& text) override;
    QString lastPrintedText() const override;
    QString upperText() const override;

private:
    void write(QLineEdit* box, const QString& text);

    SameText sameText_;
    Controls c_{};
    RangeInputs* inputs_ = nullptr;
    TypedBox* start_ = nullptr;
    TypedBox* end_ = nullptr;
    qint64 lastPrinted_ = 0;
    qint64 upper_ = 0;
};

}  // namespace lv::printing
