/*
 * Builds voucher rows, logos and PDF files for the card tests, and reads the PDFs back with the
 * external pdftotext, pdfinfo and pdftoppm programs. VoucherRows lays vouchers out slot after
 * slot, and InsertVouchers writes those same rows into a database table. A run written by
 * WriteCardsPdf is read back as text, as a paper size or as a grey page image, and InkAt checks
 * that image at twip points such as those TenAPageOwnInk lists.
 */
#include "CardFixtures.h"

#include "vouchers/VoucherSchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>

namespace lv::test {

namespace {

// Column names of one slot, in SlotColumnNames order, so they line up by position with what
// slotValues returns.
QStringList slotColumnNames(int slot)
{
    QStringList names;
    for (const QString& c : SlotColumnNames()) names << SlotColumn(c, slot);
    return names;
}

// The values are positional, so a filled slot's list must keep the order of SlotColumnNames; an
// unfilled slot takes each column's EmptySlotValue instead.
std::vector<QVariant> slotValues(int n, bool filled)
{
    if (!filled) {
        std::vector<QVariant> empty;
        for (const QString& c : SlotColumnNames()) empty.push_back(EmptySlotValue(c));
        return empty;
    }
    return {FixtureIndex(n),
            FixturePin(n),
            FixtureSerial(n),
            QStringLiteral("14/03/2024"),
            QStringLiteral("09:15:02 AM"),
            QStringLiteral("100"),
            QStringLiteral("ZAV"),
            n,
            stored::kUnused};
}

}  // namespace

QString FixturePin(int n)
{
    // Two four-digit groups from n: 3 gives 7310-0000-0003 and 12345 gives 7310-0001-2345. The
    // width is only a minimum, so from 100000000 on the first group grows longer.
    return QStringLiteral("7310-%1-%2").arg(n / 10000, 4, 10, QLatin1Char('0')).arg(n % 10000, 4, 10, QLatin1Char('0'));
}
// Zero-padded to eight digits: n 3 gives SN00000003.
QString FixtureSerial(int n) { return QStringLiteral("SN%1").arg(n, 8, 10, QLatin1Char('0')); }
QString FixtureIndex(int n) { return QStringLiteral("B77-%1").arg(n); }

// One row per `slots` vouchers, with ids counted from 1. With 2 slots and 5 vouchers the rows
// start at vouchers 1, 3 and 5, and the third row's second slot (voucher 6) is unfilled. With 0
// vouchers only the columns come back.
ResultSet VoucherRows(int slots, int vouchers, const QString& network)
{
    QStringList columns = {QStringLiteral("id"), QStringLiteral("tnetwork"), QStringLiteral("indexrt"),
                           QStringLiteral("lstatus")};
    for (int k = 0; k < slots; ++k) columns << slotColumnNames(k);
    std::vector<std::vector<QVariant>> rows;
    for (int first = 1, id = 1; first <= vouchers; first += slots, ++id) {
        std::vector<QVariant> row = {id, network, QStringLiteral("B77"), stored::kLatest};
        for (int k = 0; k < slots; ++k) {
            const auto values = slotValues(first + k, first + k <= vouchers);
            row.insert(row.end(), values.begin(), values.end());
        }
        rows.push_back(std::move(row));
    }
    return ResultSet(columns, std::move(rows));
}

void InsertVouchers(Database& db, const QString& table, int slots, int vouchers, const QString& network)
{
    const ResultSet rows = VoucherRows(slots, vouchers, network);
    QStringList columns = rows.columns();
    columns.removeFirst();  // id is the table's own
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
    const QString sql =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(','), marks.join(','));
    // All rows go in within one transaction, committed after the last insert. Each row's values
    // skip the id, as the column list does.
    Transaction tx(db);
    for (int r = 0; r < rows.size(); ++r) {
        Params params(rows.row(r).begin() + 1, rows.row(r).end());
        db.exec(sql, params);
    }
    tx.commit();
}

void WriteLogo(const QString& path, const QColor& colour)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(120, 116, QImage::Format_RGB32);
    image.fill(colour);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 4));
    p.drawRect(2, 2, 115, 111);
    p.end();
    image.save(path, "JPG", 95);
}

bool WriteCardsPdf(const report::ReportRun& run, const QString& path, const QPageSize& paper)
{
    QFile file(path);
    // Truncate replaces any older contents. The && chain stops at the first step that fails, so a
    // file that cannot be opened is never written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && report::WritePdf(run, file, paper) && file.flush();
}

QString PdfText(const QString& path)
{
    QProcess pdftotext;
    // The final - sends the text to standard output. A run that does not finish within 60 seconds
    // gives an empty string.
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(60000)) return {};
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

QString PdfPaper(const QString& path)
{
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {path});
    if (!pdfinfo.waitForFinished(60000)) return {};
    // Captures only the two numbers between Page size: and pts. No match, or no finish within 60
    // seconds, gives an empty string.
    const QRegularExpression size(QStringLiteral("Page size:\\s+([0-9.]+ x [0-9.]+) pts"));
    const QRegularExpressionMatch m = size.match(QString::fromUtf8(pdfinfo.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1) : QString();
}

QImage PdfPageImage(const QString& path, int page, double dpi)
{
    // With -singlefile, pdftoppm writes the page to this prefix plus .pgm, beside the PDF.
    const QString out = path + QStringLiteral(".page");
    QProcess pdftoppm;
    pdftoppm.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                                QString::number(page), QStringLiteral("-l"), QString::number(page),
                                                QStringLiteral("-gray"), QStringLiteral("-singlefile"), path, out});
    if (!pdftoppm.waitForFinished(60000) || pdftoppm.exitCode() != 0) return {};
    return QImage(out + QStringLiteral(".pgm"));
}

bool InkAt(const QImage& page, double dpi, const QPointF& twips)
{
    // Twips to pixels at 1440 twips an inch: 3000 twips at 150 dpi is 312.5, which rounds to 313.
    const int cx = qRound(twips.x() * dpi / 1440.0), cy = qRound(twips.y() * dpi / 1440.0);
    // Looks at the 3 by 3 pixels around that point. Pixels off the image are skipped, and any
    // pixel with grey below 128 counts as ink.
    for (int y = cy - 1; y <= cy + 1; ++y)
        for (int x = cx - 1; x <= cx + 1; ++x)
            if (page.valid(x, y) && qGray(page.pixel(x, y)) < 128) return true;
    return false;
}

QList<QPointF> TenAPageOwnInk()
{
    QList<QPointF> points;
    // Band x 2400 lies between two strokes of the dashes over the long line.
    for (int row = 0; row < 5; ++row) points << QPointF(600 + 2400, 2880 + row * 2883);
    points << QPointF(600 + 5040, 1000);  // the cut mark between the cards (y 864..1299 of the band)
    return points;
}

}  // namespace lv::test
