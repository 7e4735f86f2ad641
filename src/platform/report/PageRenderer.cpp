#include "platform/report/PageRenderer.h"

#include "platform/report/Fonts.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>

namespace lv::report {

namespace {

constexpr double kTwipsPerPoint = 20.0;
constexpr double kTwipsPerInch = 1440.0;

// Card texts are one line; a stray line break must not push text into the next card.
QString oneLine(QString text)
{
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
    const QSizeF size = QSizeF(picture.size()).scaled(box.size(), Qt::KeepAspectRatio);
    return QRectF(box.left() + (box.width() - size.width()) / 2, box.top() + (box.height() - size.height()) / 2,
                  size.width(), size.height());
}

int fallbackRowsPerPage(const Layout& layout)
{
    // A4 when the layout names no count of its own.
    const double usable = 16838 - layout.topMarginTwips - layout.bottomMarginTwips;
    if (layout.detail.heightTwips <= 0) return 1;
    return std::max(1, static_cast<int>(usable / layout.detail.heightTwips));
}

}  // namespace

PagePlacement PlacePage(const Layout& layout, const QSizeF& paperTwips, const QRectF& printableTwips)
{
    const int rows = layout.rowsPerPage > 0 ? layout.rowsPerPage : fallbackRowsPerPage(layout);
    const double width = std::max(1.0, layout.widthTwips);
    const double height = std::max(1.0, rows * layout.detail.heightTwips);
    const QRectF printable = printableTwips.isEmpty() ? QRectF(QPointF(0, 0), paperTwips) : printableTwips;

    PagePlacement place;
    place.scale = std::min(1.0, printable.width() / width);
    const double top = std::max(layout.topMarginTwips, printable.top());
    const double bottom = std::min(paperTwips.height() - layout.bottomMarginTwips, printable.bottom());
    if (top + height * place.scale > bottom) place.scale = std::max(0.05, (bottom - top) / height);

    double left = layout.leftMarginTwips;
    left = std::min(left, printable.right() - width * place.scale);
    left = std::max(left, printable.left());
    place.origin = QPointF(left, top);
    return place;
}

PageRenderer::PageRenderer(const ReportRun& run) : run_(run)
{
    const Layout& layout = run.layout;
    rowsPerPage_ = layout.rowsPerPage > 0 ? layout.rowsPerPage : fallbackRowsPerPage(layout);
    controls_.reserve(layout.detail.controls.size());
    for (const Control& c : layout.detail.controls) {
        if (!c.visible) continue;
        const QFont font = TwipsFont(c.font);
        Prepared p{&c, font, QFontMetricsF(font), -1, {}};
        if (c.kind == ControlKind::TextBox) p.column = run.rows.columnIndex(c.field);
        if (c.kind == ControlKind::Image) p.pictureRect = fittedPictureRect(c.picture, c.twips);
        controls_.push_back(std::move(p));
    }
}

int PageRenderer::pageCount() const
{
    const int rows = run_.rows.size();
    return std::max(1, (rows + rowsPerPage_ - 1) / rowsPerPage_);
}

int PageRenderer::rowCount(int page) const
{
    const int first = firstRow(page);
    return std::clamp(run_.rows.size() - first, 0, rowsPerPage_);
}

QString PageRenderer::fitted(const Prepared& p, const QString& text) const
{
    const double room = p.control->twips.width();
    if (p.metrics.horizontalAdvance(text) <= room) return text;
    // Cut at the box: the longest beginning that fits.
    int lo = 0, hi = static_cast<int>(text.size());
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (p.metrics.horizontalAdvance(text.left(mid)) <= room)
            lo = mid;
        else
            hi = mid - 1;
    }
    return text.left(lo);
}

std::vector<DrawItem> PageRenderer::drawList(int row) const
{
    std::vector<DrawItem> items;
    items.reserve(controls_.size());
    for (const Prepared& p : controls_) {
        const Control& c = *p.control;
        DrawItem item{&c, c.name, c.kind, c.twips, {}};
        if (c.kind == ControlKind::Label) {
            item.text = fitted(p, oneLine(c.caption));
        } else if (c.kind == ControlKind::TextBox && p.column >= 0 && row >= 0 && row < run_.rows.size()) {
            const QVariant& v = run_.rows.value(row, p.column);
            if (!v.isNull()) item.text = fitted(p, oneLine(v.toString()));
        }
        items.push_back(std::move(item));
    }
    return items;
}

