#include "loading/FileSeems.h"

#include "loading/PinParsing.h"
#include "loading/PinReading.h"
#include "vouchers/Networks.h"

#include <algorithm>
#include <vector>

namespace lv {

namespace {

// Enough lines to tell a layout, few enough to cost nothing beside a load.
constexpr int kLinesLookedAt = 500;

}  // namespace

QStringList FileSeemsOf(PinFile& file, const QString& chosen, const QStringList& candidates, int mtnPinDigits)
{
    std::vector<std::pair<QString, int>> taken;
    int best = 0;
    for (const QString& network : candidates) {
        if (network == chosen) continue;
        if (!file.Rewind()) return {};
        const bool byItem = ReadsByItem(network);
        QString unit, denom;
        int read = 0, fits = 0;
        // An MTN line is read item by item: it is counted once, taken when one of its items is.
        bool lineFits = false, lineBlank = true;
        while (read < kLinesLookedAt && !file.AtEnd()) {
            if (byItem)
                file.ReadMtnItem(unit);
            else
                file.ReadPinLine(unit);
            const bool voucher = network == QLatin1String("MTN")
                                     ? ParseMtnLine(unit, denom, nullptr, mtnPinDigits).has_value()
                                     : ParseUnit(network, unit, denom).has_value();
            lineFits = lineFits || voucher;
            lineBlank = lineBlank && IsBlankUnit(unit);
            if (byItem && !file.ItemEndedLine()) continue;
            if (!lineBlank) {
                ++read;
                fits += lineFits ? 1 : 0;
            }
            lineFits = false;
            lineBlank = true;
        }
        if (fits * 2 < read || fits == 0) continue;
        taken.emplace_back(network, fits);
        best = std::max(best, fits);
    }
    QStringList names;
    for (const auto& [network, fits] : taken)
        if (fits == best) names << NetworkDisplayName(network);
    return names;
}

}  // namespace lv
