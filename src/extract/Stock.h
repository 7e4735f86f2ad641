#pragma once
// The extractor's stock: aPins.txt, the record of PINs extracted from it,
// the note of a run under way and the hidden extract files it leaves, kept
// in step by this object alone. Every operation holds the stock folder's
// lock and settles what a stopped run left before it reads a file.
#include "extract/BulkConversion.h"
#include "extract/ExtractTypes.h"
#include "extract/Extraction.h"
#include "extract/HandOff.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace lv::extract {

class Stock {
public:
    explicit Stock(ExtractorPlaces places);
    // The stock where the extractor keeps it (see DefaultPlaces).
    static Stock Default() { return Stock(DefaultPlaces()); }

    const ExtractorPlaces& places() const { return places_; }
    // The folder its lock guards.
    QString folder() const;
    // Why nothing can be converted or extracted now; see PlacesProblem.
    std::optional<Refusal> problem() const { return PlacesProblem(places_); }

    // See ConvertBulkFile.
    ConversionResult convert(BulkLayout layout, const QString& bulkFile, const QString& business,
                             std::optional<QDateTime> when = std::nullopt) const;
    // See ExtractPins.
    ExtractResult extract(const ExtractRequest& request) const;
    // Settles what a stopped run left, at the extractor's start; nothing to
    // do while another copy holds the lock (that copy settles).
    Settlement settleOnStart() const;
    // The same with the lock held already by the caller.
    Settlement settle() const;

private:
    ExtractorPlaces places_;
};

}  // namespace lv::extract
