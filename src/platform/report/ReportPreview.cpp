/*
 * A dialog that previews a run one page at a time and lets the operator print it or save it as
 * PDF. The preview widget asks for pages through paintRequested, and paintCurrent has the renderer
 * draw only the page in current_. Every navigation command goes through showPage, which clamps the
 * page, updates the toolbar and asks the widget to repaint. Printing and export go through printTo
 * and exportPdf, whose successes set sticky flags that outcome() reports after the dialog closes.
 * The run is held by reference, so it must stay alive while the dialog exists.
 */
#include "platform/report/ReportPreview.h"

#include <QAction>
#include <QFileDialog>
#include <QGuiApplication>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <optional>

namespace lv::report {

// Members are built in declaration order, so renderer_ exists before the toolbar below asks it for
// pageCount(). sheet_ is only the on-screen page, at screen resolution.
ReportPreview::ReportPreview(const ReportRun& run, QWidget* parent)
    : QDialog(parent), run_(run), renderer_(run), sheet_(QPrinter::ScreenResolution)
{
    setObjectName(QStringLiteral("ReportPreview"));
    // An empty caption falls back to the layout's name for the title.
    setWindowTitle(run.layout.caption.isEmpty() ? run.layout.name : run.layout.caption);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    fitToScreen();

    // Full page puts the painter's origin at the paper's corner rather than the printable area's,
    // so twip positions are measured from the sheet's edge.
    sheet_.setFullPage(true);
    sheet_.setPageSize(QPageSize(QPageSize::A4));
    sheet_.setPageOrientation(QPageLayout::Portrait);

    // Each command says what it does: a picture alone (two floppy disks, two
    // arrows) left operators guessing.
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("toolbar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Adds a toolbar button with an object name, a tooltip equal to its text and, unless the key
    // sequence is empty, a shortcut.
    const auto action = [&](const char* name, const QString& text, const QIcon& icon, const QKeySequence& key) {
        QAction* a = bar->addAction(icon, text);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(text);
        if (!key.isEmpty()) a->setShortcut(key);
        return a;
    };
    // Prefers the desktop theme's icon; without one it uses the style's standard pixmap when a
    // fallback is given, else an empty icon.
    const auto themed = [&](const char* theme, std::optional<QStyle::StandardPixmap> fallback = std::nullopt) {
        const QIcon standard = fallback ? style()->standardIcon(*fallback) : QIcon();
        return QIcon::fromTheme(QString::fromLatin1(theme), standard);
    };
    QAction* print = action("printAction", tr("Print..."), themed("document-print"), QKeySequence::Print);
    QAction* exportPdf = action("exportAction", tr("Export to PDF..."), themed("document-save-as", QStyle::SP_DialogSaveButton),
                                QKeySequence());
    bar->addSeparator();
    first_ = action("firstPage", tr("First"), themed("go-first", QStyle::SP_MediaSkipBackward), QKeySequence(Qt::Key_Home));
    previous_ = action("previousPage", tr("Previous"), themed("go-previous", QStyle::SP_MediaSeekBackward),
                       QKeySequence(Qt::Key_PageUp));
    pageBox_ = new QSpinBox(bar);
    pageBox_->setObjectName(QStringLiteral("pageBox"));
    // The box counts pages from 1 while current_ counts from 0; its range is set once because a
    // run's page count does not change.
    pageBox_->setRange(1, pageCount());
    // Without keyboard tracking, valueChanged fires on Enter or focus loss, so typing "12" does
    // not jump to page 1 first.
    pageBox_->setKeyboardTracking(false);
    bar->addWidget(pageBox_);
    pageOf_ = new QLabel(tr(" of %1 ").arg(pageCount()), bar);
    pageOf_->setObjectName(QStringLiteral("pageOf"));
    bar->addWidget(pageOf_);
    next_ = action("nextPage", tr("Next"), themed("go-next", QStyle::SP_MediaSeekForward), QKeySequence(Qt::Key_PageDown));
    last_ = action("lastPage", tr("Last"), themed("go-last", QStyle::SP_MediaSkipForward), QKeySequence(Qt::Key_End));
    bar->addSeparator();
    QAction* zoomIn = action("zoomIn", tr("Zoom In"), themed("zoom-in"), QKeySequence::ZoomIn);
    QAction* zoomOut = action("zoomOut", tr("Zoom Out"), themed("zoom-out"), QKeySequence::ZoomOut);
    QAction* fitWidth = action("fitWidth", tr("Fit Width"), themed("zoom-fit-width"), QKeySequence());
    QAction* fitPage = action("fitPage", tr("Whole Page"), themed("zoom-fit-best"), QKeySequence());
    bar->addSeparator();
    QAction* close = action("closeAction", tr("Close"), themed("window-close", QStyle::SP_DialogCloseButton), QKeySequence());

    preview_ = new QPrintPreviewWidget(&sheet_, this);
    preview_->setObjectName(QStringLiteral("preview"));
    preview_->setViewMode(QPrintPreviewWidget::SinglePageView);
    preview_->fitInView();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(preview_, 1);

    // Only the page on show is drawn, so a run of any length opens at once.
    connect(preview_, &QPrintPreviewWidget::paintRequested, this, &ReportPreview::paintCurrent);
    // Every navigation path ends in showPage, which clamps, so Previous on the first page or Next
    // on the last needs no check here.
    connect(first_, &QAction::triggered, this, [this] { showPage(0); });
    connect(previous_, &QAction::triggered, this, [this] { showPage(current_ - 1); });
    connect(next_, &QAction::triggered, this, [this] { showPage(current_ + 1); });
    connect(last_, &QAction::triggered, this, [this] { showPage(pageCount() - 1); });
    // The box's 1-based value becomes a 0-based page.
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int value) { showPage(value - 1); });
    // Lambdas keep triggered's checked flag from being passed to zoomIn/zoomOut as their zoom
    // factor.
    connect(zoomIn, &QAction::triggered, preview_, [this] { preview_->zoomIn(); });
    connect(zoomOut, &QAction::triggered, preview_, [this] { preview_->zoomOut(); });
    connect(fitWidth, &QAction::triggered, preview_, &QPrintPreviewWidget::fitToWidth);
    connect(fitPage, &QAction::triggered, preview_, &QPrintPreviewWidget::fitInView);
    connect(print, &QAction::triggered, this, &ReportPreview::print);
    connect(exportPdf, &QAction::triggered, this, &ReportPreview::exportToFile);
    // Close accepts the dialog; what the caller learns comes from outcome(), not from the dialog's
    // result code.
    connect(close, &QAction::triggered, this, &QDialog::accept);

