#pragma once
// The checks a load run of either loading window makes before anything is
// written, and the texts the run shows.
#include "platform/Refusal.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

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
// A line of the file a load passed over as no voucher, and why in words a
// shop can act on ("its PIN has 16 digits, where 9MOBILE PINs have 15").
struct PassedOverLine {
    qint64 line = 0;  // counted from 1 as an editor counts the file's lines
    QString why;
};
// How many lines passed over a load names.
inline constexpr int kNamedPassedOver = 3;

// What one load counted. Each load has its own, from nothing: no count or
// denomination of an earlier load (or another window) shows through.
struct LoadTally {
    qint64 loadcount = 0;      // units that fit the layout: the file's vouchers, as a range counts them
    qint64 inRange = 0;        // of those, the ones the load was to store (in LOAD RANGE, those in range)
    qint64 packed = 0;         // vouchers handed to the tables: in range and not loaded before
    qint64 stored = 0;         // vouchers stored in every table
    qint64 passedOver = 0;     // lines holding more than blanks that fit no layout, and vouchers refused
    qint64 alreadyLoaded = 0;  // lines passed over as loaded before (or repeating an earlier line)
    QString loaddenom;         // the denomination of the last voucher handed to the tables; empty when none
    // The batches that hold (or, printed and flushed, held) what was passed
    // over as loaded before: none, one, or the first two of several; and
    // whether the one no longer holds any voucher.
    QStringList holders;
    bool holderFlushed = false;
    // The first lines passed over as no voucher (up to kNamedPassedOver).
    std::vector<PassedOverLine> firstPassedOver;
    // Of the vouchers passed over as loaded before: those whose PIN was, and
    // those whose serial alone was (their PIN is new).
    qint64 loadedBeforeByPin = 0;
    qint64 loadedBeforeBySerial = 0;
    // When no line fits the network chosen: the networks (as the window
    // names them) whose PINs the file's lines seem to hold; none when none
    // does.
    QStringList seemsOf;
};

// The completion message; `net` as the window shows it (9MOBILE, not
// ETISALAT). The lines passed over close it, those that fit no layout and
// those loaded before apart, so the operator can compare the message with
// the file.
QString LoadCompletionText(const QString& net, qint64 unitsLoaded, const QString& loaddenom, qint64 passedOver,
                           qint64 alreadyLoaded, const std::vector<PassedOverLine>& named = {});
// "Lines passed over: 2", then each line named, one a line, and how many
// more there are.
QString PassedOverText(qint64 passedOver, const std::vector<PassedOverLine>& named);
// Said instead of the completion when a load stored nothing, with why: no
// unit of the file fits the network's layout (naming the first lines and
// whose PINs they seem to be), none of its vouchers is in the range
// (`range` set, from..to), every one was loaded before (by its PIN or by its
// serial, naming the batch that holds them where one does), or the database
// refused every one.
QString NothingLoadedText(const QString& net, const LoadTally& tally, bool range, qint64 from, qint64 to);

}  // namespace lv
