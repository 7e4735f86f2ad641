#pragma once
// Finding, among the PINs extracted before, the stock and a bulk file being
// converted, a line of the bulk file that would put one PIN under two serials
// (or one serial over two PINs), so that it is refused before it is stock.
// The same PIN under the same serial again is the same voucher: no clash.
#include "extract/ExtractedRecord.h"

#include <QByteArrayView>
#include <optional>
#include <vector>

namespace lv::extract {

enum class PinSource : quint8 { Extracted, Stock, Bulk };

struct PinClash {
    qint64 line = 0;                         // the bulk file's line
    bool samePin = true;                     // else: the same serial with another PIN
    PinSource other = PinSource::Extracted;  // where the PIN or serial stands before it
    qint64 otherLine = 0;                    // that file's line
};

class RepeatedPins {
public:
    // Adds one line of a source: its serial and its PIN's digest (nothing for
    // a record line that only kept the serial). Lines of one source come in
    // their order; the sources in the order of the enum.
    void add(PinSource source, qint64 line, QByteArrayView serial, std::optional<PinDigest> pin);
    // Room for `lines` lines, so that a large file is not copied as it grows.
    void reserve(qint64 lines) { entries_.reserve(static_cast<size_t>(lines)); }
    // The clash of the bulk file's lowest line, against what stands before it
    // (what was extracted, then the stock, then the bulk file's earlier
    // lines); nothing when there is none.
    std::optional<PinClash> firstClash();

    struct Entry {
        PinDigest pin;
        quint64 serial;
        quint32 line;
        PinSource source;
        bool hasPin;
    };

private:
    std::vector<Entry> entries_;
};

}  // namespace lv::extract
