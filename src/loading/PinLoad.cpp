#include "loading/PinLoad.h"

#include "loading/PinParsing.h"
#include "vouchers/VoucherSchema.h"

namespace lv {

QString NetworkCodeOf(const QString& choice)
{
    return choice == QLatin1String("9MOBILE") ? QStringLiteral("ETISALAT") : choice;
}

QString NetworkChoiceOf(const QString& code)
{
    return code == QLatin1String("ETISALAT") ? QStringLiteral("9MOBILE") : code;
}

bool IndexInUse(Database& db, const QString& typedIndex)
{
    // Spelt as the expression index LoadedPin_index_trim is, so the engine uses it.
    return !db.query(QStringLiteral("SELECT 1 FROM LoadedPin WHERE lower(trim(indexrt)) = lower(trim(?)) LIMIT 1"),
                     {typedIndex})
                .empty();
}

bool HasUnprintedStock(Database& db, const QString& network)
{
    return !db.query(QStringLiteral("SELECT 1 FROM LoadedPin WHERE tnetwork = ? AND pstatus = ? LIMIT 1"),
                     {network, stored::kUnused})
                .empty();
}

qint64 LoadPinFile(Database& db, PinFile& file, const PinLoadRequest& request, qint64& loadcount, QString& loaddenom)
{
    const QString& network = request.batch.network;
    const bool byItem = ReadsByItem(network);
    const bool stopAtRefusal = request.range && byItem;

    Transaction tx(db);
    loadcount = 0;
    try {
        MarkNetworkOlder(db, network);
    } catch (const DbError&) {
        if (request.range || !byItem) throw;
    }

    VoucherPacker packer(db);
    packer.BeginLoadBatch(request.batch, request.tables);
    std::optional<DbError> stop;
    while (!stop && !file.AtEnd()) {
        const QString unit = byItem ? file.ReadMtnItem() : file.ReadPinLine();
        const auto voucher = ParseUnit(network, unit, loaddenom);
        if (!voucher) continue;
        ++loadcount;
        if (request.range && (loadcount < request.from || loadcount > request.to)) continue;
        try {
            packer.PackVoucher(*voucher, loadcount);
        } catch (const DbError& e) {
            if (stopAtRefusal) stop = e;
        }
    }
    try {
        packer.FinishLoadBatch();
    } catch (const DbError& e) {
        if (stopAtRefusal && !stop) stop = e;
    }

    const qint64 stored = packer.stored();
    // Nothing stored: the earlier batches keep their recency too.
    if (stored > 0) tx.commit();
    if (stop) throw *stop;
    return stored;
}

}  // namespace lv
