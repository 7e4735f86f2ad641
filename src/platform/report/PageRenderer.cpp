/*
 * Lays out and draws a run's rows of cards onto a sheet measured in twips, for the printer, PDF
 * writer and preview image alike. The constructor prepares every visible control once: its font at
 * the designed size, its baseline, its bound column, its fitted picture box and a label's fitted
 * caption. Each row then only looks up field values and fits them to their boxes. PlacePage works
 * out where and how large a page sits within the printable area. drawPage stacks the rows' bands
 * and drawRow draws shapes before texts. render and pageImage set the painter to twips first and
 * then call drawPage. Fonts and their ASCII glyph tables are cached by font key in sizes_, so
 * texts shrunk to the same size share one entry.
 */
#include "platform/report/PageRenderer.h"

#include "platform/report/Fonts.h"
#include "platform/report/TextFit.h"

#include <QGlyphRun>
#include <QHash>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace lv::report {

namespace {

constexpr double kTwipsPerPoint = 20.0;
constexpr double kTwipsPerInch = 1440.0;

// Card texts are one line; a stray line break must not push text into the next card.
QString oneLine(QString text)
{
    // Text without breaks is returned untouched. Replacing "\r\n" first turns a Windows break into
    // one space, not two.
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    }
    return text;
}

// A picture keeps its proportions and sits in the middle of its box.
QRectF fittedPictureRect(const QImage& picture, const QRectF& box)
{
    if (picture.isNull() || box.isEmpty()) return {};
    // Scales to the largest size that fits the box, keeping the picture's width-to-height ratio.
    // The leftover space is split evenly on both sides.
    const QSizeF size = QSizeF(picture.size()).scaled(box.size(), Qt::KeepAspectRatio);
    return QRectF(box.left() + (box.width() - size.width()) / 2, box.top() + (box.height() - size.height()) / 2,
                  size.width(), size.height());
}

// 16838 is the height of the A4 sheet in twips, taken when the layout gives no row count of its
// own.
int fallbackRowsPerPage(const Layout& layout)
{
    // A4 when the layout names no count of its own.
    const double usable = 16838 - layout.topMarginTwips - layout.bottomMarginTwips;
    // A zero or negative band height would divide by zero, so it gets one row per page.
    if (layout.detail.heightTwips <= 0) return 1;
    // The count is truncated, so a partial band never counts as a row, and it is never below 1.
    return std::max(1, static_cast<int>(usable / layout.detail.heightTwips));
}

}  // namespace

// Card texts are nearly all plain ASCII (PINs, serials, references, dates):
// their glyphs and advances are looked up once per font, so a row is laid
// out and measured without shaping each text anew.
struct PageRenderer::AsciiFace {
    // Printable ASCII, from space (32) to tilde (126), is 95 characters. plain() keeps every index
    // into glyphs and advances within the arrays.
    static constexpr int kFirst = 32, kCount = 95;
    QRawFont raw;
    std::array<quint32, kCount> glyphs{};
    std::array<qreal, kCount> advances{};
    bool usable = false;

    explicit AsciiFace(const QFont& font) : raw(QRawFont::fromFont(font))
    {
        if (!raw.isValid()) return;
        QString chars;
        for (int c = kFirst; c < kFirst + kCount; ++c) chars += QChar(c);
        const QList<quint32> indexes = raw.glyphIndexesForString(chars);
        // A count other than one index per character would misalign the tables, so the fast path
        // is not used.
        if (indexes.size() != kCount) return;
        const QList<QPointF> steps = raw.advancesForGlyphIndexes(indexes, QRawFont::UseDesignMetrics);
        for (int i = 0; i < kCount; ++i) {
            // A face without a glyph for a letter or digit leaves the text to Qt's fallback.
            if (indexes[i] == 0 && QChar(kFirst + i).isLetterOrNumber()) return;
            glyphs[i] = indexes[i];
            advances[i] = steps[i].x();
        }
        // usable stays false on every early return, and every caller checks it before using the
        // tables.
        usable = true;
    }

