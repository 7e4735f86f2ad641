#pragma once
// Voucher rows, logos and PDF read-back for the card tests.
#include "platform/Database.h"
#include "platform/report/PageRenderer.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPageSize>
#include <QPointF>
#include <QString>
#include <QStringList>

namespace lv::test {

// The texts of voucher n (1-based) as the fixtures store them.
QString FixturePin(int n);
QString FixtureSerial(int n);
QString FixtureIndex(int n);

// Rows of a voucher table with `slots` vouchers a row, filled in running
// order; the last row's unfilled slots hold the empty-slot marker. Column
// names are spelt as the tables spell them (RPin, serial, ...).
ResultSet VoucherRows(int slots, int vouchers, const QString& network = QStringLiteral("MTN"));

// Inserts the same vouchers into a voucher table of the database.
void InsertVouchers(Database& db, const QString& table, int slots, int vouchers,
                    const QString& network = QStringLiteral("MTN"));

// Writes a JPEG of one colour (with a dark frame) as a logo file.
void WriteLogo(const QString& path, const QColor& colour);

// The run as a PDF file to read back, written straight onto `path` (the
// program's own export is the preview's); false when it cannot be written.
[[nodiscard]] bool WriteCardsPdf(const report::ReportRun& run, const QString& path,
                                 const QPageSize& paper = QPageSize(QPageSize::A4));

// The text of a PDF file as pdftotext reads it in layout order; pages are
// separated by form feeds.
QString PdfText(const QString& path);

// The size of a PDF file's first page in points as pdfinfo gives it ("595.28 x 841.89").
QString PdfPaper(const QString& path);

// One page (1-based) of a PDF file as pdftoppm draws it, in grey; null when
// it cannot be drawn.
QImage PdfPageImage(const QString& path, int page, double dpi);

// Whether a page image drawn at `dpi` has ink within a pixel of a point
// given in twips from the sheet's top-left corner.
bool InkAt(const QImage& page, double dpi, const QPointF& twips);

// Points of a 10-a-page sheet (DUser, DUser2) where ink stands when the layout
// prints at its own positions (left margin 600, top margin 0), with 5 rows:
// the long cut line under each row, and the cut mark between the cards.
QList<QPointF> TenAPageOwnInk();

}  // namespace lv::test
