#include "platform/report/ReportPreview.h"

#include <QAction>
#include <QFileDialog>
#include <QKeySequence>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace lv::report {

ReportPreview::ReportPreview(const ReportRun& run, QWidget* parent)
    : QDialog(parent), run_(run), renderer_(run), sheet_(QPrinter::ScreenResolution)
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(run.layout.caption.isEmpty() ? run.layout.name : run.layout.caption);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(900, 1000);

    sheet_.setFullPage(true);
    sheet_.setPageSize(QPageSize(QPageSize::A4));
    sheet_.setPageOrientation(QPageLayout::Portrait);

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("toolbar"));
    const auto action = [&](const char* name, const QString& text, QStyle::StandardPixmap icon,
                            const QKeySequence& key) {
        QAction* a = bar->addAction(style()->standardIcon(icon), text);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(text);
        if (!key.isEmpty()) a->setShortcut(key);
        return a;
    };
    QAction* print = action("printAction", tr("Print"), QStyle::SP_DialogSaveButton, QKeySequence::Print);
    QAction* exportPdf = action("exportAction", tr("Export to PDF"), QStyle::SP_DriveFDIcon, QKeySequence());
    print->setIcon(QIcon::fromTheme(QStringLiteral("document-print"), print->icon()));
    bar->addSeparator();
    first_ = action("firstPage", tr("First page"), QStyle::SP_MediaSkipBackward, QKeySequence(Qt::Key_Home));
    previous_ = action("previousPage", tr("Previous page"), QStyle::SP_MediaSeekBackward, QKeySequence(Qt::Key_PageUp));
    pageBox_ = new QSpinBox(bar);
    pageBox_->setObjectName(QStringLiteral("pageBox"));
    pageBox_->setRange(1, pageCount());
    pageBox_->setKeyboardTracking(false);
    bar->addWidget(pageBox_);
    pageOf_ = new QLabel(tr(" of %1 ").arg(pageCount()), bar);
    pageOf_->setObjectName(QStringLiteral("pageOf"));
    bar->addWidget(pageOf_);
    next_ = action("nextPage", tr("Next page"), QStyle::SP_MediaSeekForward, QKeySequence(Qt::Key_PageDown));
    last_ = action("lastPage", tr("Last page"), QStyle::SP_MediaSkipForward, QKeySequence(Qt::Key_End));
    bar->addSeparator();
    QAction* zoomIn = action("zoomIn", tr("Zoom in"), QStyle::SP_ArrowUp, QKeySequence::ZoomIn);
    QAction* zoomOut = action("zoomOut", tr("Zoom out"), QStyle::SP_ArrowDown, QKeySequence::ZoomOut);
    QAction* fitWidth = action("fitWidth", tr("Fit width"), QStyle::SP_ToolBarHorizontalExtensionButton, QKeySequence());
    QAction* fitPage = action("fitPage", tr("Whole page"), QStyle::SP_TitleBarMaxButton, QKeySequence());
    bar->addSeparator();
    QAction* close = action("closeAction", tr("Close"), QStyle::SP_DialogCloseButton, QKeySequence());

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
    connect(first_, &QAction::triggered, this, [this] { showPage(0); });
    connect(previous_, &QAction::triggered, this, [this] { showPage(current_ - 1); });
    connect(next_, &QAction::triggered, this, [this] { showPage(current_ + 1); });
    connect(last_, &QAction::triggered, this, [this] { showPage(pageCount() - 1); });
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int value) { showPage(value - 1); });
    connect(zoomIn, &QAction::triggered, preview_, [this] { preview_->zoomIn(); });
    connect(zoomOut, &QAction::triggered, preview_, [this] { preview_->zoomOut(); });
    connect(fitWidth, &QAction::triggered, preview_, &QPrintPreviewWidget::fitToWidth);
    connect(fitPage, &QAction::triggered, preview_, &QPrintPreviewWidget::fitInView);
    connect(print, &QAction::triggered, this, &ReportPreview::print);
    connect(exportPdf, &QAction::triggered, this, &ReportPreview::exportToFile);
    connect(close, &QAction::triggered, this, &QDialog::accept);

    chooseExportFile = [this] {
        return QFileDialog::getSaveFileName(this, tr("Export to PDF"), run_.layout.name + QStringLiteral(".pdf"),
                                            tr("PDF file (*.pdf)"));
    };
    updateControls();
}

void ReportPreview::showPage(int page)
{
    page = std::clamp(page, 0, pageCount() - 1);
    if (page == current_) {
        updateControls();
        return;
    }
    current_ = page;
    updateControls();
    preview_->updatePreview();
}

void ReportPreview::paintCurrent(QPrinter* printer)
{
    renderer_.render(*printer, current_, current_);
}

void ReportPreview::updateControls()
{
    const QSignalBlocker block(pageBox_);
    pageBox_->setValue(current_ + 1);
    first_->setEnabled(current_ > 0);
    previous_->setEnabled(current_ > 0);
    next_->setEnabled(current_ + 1 < pageCount());
    last_->setEnabled(current_ + 1 < pageCount());
}

bool ReportPreview::printTo(QPrinter& printer)
{
    int first = 0, last = -1;
    if (printer.printRange() == QPrinter::PageRange) {
        first = printer.fromPage() - 1;
        last = printer.toPage() - 1;
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        first = last = current_;
    }
    const bool ok = renderer_.render(printer, first, last);
    printed_ = printed_ || ok;
    return ok;
}

bool ReportPreview::exportPdf(const QString& path)
{
    const bool ok = ExportPdf(run_, path, sheet_.pageLayout().pageSize());
    exported_ = exported_ || ok;
    return ok;
}

void ReportPreview::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageSize(sheet_.pageLayout().pageSize());
    printer.setDocName(windowTitle());
    QPrintDialog dialog(&printer, this);
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCurrentPage |
                      QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    dialog.setMinMax(1, pageCount());
    if (dialog.exec() != QDialog::Accepted) return;
    printer.setFullPage(true);
    if (!printTo(printer))
        Msg(tr("The cards could not be sent to the printer \"%1\".").arg(printer.printerName()), MsgIcon::Critical,
            windowTitle(), MsgButtons::Ok, this);
}

void ReportPreview::exportToFile()
{
    QString path = chooseExportFile ? chooseExportFile() : QString();
    if (path.isEmpty()) return;
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");
    if (!exportPdf(path))
        Msg(tr("The file \"%1\" could not be written.").arg(path), MsgIcon::Critical, windowTitle(), MsgButtons::Ok,
            this);
}

PreviewOutcome ReportPreview::outcome() const
{
    if (printed_) return PreviewOutcome::Printed;
    if (exported_) return PreviewOutcome::Exported;
    return PreviewOutcome::Closed;
}

}  // namespace lv::report