    static bool plain(const QString& text)
    {
        for (QChar c : text)
            if (c.unicode() < kFirst || c.unicode() >= kFirst + kCount) return false;
        return true;
    }
    // How many characters from the start fit in `room`.
    qsizetype fitting(const QString& text, qreal room) const
    {
        qreal x = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            // Returns the count before the character that crosses `room`. With advances of 100 and
            // room 250, the third character reaches 300, so 2 is returned.
            x += advances[text[i].unicode() - kFirst];
            if (x > room) return i;
        }
        return text.size();
    }
    qreal width(const QString& text) const
    {
        qreal x = 0;
        for (QChar c : text) x += advances[c.unicode() - kFirst];
        return x;
    }
};

PagePlacement PlacePage(const Layout& layout, const QSizeF& paperTwips, const QRectF& printableTwips)
{
    // The same row count the constructor uses, so the placed height matches the rows drawn.
    const int rows = layout.rowsPerPage > 0 ? layout.rowsPerPage : fallbackRowsPerPage(layout);
    const double width = std::max(1.0, layout.widthTwips);
    const double height = std::max(1.0, rows * layout.detail.heightTwips);
    // An empty printable rect means the whole sheet is printable.
    const QRectF printable = printableTwips.isEmpty() ? QRectF(QPointF(0, 0), paperTwips) : printableTwips;

    PagePlacement place;
    if (layout.preprinted) {
        // The stock is printed for these positions: a card moved or shrunk
        // would print across the stock's own printing.
        place.origin = QPointF(layout.leftMarginTwips, layout.topMarginTwips);
        return place;
    }
    // Shrinks only to fit the printable width and never enlarges. For example, 12000 twips into
    // 11000 gives 0.9167.
    place.scale = std::min(1.0, printable.width() / width);
    const double top = std::max(layout.topMarginTwips, printable.top());
    const double bottom = std::min(paperTwips.height() - layout.bottomMarginTwips, printable.bottom());
    // The height can shrink the page further. The floor of 0.05 keeps the scale positive when the
    // space is negative or tiny.
    if (top + height * place.scale > bottom) place.scale = std::max(0.05, (bottom - top) / height);

    double left = layout.leftMarginTwips;
    // The page moves left to end at the printable right edge, then right to start at the printable
    // left edge. When it is wider than the printable area, the left edge wins.
    left = std::min(left, printable.right() - width * place.scale);
    left = std::max(left, printable.left());
    place.origin = QPointF(left, top);
    return place;
}

QRectF OwnPositionsArea(const Layout& layout, int rows)
{
    QRectF band;
    for (const Control& c : layout.detail.controls) {
        if (!c.visible) continue;
        // The same kinds that draw text or pictures in drawRow. Lines and shapes are left out, as
        // cut guides.
        const bool prints = (c.kind == ControlKind::Label && !c.caption.isEmpty()) || c.kind == ControlKind::TextBox ||
                            (c.kind == ControlKind::Image && !c.picture.isNull());
        if (prints) band |= c.twips;
    }
    if (band.isNull() || rows <= 0) return {};
    const QPointF origin(layout.leftMarginTwips, layout.topMarginTwips);
    // The bands stack downward, so the union of the first and last row's boxes covers all rows in
    // between. For 3 rows of 5000 twips, the last box is 10000 twips below the first.
    return band.translated(origin).united(band.translated(origin + QPointF(0, (rows - 1) * layout.detail.heightTwips)));
}

bool FitsOwnPositions(const Layout& layout, int rows, const QRectF& reachable)
{
    const QRectF area = OwnPositionsArea(layout, rows);
    // A layout with nothing printable, or zero rows, always fits.
    return area.isNull() || reachable.contains(area);
}

