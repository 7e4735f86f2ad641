#pragma once
// Cutting PINs out of the staging file into an extract file in one network's
// loading layout (ExtractFileLine), so the loading windows can read it back.
#include "extract/ExtractFileLine.h"
#include "extract/ExtractTypes.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace lv::extract {

// Each word's first letter in capitals, its others in lower case; blanks at
// the ends removed.
QString ProperCase(const QString& text);
// "Corner Shop_MTN100_50PCS.txt": business, network, denomination, count.
QString ExtractFileName(const QString& business, const QString& network, const QString& denomination, qint64 count);
// "Extract-14.12.2026".
QString ExtractFolderName(QDate day);

// The window's inputs as typed; see CheckExtractInputs.
struct ExtractInputs {
    bool direct = false;   // "Direct" mode: convert the picked file first
    QString path;          // Text1
    QString denomination;  // Combo1 ("" when nothing is chosen)
    QString quantity;      // Combo2
    QString business;      // Text2
    QString start;         // Text3
};
// The window's checks in their order; the refusal names the control to focus.
std::optional<Refusal> CheckExtractInputs(const ExtractInputs& inputs);

struct ExtractRequest {
    ExtractNetwork network = ExtractNetwork::Mtn;
    QString selectedNetwork = QStringLiteral("MTN");  // the network option; the MTN button needs "MTN"
    QString denomination;                             // as chosen; names the file and picks the records
    qint64 quantity = 0;
    QString business;
    qint64 start = 0;  // 0 and 1 both mean the first record
    QDate today = QDate::currentDate();
};

struct ExtractResult {
    std::optional<Refusal> refusal;  // set when nothing was changed
    qint64 written = 0;              // PINs in the extract file
    QString file;                    // the extract file
    qint64 keptUnsellable = 0;       // stock record lines no Extract button sells as they stand; kept
    qint64 firstUnsellableLine = 0;  // the first of them, by its line in the stock
    QString firstUnsellableWhy;      // and why (RecordProblem)
    qint64 droppedExtracted = 0;     // staging lines of PINs extracted before this run; removed
    qint64 droppedRepeated = 0;      // staging lines repeating a PIN written by this run; removed
    qint64 droppedClashing = 0;      // staging lines whose PIN was extracted under another serial (or whose
                                     // serial was, in its network, with another PIN); removed
    std::vector<qint64> heldBack;    // stock lines whose serial an older record line holds with another PIN; kept
    QString stagingWarning;          // the extract is whole, but the stock could not be rewritten
    QString noteWarning;             // the extract is whole, but its note could not be removed
    QString settled;                 // an earlier run, stopped half-way, that this one settled (also on a refusal)
    // The success message: the count, the file and any of the notes above.
    QString message() const;
    // How many stock lines no button sells, the first of them and why, and
    // that they stay.
    QString unsellableText() const;
    // Which stock lines were held back and why; empty when none were.
    QString heldBackText() const;
};

// The request's own checks, made before the stock is locked.
std::optional<Refusal> CheckExtractRequest(const ExtractorPlaces& places, const ExtractRequest& request);

}  // namespace lv::extract
