/*
 * Tests that RangeInputs keeps the start and end boxes of a printing or reprinting window inside
 * their bounds, ticks the range option when it should, and keeps the count label current.
 * FakeRange holds the boxes as plain strings. A write that changes a box calls StartChanged or
 * EndChanged, so one correction can set off the next, as in a real window. RunSteps builds a fresh
 * fake for each step, sets the last printed number, start and end, runs one action, then compares
 * both boxes and whether the range was ticked.
 */
#include "support/ProgramFixture.h"

#include "printing/RangeInputs.h"

namespace lv::test {
namespace {

using namespace printing;

// The controls as plain values, with the chaining of a real window: a write
// that changes a box runs its change handling; ticking runs nothing here
// beyond recording it.
class FakeRange : public RangeInputsView {
public:
    // RangeInputs gets this fake as its view. Because inputs is declared after every other field,
    // the texts already hold their defaults when it is built.
    explicit FakeRange(RangeRules rules) : inputs(*this, rules) {}
    QString startText() const override { return start; }
    QString endText() const override { return end; }
    void writeStart(const QString& t) override
    {
        // Every write is counted, even one that changes nothing, so the settling test can bound
        // how often the handling writes back.
        ++writes;
        // Handling runs only when the text really changes. Without this return, a correction that
        // writes the same value would run the handling again and never stop.
        if (t == start) return;
        start = t;
        inputs.StartChanged();
    }
    void writeEnd(const QString& t) override
    {
        ++writes;
        if (t == end) return;
        end = t;
        inputs.EndChanged();
    }
    bool wholeTicked() const override { return whole; }
    // Ticking is only recorded. wholeTicked reports `whole`, which stays false unless a test sets
    // it.
    void tickRange() override { rangeTicked = true; }
    void setCountLabel(const QString& t) override { label = t; }
    QString lastPrintedText() const override { return lastPrinted; }
    QString upperText() const override { return upper; }

    // Typing: the text changes, then the handling runs.
    void typeStart(const QString& t)
    {
        // Unlike writeStart, typing counts no write and runs the handling even when the text is
        // unchanged.
        start = t;
        inputs.StartChanged();
    }
    void typeEnd(const QString& t)
    {
        end = t;
        inputs.EndChanged();
    }

