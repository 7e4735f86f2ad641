#include "platform/QtInteraction.h"
#include "platform/report/ReportModel.h"
#include "platform/report/ReportPreview.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QFileDialog>
#include <QFileInfo>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QThreadPool>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

namespace lv {

namespace {

QMessageBox::StandardButtons qtButtons(MsgButtons b)
{
    switch (b) {
    case MsgButtons::Ok:
        return QMessageBox::Ok;
    case MsgButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    case MsgButtons::AbortRetryIgnore:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon qtIcon(MsgIcon i)
{
    switch (i) {
    case MsgIcon::None:
        return QMessageBox::NoIcon;
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Exclamation:
        return QMessageBox::Warning;
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

MsgResult fromQt(int r)
{
    switch (r) {
    case QMessageBox::Ok:
        return MsgResult::Ok;
    case QMessageBox::Yes:
        return MsgResult::Yes;
    case QMessageBox::No:
        return MsgResult::No;
    case QMessageBox::Retry:
        return MsgResult::Retry;
    case QMessageBox::Abort:
        return MsgResult::Abort;
    case QMessageBox::Ignore:
        return MsgResult::Ignore;
    default:
        return MsgResult::Cancel;
    }
}

// The dialog filter "Text file | *.txt" becomes Qt's "Text file (*.txt)".
QString qtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << QStringLiteral("%1 (%2)").arg(parts[i].trimmed(),
                                             parts[i + 1].trimmed().replace(QLatin1Char(';'), QLatin1Char(' ')));
    return out.isEmpty() ? filter : out.join(QStringLiteral(";;"));
}

}  // namespace

int TitleBarWidth(const QString& title)
{
    // Title bars draw their text bold and often larger than a window's own,
    // between the window's icon and its buttons (close, maximise, minimise).
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 1.2);
    else
        font.setPixelSize(font.pixelSize() * 6 / 5);
    const QFontMetrics metrics(font);
    const int button = metrics.height() * 3 / 2;
    return metrics.horizontalAdvance(title) + 5 * button;
}

MsgResult QtInteraction::Message(const QString& text, MsgIcon icon, MsgButtons buttons, const QString& title,
                                 QWidget* parent)
{
    if (!parent) parent = QApplication::activeWindow();
    if (!parent) parent = QApplication::activeModalWidget();
    // A message raised before its window shows still belongs over the program.
    if (!parent) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog)) {
                parent = w;
                break;
            }
        }
    }
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(qtIcon(icon), title, shown, qtButtons(buttons), parent);
    // A path or a command in the text can be copied.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (auto* row = box.findChild<QDialogButtonBox*>()) {
        // The box sizes itself to its text; its buttons' row is held as wide
        // as the title needs, so the desktop never cuts the title short.
        int wanted = TitleBarWidth(title);
        if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
            wanted = std::min(wanted, screen->availableGeometry().width());
        const QMargins margins = box.layout() ? box.layout()->contentsMargins() : QMargins();
        row->setMinimumWidth(wanted - margins.left() - margins.right());
    }
    return fromQt(box.exec());
}

QString QtInteraction::OpenFile(const QString& title, const QString& filter, QWidget* parent, const QString& folder)
{
    return QFileDialog::getOpenFileName(parent, title, folder, qtFilter(filter));
}

QString QtInteraction::BrowseFolder(const QString& title, QWidget* parent)
{
    return QFileDialog::getExistingDirectory(parent, title);
}

void QtInteraction::OpenInShell(const QString& target, std::function<void()> failed)
{
    const bool file = QFileInfo::exists(target);
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        // Qt's own search: a desktop's opener, else a browser for an address.
        if (!QDesktopServices::openUrl(file ? QUrl::fromLocalFile(target) : QUrl(target)) && failed) failed();
        return;
    }
    // xdg-open tells whether it found a program for the target only by how
    // it ends: at once when there is none, or when the program it started
    // ends, which is the operator's business and no failure to open.
    constexpr qint64 kOpenerGivesUpWithinMs = 30000;
    auto* process = new QProcess(qApp);
    process->setProgram(opener);
    process->setArguments({file ? QFileInfo(target).absoluteFilePath() : target});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer started;
    started.start();
    const auto report = [failed = std::move(failed), process, started](bool gaveUp) {
        if (gaveUp && started.elapsed() < kOpenerGivesUpWithinMs && failed) failed();
        process->deleteLater();
    };
    QObject::connect(process, &QProcess::finished, process, [report](int code, QProcess::ExitStatus status) {
        report(status != QProcess::NormalExit || code != 0);
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [report](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) report(true);
    });
    process->start();
}

PreviewOutcome QtInteraction::PreviewReport(const report::ReportRun& run, const RunHandoff& handoff, QWidget* parent)
{
    report::ReportPreview preview(run, parent ? parent : QApplication::activeWindow(), handoff);
    preview.exec();
    return preview.outcome();
}

std::optional<PrintChoice> QtInteraction::ChoosePrinter(const PrintChoice& offered, const QStringList& printers,
                                                        QWidget* parent)
{
    // Only what does not change what is printed: the run goes out whole, one
    // copy of every page as the preview shows it.
    QDialog dialog(parent ? parent : QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("PrintChoice"));
    dialog.setWindowTitle(QStringLiteral("Print"));
    auto* printer = new QComboBox(&dialog);
    printer->setObjectName(QStringLiteral("printer"));
    printer->addItems(printers);
    printer->setCurrentIndex(std::max<qsizetype>(0, printers.indexOf(offered.printer)));
    auto* paper = new QComboBox(&dialog);
    paper->setObjectName(QStringLiteral("paper"));
    for (const QPageSize::PageSizeId id : {QPageSize::A4, QPageSize::Letter})
        paper->addItem(QPageSize::name(id), int(id));
    paper->setCurrentIndex(std::max(0, paper->findData(int(offered.paper.id()))));
    auto* note = new QLabel(
        QStringLiteral("Every card is printed once: one copy of every page, as the preview shows it."), &dialog);
    note->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Print"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* form = new QFormLayout(&dialog);
    form->addRow(QStringLiteral("P&rinter:"), printer);
    form->addRow(QStringLiteral("P&aper:"), paper);
    form->addRow(note);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted || printer->currentText().isEmpty()) return std::nullopt;
    return PrintChoice{printer->currentText(), QPageSize(QPageSize::PageSizeId(paper->currentData().toInt()))};
}

void QtInteraction::EndProgram(int code)
{
    // Work on a worker thread (a PIN file load) is one transaction: it ends
    // stored before the program does, not lost with it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QThreadPool::globalInstance()->waitForDone();
    std::fflush(nullptr);
    std::exit(code);
}

}  // namespace lv
