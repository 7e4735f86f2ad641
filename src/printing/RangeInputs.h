#pragma once
// The range inputs of the printing and re-printing windows: the start and end
// boxes, their up-down arrows and the count label, kept within the window's
// counters. The window supplies its controls through RangeInputsView and
// forwards their events here.
#include <QString>

namespace lv::printing {

class RangeInputsView {
public:
    virtual ~RangeInputsView() = default;
    virtual QString startText() const = 0;  // TextF
    virtual QString endText() const = 0;    // TextT
    // A write that changes a box's text runs that box's change handling
    // (StartChanged / EndChanged) before it returns; the same text runs nothing.
    virtual void writeStart(const QString& text) = 0;
    virtual void writeEnd(const QString& text) = 0;
    virtual bool wholeTicked() const = 0;  // Check1 (PRINT ALL / RE-PRINT ALL)
    // Ticks PRINT RANGE (Check2), running its click handling when it changes.
    virtual void tickRange() = 0;
    virtual void setCountLabel(const QString& text) = 0;  // Label10
    // The running numbers the rules keep a range to: it starts after the
    // first and ends at the second at most (printing window: the voucher
    // before the first unprinted one, and the batch's last; re-printing
    // window: the batch's last printed voucher, and its last). Numbers, not
    // the counters the windows show.
    virtual QString lastPrintedText() const = 0;
    virtual QString upperText() const = 0;
};

// Where the two windows differ.
enum class RangeRules {
    // Printing window: typing ticks PRINT RANGE; the start's down arrow stops
    // at LastPrinted + 1, the end's at LastPrinted + 2; the end's up arrow
    // stops at AllLoaded.
    Printing,
    // Re-printing window: typing ticks nothing; the start goes down to 1, the
    // end's down arrow stops at start + 1, its up arrow at LastPrinted.
    Reprinting,
};

class RangeInputs {
public:
    RangeInputs(RangeInputsView& view, RangeRules rules) : view_(view), rules_(rules) {}

    // A box's rules: run when the program writes it, and when the operator
    // leaves a box typed in or presses Enter there (never while typing: a
    // rule applied to the first digit of "100" rewrote the whole number).
    void StartChanged();
    void EndChanged();
    // The operator typed in a box: the label counts what is typed and, in
    // the printing window, PRINT RANGE is ticked; the rules wait.
    void Typed();
    void BoxFocus();
    void StartDown();
    void StartUp();
    void EndDown();
    void EndUp();

    // "<end - start + 1> vouchers" from both boxes as they read now.
    QString CountText() const;
    void RecomputeLabel() { view_.setCountLabel(CountText()); }

private:
    double start() const;
    double end() const;
    double lastPrinted() const;
    double upper() const;
    void tickUnlessWhole();

    RangeInputsView& view_;
    RangeRules rules_;
};

}  // namespace lv::printing