    // Cancelling the file dialog returns an empty string, which exportToFile takes as "no export".
    chooseExportFile = [this] {
        return QFileDialog::getSaveFileName(this, tr("Export to PDF"), run_.layout.name + QStringLiteral(".pdf"),
                                            tr("PDF file (*.pdf)"));
    };
    // Starts on page 0 with First and Previous disabled.
    updateControls();
}

void ReportPreview::fitToScreen()
{
    // Falls back to the primary screen when there is no parent; with no screen at all the dialog
    // keeps its default size.
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect room = screen->availableGeometry();
    // A 1920×1040 free area gives 1728×936, placed 96 twips in from the left and 52 down from the
    // top, in pixels.
    const QSize size(room.width() * 9 / 10, room.height() * 9 / 10);
    resize(size);
    move(room.left() + (room.width() - size.width()) / 2, room.top() + (room.height() - size.height()) / 2);
}

void ReportPreview::showPage(int page)
{
    // With 5 pages, Next on page 4 asks for 5, which clamps to 4. That equals current_, so only
    // the controls are refreshed and nothing is redrawn.
    page = std::clamp(page, 0, pageCount() - 1);
    if (page == current_) {
        updateControls();
        return;
    }
    current_ = page;
    updateControls();
    // Repainting re-emits paintRequested, so paintCurrent draws the new current_.
    preview_->updatePreview();
}

void ReportPreview::paintCurrent(QPrinter* printer)
{
    // First and last page are the same, so the renderer draws just the page on show.
    renderer_.render(*printer, current_, current_);
}

void ReportPreview::updateControls()
{
    // Blocking the box's signals keeps setValue from emitting valueChanged and calling showPage
    // again.
    const QSignalBlocker block(pageBox_);
    pageBox_->setValue(current_ + 1);
    first_->setEnabled(current_ > 0);
    previous_->setEnabled(current_ > 0);
    // With 3 pages and current_ 2, 2 + 1 < 3 fails, so Next and Last are disabled.
    next_->setEnabled(current_ + 1 < pageCount());
    last_->setEnabled(current_ + 1 < pageCount());
}

bool ReportPreview::printTo(QPrinter& printer)
{
    // These defaults are passed when the printer is set to print everything. A page range turns
    // the dialog's 1-based From/To into 0-based pages, so pages 2–4 become 1..3.
    int first = 0, last = -1;
    if (printer.printRange() == QPrinter::PageRange) {
        first = printer.fromPage() - 1;
        last = printer.toPage() - 1;
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        first = last = current_;
    }
    const bool ok = renderer_.render(printer, first, last);
    // The flag is sticky: a later failed print does not undo an earlier success.
    printed_ = printed_ || ok;
    return ok;
}

bool ReportPreview::exportPdf(const QString& path)
{
    // The PDF uses the preview sheet's page size (A4), not a printer's.
    const bool ok = ExportPdf(run_, path, sheet_.pageLayout().pageSize());
    exported_ = exported_ || ok;
    return ok;
}

void ReportPreview::print()
{
    // A separate high-resolution printer; sheet_ stays as the screen page.
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageSize(sheet_.pageLayout().pageSize());
    printer.setDocName(windowTitle());
    QPrintDialog dialog(&printer, this);
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCurrentPage |
                      QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    // The dialog's From/To fields are limited to the run's pages.
    dialog.setMinMax(1, pageCount());
    if (dialog.exec() != QDialog::Accepted) return;
    // Set again after the dialog has had the printer, so rendering measures from the paper's
    // corner just as the preview does.
    printer.setFullPage(true);
    // On failure the operator sees the printer's name, and printed_ stays as it was.
    if (!printTo(printer))
        Msg(tr("The cards could not be sent to the printer \"%1\".").arg(printer.printerName()), MsgIcon::Critical,
            windowTitle(), MsgButtons::Ok, this);
}

void ReportPreview::exportToFile()
{
    // Without a chooser the path is empty and nothing is written.
    QString path = chooseExportFile ? chooseExportFile() : QString();
    if (path.isEmpty()) return;
    // The extension test ignores case: "cards" becomes "cards.pdf", while "CARDS.PDF" is kept as
    // typed.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");
    if (!exportPdf(path))
        Msg(tr("The file \"%1\" could not be written.").arg(path), MsgIcon::Critical, windowTitle(), MsgButtons::Ok,
            this);
}

PreviewOutcome ReportPreview::outcome() const
{
    // When a run was both printed and exported, Printed wins.
    if (printed_) return PreviewOutcome::Printed;
    if (exported_) return PreviewOutcome::Exported;
    return PreviewOutcome::Closed;
}

}  // namespace lv::report
