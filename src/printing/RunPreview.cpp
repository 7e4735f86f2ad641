/*
 * Shows a report run page by page in a dialog, prints it through the print system or exports it to
 * PDF, and after that keeps it from going out a second time. The constructor builds the toolbar
 * and a preview widget that draws only the page on show, through renderer_. Print asks the print
 * system for its printers on a worker, lets the operator choose, then hands the run to dispatch_.
 * Export picks a file and hands it to dispatch_ likewise. dispatch_ reports a run that left
 * through its leaving callback. The flags printed_, exported_, unsettled_ and busy_ are checked at
 * every way in, so one hand-off at most is under way and none follows a run that left or whose
 * fate is not known.
 */
#include "printing/RunPreview.h"

#include "platform/Settings.h"
#include "platform/print/PrintSystem.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPrintPreviewWidget>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

namespace lv::printing {

using report::PageRenderer;
using report::ReportRun;

namespace {

// A printer of our own, for desktops without an icon theme: a sheet coming
// out of a grey body.
QIcon DrawnPrinterIcon()
{
    // One pixmap for each common toolbar size, so the icon is drawn sharp at each rather than
    // scaled; shapes sit on a 16-unit grid times u, e.g. at 32 px u is 2 and the body spans x 3 to
    // 29.
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const double u = size / 16.0;
        p.setPen(QPen(QColor(60, 60, 60), u));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4 * u, 1.5 * u, 8 * u, 5 * u));  // sheet going in
        p.setBrush(QColor(120, 125, 130));
        p.drawRoundedRect(QRectF(1.5 * u, 6 * u, 13 * u, 6 * u), u, u);  // body
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4 * u, 10 * u, 8 * u, 4.5 * u));  // sheet coming out
        p.setPen(QPen(QColor(60, 60, 60), u * 0.7));
        p.drawLine(QPointF(5.5 * u, 12 * u), QPointF(10.5 * u, 12 * u));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(80, 200, 90));
        p.drawEllipse(QPointF(12.5 * u, 8 * u), 0.8 * u, 0.8 * u);  // ready light
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace

