#pragma once
// The checks a load run of either loading window makes before anything is
// written, and the texts the run shows.
#include "platform/Refusal.h"

#include <QString>
#include <optional>

namespace lv {

inline const QString kPathPlaceholder = QStringLiteral("Select destination path name...");

// What the window's controls hold when "Load PINs" is clicked.
struct LoadInputs {
    bool animationVisible = true;  // hidden once a run has completed
    QString path;                  // Text1
    bool networkChosen = false;
    QString index;           // Text2
    bool loadAll = true;     // Check1
    bool loadRange = false;  // Check2
    QString from;            // TextF
    QString to;              // TextT
};

// The fields a refusal of a load run names: Refresh, the file (its picker),
// the batch index, the end of the range and the mode (LOAD ALL/LOAD RANGE).
enum class LoadField { None, Refresh, File, Index, RangeEnd, Mode };
using LoadRefusal = Refusal<LoadField>;

// The first input check that refuses, in the order the run makes them.
std::optional<LoadRefusal> FirstLoadRefusal(const LoadInputs& in);

QString IndexInUseText(const QString& index);
// The index names a batch of a print run not yet settled.
QString IndexOfOpenRunText(const QString& index);
QString UnprintedStockText(const QString& network);
inline const QString kLoadConfirmText = QStringLiteral("Are you sure you want to Load PINs from selected file?");
// The completion message; `net` as the window shows it (9MOBILE, not ETISALAT).
QString LoadCompletionText(const QString& net, qint64 unitsLoaded, const QString& loaddenom);

}  // namespace lv
