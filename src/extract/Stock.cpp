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

}  // namespace

template <class Result, class Work>
Result Stock::underLock(std::optional<Refusal> check, bool mayStart, Work work) const
{
    if (auto r = problem()) return refused<Result>(*r, {});
    if (check) return refused<Result>(*check, {});
    const StockLock lock(*this);
    if (!lock.held()) return refused<Result>(Failure(lock.error()), {});
    const Settlement settled = settle(lock);
    // Files left alone were told at the start: each button does not say it again.
    if (settled.failure) return refused<Result>(*settled.failure, settled.note(false));
    const KeptPlace before = KeepStockPlace(places_, mayStart);
    if (before.refusal) return refused<Result>(*before.refusal, joined(settled.note(false), before.told));
    Result result = work(lock);
    result.settled = joined(settled.note(false), before.told + KeepStockPlace(places_, false).told);
    return result;
}

ConversionResult Stock::convert(BulkLayout layout, const QString& bulkFile, const QString& business,
                                std::optional<QDateTime> when) const
{
    std::optional<Refusal> check;
    if (auto problem = NameProblem(business, QStringLiteral("business name")))
        check = Refusal{*problem, MsgIcon::Exclamation, ExtractField::Business};
    return underLock<ConversionResult>(check, true, [&](const StockLock& lock) {
        return convertSettled(lock, layout, bulkFile, business, when);
    });
}

ExtractResult Stock::extract(const ExtractRequest& request) const
{
    return underLock<ExtractResult>(CheckExtractRequest(places_, request), false,
                                    [&](const StockLock& lock) { return extractSettled(lock, request); });
}

Settlement Stock::settleOnStart() const
{
    // A stock that cannot be used is not settled either: an older copy's
    // notes would act on the files of the stock it is behind.
    if (auto r = problem()) {
        Settlement refused;
        refused.failure = *r;
        return refused;
    }
    const StockLock lock(*this);
    if (!lock.held()) return {};
    Settlement settled = settle(lock);
    if (!settled.failure) settled.told << KeepStockPlace(places_, false).told;
    return settled;
}

}  // namespace lv::extract