PageRenderer::PageRenderer(const ReportRun& run) : run_(run)
{
    const Layout& layout = run.layout;
    rowsPerPage_ = layout.rowsPerPage > 0 ? layout.rowsPerPage : fallbackRowsPerPage(layout);
    controls_.reserve(layout.detail.controls.size());
    for (const Control& c : layout.detail.controls) {
        if (!c.visible) continue;
        const QFont font = TwipsFont(c.font);
        // A text drawn smaller keeps the design's baseline, in line with its neighbours.
        const double baseline = QFontMetricsF(font).ascent();
        // Fields follow Prepared's order: control, designed size, baseline, column (-1 until
        // bound), picture rect and caption.
        Prepared p{&c, sized(font), baseline, -1, {}, {}};
        if (c.kind == ControlKind::TextBox) p.column = run.rows.columnIndex(c.field);
        if (c.kind == ControlKind::Image) p.pictureRect = fittedPictureRect(c.picture, c.twips);
        if (c.kind == ControlKind::Label) {
            // The same on every row: fitted once.
            const Shown shown = fitted(p, oneLine(c.caption));
            p.caption = shown.text;
            // The label's size now points at the face it is drawn at, which textOf hands back on
            // every row.
            p.sized = sized(shown.sized->font);
        }
        controls_.push_back(std::move(p));
    }
    for (const QString& field : layout.detail.cardFields) cardColumns_.push_back(run.rows.columnIndex(field));
    // blankCards records cards as bits of a quint64, so only the first 64 card fields are kept.
    cardColumns_.resize(std::min<size_t>(cardColumns_.size(), 64));
}

std::shared_ptr<const PageRenderer::Sized> PageRenderer::sized(const QFont& font) const
{
    // Inserts an empty entry on first use and fills it below. A const method can do this because
    // sizes_ is mutable. Entries are never removed, so the raw pointers that Shown keeps stay
    // valid for the renderer's life.
    auto& s = sizes_[font.key()];
    if (!s)
        s = std::make_shared<const Sized>(Sized{font, QFontMetricsF(font), std::make_shared<const AsciiFace>(font)});
    return s;
}

// Measured the way the text is drawn: through the face's advances where it has them.
double PageRenderer::widthOf(const Sized& s, const QString& text) const
{
    // Measures the same way drawText draws on its fast path, so a fitted text never overruns when
    // drawn.
    if (s.face && s.face->usable && AsciiFace::plain(text)) return s.face->width(text);
    return s.metrics.horizontalAdvance(text);
}

int PageRenderer::pageCount() const
{
    const int rows = run_.rows.size();
    // Rounds up, so 25 rows at 10 per page gives 3 pages. Zero rows still give one empty page.
    // rowsPerPage_ is always at least 1.
    return std::max(1, (rows + rowsPerPage_ - 1) / rowsPerPage_);
}

int PageRenderer::rowCount(int page) const
{
    const int first = firstRow(page);
    // For 25 rows at 10 per page, page 2 starts at row 20 and holds 5 rows. A page past the end
    // holds 0.
    return std::clamp(run_.rows.size() - first, 0, rowsPerPage_);
}

PageRenderer::Shown PageRenderer::fitted(const Prepared& p, const QString& text) const
{
    const double room = p.control->twips.width();
    // A text that fits keeps the designed size, and FitText is not called.
    if (widthOf(*p.sized, text) <= room) return {text, p.sized.get()};
    const FittedText fit = FitText(p.sized->font, text, room, p.control->shrinkLimit,
                                   [this](const QFont& f, const QString& t) { return widthOf(*sized(f), t); });
    return {fit.text, sized(fit.font).get()};
}

