#pragma once
// The one page renderer: preview, printer and PDF all draw a run through it.
#include "platform/report/ReportModel.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QMarginsF>
#include <QPageSize>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <functional>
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

// Places a layout on a sheet. Plain paper: a page always holds exactly its
// rowsPerPage rows and never runs past the printable area: the layout's own
// margins where they fit, shifted and shrunk (both ways alike) where not.
// Pre-printed paper: always at the layout's own margins, full size, whatever
// the printable area (FitsOwnPositions says whether the printer reaches it).
PagePlacement PlacePage(const Layout& layout, const QSizeF& paperTwips, const QRectF& printableTwips);

// The part of a sheet, in twips from its top-left corner, that the texts and
// pictures of `rows` rows take at the layout's own positions. Cut guides are
// left out: one that runs into a printer's unprintable edge loses only its end.
QRectF OwnPositionsArea(const Layout& layout, int rows);
// Whether a page of `rows` rows prints inside `reachable` at the layout's
// own positions (what pre-printed paper needs). No rows always fit.
bool FitsOwnPositions(const Layout& layout, int rows, const QRectF& reachable);

// What a printer leaves unprinted at the edges of a sheet, at the least: a
// sixth of an inch (4.2 mm), which common laser and inkjet printers reach. A
// printer that reports wider margins of its own keeps them.
constexpr double kLeastMarginTwips = 240;

// One thing drawn for one row: hidden controls and the controls of a card
// without a voucher are left out, and a text is fitted to its box (FitText).
struct DrawItem {
    const Control* control = nullptr;
    QString name;
    ControlKind kind = ControlKind::Label;
    QRectF twips;  // within the band
    QString text;  // caption or field value as drawn
    QFont font;    // as drawn: a text may be drawn smaller than designed
};

// Told after each page written, with the number of pages done so far; false
// stops the writing there.
using PagesDone = std::function<bool(int done)>;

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
    // writer, one sheet each, telling `done` after each. False when the
    // device cannot be painted on, or `done` stopped it.
    bool render(QPagedPaintDevice& device, int first = 0, int last = -1, const PagesDone& done = {}) const;

    // One page as a picture at the given resolution (white sheet), placed as
    // a printer without margins of its own would print it.
    QImage pageImage(int page, double dpi, const QPageSize& paper = QPageSize(QPageSize::A4)) const;

    // The sheet of a paged device and its printable part, in twips: the
    // device's own least margins, never less than kLeastMarginTwips.
    static QSizeF PaperTwips(const QPagedPaintDevice& device);
    static QRectF PrintableTwips(const QPagedPaintDevice& device);
    static QRectF PrintableTwips(const QSizeF& paperTwips, const QMarginsF& deviceLeastTwips = QMarginsF());
    // What a printer reaches of a sheet: inside the least margins it tells,
    // or inside kLeastMarginTwips on every side when it tells none (all zero).
    static QRectF ReachableTwips(const QSizeF& paperTwips, const QMarginsF& toldTwips);

    struct AsciiFace;

private:
    // A font at one size, with what measures and draws it.
    struct Sized {
        QFont font;
        QFontMetricsF metrics;
        std::shared_ptr<const AsciiFace> face;  // fast path for plain ASCII texts
    };
    struct Prepared {
        const Control* control;
        std::shared_ptr<const Sized> sized;  // as designed; a label's as drawn
        double baseline;                     // below the box's top, at the designed size
        int column;                          // field's column in the rows, -1 when unbound
        QRectF pictureRect;                  // the picture fitted to its box
        QString caption;                     // a label's caption as drawn: the same on every row
    };
    // A text as drawn on one row, and the size it is drawn at.
    struct Shown {
        QString text;
        const Sized* sized = nullptr;
    };
    std::shared_ptr<const Sized> sized(const QFont& font) const;
    double widthOf(const Sized& s, const QString& text) const;
    Shown fitted(const Prepared& p, const QString& text) const;
    Shown textOf(const Prepared& p, int row) const;
    // Bit k set: card k of the row has no voucher.
    quint64 blankCards(int row) const;
    static bool shown(const Prepared& p, quint64 blank)
    {
        return p.control->card < 0 || !((blank >> p.control->card) & 1);
    }
    void drawText(QPainter& painter, const Prepared& p, const Shown& shown) const;
    void drawRow(QPainter& painter, int row) const;

    const ReportRun& run_;
    int rowsPerPage_ = 1;
    std::vector<Prepared> controls_;
    std::vector<int> cardColumns_;  // the column of each card's field, -1 when absent
    // Fonts by key: a text drawn smaller than designed asks for its size once.
    mutable QHash<QString, std::shared_ptr<const Sized>> sizes_;
};

// Writes the whole run as PDF onto `device` on the given paper, inside the
// margins a printer needs (at least kLeastMarginTwips, more where the
// printer's own are wider), so it prints whole, telling `done` after each
// page. False when it cannot be written, or `done` stopped it: then what the
// device holds is no whole run.
[[nodiscard]] bool WritePdf(const ReportRun& run, QIODevice& device, const QPageSize& paper,
                            const QMarginsF& printerMarginsTwips = QMarginsF(), const PagesDone& done = {});

}  // namespace lv::report
