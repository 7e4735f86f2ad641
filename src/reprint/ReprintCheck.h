#pragma once
// The re-print command's input checks, and the paper types' unit rules as the
// re-printing window counts a range (printing/PaperTypes.h).
#include "platform/Refusal.h"

#include <QString>
#include <optional>

namespace lv::reprint {

// What the operator chose, as the window's controls read.
struct ReprintChoice {
    QString paperType;        // Combo2
    QString batch;            // Combo1
    bool reprintAll = false;  // Check1
    bool printRange = false;  // Check2
    QString fromText;         // TextF
    QString toText;           // TextT
    QString lastPrintedText;  // the batch's highest printed running number
};

// The fields a refusal of the re-print command names: the paper type
// (Combo2), the batch (Combo1) and the end of the range (TextT).
enum class ReprintField { None, PaperType, Batch, RangeEnd };
using Refusal = lv::Refusal<ReprintField>;

// The first check or unit rule the choice breaks; nothing when it passes.
std::optional<Refusal> CheckReprintChoice(const ReprintChoice& choice);

// The range's quantity: To - From + 1 by the leading-number rule, not rounded.
double RangeQuantity(const QString& fromText, const QString& toText);

}  // namespace lv::reprint
