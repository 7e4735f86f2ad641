#pragma once
// What the extractor's core gives back when it cannot go on.
#include "platform/Interaction.h"
#include "platform/Refusal.h"

#include <QString>

namespace lv::extract {

// The fields a refusal of the extractor names: the bulk file (its picker),
// the denomination, the quantity, the business name and the start.
enum class ExtractField { None, BulkFile, Denomination, Quantity, Business, Start };
// A check the operator can fix (exclamation icon) or a failure (critical icon).
using Refusal = lv::Refusal<ExtractField>;

// Where the extractor keeps its files.
struct ExtractorPlaces {
    QString staging;     // aPins.txt: the stock of PINs not yet extracted
    QString work;        // mPins.txt: the records of the last extraction
    QString extracted;   // aPins.extracted: the PINs already written to an extract file
    QString baseFolder;  // the dated extract folders are made in here
    // ExtractFolder was given in the settings: never made when it is not
    // there (a drive not mounted). The default one, and places given
    // otherwise, are made.
    bool baseGiven = false;
    QString problem;     // why the stock cannot be used here; empty when it can
    // The folder the settings chose, links not followed: remembered as the
    // stock's place (DefaultPlaces); empty for places given otherwise, which
    // are not remembered.
    QString keptFolder;
    QString movedFrom;  // the folder the stock was remembered in, when its files were moved here since
};

inline Refusal Failure(const QString& text) { return Refusal{text, MsgIcon::Critical}; }

}  // namespace lv::extract