// The dialog title and the name dispatch_ is given are the same: the layout's caption, or its name
// when the caption is empty.
RunPreview::RunPreview(const ReportRun& run, QWidget* parent, RunExitRecord handoff)
    : QDialog(parent),
      run_(run),
      renderer_(run),
      dispatch_(run, std::move(handoff), run.layout.caption.isEmpty() ? run.layout.name : run.layout.caption, this),
      paper_(Settings::LastPaper()),
      sheet_(QPrinter::ScreenResolution)
{
    // The sheet is made without asking the print system: a silent one held
    // the window for minutes in Qt's own questions. Printing asks it later,
    // bounded and on a worker.
    sheetQuiet_.end();
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(run.layout.caption.isEmpty() ? run.layout.name : run.layout.caption);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Sized before the widgets are added, from the parent's screen when there is a parent.
    fitToScreen();

    // Full page puts the painter's origin at the sheet's corner, with no printer margins between,
    // so the renderer's positions land on the paper as given.
    sheet_.setFullPage(true);
    sheet_.setPageSize(paper_);
    sheet_.setPageOrientation(QPageLayout::Portrait);

    // Each command says what it does: a picture alone (two floppy disks, two
    // arrows) left operators guessing.
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("toolbar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Adds a command and names its first key in the tip, e.g. "Print... (Ctrl+P)" on a desktop
    // where Print is Ctrl+P; a command without keys shows its text alone.
    const auto action = [&](const char* name, const QString& text, const QIcon& icon, const QList<QKeySequence>& keys) {
        QAction* a = bar->addAction(icon, text);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcuts(keys);
        a->setToolTip(keys.isEmpty() ? text
                                     : text + QStringLiteral(" (") + keys.front().toString(QKeySequence::NativeText) +
                                           QStringLiteral(")"));
        return a;
    };
    // A theme icon by name; without a theme it is the style's standard icon when one is given,
    // else an empty icon.
    const auto themed = [&](const char* theme, std::optional<QStyle::StandardPixmap> fallback = std::nullopt) {
        const QIcon standard = fallback ? style()->standardIcon(*fallback) : QIcon();
        return QIcon::fromTheme(QString::fromLatin1(theme), standard);
    };
    print_ =
        action("printAction", tr("Print..."), QIcon::fromTheme(QStringLiteral("document-print"), DrawnPrinterIcon()),
               {QKeySequence(QKeySequence::Print), QKeySequence(Qt::ALT | Qt::Key_P)});
    export_ = action("exportAction", tr("Export to PDF..."), themed("document-save-as", QStyle::SP_DialogSaveButton),
                     {QKeySequence(Qt::CTRL | Qt::Key_E), QKeySequence(Qt::ALT | Qt::Key_E)});
    bar->addSeparator();
    first_ = action("firstPage", tr("First"), themed("go-first", QStyle::SP_MediaSkipBackward),
                    {QKeySequence(Qt::Key_Home)});
    previous_ = action("previousPage", tr("Previous"), themed("go-previous", QStyle::SP_MediaSeekBackward),
                       {QKeySequence(Qt::Key_PageUp)});
    pageBox_ = new QSpinBox(bar);
    pageBox_->setObjectName(QStringLiteral("pageBox"));
    pageBox_->setRange(1, pageCount());
    // The box takes a typed number only on Enter or leaving the box, so typing 12 does not first
    // jump to page 1.
    pageBox_->setKeyboardTracking(false);
    // Home and End turn to the first and last page even while the page box
    // has focus; it has no use for them with a number of a few digits.
    pageBox_->installEventFilter(this);
    bar->addWidget(pageBox_);
    pageOf_ = new QLabel(tr(" of %1 ").arg(pageCount()), bar);
    pageOf_->setObjectName(QStringLiteral("pageOf"));
    bar->addWidget(pageOf_);
    next_ = action("nextPage", tr("Next"), themed("go-next", QStyle::SP_MediaSeekForward),
                   {QKeySequence(Qt::Key_PageDown)});
    last_ = action("lastPage", tr("Last"), themed("go-last", QStyle::SP_MediaSkipForward), {QKeySequence(Qt::Key_End)});
    bar->addSeparator();
    QAction* zoomIn = action("zoomIn", tr("Zoom In"), themed("zoom-in"), {QKeySequence(QKeySequence::ZoomIn)});
    QAction* zoomOut = action("zoomOut", tr("Zoom Out"), themed("zoom-out"), {QKeySequence(QKeySequence::ZoomOut)});
    QAction* fitWidth =
        action("fitWidth", tr("Fit Width"), themed("zoom-fit-width"), {QKeySequence(Qt::ALT | Qt::Key_W)});
    QAction* fitPage =
        action("fitPage", tr("Whole Page"), themed("zoom-fit-best"), {QKeySequence(Qt::ALT | Qt::Key_G)});
    bar->addSeparator();
    QAction* close = action("closeAction", tr("Close"), themed("window-close", QStyle::SP_DialogCloseButton),
                            {QKeySequence(Qt::ALT | Qt::Key_C)});
    // The mouse is not the only way in: Tab reaches every command.
    for (QAction* a : bar->actions())
        if (QWidget* button = bar->widgetForAction(a); button && !a->isSeparator())
            button->setFocusPolicy(Qt::TabFocus);
    bar_ = bar;
    // Measured while every button still shows its words; resizeEvent compares the window's width
    // with it to choose the compact bar.
    fullBarWidth_ = bar->sizeHint().width();
    // Where the run went, under the page: on the toolbar a long path pushed commands off it.
    sent_ = new QLabel(this);
    sent_->setObjectName(QStringLiteral("sent"));
    sent_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    sent_->hide();

    // The preview draws on sheet_, so a new paper reaches it through sheet_ and a new paint.
    preview_ = new QPrintPreviewWidget(&sheet_, this);
    preview_->setObjectName(QStringLiteral("preview"));
    preview_->setViewMode(QPrintPreviewWidget::SinglePageView);
    preview_->fitInView();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(preview_, 1);
    layout->addWidget(sent_);

    // Only the page on show is drawn, so a run of any length opens at once.
    connect(preview_, &QPrintPreviewWidget::paintRequested, this, &RunPreview::paintCurrent);
    connect(first_, &QAction::triggered, this, [this] { showPage(0); });
    connect(previous_, &QAction::triggered, this, [this] { showPage(current_ - 1); });
    connect(next_, &QAction::triggered, this, [this] { showPage(current_ + 1); });
    connect(last_, &QAction::triggered, this, [this] { showPage(pageCount() - 1); });
    // The box counts from 1, pages from 0.
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int value) { showPage(value - 1); });
    connect(zoomIn, &QAction::triggered, preview_, [this] { preview_->zoomIn(); });
    connect(zoomOut, &QAction::triggered, preview_, [this] { preview_->zoomOut(); });
    connect(fitWidth, &QAction::triggered, preview_, &QPrintPreviewWidget::fitToWidth);
    connect(fitPage, &QAction::triggered, preview_, &QPrintPreviewWidget::fitInView);
    connect(print_, &QAction::triggered, this, &RunPreview::print);
    connect(export_, &QAction::triggered, this, &RunPreview::exportToFile);
    connect(close, &QAction::triggered, this, &QDialog::accept);

    // The file chooser is a member so it can be replaced; exportToFile takes an empty answer as
    // the operator cancelling. The name offered is in the last export folder, made from the run
    // and today's date.
    chooseExportFile = [this] {
        const QString offered =
            QDir(Settings::LastExportFolder()).filePath(report::ExportFileName(run_, QDate::currentDate()));
        // The dialog completes a name typed without ".pdf" itself, so it asks
        // before the completed name replaces a file.
        QFileDialog dialog(this, tr("Export to PDF"), offered, tr("PDF file (*.pdf)"));
        dialog.setObjectName(QStringLiteral("exportDialog"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(QStringLiteral("pdf"));
        dialog.selectFile(offered);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().front()
                                                                                       : QString();
    };
    // dispatch_ calls this when the run has left, with how and, when printed, the print job's
    // number.
    dispatch_.leaving = [this](PreviewOutcome how, int jobId) { runLeft(how, jobId); };
    // Sets the first state: on page 0, First and Previous are off.
    updateControls();
}

// Takes nine tenths of the screen's free area and centres it: 1920 by 1040 free gives 1728 by 936
// at left + 96, top + 52. Without a screen the size is left as it is.
void RunPreview::fitToScreen()
{
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect room = screen->availableGeometry();
    const QSize size(room.width() * 9 / 10, room.height() * 9 / 10);
    resize(size);
    move(room.left() + (room.width() - size.width()) / 2, room.top() + (room.height() - size.height()) / 2);
}

void RunPreview::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // Too narrow for every command in words: the page and zoom commands show
    // their pictures alone (their tips still name them), so Print, Export and
    // Close never fall into the overflow menu.
    const bool compact = width() < fullBarWidth_;
    for (QAction* a : bar_->actions()) {
        // Close is known by its object name, since no member holds it.
        if (a == print_ || a == export_ || a->objectName() == QLatin1String("closeAction")) continue;
        if (auto* button = qobject_cast<QToolButton*>(bar_->widgetForAction(a)))
            button->setToolButtonStyle(compact ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    }
}

// Accepting ShortcutOverride for Home and End keeps the box from taking them as cursor keys and
// keeps the shortcut from firing too; the command is then triggered once, on the KeyPress.
bool RunPreview::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == pageBox_ && (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress)) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Home || key == Qt::Key_End) {
            if (e->type() == QEvent::KeyPress) (key == Qt::Key_Home ? first_ : last_)->trigger();
            e->accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

// Any number is clamped into the run's pages: Next on page 4 of 5 asks for 5, which clamps to 4,
// equals current_, and only refreshes the controls without a new paint.
void RunPreview::showPage(int page)
{
    page = std::clamp(page, 0, pageCount() - 1);
    if (page == current_) {
        updateControls();
        return;
    }
    current_ = page;
    updateControls();
    // Makes the widget ask for a paint again, which reaches paintCurrent with the new current_.
    preview_->updatePreview();
}

// Renders the one page from current_ to current_, whatever the length of the run.
void RunPreview::paintCurrent(QPrinter* printer) { renderer_.render(*printer, current_, current_); }

void RunPreview::updateControls()
{
    // Blocks the box's valueChanged while it is set here, or it would call showPage back.
    const QSignalBlocker block(pageBox_);
    pageBox_->setValue(current_ + 1);
    first_->setEnabled(current_ > 0);
    previous_->setEnabled(current_ > 0);
    next_->setEnabled(current_ + 1 < pageCount());
    last_->setEnabled(current_ + 1 < pageCount());
}

// Paper with the same id changes nothing and draws nothing again.
void RunPreview::setPaper(const QPageSize& paper)
{
    if (paper.id() == paper_.id()) return;
    paper_ = paper;
    sheet_.setPageSize(paper_);
    preview_->updatePreview();
}

void RunPreview::tell(const QString& text, MsgIcon icon) { Msg(text, icon, windowTitle(), MsgButtons::Ok, this); }

// outcome() reads the flag set here; the label under the page says where the run went.
void RunPreview::runLeft(PreviewOutcome how, int jobId)
{
    (how == PreviewOutcome::Printed ? printed_ : exported_) = true;
    if (how == PreviewOutcome::Printed)
        sent_->setText(tr("  Sent to %1 as job %2.").arg(lastPrinter_).arg(jobId));
    else
        sent_->setText(tr("  Saved as %1").arg(QDir::toNativeSeparators(lastExport_)));
    sent_->show();
    // The run is recorded now: printing or exporting it again from here
    // would put the same PINs out twice. Re-printing is its own window.
    const QString done = tr("These cards have left the program; the re-printing window prints them again.");
    for (QAction* a : {print_, export_}) {
        a->setEnabled(false);
        a->setToolTip(done);
    }
}

// Neither printed_ nor exported_ is set, so outcome() stays Closed, and the window stays open.
void RunPreview::unknown()
{
    // Written down and perhaps on its way: from here it could only go out twice.
    unsettled_ = true;
    const QString why =
        tr("Whether these cards reached the printer is not known yet; the program finds out when "
           "the printing window or the program next opens.");
    for (QAction* a : {print_, export_}) {
        a->setEnabled(false);
        a->setToolTip(why);
    }
}

// True only when the run left. busy_ is put back on every return, so a second Print while this one
// waits does nothing. The printer is kept first, as the label runLeft writes names it.
bool RunPreview::printOn(const PrintChoice& choice)
{
    if (printed_ || exported_ || unsettled_ || busy_) return false;
    const QScopedValueRollback<bool> busy(busy_, true);
    lastPrinter_ = choice.printer;
    switch (dispatch_.print(choice)) {
    case RunDispatch::Sent::Left:
        return true;
    case RunDispatch::Sent::Unknown:
        unknown();
        return false;
    case RunDispatch::Sent::Gone:
        // Printing or exporting it again from here could only be refused again.
        done(QDialog::Rejected);
        return false;
    default:
        return false;
    }
}

bool RunPreview::fitsSheet() const
{
    // The paper's size in twentieths of a point, e.g. A4's 595 by 842 points gives 11900 by 16840,
    // for dispatch_ to test the run's own positions against.
    return dispatch_.fitsOwnPositions(QRectF(QPointF(0, 0), paper_.size(QPageSize::Point) * 20.0));
}

// True only when the run left; a refusal, a failure or a run gone all give false.
bool RunPreview::exportPdf(const QString& path) { return exportTo(path) == RunDispatch::Sent::Left; }

RunDispatch::Sent RunPreview::exportTo(const QString& path)
{
    // The fit is tested here too, so exportPdf is refused as the export command is.
    if (printed_ || exported_ || unsettled_ || busy_ || !fitsSheet()) return RunDispatch::Sent::Failed;
    const QScopedValueRollback<bool> busy(busy_, true);
    // Kept absolute for the label runLeft writes.
    lastExport_ = QFileInfo(path).absoluteFilePath();
    const RunDispatch::Sent sent = dispatch_.exportTo(path, paper_);
    if (sent == RunDispatch::Sent::Gone) done(QDialog::Rejected);
    return sent;
}

void RunPreview::print()
{
    if (printed_ || exported_ || unsettled_ || busy_) return;
    QString silence;
    QStringList printers;
    QString byDefault;
    {
        // Asked on a worker: the window keeps painting while the print system takes its time.
        const QScopedValueRollback<bool> busy(busy_, true);
        // Read on this thread and handed to the worker, so the worker asks the print system that
        // is in use here.
        const QByteArray server = print::PrintSystemInUse();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QFutureWatcher<void> watcher;
        QEventLoop wait;
        connect(&watcher, &QFutureWatcher<void>::finished, &wait, &QEventLoop::quit);
        watcher.setFuture(QtConcurrent::run([&] {
            print::UsePrintSystem(server);
            printers = print::Printers(&silence);
            if (!printers.isEmpty()) byDefault = print::DefaultPrinter();
        }));
        // The loop keeps the window painting but lets no clicks or keys in while the worker asks;
        // when the worker is already done, no loop is run.
        if (!watcher.isFinished()) wait.exec(QEventLoop::ExcludeUserInputEvents);
        // The worker writes to locals of this function by reference, so it must be finished before
        // they are read or go out of scope.
        watcher.waitForFinished();
        QApplication::restoreOverrideCursor();
    }
    // silence holds why the print system did not answer; empty means it answered with no printers.
    if (printers.isEmpty()) {
        // A print system that hangs has its printers still: saying there are
        // none would send the operator to set one up.
        tell(silence.isEmpty()
                 ? tr("No printer is set up on this computer. Set one up, or export the cards to PDF.")
                 : tr("The print system did not say which printers there are: %1. Nothing was printed. Try again "
                      "once it answers, or export the cards to PDF.")
                       .arg(silence),
             MsgIcon::Exclamation);
        return;
    }
    PrintChoice offered;
    offered.paper = paper_;
    // The first of these that is in the list: the last printer used, the default, the first
    // listed. A last printer since removed and an empty default are passed over.
    for (const QString& candidate : {Settings::LastPrinter(), byDefault, printers.first()}) {
        if (printers.contains(candidate)) {
            offered.printer = candidate;
            break;
        }
    }
    const std::optional<PrintChoice> choice = Ui().ChoosePrinter(offered, printers, this);
    // Cancelled: no setting is saved and the paper stays as it was.
    if (!choice) return;
    {
        // The printer and its paper reach the file as one, with one short wait at most.
        const Settings::WrittenTogether together;
        Settings::SetLastPrinter(choice->printer);
        Settings::SetLastPaper(choice->paper);
    }
    // The preview is drawn again on the chosen paper, which is also the paper any later export
    // would use.
    setPaper(choice->paper);
    printOn(*choice);
}

void RunPreview::exportToFile()
{
    if (printed_ || exported_ || unsettled_ || busy_) return;
    if (!fitsSheet()) {
        tell(tr("These cards are for pre-printed paper and must print exactly where the paper expects them, "
                "but they do not fit on the paper (%1). Nothing was exported.")
                 .arg(paper_.name()),
             MsgIcon::Exclamation);
        return;
    }
    QString path = chooseExportFile ? chooseExportFile() : QString();
    if (path.isEmpty()) return;
    // The dialog asked about the name as typed; the name completed here is another.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        path += QStringLiteral(".pdf");
        // Asks only when the completed name is an existing file; No, or closing the question,
        // exports nothing.
        if (QFileInfo(path).isFile() &&
            Ask(tr("The file \"%1\" already exists. Replace it?").arg(QDir::toNativeSeparators(path)),
                MsgIcon::Exclamation, windowTitle(), MsgButtons::YesNo, MsgResult::No, this) != MsgResult::Yes)
            return;
    }
    const RunDispatch::Sent sent = exportTo(path);
    // Failed can also come from exportTo's own refusals; exportError then may be empty and the
    // plain message is shown.
    if (sent == RunDispatch::Sent::Failed) {
        const QString why = dispatch_.exportError();
        tell(why.isEmpty() ? tr("The file \"%1\" could not be written. Nothing was exported.").arg(path)
                           : tr("The file \"%1\" could not be written: %2. Nothing was exported.").arg(path, why));
        return;
    }
    if (sent != RunDispatch::Sent::Left) return;  // the hand-off said why, or the operator chose
    // The folder is remembered only when the run left.
    Settings::SetLastExportFolder(QFileInfo(path).absolutePath());
}

// Printed is told before Exported; a run not known to have left, or only closed, is Closed.
PreviewOutcome RunPreview::outcome() const
{
    if (printed_) return PreviewOutcome::Printed;
    if (exported_) return PreviewOutcome::Exported;
    return PreviewOutcome::Closed;
}

// Modal: returns only when the window closes, with the active window as its parent when none is
// given.
PreviewOutcome RunPreviewWindow::PreviewReport(const ReportRun& run, const RunExitRecord& handoff, QWidget* parent)
{
    RunPreview preview(run, parent ? parent : QApplication::activeWindow(), handoff);
    preview.exec();
    return preview.outcome();
}

PreviewOutcome PreviewRun(const ReportRun& run, const RunExitRecord& handoff, QWidget* parent)
{
    // When Ui() is itself a RunPreviews, it answers in place of a window.
    if (auto* answers = dynamic_cast<RunPreviews*>(&Ui())) return answers->PreviewReport(run, handoff, parent);
    RunPreviewWindow window;
    return window.PreviewReport(run, handoff, parent);
}

}  // namespace lv::printing
