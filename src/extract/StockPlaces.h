#pragma once
// Where the extractor keeps its stock: one folder, remembered in the settings
// file once the stock exists, so that a changed setting or a drive not
// mounted never starts a second, empty stock.
#include "extract/ExtractTypes.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace lv::extract {

// The stock, the record of extracted PINs and the note live in one folder:
// the setting StockFolder when the shop gave one (a full path to a folder
// that exists: a relative or missing one is refused, never made); else the
// folder the extractor remembers its stock in (StockKeptAt, which it writes
// itself); else the folder the extractor first used, known by its files (the
// program's folder before the extract folder); else, on the first use, the
// program's folder when it can be written and the extract folder when it
// cannot. The program's folder here is the shop's folder (ShopFolder), which
// a shared install keeps apart from the program's files. The places carry a
// problem, naming both folders and what to do, when the remembered stock is
// elsewhere (unless its files were moved here and none stand there any more:
// the move is taken), when the remembered folder is missing or lacks the
// stock file it had (a drive not mounted), and when stock files stand in any
// other place the stock may have lived (the shop's and the program's folders,
// the extract folder, the default extract folder): the stock is never started
// again elsewhere. Stock files reached through a link are worked on where
// they lie.
ExtractorPlaces DefaultPlaces();
// Why nothing can be converted or extracted now: the places' problem, the
// remembered stock as it stands now (a drive unmounted since the start), or
// a stock folder that is there but cannot be written (named); nothing when
// the stock can be used.
std::optional<Refusal> PlacesProblem(const ExtractorPlaces& places);

// What remembering the stock's place did, in sentences for the operator.
struct KeptPlace {
    std::optional<Refusal> refusal;  // a new stock whose place cannot be remembered is not started
    QStringList told;                // a move taken, or a place that could not be remembered
};
// Remembers where the stock is, when its places are the remembered ones: the
// record once there is one, else aPins.txt, else (for a stock about to be
// started, `starting`) the folder itself. A stock moved here is remembered
// here, and the work file left in the old folder (the last extraction's
// PINs in clear) goes. Refuses only a stock about to be started whose place
// cannot be remembered; any other failure is told, and tried again next time.
KeptPlace KeepStockPlace(const ExtractorPlaces& places, bool starting);

}  // namespace lv::extract