quint64 PageRenderer::blankCards(int row) const
{
    quint64 blank = 0;
    // A row outside the run has no cards marked blank.
    if (row < 0 || row >= run_.rows.size()) return blank;
    for (size_t k = 0; k < cardColumns_.size(); ++k) {
        if (cardColumns_[k] < 0) continue;
        const QVariant& v = run_.rows.value(row, cardColumns_[k]);
        const QString text = v.isNull() ? QString() : v.toString();
        // Null, empty and whitespace-only values all count as no voucher.
        if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); })) blank |= quint64(1) << k;
    }
    return blank;
}

PageRenderer::Shown PageRenderer::textOf(const Prepared& p, int row) const
{
    const Control& c = *p.control;
    if (c.kind == ControlKind::Label) return {p.caption, p.sized.get()};
    // Lines, shapes, images, unbound text boxes and rows outside the run all give empty text at
    // the designed size.
    if (c.kind != ControlKind::TextBox || p.column < 0 || row < 0 || row >= run_.rows.size())
        return {{}, p.sized.get()};
    const QVariant& v = run_.rows.value(row, p.column);
    return v.isNull() ? Shown{{}, p.sized.get()} : fitted(p, oneLine(v.toString()));
}

std::vector<DrawItem> PageRenderer::drawList(int row) const
{
    const quint64 blank = blankCards(row);
    std::vector<DrawItem> items;
    items.reserve(controls_.size());
    for (const Prepared& p : controls_) {
        // A control tied to a blank card is skipped, while one with card < 0 belongs to no card
        // and is always kept.
        if (!shown(p, blank)) continue;
        const Control& c = *p.control;
        const Shown shown = textOf(p, row);
        items.push_back(DrawItem{&c, c.name, c.kind, c.twips, shown.text, shown.sized->font});
    }
    return items;
}

