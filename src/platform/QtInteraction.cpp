#include "platform/QtInteraction.h"

#include "platform/Database.h"
#include "platform/Settings.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QLocale>
#include <QProgressDialog>
#include <QtConcurrent/QtConcurrentRun>
#include <QProcess>
#include <QStandardPaths>
#include <QFileDialog>
#include <QFileInfo>
#include <QDir>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <limits>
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

QMessageBox::StandardButton qtButton(MsgResult r)
{
    switch (r) {
    case MsgResult::Ok:
        return QMessageBox::Ok;
    case MsgResult::Cancel:
        return QMessageBox::Cancel;
    case MsgResult::Yes:
        return QMessageBox::Yes;
    case MsgResult::No:
        return QMessageBox::No;
    case MsgResult::Retry:
        return QMessageBox::Retry;
    case MsgResult::Abort:
        return QMessageBox::Abort;
    case MsgResult::Ignore:
        return QMessageBox::Ignore;
    }
    return QMessageBox::NoButton;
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

// The window a dialog opens over: `wanted`'s own when the operator sees it,
// else the nearest window beneath it that is shown. One not shown yet (a
// window asking before it opens) would place the dialog at its own unshown
// place, the screen's top-left corner.
QWidget* ShownOwner(QWidget* wanted)
{
    QWidget* w = wanted ? wanted->window() : nullptr;
    while (w && !w->isVisible()) w = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    return w;
}

// ShownOwner, else the window the operator is at.
QWidget* OwnerOrActive(QWidget* wanted)
{
    QWidget* shown = ShownOwner(wanted);
    return shown ? shown : QApplication::activeWindow();
}

// The progress dialog itself: while a question is asked it stays out of
// sight, even when its own timer would show it.
class ProgressDialog : public QProgressDialog {
public:
    using QProgressDialog::QProgressDialog;
    void setVisible(bool visible) override
    {
        if (visible && aside_) {
            wanted_ = true;
            return;
        }
        QProgressDialog::setVisible(visible);
    }
    // Hides the dialog until back(); it is shown again then if it was up, or
    // meant to come up meanwhile.
    void aside()
    {
        if (aside_++) return;
        wanted_ = isVisible();
        if (wanted_) QProgressDialog::setVisible(false);
    }
    void back()
    {
        if (--aside_ || !wanted_) return;
        QProgressDialog::setVisible(true);
    }

private:
    int aside_ = 0;
    bool wanted_ = false;
};

// The progress windows open now, newest last.
std::vector<ProgressDialog*>& OpenProgress()
{
    static std::vector<ProgressDialog*> open;
    return open;
}

// While the operator is asked, every progress window steps aside: it is
// application-modal and would cover the question and take its keys. The wait
// cursor gives way too; both come back once the question is answered.
class AsideWhileAsking {
public:
    AsideWhileAsking() : progress_(OpenProgress())
    {
        for (ProgressDialog* p : progress_) p->aside();
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~AsideWhileAsking()
    {
        QApplication::restoreOverrideCursor();
        for (ProgressDialog* p : progress_) p->back();
    }
    AsideWhileAsking(const AsideWhileAsking&) = delete;
    AsideWhileAsking& operator=(const AsideWhileAsking&) = delete;

private:
    // Those open as the question came; one opened meanwhile is the question's own business.
    std::vector<ProgressDialog*> progress_;
};

// Long work's window. Painting is let through every kPaintEveryMs: often
// enough to look alive, rarely enough to cost nothing beside the work.
class ProgressWindow : public Progress {
public:
    static constexpr qint64 kPaintEveryMs = 40;
    // Work that ends sooner never shows it.
    static constexpr int kShowAfterMs = 300;

    ProgressWindow(const QString& title, const QString& label, qint64 total, QWidget* parent)
        : dialog_(OwnerOrActive(parent)),
          label_(label),
          total_(std::max<qint64>(total, 0))
    {
        dialog_.setObjectName(QStringLiteral("Progress"));
        dialog_.setWindowTitle(title);
        dialog_.setWindowModality(Qt::ApplicationModal);
        dialog_.setAutoClose(false);
        dialog_.setAutoReset(false);
        dialog_.setMinimumWidth(TitleBarWidth(title));
        dialog_.setRange(0, static_cast<int>(std::min<qint64>(total_, std::numeric_limits<int>::max())));
        dialog_.setLabelText(text(0));
        dialog_.setMinimumDuration(kShowAfterMs);
        dialog_.setValue(0);
        OpenProgress().push_back(&dialog_);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // What a dialog closed just before (the file dialog) left on the
        // windows beneath is painted over before the work starts.
        QCoreApplication::processEvents();
        clock_.start();
    }
    ~ProgressWindow() override
    {
        QApplication::restoreOverrideCursor();
        std::erase(OpenProgress(), &dialog_);
    }
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    bool advance(qint64 done) override
    {
        if (done >= total_ || clock_.elapsed() >= kPaintEveryMs) {
            dialog_.setLabelText(text(done));
            dialog_.setValue(static_cast<int>(std::min<qint64>(done, dialog_.maximum())));
            QCoreApplication::processEvents();
            clock_.restart();
        }
        return !dialog_.wasCanceled();
    }

    void waitFor(const QString& what, const std::function<void()>& work) override
    {
        dialog_.setCancelButton(nullptr);
        dialog_.setLabelText(what);
        dialog_.setRange(0, 0);
        QFutureWatcher<void> watcher;
        QEventLoop loop;
        QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(QtConcurrent::run([&work] {
            const EngineThreadUse engineUse;
            work();
        }));
        if (!watcher.isFinished()) loop.exec();
        watcher.waitForFinished();
    }

private:
    QString text(qint64 done) const
    {
        // A label that counts nothing is shown as it stands.
        if (!label_.contains(QLatin1String("%1"))) return label_;
        const QLocale numbers(QLocale::English);
        return label_.arg(numbers.toString(done), numbers.toString(total_));
    }

    ProgressDialog dialog_;
    QString label_;
    qint64 total_;
    QElapsedTimer clock_;
};

}  // namespace

std::unique_ptr<Progress> QtInteraction::ShowProgress(const QString& title, const QString& label, qint64 total,
                                                      QWidget* parent)
{
    return std::make_unique<ProgressWindow>(title, label, total, parent);
}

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
    return show(text, icon, buttons, std::nullopt, title, parent);
}

