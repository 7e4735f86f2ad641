#include "extract/Stock.h"

#include "extract/PrivateFiles.h"

#include <QFileInfo>

namespace lv::extract {

Stock::Stock(ExtractorPlaces places) : places_(std::move(places))
{
    // A conversion keeps its note and record beside the stock when no record was named.
    if (places_.extracted.isEmpty()) places_.extracted = folder() + QStringLiteral("/aPins.extracted");
}

QString Stock::folder() const { return QFileInfo(places_.staging).absolutePath(); }

QStringList Stock::lockedFolders() const
{
    QStringList folders;
    for (const QString& file : {places_.staging, places_.extracted}) {
        const QFileInfo info(file);
        // The folder the file itself lies in; a file not made yet lies where its name does.
        const QString target = info.canonicalFilePath();
        const QString folder = !target.isEmpty() ? QFileInfo(target).absolutePath() : info.absolutePath();
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        folders << (canonical.isEmpty() ? folder : canonical);
    }
    return folders;
}

namespace {

template <class Result>
Result refused(Refusal refusal, const QString& settled)
{
    Result result;
    result.refusal = std::move(refusal);
    result.settled = settled;
    return result;
}

QString joined(QString text, const QStringList& more)
{
    for (const QString& m : more) text += (text.isEmpty() ? QString() : QStringLiteral("\r\n\r\n")) + m;
    return text;
}

// Refuses on the stock's problem or `check`, else locks the stock, settles
// it, remembers where it is (before a conversion that may start it, too)
// and does `work`. What was settled is told whether `work` refuses or not.
template <class Result, class Work>
Result underLock(const Stock& stock, std::optional<Refusal> check, bool mayStart, Work work)
{
    if (auto r = stock.problem()) return refused<Result>(*r, {});
    if (check) return refused<Result>(*check, {});
    FolderLocks lock(stock.lockedFolders());
    if (!lock.held()) return refused<Result>(Failure(lock.error()), {});
    const Settlement settled = stock.settle();
    // Files left alone were told at the start: each button does not say it again.
    if (settled.failure) return refused<Result>(*settled.failure, settled.note(false));
    const KeptPlace before = KeepStockPlace(stock.places(), mayStart);
    if (before.refusal) return refused<Result>(*before.refusal, joined(settled.note(false), before.told));
    Result result = work();
    result.settled = joined(settled.note(false), before.told + KeepStockPlace(stock.places(), false).told);
    return result;
}

}  // namespace

ConversionResult Stock::convert(BulkLayout layout, const QString& bulkFile, const QString& business,
                                std::optional<QDateTime> when) const
{
    std::optional<Refusal> check;
    if (auto problem = NameProblem(business, QStringLiteral("business name")))
        check = Refusal{*problem, MsgIcon::Exclamation, ExtractField::Business};
    return underLock<ConversionResult>(*this, check, true, [&] {
        return ConvertIntoSettledStock({layout, bulkFile, business, places_}, when);
    });
}

ExtractResult Stock::extract(const ExtractRequest& request) const
{
    return underLock<ExtractResult>(*this, CheckExtractRequest(places_, request), false,
                                    [&] { return ExtractFromSettledStock(places_, request); });
}

Settlement Stock::settleOnStart() const
{
    FolderLocks lock(lockedFolders());
    if (!lock.held()) return {};
    Settlement settled = settle();
    if (!settled.failure) settled.told << KeepStockPlace(places_, false).told;
    return settled;
}

}  // namespace lv::extract
