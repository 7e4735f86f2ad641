#pragma once
// What the extractor writes down before PINs move from one of its files to
// another, so that a run stopped half-way (killed, a power cut) is finished
// or undone when the extractor next starts: aPins.pending, beside the record
// of extracted PINs. At every moment each PIN is in the stock or in one
// extract file, or this note says which of the two it ends in.
#include "extract/ExtractTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace lv::extract {

class StockLock;

// An extraction. Its records wait in `temp`, a hidden file in the dated
// folder whose name carries the run's `mark`. Once `lines` stand in the
// record of extracted PINs from byte `recordSize` on, they are extracted and
// `temp` becomes the extract file `target` (or the first free name after
// it); until then they are stock.
struct PendingExtraction {
    QString temp;
    QString target;
    qint64 recordSize = 0;
    QByteArray lines;  // RecordLine of each PIN written, with the mark, in order
    qint64 count = 0;
    QByteArray mark;  // empty in a note written before runs were marked
    friend bool operator==(const PendingExtraction&, const PendingExtraction&) = default;
};

// The hidden name an extraction's file waits under in the dated folder
// `folder`: ".larkvane-run-" and the run's mark.
QString HiddenExtractPath(const QString& folder, QByteArrayView mark);
// The mark a hidden extract file's name carries; empty for a name of the
// kind written before runs were marked (".larkvane-" and six letters or
// digits); nothing for any other name.
std::optional<QByteArray> HiddenExtractMark(const QString& fileName);

// The program's own hidden extract files (regular files of this account,
// never reached through a link) in the dated folders ("Extract-...") of the
// extract folder `baseFolder`.
QStringList HiddenExtractFiles(const QString& baseFolder);

// A conversion. Once the staging file is the one written (its device and
// inode), the bulk file's lines are stock and the file is called `renamed`;
// until then the bulk file keeps its name `bulk` and its lines.
struct PendingConversion {
    QString bulk;
    QString renamed;
    quint64 stagingDevice = 0;
    quint64 stagingInode = 0;
    friend bool operator==(const PendingConversion&, const PendingConversion&) = default;
};

// aPins.pending beside the record of extracted PINs.
QString PendingFile(const ExtractorPlaces& places);

using PendingWork = std::variant<PendingExtraction, PendingConversion>;
// What a note that cannot be read whole still names, in lines it holds
// whole (a line cut short would name another file).
struct SalvagedNote {
    QString temp, target, bulk, renamed;
};
// The note at `path`; nothing with why in `error` when it cannot be read
// whole, and what it still names in `salvaged` either way.
std::optional<PendingWork> ReadPending(const QString& path, QString& error, SalvagedNote& salvaged);

// Writes the note whole and durably, as ReadPending reads it back (a note
// of a run from before marks as that version wrote it); false with the
// system's text in `error`. The one writer and reader of the note's layout.
[[nodiscard]] bool WritePending(const QString& path, const PendingExtraction& work, QString& error);
[[nodiscard]] bool WritePending(const QString& path, const PendingConversion& work, QString& error);
// Removes the note; a missing note is removed already.
[[nodiscard]] bool RemovePending(const QString& path, QString& error);

// Two files hold the same bytes: a file and its copy (a hard link split by a
// copy that did not keep links).
bool SameBytes(const QString& a, const QString& b);
// Removes the file and syncs its folder; a missing file is removed already.
[[nodiscard]] bool RemoveSynced(const QString& path, QString& error);

// Gives the finished file `temp` the name `target`, or "<name> (2).txt",
// " (3)"... when that is taken; never replaces a file. A name that already
// holds `temp` (a stop between the two steps of a move, also once a copy has
// split the two names into two files) counts as done, and `temp` goes. The
// name given, or nothing with `error`.
std::optional<QString> PublishExtract(const QString& temp, const QString& target, QString& error);

// Leaves the file now at `from` under the name `to` only: a second name of
// the same file (or a copy of it with the same bytes) goes, a file only at
// `from` moves. A different file at `to` is left alone. False with the
// system's text in `error`.
[[nodiscard]] bool KeepOnlyUnder(const QString& from, const QString& to, QString& error);

// Takes an extraction of the stock `lock` holds back after it failed: the
// record is cut back, the hidden file goes and the note with it. False, with
// the file that could not be changed and why in `error`, when a step failed;
// the note then stays and the next start takes it back.
bool UndoExtraction(const StockLock& lock, const PendingExtraction& work, QString& error);

}  // namespace lv::extract
