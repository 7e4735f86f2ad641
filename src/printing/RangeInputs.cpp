/*
 * Keeps a start-to-end range of voucher numbers within rules. It reads and writes only text
 * through the view, parsing the text again on each read, so every check sees what the boxes hold
 * now. Printing rules tick PRINT RANGE on any edit and cap the end at upper. Reprinting rules cap
 * the end's up-step at lastPrinted instead.
 */
#include "printing/RangeInputs.h"

#include "platform/TextValue.h"

namespace lv::printing {

namespace {
QString Num(double v) { return NumberText(v); }
}  // namespace

double RangeInputs::start() const { return NumericValue(view_.startText()); }
double RangeInputs::end() const { return NumericValue(view_.endText()); }
double RangeInputs::lastPrinted() const { return NumericValue(view_.lastPrintedText()); }
double RangeInputs::upper() const { return NumericValue(view_.upperText()); }

// The count is inclusive: start 3 and end 12 give "10 vouchers".
QString RangeInputs::CountText() const { return Num(end() - start() + 1) + QStringLiteral(" vouchers"); }

void RangeInputs::tickUnlessWhole()
{
    if (!view_.wholeTicked()) view_.tickRange();
}

void RangeInputs::StartChanged()
{
    if (rules_ == RangeRules::Printing) view_.tickRange();
    // A start of 1 or less is rewritten as "1".
    if (start() > 1) {
        RecomputeLabel();
    } else {
        view_.writeStart(QStringLiteral("1"));
        // The label follows the corrected start as well.
        RecomputeLabel();
    }
}

void RangeInputs::EndChanged()
{
    if (rules_ == RangeRules::Printing) view_.tickRange();
    // An end of 1 or less becomes start + 1, so start 5 and end 0 give 6.
    if (end() <= 1) view_.writeEnd(Num(start() + 1));
    // With nothing or one voucher loaded the upper bound would undo the lower
    // one and each write would run the other for ever.
    else if (upper() <= end() && upper() > 1)
        view_.writeEnd(Num(upper()));
    RecomputeLabel();
}

void RangeInputs::Typed()
{
    if (rules_ == RangeRules::Printing) view_.tickRange();
    RecomputeLabel();
}

void RangeInputs::BoxFocus() { tickUnlessWhole(); }

void RangeInputs::StartDown()
{
    if (rules_ == RangeRules::Reprinting) {
        if (start() > 1) {
            view_.writeStart(Num(start() - 1));
            RecomputeLabel();
            tickUnlessWhole();
        } else {
            view_.writeStart(QStringLiteral("1"));
        }
        return;
    }
    // Under printing rules the start steps down only while it stays past lastPrinted: with
    // lastPrinted 40, a start of 41 stays 41.
    if (start() <= 1) {
        view_.writeStart(QStringLiteral("1"));
    } else if (start() > lastPrinted() + 1) {
        view_.writeStart(Num(start() - 1));
        RecomputeLabel();
        tickUnlessWhole();
    }
}

void RangeInputs::StartUp()
{
    // At or above upper, the start is pulled to upper: upper 100 and start 120 give 100.
    if (upper() > start()) {
        view_.writeStart(Num(start() + 1));
        tickUnlessWhole();
        RecomputeLabel();
    } else {
        view_.writeStart(Num(upper()));
    }
}

void RangeInputs::EndDown()
{
    if (rules_ == RangeRules::Reprinting) {
        // The end steps down only while it exceeds start + 2; otherwise it becomes start + 1, so
        // start 5 and end 7 give 6.
        if (end() > 1 && start() + 2 < end()) {
            view_.writeEnd(Num(end() - 1));
            RecomputeLabel();
            tickUnlessWhole();
        } else {
            view_.writeEnd(Num(start() + 1));
        }
        return;
    }
    if (end() <= 1) {
        view_.writeEnd(Num(start() + 1));
    } else if (lastPrinted() + 2 >= end()) {
        view_.writeEnd(Num(lastPrinted() + 2));
    } else {
        view_.writeEnd(Num(end() - 1));
        RecomputeLabel();
        tickUnlessWhole();
    }
}

void RangeInputs::EndUp()
{
    // Reprinting caps the up-step at lastPrinted, since only printed vouchers can be printed
    // again.
    const double bound = rules_ == RangeRules::Printing ? upper() : lastPrinted();
    if (bound > end()) {
        view_.writeEnd(Num(end() + 1));
        tickUnlessWhole();
        RecomputeLabel();
    } else {
        view_.writeEnd(Num(bound));
    }
}

}  // namespace lv::printing
