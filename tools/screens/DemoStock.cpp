/*
 * Builds demo voucher stock by writing PIN-file text in each network's layout and loading it
 * through the same loaders the loading windows use. line formats one record: its serial comes from
 * the batch and line number, and its PIN digits come from a generator. DemoPinFile seeds that
 * generator from the network and batch only, so the same arguments give the same text.
 * LoadDemoBatch writes that text to disk and then picks the loader by network.
 */
#include "DemoStock.h"

#include "loading/NewPinLoader.h"
#include "loading/PinLoad.h"
#include "loading/PinReading.h"
#include "platform/DateText.h"

#include <QDate>
#include <QFile>
#include <QRandomGenerator>
#include <stdexcept>

namespace lv::screens {

namespace {

// Each character is one draw of 0–9 from the shared generator, so the order of calls decides which
// digits each field gets.
QString digits(QRandomGenerator& random, int length)
{
    QString s;
    for (int i = 0; i < length; ++i) s += QChar(u'0' + random.bounded(10));
    return s;
}

// Zeros are added on the left only, and longer values are not cut: padded(42, 5) gives "00042".
QString padded(qint64 value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); }

// One line of the network's file; serials run on from a base of realistic length.
QString line(const QString& network, int n, QRandomGenerator& random, int batch)
{
    const qint64 serial = 4217300000LL + qint64(batch) * 10000 + n;
    if (network == QLatin1String("MTN"))  // 16-digit serial, 17-digit PIN, 9-digit amount
        return QStringLiteral("00000") + padded(serial, 11) + digits(random, 17) + QStringLiteral("000000100DP");
    if (network == QLatin1String("MTNN"))  // 10-digit serial, 10-digit PIN, amount
        return padded(serial, 10) + digits(random, 10) + QStringLiteral("100");
    if (network == QLatin1String("AIRTEL"))
        return QStringLiteral("%1,%2,0000100,00000,31/12/2027").arg(digits(random, 16), padded(serial, 14));
    if (network == QLatin1String("ETISALAT"))
        return QStringLiteral("%1,%2,0000000200,00000,31/12/2027").arg(digits(random, 15), padded(serial, 12));
    if (network == QLatin1String("GLO"))
        return QStringLiteral(
                   "%1,end_date=\"31/12/2027\",pin=\"%2\",scnum=\"%3\",senum=\"%4\",SCRPREF=\"1000\","
                   "SUSP_F=\"0\";")
            .arg(n)
            .arg(digits(random, 5), digits(random, 10), padded(serial, 15));
    if (network == QLatin1String("VISAFONE"))
        return QStringLiteral("%1,%2,0000000750").arg(digits(random, 14), padded(serial, 11));
    if (network == QLatin1String("STARCOMMS"))
        return QStringLiteral("%1,%2,0000000500").arg(digits(random, 15), padded(serial, 12));
    // A network with no layout here throws instead of producing a blank line.
    throw std::invalid_argument("no demo layout for " + network.toStdString());
}

}  // namespace

QStringList DemoNetworks()
{
    return {QStringLiteral("MTN"),      QStringLiteral("AIRTEL"),    QStringLiteral("ETISALAT"), QStringLiteral("GLO"),
            QStringLiteral("VISAFONE"), QStringLiteral("STARCOMMS"), QStringLiteral("MTNN")};
}

QString DemoPinFile(const QString& network, int count, int batch)
{
    QRandomGenerator random(quint32(qHash(network) + batch));
    QString text;
    // Lines are numbered from 1, and each one, including the last, ends in a newline.
    for (int n = 1; n <= count; ++n) text += line(network, n, random, batch) + QLatin1Char('\n');
    return text;
}

qint64 LoadDemoBatch(Database& db, const QString& folder, const QString& network, const QString& index, int count,
                     int batch)
{
    const QString path = folder + QStringLiteral("/%1.txt").arg(index);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(DemoPinFile(network, count, batch).toLatin1()) < 0)
        throw std::runtime_error("cannot write " + path.toStdString());
    // Closing flushes the file before PinFile reads it back from the same path.
    out.close();

    // The fixed day, time and user make the loaded rows the same on every run.
    const LoadBatch details{network, index, LoadDateText(QDate(2026, 12, 14)), QStringLiteral("09:15:02 AM"),
                            QStringLiteral("ZAV")};
    PinFile file(path);
    // Starcomms is loaded by the 17-digit window only, into LoadedPin.
    if (network == QLatin1String("STARCOMMS")) {
        NewPinLoader loader(db);
        return loader.LoadAllPins(NewPinSource(network, file), details).stored;
    }
    PinLoadRequest request;
    request.batch = details;
    return LoadPinFile(db, file, request).stored;
}

}  // namespace lv::screens
