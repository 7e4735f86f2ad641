#pragma once
// The extractor's stock: aPins.txt, the record of PINs extracted from it,
// the note of a run under way and the hidden extract files it leaves, kept
// in step by this object alone. Every operation holds the stock folder's
// lock and settles what a stopped run left before it reads a file; the work
// behind them is reached through these operations only.
#include "extract/BulkConversion.h"
#include "extract/ExtractTypes.h"
#include "extract/Extraction.h"
#include "extract/PendingMoves.h"
#include "extract/PrivateFiles.h"
#include "extract/StockPlaces.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace lv::extract {

// What settling a stopped run did, or why it could not.
struct Settlement {
    std::optional<Refusal> failure;  // the stock cannot be used until this is put right
    QString finishedFile;            // an extraction stopped after its PINs were recorded, now published
    qint64 finishedCount = 0;
    QStringList told;       // what else was settled, in sentences for the operator
    QStringList leftAlone;  // hidden extract files another stock may answer for, left as they are
    qint64 soldPins = 0;    // PINs of extractions completed now; they have left the stock
    // "An extraction stopped before it had finished...", and what was told
    // (the files left alone too, unless `withLeftAlone` is false: said once,
    // at the start); empty when nothing was settled.
    QString note(bool withLeftAlone = true) const;
};

class StockLock;

class Stock {
public:
    explicit Stock(ExtractorPlaces places);
    // The stock where the extractor keeps it (see DefaultPlaces).
    static Stock Default() { return Stock(DefaultPlaces()); }

    const ExtractorPlaces& places() const { return places_; }
    // The folder of its stock file.
    QString folder() const;
    // The folders its locks guard: where the stock file and the record lie
    // (the note lies beside the record), links followed, so that every copy
    // of the extractor reaching one of them through a link takes the same lock.
    QStringList lockedFolders() const;
    // Why nothing can be converted or extracted now; see PlacesProblem.
    std::optional<Refusal> problem() const { return PlacesProblem(places_); }

    // Converts the bulk file by its layout's rules, appends the lines to the
    // staging file and renames the bulk file in its folder. Either all of it
    // happens or nothing, even when the program is killed half-way: the staging
    // file is rewritten whole under a temporary name (owner-only) and put in
    // place, and the bulk file renamed, under a note that the next start settles.
    // A bulk file that cannot be renamed (its new name exists) leaves the
    // staging file as it was. Refuses while problem() says the stock cannot be used, an
    // empty or binary file, one without a PIN record, one whose record has fewer
    // than five fields, and one with a line that puts a PIN under a serial other
    // than the one it has in the file, in the stock or among the PINs extracted
    // before (or a serial of a network over another PIN); the refusal names the
    // line, as it names any line that holds a PIN (a run of ten digits) but
    // gives no whole record. A record whose PIN stands already under its serial (in the stock,
    // extracted before, or earlier in the file) is set aside and named in
    // setAsideText; a file of nothing else is refused. The converted file is
    // named by the time its lines were written, or by `when` when given.
    // The bulk file is read through one open file and renamed only while its
    // path still names that file, with the bytes read: a file written to
    // meanwhile (a download or a sync still running) or saved whole in its
    // place is refused, nothing converted. An old name or a note that could
    // not be removed once the lines were stock is said in noteWarning.
    ConversionResult convert(BulkLayout layout, const QString& bulkFile, const QString& business,
                             std::optional<QDateTime> when = std::nullopt) const;
    // Writes `quantity` records of the button's network and the chosen amount,
    // from the start record on, into a new extract file in the dated folder,
    // records their PINs as extracted, and leaves every other line in the
    // staging file. When fewer than `quantity` such PINs are there, when none
    // is, or when a file cannot be written, it refuses and changes nothing. A
    // PIN already recorded, under its serial or under another, is never written
    // again, nor a PIN twice in one file. An existing extract file is never
    // replaced: the new one takes the first free name with " (2)", " (3)"...
    // A run killed at any step leaves each PIN in the stock or in one extract
    // file once the next run (or settle) has settled its note; one
    // copy of the extractor works on a stock at a time.
    ExtractResult extract(const ExtractRequest& request) const;
    // Settles what a stopped run left, at the extractor's start; nothing to
    // do while another copy holds the lock (that copy settles), and a
    // failure, touching nothing, while problem() says the stock cannot be used.
    Settlement settleOnStart() const;

private:
    // Locks the stock and settles it, refusing on its problem or `check`
    // first; remembers where it is (before a conversion that may start it,
    // too) and does `work` with the lock. What was settled is told whether
    // `work` refuses or not.
    template <class Result, class Work>
    Result underLock(std::optional<Refusal> check, bool mayStart, Work work) const;

    // Finishes or undoes what a stopped run left written down, then removes the
    // hidden temporary files runs left beside the stock. A note that cannot be
    // read is settled from the files themselves: an extract file left under its
    // hidden name in a dated extract folder is published when the record holds
    // its PINs and taken back (its PINs stay in the stock) when it does not, and
    // a bulk file left under two names keeps the one that says whether its lines
    // are in the stock. The same is done for hidden extract files that no note
    // answers for (a note deleted by hand) but this stock's record does; one
    // that neither names is another stock's and stays. A record whose last line
    // was cut gets its end back. When an extraction was completed, the stock is
    // rewritten without the PINs it sold. Done under `lock`, before the stock
    // or the record is read.
    Settlement settle(const StockLock& lock) const;
    // convert()'s and extract()'s work on the stock settled under `lock`.
    ConversionResult convertSettled(const StockLock& lock, BulkLayout layout, const QString& bulkFile,
                                    const QString& business, std::optional<QDateTime> when) const;
    ExtractResult extractSettled(const StockLock& lock, const ExtractRequest& request) const;

    ExtractorPlaces places_;
};

// The locks of one stock's folders (Stock::lockedFolders), held while it
// lives: the proof the work that takes it asks for, that no other copy of
// the extractor works on the stock meanwhile. Only the stock takes one, for
// as long as one of its operations runs.
class StockLock {
public:
    StockLock(const StockLock&) = delete;
    StockLock& operator=(const StockLock&) = delete;
    // The places of the stock whose folders are locked.
    const ExtractorPlaces& places() const { return stock_.places(); }
    bool locks(const Stock& stock) const { return &stock == &stock_; }

private:
    friend class Stock;
    explicit StockLock(const Stock& stock) : stock_(stock), locks_(stock.lockedFolders()) {}
    bool held() const { return locks_.held(); }
    const QString& error() const { return locks_.error(); }

    const Stock& stock_;
    FolderLocks locks_;
};

}  // namespace lv::extract