void PageRenderer::drawRow(QPainter& painter, int row) const
{
    const quint64 blank = blankCards(row);
    for (const Prepared& p : controls_) {
        if (!shown(p, blank)) continue;
        const Control& c = *p.control;
        // The line runs from the box's top-left to its bottom-right corner, so a flat box draws a
        // horizontal line.
        if (c.kind == ControlKind::Line) {
            QPen pen(c.foreColor, c.lineWidthTwips, c.lineStyle == LineStyle::DashDot ? Qt::DashDotLine : Qt::SolidLine,
                     Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLine(c.twips.topLeft(), c.twips.bottomRight());
        } else if (c.kind == ControlKind::Shape) {
            painter.setPen(QPen(c.foreColor, c.lineWidthTwips));
            painter.setBrush(c.backTransparent ? QBrush(Qt::NoBrush) : QBrush(c.backColor));
            painter.drawRect(c.twips);
            // Cleared so that no later drawing inherits this shape's fill.
            painter.setBrush(Qt::NoBrush);
        } else if (c.kind == ControlKind::Image && !c.picture.isNull()) {
            painter.drawImage(p.pictureRect, c.picture);
        }
    }
    // Texts over pictures and lines.
    for (const Prepared& p : controls_) {
        if (!shown(p, blank)) continue;
        const Shown shown = textOf(p, row);
        if (shown.text.isEmpty()) continue;
        const Control& c = *p.control;
        // An opaque background is filled only under a control that has text on this row.
        if (!c.backTransparent) painter.fillRect(c.twips, c.backColor);
        drawText(painter, p, shown);
    }
}

void PageRenderer::drawText(QPainter& painter, const Prepared& p, const Shown& shown) const
{
    const Control& c = *p.control;
    const QString& text = shown.text;
    const Sized& s = *shown.sized;
    // Qt misplaces the strike-out line of a glyph run; struck texts go the long way.
    const bool fast = s.face && s.face->usable && !s.font.strikeOut() && !s.font.underline() && AsciiFace::plain(text);
    double x = c.twips.left();
    if (c.alignment & (Qt::AlignHCenter | Qt::AlignRight)) {
        // Spare room goes before the text for right alignment and is halved for centring. With a
        // 2000-twip box and a 1400-twip text, the text moves 600 or 300 twips.
        const double spare = c.twips.width() - (fast ? s.face->width(text) : s.metrics.horizontalAdvance(text));
        x += (c.alignment & Qt::AlignRight) ? spare : spare / 2;
    }
    const QPointF baseline(x, c.twips.top() + p.baseline);
    painter.setPen(c.foreColor);
    if (!fast) {
        painter.setFont(s.font);
        painter.drawText(baseline, text);
        return;
    }
    QList<quint32> glyphs(text.size());
    QList<QPointF> positions(text.size());
    qreal at = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int k = text[i].unicode() - AsciiFace::kFirst;
        glyphs[i] = s.face->glyphs[k];
        // Positions are relative to the baseline point passed to drawGlyphRun, advancing by each
        // glyph's design advance.
        positions[i] = QPointF(at, 0);
        at += s.face->advances[k];
    }
    QGlyphRun run;
    run.setRawFont(s.face->raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    painter.drawGlyphRun(baseline, run);
}

void PageRenderer::drawPage(QPainter& painter, int page, const PagePlacement& placement) const
{
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // Translating before scaling keeps the origin at its place on the sheet and shrinks the rows
    // toward it.
    painter.translate(placement.origin);
    painter.scale(placement.scale, placement.scale);
    const int first = firstRow(page);
    const int count = rowCount(page);
    const double band = run_.layout.detail.heightTwips;
    for (int i = 0; i < count; ++i) {
        painter.save();
        // Band offsets are in layout twips, so the page scale also shrinks the gaps between rows.
        painter.translate(0, i * band);
        drawRow(painter, first + i);
        painter.restore();
    }
    painter.restore();
}

QSizeF PageRenderer::PaperTwips(const QPagedPaintDevice& device)
{
    return device.pageLayout().fullRect(QPageLayout::Point).size() * kTwipsPerPoint;
}

QRectF PageRenderer::PrintableTwips(const QPagedPaintDevice& device)
{
    const QPageLayout layout = device.pageLayout();
    const QRectF full = layout.fullRect(QPageLayout::Point);
    const QRectF inUnits = layout.fullRect();
    // minimumMargins() is in the layout's own units, so it is converted through the ratio of the
    // full rect in points to the same rect in those units. For a 210 mm sheet of 595.3 pt, that
    // ratio is about 2.835 points per millimetre.
    const double pointsPerUnit = inUnits.width() > 0 ? full.width() / inUnits.width() : 1.0;
    QRectF printable =
        PrintableTwips(full.size() * kTwipsPerPoint, layout.minimumMargins() * (pointsPerUnit * kTwipsPerPoint));
    if (layout.mode() != QPageLayout::FullPageMode) {
        const QRectF paint = layout.paintRect(QPageLayout::Point);
        // Outside full-page mode, the layout's own margins can narrow the printable area further.
        printable &= QRectF(paint.topLeft() * kTwipsPerPoint, paint.size() * kTwipsPerPoint);
    }
    return printable;
}

QRectF PageRenderer::PrintableTwips(const QSizeF& paperTwips, const QMarginsF& deviceLeastTwips)
{
    // Each side is raised to at least 240 twips, and a wider device margin is kept as it is.
    const auto least = [](double own) { return std::max(own, kLeastMarginTwips); };
    const QMarginsF margins(least(deviceLeastTwips.left()), least(deviceLeastTwips.top()),
                            least(deviceLeastTwips.right()), least(deviceLeastTwips.bottom()));
    return QRectF(QPointF(0, 0), paperTwips).marginsRemoved(margins);
}

QRectF PageRenderer::ReachableTwips(const QSizeF& paperTwips, const QMarginsF& toldTwips)
{
    // All-zero margins mean the printer told nothing, so 240 twips are assumed on every side.
    if (toldTwips.isNull()) return PrintableTwips(paperTwips);
    return QRectF(QPointF(0, 0), paperTwips).marginsRemoved(toldTwips);
}

bool PageRenderer::render(QPagedPaintDevice& device, int first, int last, const PagesDone& done) const
{
    const int pages = pageCount();
    // pageCount() is at least 1, so the clamp range is never empty. A last before first becomes
    // first.
    first = std::clamp(first, 0, pages - 1);
    last = last < 0 ? pages - 1 : std::clamp(last, first, pages - 1);

    QPainter painter;
    // Returns false before any page when the device cannot be painted on.
    if (!painter.begin(&device)) return false;
    const PagePlacement placement = PlacePage(run_.layout, PaperTwips(device), PrintableTwips(device));
    // Outside full-page mode the painter starts at the printable corner, not the sheet's.
    const QPageLayout layout = device.pageLayout();
    const QPointF shift = layout.mode() == QPageLayout::FullPageMode
                              ? QPointF()
                              : layout.paintRect(QPageLayout::Point).topLeft() * kTwipsPerPoint;
    for (int page = first; page <= last; ++page) {
        // The first page is the device's current sheet, and each later one asks for a new sheet.
        if (page != first && !device.newPage()) {
            painter.end();
            return false;
        }
        painter.save();
        // Converts twips to device pixels. At 600 dpi, one twip is 600/1440 of a pixel.
        painter.scale(device.logicalDpiX() / kTwipsPerInch, device.logicalDpiY() / kTwipsPerInch);
        // Undoes the painter's offset to the printable corner, so drawPage's origin is the sheet's
        // corner.
        painter.translate(-shift);
        drawPage(painter, page, placement);
        painter.restore();
        // done receives the count written so far, from 1 upward, even when the range starts past
        // page 0.
        if (done && !done(page - first + 1)) {
            painter.end();
            return false;
        }
    }
    return painter.end();
}

QImage PageRenderer::pageImage(int page, double dpi, const QPageSize& paper) const
{
    const QSizeF points = paper.size(QPageSize::Point);
    // Pixels are points × dpi / 72, rounded up. A4 at 96 dpi is 595.28 × 96 / 72 = 793.7, giving
    // 794.
    QImage image(QSize(static_cast<int>(std::ceil(points.width() * dpi / 72.0)),
                       static_cast<int>(std::ceil(points.height() * dpi / 72.0))),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(dpi / kTwipsPerInch, dpi / kTwipsPerInch);
    const QSizeF sheet = points * kTwipsPerPoint;
    // Placed inside the 240-twip least margins, as for a printer that reports none of its own.
    drawPage(painter, page, PlacePage(run_.layout, sheet, PrintableTwips(sheet)));
    painter.end();
    return image;
}

bool WritePdf(const ReportRun& run, QIODevice& device, const QPageSize& paper, const QMarginsF& printerMarginsTwips,
              const PagesDone& done)
{
    QPdfWriter writer(&device);
    // One device unit per twip: the layouts' own unit.
    writer.setResolution(static_cast<int>(kTwipsPerInch));
    const QRectF printable =
        PageRenderer::PrintableTwips(paper.size(QPageSize::Point) * kTwipsPerPoint, printerMarginsTwips);
    const QSizeF sheet = paper.size(QPageSize::Point) * kTwipsPerPoint;
    // Turns the printable rect back into four margins, then divides by 20 to get points for the
    // page layout.
    const QMarginsF margins(printable.left(), printable.top(), sheet.width() - printable.right(),
                            sheet.height() - printable.bottom());
    QPageLayout layout(paper, QPageLayout::Portrait, margins / kTwipsPerPoint, QPageLayout::Point);
    // Minimum margins are set to the same values, so PrintableTwips(writer) inside render reads
    // back the same printable area.
    layout.setMinimumMargins(margins / kTwipsPerPoint);
    writer.setPageLayout(layout);
    writer.setTitle(run.layout.caption);
    writer.setCreator(QStringLiteral("Larkvane"));
    return PageRenderer(run).render(writer, 0, -1, done);
}

}  // namespace lv::report