    // Defaults: range 1 to 10, nothing printed yet, and an upper bound of 500.
    QString start = "1", end = "10", lastPrinted = "0", upper = "500", label;
    bool whole = false, rangeTicked = false;
    int writes = 0;
    RangeInputs inputs;
};

// One case: the last printed number and the boxes before, the action, the boxes expected after,
// and whether the range must end up ticked.
struct Step {
    const char* name;
    QString lastPrinted;
    QString start;
    QString end;
    std::function<void(FakeRange&)> act;
    QString startAfter;
    QString endAfter;
    bool ticked;
};

template <size_t N>
void RunSteps(RangeRules rules, const Step (&steps)[N])
{
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // A fresh fake per step keeps state from leaking between steps. The fields are set after
        // construction, so RangeInputs was built over the defaults.
        FakeRange f(rules);
        f.lastPrinted = s.lastPrinted;
        f.start = s.start;
        f.end = s.end;
        s.act(f);
        EXPECT_EQ(f.start, s.startAfter);
        EXPECT_EQ(f.end, s.endAfter);
        EXPECT_EQ(f.rangeTicked, s.ticked);
    }
}

TEST(RangeInputsTest, PrintingWindowBounds)
{
    // For example, "end typed 600" expects the upper bound 500, and "end cleared" with start 7
    // expects 8. With 100 printed, StartDown from 105 gives 104 and ticks, but from 101, the first
    // unprinted number, it changes nothing and ticks nothing.
    const Step steps[] = {
        {"start typed 0", "0", "5", "10", [](FakeRange& f) { f.typeStart("0"); }, "1", "10", true},
        {"start typed -5", "0", "5", "10", [](FakeRange& f) { f.typeStart("-5"); }, "1", "10", true},
        {"start typed letters", "0", "5", "10", [](FakeRange& f) { f.typeStart("abc"); }, "1", "10", true},
        {"start typed 12ab", "0", "5", "20", [](FakeRange& f) { f.typeStart("12ab"); }, "12ab", "20", true},
        {"end typed 600", "0", "1", "10", [](FakeRange& f) { f.typeEnd("600"); }, "1", "500", true},
        {"end typed 500", "0", "1", "10", [](FakeRange& f) { f.typeEnd("500"); }, "1", "500", true},
        {"end typed 499", "0", "1", "10", [](FakeRange& f) { f.typeEnd("499"); }, "1", "499", true},
        {"end cleared", "0", "7", "10", [](FakeRange& f) { f.typeEnd(""); }, "7", "8", true},
        {"end huge", "0", "1", "10", [](FakeRange& f) { f.typeEnd(QString(30, '9')); }, "1", "500", true},
        // Past what a number can hold: read as no number, like letters.
        {"end beyond numbers", "0", "1", "10", [](FakeRange& f) { f.typeEnd(QString(400, '9')); }, "1", "2", true},
        {"start down at first unprinted", "100", "101", "110", [](FakeRange& f) { f.inputs.StartDown(); }, "101", "110",
         false},
        {"start down below first unprinted", "100", "5", "110", [](FakeRange& f) { f.inputs.StartDown(); }, "5", "110",
         false},
        {"start down", "100", "105", "110", [](FakeRange& f) { f.inputs.StartDown(); }, "104", "110", true},
        {"end down at bound", "100", "101", "102", [](FakeRange& f) { f.inputs.EndDown(); }, "101", "102", false},
        {"end down raises", "100", "101", "90", [](FakeRange& f) { f.inputs.EndDown(); }, "101", "102", true},
        {"start up lowers typed", "0", "700", "710", [](FakeRange& f) { f.inputs.StartUp(); }, "500", "710", true},
        {"start up at upper", "0", "500", "500", [](FakeRange& f) { f.inputs.StartUp(); }, "500", "500", false},
        {"end up", "0", "1", "10", [](FakeRange& f) { f.inputs.EndUp(); }, "1", "11", true},
        {"end up at upper", "0", "1", "500", [](FakeRange& f) { f.inputs.EndUp(); }, "1", "500", false},
    };
    RunSteps(RangeRules::Printing, steps);
}

TEST(RangeInputsTest, ReprintingWindowBounds)
{
    // When reprinting, typing never ticks the range. EndUp stops at the last printed number, so
    // 450 falls back to 300 and 299 reaches it. EndDown keeps the end at least one above the
    // start.
    const Step steps[] = {
        {"typing ticks nothing", "300", "5", "10", [](FakeRange& f) { f.typeEnd("450"); }, "5", "450", false},
        {"typed 600 stops at available", "300", "5", "10", [](FakeRange& f) { f.typeEnd("600"); }, "5", "500", false},
        {"end up stops at last printed", "300", "5", "450", [](FakeRange& f) { f.inputs.EndUp(); }, "5", "300", false},
        {"end up from 299", "300", "5", "299", [](FakeRange& f) { f.inputs.EndUp(); }, "5", "300", true},
        {"start down to 4", "300", "5", "10", [](FakeRange& f) { f.inputs.StartDown(); }, "4", "10", true},
        {"end down stays one above start", "300", "1", "2", [](FakeRange& f) { f.inputs.EndDown(); }, "1", "2", false},
        {"end down below start", "300", "5", "3", [](FakeRange& f) { f.inputs.EndDown(); }, "5", "6", false},
        {"end down", "300", "1", "10", [](FakeRange& f) { f.inputs.EndDown(); }, "1", "9", true},
    };
    RunSteps(RangeRules::Reprinting, steps);
}

TEST(RangeInputsTest, CountLabelFollowsTheBoxes)
{
    // The label is end minus start plus one: 41 to 42 gives 2, 43 to 41 gives -1, and start
    // corrected from 0 to 1 against end 41 gives 41.
    FakeRange f(RangeRules::Printing);
    f.start = "41";
    f.typeEnd("42");
    EXPECT_EQ(f.label, "2 vouchers");
    f.typeEnd("41");  // one voucher: no singular
    EXPECT_EQ(f.label, "1 vouchers");
    f.start = "43";
    // Setting f.start directly runs no handling, so the label has to be recomputed by hand.
    f.inputs.RecomputeLabel();
    EXPECT_EQ(f.label, "-1 vouchers");
    f.typeStart("0");  // corrected to 1, and the label follows
    EXPECT_EQ(f.label, "41 vouchers");
}

// With nothing or one voucher loaded the two end bounds meet: the handling
// must settle instead of writing back and forth.
TEST(RangeInputsTest, EndSettlesWhenTheUpperBoundIsTiny)
{
    // With upper 0 or 1, the end's lower bound (start plus one, 2) lies above the upper bound. The
    // write limits catch the handling bouncing between them, and typing 0 must leave 2.
    for (const char* upper : {"0", "1"}) {
        FakeRange f(RangeRules::Printing);
        f.upper = upper;
        f.typeEnd("5");
        EXPECT_LT(f.writes, 5);
        f.typeEnd("0");
        EXPECT_EQ(f.end, "2");
        EXPECT_LT(f.writes, 10);
    }
}

}  // namespace
}  // namespace lv::test