void PageRenderer::drawRow(QPainter& painter, int row) const
{
    for (const Prepared& p : controls_) {
        const Control& c = *p.control;
        if (c.kind == ControlKind::Line) {
            QPen pen(c.foreColor, c.lineWidthTwips, c.lineStyle == LineStyle::DashDot ? Qt::DashDotLine : Qt::SolidLine,
                     Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLine(c.twips.topLeft(), c.twips.bottomRight());
        } else if (c.kind == ControlKind::Shape) {
            painter.setPen(QPen(c.foreColor, c.lineWidthTwips));
            painter.setBrush(c.backTransparent ? QBrush(Qt::NoBrush) : QBrush(c.backColor));
            painter.drawRect(c.twips);
            painter.setBrush(Qt::NoBrush);
        } else if (c.kind == ControlKind::Image && !c.picture.isNull()) {
            painter.drawImage(p.pictureRect, c.picture);
        }
    }
    const std::vector<DrawItem> items = drawList(row);
    for (size_t i = 0; i < items.size(); ++i) {
        const DrawItem& item = items[i];
        if (item.text.isEmpty()) continue;
        const Prepared& p = controls_[i];
        const Control& c = *p.control;
        if (!c.backTransparent) painter.fillRect(c.twips, c.backColor);
        double x = c.twips.left();
        if (c.alignment & (Qt::AlignHCenter | Qt::AlignRight)) {
            const double spare = c.twips.width() - p.metrics.horizontalAdvance(item.text);
            x += (c.alignment & Qt::AlignRight) ? spare : spare / 2;
        }
        painter.setFont(p.font);
        painter.setPen(c.foreColor);
        painter.drawText(QPointF(x, c.twips.top() + p.metrics.ascent()), item.text);
    }
}

void PageRenderer::drawPage(QPainter& painter, int page, const PagePlacement& placement) const
{
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.translate(placement.origin);
    painter.scale(placement.scale, placement.scale);
    const int first = firstRow(page);
    const int count = rowCount(page);
    const double band = run_.layout.detail.heightTwips;
    for (int i = 0; i < count; ++i) {
        painter.save();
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
    const QMarginsF least = layout.minimumMargins();
    const QRectF printable = layout.mode() == QPageLayout::FullPageMode ? full.marginsRemoved(least)
                                                                         : layout.paintRect(QPageLayout::Point);
    return QRectF(printable.topLeft() * kTwipsPerPoint, printable.size() * kTwipsPerPoint);
}

bool PageRenderer::render(QPagedPaintDevice& device, int first, int last) const
{
    const int pages = pageCount();
    first = std::clamp(first, 0, pages - 1);
    last = last < 0 ? pages - 1 : std::clamp(last, first, pages - 1);

    QPainter painter;
    if (!painter.begin(&device)) return false;
    const PagePlacement placement = PlacePage(run_.layout, PaperTwips(device), PrintableTwips(device));
    // Outside full-page mode the painter starts at the printable corner, not the sheet's.
    const QPageLayout layout = device.pageLayout();
    const QPointF shift = layout.mode() == QPageLayout::FullPageMode
                              ? QPointF()
                              : layout.paintRect(QPageLayout::Point).topLeft() * kTwipsPerPoint;
    for (int page = first; page <= last; ++page) {
        if (page != first && !device.newPage()) {
            painter.end();
            return false;
        }
        painter.save();
        painter.scale(device.logicalDpiX() / kTwipsPerInch, device.logicalDpiY() / kTwipsPerInch);
        painter.translate(-shift);
        drawPage(painter, page, placement);
        painter.restore();
    }
    return painter.end();
}

QImage PageRenderer::pageImage(int page, double dpi, const QPageSize& paper) const
{
    const QSizeF points = paper.size(QPageSize::Point);
    QImage image(QSize(static_cast<int>(std::ceil(points.width() * dpi / 72.0)),
                       static_cast<int>(std::ceil(points.height() * dpi / 72.0))),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(dpi / kTwipsPerInch, dpi / kTwipsPerInch);
    const QSizeF sheet = points * kTwipsPerPoint;
    drawPage(painter, page, PlacePage(run_.layout, sheet, QRectF(QPointF(0, 0), sheet)));
    painter.end();
    return image;
}

bool ExportPdf(const ReportRun& run, const QString& path, const QPageSize& paper)
{
    QPdfWriter writer(path);
    // One device unit per twip: the layouts' own unit.
    writer.setResolution(static_cast<int>(kTwipsPerInch));
    writer.setPageLayout(QPageLayout(paper, QPageLayout::Portrait, QMarginsF(), QPageLayout::Point));
    writer.setTitle(run.layout.caption);
    writer.setCreator(QStringLiteral("Larkvane"));
    return PageRenderer(run).render(writer);
}

}  // namespace lv::report