MsgResult QtInteraction::Ask(const QString& text, MsgIcon icon, MsgButtons buttons, MsgResult byDefault,
                             const QString& title, QWidget* parent)
{
    return show(text, icon, buttons, byDefault, title, parent);
}

MsgResult QtInteraction::show(const QString& text, MsgIcon icon, MsgButtons buttons, std::optional<MsgResult> byDefault,
                              const QString& title, QWidget* parent)
{
    const AsideWhileAsking aside;
    parent = OwnerOrActive(parent);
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
    if (byDefault && (qtButtons(buttons) & qtButton(*byDefault))) box.setDefaultButton(qtButton(*byDefault));
    return fromQt(box.exec());
}

QString QtInteraction::OpenFile(const QString& title, const QString& filter, QWidget* parent, const QString& folder)
{
    const AsideWhileAsking aside;
    return QFileDialog::getOpenFileName(ShownOwner(parent), title, folder, qtFilter(filter));
}

QString QtInteraction::BrowseFolder(const QString& title, QWidget* parent)
{
    const AsideWhileAsking aside;
    return QFileDialog::getExistingDirectory(ShownOwner(parent), title);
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

std::optional<PrintChoice> QtInteraction::ChoosePrinter(const PrintChoice& offered, const QStringList& printers,
                                                        QWidget* parent)
{
    const AsideWhileAsking aside;
    // Only what does not change what is printed: the run goes out whole, one
    // copy of every page as the preview shows it.
    QDialog dialog(OwnerOrActive(parent));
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

bool FinishRememberingSettings(QWidget* parent)
{
    // A write under way (the lock free) is done in a moment, unseen.
    if (Settings::WaitForLaterWrites(std::chrono::milliseconds(300))) return true;
    const Settings::WaitingWrites waiting = Settings::LaterWrites();
    if (waiting.keys.isEmpty()) return Settings::WaitForLaterWrites(std::chrono::milliseconds(0));
    // Kept before the wait: a program killed while it waits loses nothing either.
    const std::optional<QString> notKept = Settings::KeepLaterWrites();
    const QString keys = waiting.keys.size() == 1
                             ? waiting.keys.first()
                             : waiting.keys.mid(0, waiting.keys.size() - 1).join(QStringLiteral(", ")) +
                                   QStringLiteral(" and ") + waiting.keys.last();
    const QString holder = waiting.holder.isEmpty() ? QStringLiteral("another program")
                                                    : QStringLiteral("another program, %1,").arg(waiting.holder);
    QString text =
        QStringLiteral(
            "Larkvane has not yet written %1 into its settings file %2: %3 keeps %4 locked "
            "(as an editor started with flock does). Larkvane ends as soon as that program "
            "lets go of it.\n\n")
            .arg(keys, QDir::toNativeSeparators(waiting.file), holder, QDir::toNativeSeparators(waiting.lock));
    if (notKept)
        text += QStringLiteral(
                    "Stop Waiting ends Larkvane now, and %1 %2 not remembered: %3 could not be kept for "
                    "the next start either (%4).")
                    .arg(keys, waiting.keys.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"),
                         waiting.keys.size() == 1 ? QStringLiteral("it") : QStringLiteral("they"), *notKept);
    else
        text += QStringLiteral("Stop Waiting ends Larkvane now: %1 %2 kept in %3, and the next start writes %4.")
                    .arg(keys, waiting.keys.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"),
                         QDir::toNativeSeparators(waiting.kept),
                         waiting.keys.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"));

    const QString title = QStringLiteral("Larkvane");
    QProgressDialog dialog(parent ? parent : QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("SettingsWait"));
    dialog.setWindowTitle(title);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setMinimumWidth(std::max(TitleBarWidth(title), 480));
    auto* label = new QLabel(text, &dialog);
    label->setObjectName(QStringLiteral("text"));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    dialog.setLabel(label);
    dialog.setCancelButtonText(QStringLiteral("&Stop Waiting"));
    dialog.setRange(0, 0);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(0);
    // The wait cursor of an ending program would say there is nothing to do.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&loop, &dialog] {
        // Also once the window went by another way than its button: nothing would show the wait.
        if (Settings::WaitForLaterWrites(std::chrono::milliseconds(0)) || !dialog.isVisible()) loop.quit();
    });
    QObject::connect(&dialog, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
    dialog.show();
    poll.start(50);
    loop.exec();
    poll.stop();
    QApplication::restoreOverrideCursor();
    return Settings::WaitForLaterWrites(std::chrono::milliseconds(0));
}

void QtInteraction::EndProgram(int code)
{
    // Work on a worker thread (a PIN file load) is one transaction: it ends
    // stored before the program does, not lost with it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QThreadPool::globalInstance()->waitForDone();
    // Nor is a setting dropped unsaid: what waits for its lock is written or kept.
    FinishRememberingSettings();
    std::fflush(nullptr);
    std::exit(code);
}

}  // namespace lv
