#pragma once
// The one page renderer: preview, printer and PDF all draw a run through it.
#include "platform/report/ReportModel.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QMarginsF>
#include <QPageSize>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <memory>
#include <vector>

class QPainter;
class QIODevice;
class QPagedPaintDevice;

namespace lv::report {

// Where the rows of a page go on the sheet, in twips from its top-left corner.
struct PagePlacement {
    QPointF origin;      // top-left of the first row's band
    double scale = 1.0;  // below 1 only when the layout would leave the printable area
};

// Places a layout on a sheet so that a page always holds exactly its
// rowsPerPage rows and never runs past the printable area: the layout's own
// margins where they fit, shifted and shrunk (both ways alike) where not.
PagePlacement PlacePage(const Layout& layout, const QSizeF& paperTwips, const QRectF& printableTwips);

// What a printer leaves unprinted at the edges of a sheet, at the least: a
// sixth of an inch (4.2 mm), which common laser and inkjet printers reach. A
// printer that reports wider margins of its own keeps them.
constexpr double kLeastMarginTwips = 240;

// One thing drawn for one row: hidden controls and the controls of a card
// without a voucher are left out, and a text is cut to what fits its box.
struct DrawItem {
    const Control* control = nullptr;
    QString name;
    ControlKind kind = ControlKind::Label;
    QRectF twips;  // within the band
    QString text;  // caption or field value as drawn
    QFont font;    // as drawn: a caption may be drawn smaller than designed
};

class PageRenderer {
public:
    // Keeps a reference: the run must outlive the renderer.
    explicit PageRenderer(const ReportRun& run);

    int rowsPerPage() const { return rowsPerPage_; }
    int pageCount() const;
    // The rows of a page (0-based): [first, first + count).
    int firstRow(int page) const { return page * rowsPerPage_; }
    int rowCount(int page) const;

    std::vector<DrawItem> drawList(int row) const;

    // Draws one page; the painter's unit is the twip and its origin the
    // sheet's top-left corner.
    void drawPage(QPainter& painter, int page, const PagePlacement& placement) const;

    // Pages first..last (0-based, -1 = to the end) onto a printer or PDF
    // writer, one sheet each. False when the device cannot be painted on.
    bool render(QPagedPaintDevice& device, int first = 0, int last = -1) const;

    // One page as a picture at the given resolution (white sheet), placed as
    // a printer without margins of its own would print it.
    QImage pageImage(int page, double dpi, const QPageSize& paper = QPageSize(QPageSize::A4)) const;

    // The sheet of a paged device and its printable part, in twips: the
    // device's own least margins, never less than kLeastMarginTwips.
    static QSizeF PaperTwips(const QPagedPaintDevice& device);
    static QRectF PrintableTwips(const QPagedPaintDevice& device);
    static QRectF PrintableTwips(const QSizeF& paperTwips, const QMarginsF& deviceLeastTwips = QMarginsF());

    struct AsciiFace;

private:
    struct Prepared {
        const Control* control;
        QFont font;
        QFontMetricsF metrics;
        std::shared_ptr<const AsciiFace> face;  // fast path for plain ASCII texts
        double baseline;     // below the box's top
        int column;          // field's column in the rows, -1 when unbound
        QRectF pictureRect;  // the picture fitted to its box
        QString caption;     // a label's caption as drawn: the same on every row
    };
    QString fitted(const Prepared& p, const QString& text) const;
    QString textOf(const Prepared& p, int row) const;
    // Bit k set: card k of the row has no voucher.
    quint64 blankCards(int row) const;
    static bool shown(const Prepared& p, quint64 blank) { return p.control->card < 0 || !((blank >> p.control->card) & 1); }
    void drawText(QPainter& painter, const Prepared& p, const QString& text) const;
    void drawRow(QPainter& painter, int row) const;

    const ReportRun& run_;
    int rowsPerPage_ = 1;
    std::vector<Prepared> controls_;
    std::vector<int> cardColumns_;  // the column of each card's field, -1 when absent
};

// Writes the whole run as PDF onto `device` on the given paper, inside the
// margins a printer needs (at least kLeastMarginTwips, more where the
// printer's own are wider), so it prints whole. False when it cannot be written.
[[nodiscard]] bool WritePdf(const ReportRun& run, QIODevice& device, const QPageSize& paper,
                            const QMarginsF& printerMarginsTwips = QMarginsF());

// Writes the whole run as a PDF file, readable by its owner only. The file
// is written under a temporary name in the same folder and renamed when
// whole: on failure (false) nothing is left under `path`, and a file that
// was there stays as it was.
[[nodiscard]] bool ExportPdf(const ReportRun& run, const QString& path, const QPageSize& paper = QPageSize(QPageSize::A4));

}  // namespace lv::report
