#pragma once
// The re-print command's input checks and the paper types' unit rules.
#include <QString>

namespace lv::reprint {

// What the operator chose, as the window's controls read.
struct ReprintChoice {
    QString paperType;      // Combo2
    QString batch;          // Combo1
    bool reprintAll = false;  // Check1
    bool printRange = false;  // Check2
    QString fromText;       // TextF
    QString toText;         // TextT
    QString lastPrintedText;  // Text1
};

// Where the focus goes after a refusal.
enum class CheckFocus { None, PaperList, BatchBox, RangeEnd };

struct CheckResult {
    bool passed = true;
    QString message;  // shown with the exclamation icon
    CheckFocus focus = CheckFocus::None;
};

// The first check or unit rule the choice breaks, or a pass.
CheckResult CheckReprintChoice(const ReprintChoice& choice);

// The range's quantity: To - From + 1 by the leading-number rule.
double RangeQuantity(const QString& fromText, const QString& toText);

}  // namespace lv::reprint
