#pragma once
// What the extractor's core gives back when it cannot go on.
#include "platform/Interaction.h"

#include <QString>

namespace lv::extract {

// A check the operator can fix (exclamation icon) or a failure (critical
// icon); `focus` names the control that gets the focus, if any.
struct Refusal {
    QString text;
    MsgIcon icon = MsgIcon::Exclamation;
    QString focus;
};

// Where the extractor keeps its files.
struct ExtractorPlaces {
    QString staging;     // aPins.txt: the stock of PINs not yet extracted
    QString work;        // mPins.txt: the records of the last extraction
    QString extracted;   // aPins.extracted: the PINs already written to an extract file
    QString baseFolder;  // the dated extract folders are made in here
};

inline Refusal Failure(const QString& text) { return Refusal{text, MsgIcon::Critical, {}}; }

}  // namespace lv::extract
