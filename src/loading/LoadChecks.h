#pragma once
// The checks a load run of either loading window makes before anything is
// written, and the texts the run shows.
#include <QString>
#include <optional>

namespace lv {

inline const QString kPathPlaceholder = QStringLiteral("Select destination path name...");

// What the window's controls hold when "Load PINs" is clicked.
struct LoadInputs {
    QString caption;               // the window's caption, the title of some refusals
    bool animationVisible = true;  // hidden once a run has completed
    QString path;                  // Text1
    bool networkChosen = false;
    QString index;                 // Text2
    bool loadAll = true;           // Check1
    bool loadRange = false;        // Check2
    QString from;                  // TextF
    QString to;                    // TextT
};

enum class LoadCheck { NeedsRefresh, NoFile, NoNetwork, NoIndex, BadRange, BadFormat, NoMode };

struct LoadRefusal {
    LoadCheck check;
    QString message;
    QString title;
};

// The first input check that refuses, in the order the run makes them.
std::optional<LoadRefusal> FirstLoadRefusal(const LoadInputs& in);

QString IndexInUseText(const QString& index);
QString UnprintedStockText(const QString& network);
inline const QString kLoadConfirmText = QStringLiteral("Are you sure you want to Load PINs from selected file?");
// The completion message; `net` as the window shows it (9MOBILE, not ETISALAT).
QString LoadCompletionText(const QString& net, qint64 unitsLoaded, const QString& loaddenom);

}  // namespace lv
