#pragma once
// The checks of a 17-digit load run before anything is written, and the texts
// the run shows.
#include <QString>
#include <optional>

namespace lv {

inline const QString kNewPinCaption = QStringLiteral("PIN Loading Window - 17 Digits MTN");
inline const QString kPathPlaceholder = QStringLiteral("Select destination path name...");

// What the window's controls hold when "Load PINs" is clicked.
struct NewPinInputs {
    bool animationVisible = true;  // hidden once a run has completed
    QString path;                  // Text1
    bool networkChosen = false;
    QString index;                 // Text2
    bool loadAll = true;           // Check1
    bool loadRange = false;        // Check2
    QString from;                  // TextF
    QString to;                    // TextT
};

enum class NewPinCheck { NeedsRefresh, NoFile, NoNetwork, NoIndex, BadRange, BadFormat, NoMode };

struct NewPinRefusal {
    NewPinCheck check;
    QString message;
    QString title;
};

// The first input check that refuses, in the order the run makes them.
std::optional<NewPinRefusal> FirstNewPinRefusal(const NewPinInputs& in);

QString NewPinIndexInUseText(const QString& index);
QString NewPinStockText(const QString& network);
inline const QString kNewPinConfirmText = QStringLiteral("Are you sure you want to Load PINs from selected file?");
// The completion message; `net` as the window shows it (9MOBILE, not ETISALAT).
QString NewPinCompletionText(const QString& net, qint64 unitsLoaded, const QString& loaddenom);

}  // namespace lv
