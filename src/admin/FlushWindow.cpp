/*
 * Builds the Flush Vouchers dialog and drives a flush of loaded or printed stock. ShowFlushWindow
 * writes the mode text into the hidden Label4 and the heading into Label1; Form_Activate then
 * checks the administrator, the mode and that stock exists before exec, and mode() reads Label4
 * again each time. Picking a network in Combo1 stores its network and denomination in the hidden
 * Label2 and Label10 and shows its facts, and Combo2's references are read on focus, narrowed by
 * that network when one is picked. The Flush button checks the choices, settles open print runs
 * and asks, then runFlush runs FlushVouchers on a worker thread while a progress window polls it.
 */
#include "admin/FlushWindow.h"
#include "printing/SettleInWindow.h"

#include "admin/AdminWindows.h"
#include "platform/Database.h"
#include "ui/WindowSupport.h"
#include "controls/kvbutton/KvButton.h"
#include "platform/DateText.h"
#include "platform/Interaction.h"
#include "platform/NoRows.h"
#include "platform/OwnFocus.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>
#include <QStyle>
#include <atomic>
#include <memory>

namespace lv::admin {

namespace {

// Creates a named label at the given place under parent and sets its text.
QLabel* Text(QWidget* parent, const char* name, const QString& text, double l, double t, double w, double h)
{
    auto* label = NamedChild<QLabel>(parent, QLatin1String(name), l, t, w, h);
    label->setText(text);
    return label;
}

}  // namespace

FlushWindow::FlushWindow(Session session, QWidget* parent) : QDialog(parent), session_(std::move(session))
{
    setObjectName(QStringLiteral("FrmDel"));
    setWindowTitle(kFlushCaption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(TwipsToPixels(9345), TwipsToPixels(4995));
    WhiteBackground(this);

    Image2 = NamedChild<QLabel>(this, QStringLiteral("Image2"), 360, 240, 780, 1140);
    Image2->setPixmap(style()->standardIcon(QStyle::SP_TrashIcon).pixmap(TwipsToPixels(1140)));
    Image2->setScaledContents(true);
    Label1 = Text(this, "Label1", QStringLiteral("Flush Vouchers"), 1680, 360, 5295, 495);
    Label1->setFont(Face("Arial", 18, true, true));
    Label1->setStyleSheet(QStringLiteral("color: #0000c0;"));
    Line1 = NamedChild<QFrame>(this, QStringLiteral("Line1"), 1680, 945, 7680, 30);
    Line1->setFrameShape(QFrame::HLine);
    Label8 = Text(this, "Label8", QString(), 1680, 1080, 7455, 375);
    Label8->setFont(Face("Arial", 11.25, true));
    Label8->setFrameShape(QFrame::Box);
    Label4 = Text(this, "Label4", QString(), 9240, 0, 15, 15);
    Label2 = Text(this, "Label2", QString(), 9240, 30, 15, 15);
    Label10 = Text(this, "Label10", QString(), 9240, 60, 15, 15);
    // Label4, Label2 and Label10 are hidden stores for the mode, the chosen network and its
    // denomination.
    for (QLabel* hidden : {Label4, Label2, Label10}) hidden->setVisible(false);

    Frame1 = NamedChild<QGroupBox>(this, QStringLiteral("Frame1"), 120, 1560, 9135, 3375);
    Frame1->setTitle(QStringLiteral("::"));
    Frame1->setFont(Face("Tahoma", 8.25, true));
    Label9 = Text(Frame1, "Label9", QStringLiteral("Select Network"), 120, 360, 2175, 375);
    Label9->setFont(Face("Trebuchet MS", 12, true));
    Combo1 = NamedChild<QComboBox>(Frame1, QStringLiteral("Combo1"), 2520, 360, 3255, 420);
    Combo1->setFont(Face("Trebuchet MS", 11.25, true));

    Frame5 = NamedChild<QGroupBox>(Frame1, QStringLiteral("Frame5"), 120, 840, 4695, 2415);
    Label5 = Text(Frame5, "Label5", QStringLiteral("Date Loaded:"), 120, 360, 2175, 375);
    Label6 = Text(Frame5, "Label6", QStringLiteral("By:"), 120, 840, 2175, 375);
    Label7 = Text(Frame5, "Label7", QStringLiteral("Quantities Printed:"), 120, 1320, 2175, 375);
    Label12 = Text(Frame5, "Label12", QStringLiteral("Total Units:"), 120, 1800, 2175, 375);
    for (QLabel* l : {Label5, Label6, Label7, Label12}) {
        l->setFont(Face("Trebuchet MS", 9.75, true));
        l->setStyleSheet(QStringLiteral("color: black;"));
    }
    Label15 = Text(Frame5, "Label15", QString(), 2040, 360, 2535, 375);
    Label14 = Text(Frame5, "Label14", QString(), 2040, 840, 2535, 375);
    // Quantities printed reads Nil before any network is picked, and whenever PrintedUnits finds
    // none.
    Label13 = Text(Frame5, "Label13", QStringLiteral("Nil"), 2040, 1320, 2535, 375);
    Label17 = Text(Frame5, "Label17", QString(), 2040, 1800, 2535, 375);
    for (QLabel* l : {Label15, Label14, Label13, Label17}) {
        l->setFont(Face("Tahoma", 9.75, l != Label15));
        l->setStyleSheet(QStringLiteral("color: #0000c0;"));
    }
    auto* underline = NamedChild<QFrame>(Frame5, QStringLiteral("Line2"), 120, 2160, 4455, 30);
    underline->setFrameShape(QFrame::HLine);

    Frame4 = NamedChild<QGroupBox>(Frame1, QStringLiteral("Frame4"), 4920, 840, 4095, 1815);
    Frame2 = NamedChild<QGroupBox>(Frame4, QStringLiteral("Frame2"), 120, 240, 3735, 1455);
    Frame2->setTitle(QStringLiteral("Select Flush Criteria"));
    Frame2->setFont(Face("Calibri", 9.75, true));
    Frame2->setStyleSheet(QStringLiteral("QGroupBox { color: #0000c0; }"));
    Option1 = NamedChild<QRadioButton>(Frame2, QStringLiteral("Option1"), 240, 360, 3255, 270);
    Option1->setText(QStringLiteral("All"));
    Option2 = NamedChild<QRadioButton>(Frame2, QStringLiteral("Option2"), 240, 720, 2415, 255);
    Option2->setText(QStringLiteral("By Index N&o"));
    Combo2 = NamedChild<QComboBox>(Frame2, QStringLiteral("Combo2"), 240, 1080, 2775, 315);
    Combo2->setFont(Face("Tahoma", 8.25, true));
    Combo2->setEnabled(false);

    kvbutton1 =
        NamedButton(Frame1, "kvbutton1", "&Flush", TwipsRect(6240, 2760, 1215, 495), Face("Trebuchet MS", 9.75, true));
    kvbutton2 =
        NamedButton(Frame1, "kvbutton2", "&Close", TwipsRect(7560, 2760, 1455, 495), Face("Trebuchet MS", 9.75, true));

    // Load: the date and time line, set once.
    Label8->setText(QLocale().toString(QDate::currentDate(), QLocale::LongFormat) + QStringLiteral(" - ") +
                    LoadTimeText(QTime::currentTime()));

    // The window opens on Close, so entering either list is a focus of its own
    // and fills it.
    kvbutton2->setFocus();
    // The dialog's own eventFilter sees the combos' focus-in events, so each list is refilled
    // whenever it is entered.
    Combo1->installEventFilter(this);
    Combo2->installEventFilter(this);
    connect(Combo1, &QComboBox::activated, this, [this] { Combo1_Click(); });
    connect(Option1, &QRadioButton::clicked, this, [this] { Option1_Click(); });
    connect(Option2, &QRadioButton::clicked, this, [this] { Option2_Click(); });
    connect(kvbutton1, &KvButton::Click, this, [this] { kvbutton1_Click(); });
    connect(kvbutton2, &KvButton::Click, this, [this] { kvbutton2_Click(); });
}

bool FlushWindow::eventFilter(QObject* watched, QEvent* event)
{
    // IsOwnFocusIn picks out the focus events; every event then goes on to QDialog's filter, which
    // decides as usual.
    if (IsOwnFocusIn(event)) {
        if (watched == Combo1) Combo1_GotFocus();
        if (watched == Combo2) Combo2_GotFocus();
    }
    return QDialog::eventFilter(watched, event);
}

// An unknown mode text falls back to Loaded here, whereas Form_Activate and the Flush button
// refuse it.
FlushMode FlushWindow::mode() const { return FlushModeFromText(Label4->text()).value_or(FlushMode::Loaded); }

// Used both before exec (from Form_Activate) and while exec runs.
void FlushWindow::finish(QDialog::DialogCode code)
{
    done(code);
    hide();
}

// Returns true only when the window should be shown: the member is an administrator, Label4 holds
// a known mode and HasStockToFlush finds stock. Every false path has already finished the dialog
// as Rejected, and said why where the opener has not.
bool FlushWindow::Form_Activate()
{
    // Option1's caption is cleared first and is set only once the mode is known.
    Option1->setText(QString());
    if (RefusedToNonAdministrator(session_, kFlushCaption, this)) {
        finish(QDialog::Rejected);
        return false;
    }
    const auto flushMode = FlushModeFromText(Label4->text());
    if (!flushMode) {
        finish(QDialog::Rejected);
        return false;
    }
    Option1->setText(AllOptionCaption(*flushMode));
    try {
        if (HasStockToFlush(*session_.database(), *flushMode)) return true;
    } catch (const NoDatabase&) {
        finish(QDialog::Rejected);  // the opener has said why
        return false;
    } catch (const DbError& e) {
        Msg(e.description(), MsgIcon::Critical, kFlushCaption, MsgButtons::Ok, this);
        finish(QDialog::Rejected);
        return false;
    }
    Msg(NoStockText(*flushMode), MsgIcon::Critical, kFlushCaption, MsgButtons::Ok, this);
    finish(QDialog::Rejected);
    return false;
}

void FlushWindow::Combo1_GotFocus()
{
    // Each focus rebuilds the list from the database, so newly loaded stock shows without
    // reopening the window.
    Combo1->clear();
    Combo1->setCurrentIndex(-1);
    try {
        // Each item keeps its network and denomination as a two-element string list, which
        // Combo1_Click reads back.
        for (const NetworkItem& item : FlushNetworkItems(*session_.database(), mode()))
            Combo1->addItem(item.text(), QStringList{item.network, item.denom});
    } catch (const NoDatabase&) {
        return;  // the opener has said why
    } catch (const DbError& e) {
        Msg(e.description(), MsgIcon::Critical, kFlushCaption, MsgButtons::Ok, this);
    }
    // A list that is refilled shows no item until one is picked.
    Combo1->setCurrentIndex(-1);
}

void FlushWindow::Combo1_Click()
{
    // An activation with no valid index changes nothing.
    if (Combo1->currentIndex() < 0) return;
    const QStringList pair = Combo1->currentData().toStringList();
    // pair.value gives an empty string for a missing element, so a short list still builds an
    // item.
    const NetworkItem item{pair.value(0), pair.value(1)};
    Label6->setText(mode() == FlushMode::Printed ? QStringLiteral("Printed By:") : QStringLiteral("Loaded By:"));
    Label10->setText(item.denom);
    Label2->setText(item.network);
    showFacts(item);
    Combo2->clear();
    // Combo2's references belonged to the previous network, so it is emptied; it is refilled on
    // its next focus.
    Combo2->setCurrentIndex(-1);
}

void FlushWindow::showFacts(const NetworkItem& item)
{
    // The database is fetched once and used for all three facts.
    std::shared_ptr<Database> db;
    try {
        db = session_.database();
    } catch (const NoDatabase&) {
        return;  // the opener has said why
    }
    try {
        // When FirstLoadFacts finds nothing, the date and the name keep their previous texts.
        if (const auto facts = FirstLoadFacts(*db, mode(), item)) {
            Label15->setText(facts->dateLoaded);
            Label14->setText(facts->by);
        }
    } catch (const DbError& e) {
        Msg(e.description(), MsgIcon::Critical, kFlushCaption, MsgButtons::Ok, this);
    }
    // Facts that cannot be read keep what they showed.
    try {
        const auto printed = PrintedUnits(*db, item);
        // A network that was never printed shows Nil rather than a number.
        Label13->setText(printed ? QString::number(*printed) : QStringLiteral("Nil"));
    } catch (const DbError& e) {
        // A failure on either count goes to TreatAsNoRows without a message box, unlike a failure
        // on the load facts.
        TreatAsNoRows(e, "Flushing window, quantities printed");
    }
    try {
        Label17->setText(QString::number(TotalUnits(*db, item.network)));
    } catch (const DbError& e) {
        TreatAsNoRows(e, "Flushing window, total units");
    }
}

void FlushWindow::Combo2_GotFocus()
{
    Combo2->clear();
    Combo2->setCurrentIndex(-1);
    std::optional<NetworkItem> item;
    // With no network picked, item stays empty and the references are not narrowed by a network.
    if (Combo1->currentIndex() >= 0) item = NetworkItem{Label2->text(), Label10->text()};
    try {
        Combo2->addItems(FlushReferences(*session_.database(), mode(), item));
    } catch (const NoDatabase&) {
        return;  // the opener has said why
    } catch (const DbError& e) {
        Msg(e.description(), MsgIcon::Critical, kFlushCaption, MsgButtons::Ok, this);
    }
    Combo2->setCurrentIndex(-1);
}

void FlushWindow::Option1_Click() { Combo2->setEnabled(false); }

void FlushWindow::Option2_Click() { Combo2->setEnabled(true); }

void FlushWindow::kvbutton1_Click()
{
    // refuse shows the warning and moves focus only to an enabled control, so a disabled Combo2 is
    // skipped.
    auto refuse = [this](const QString& text, QWidget* focus) {
        Msg(text, MsgIcon::Exclamation, kFlushCaption, MsgButtons::Ok, this);
        if (focus && focus->isEnabled()) focus->setFocus(Qt::OtherFocusReason);
    };
    // A network is required only when All is not chosen: All with no network passes, while By
    // Index with no network is refused.
    if (Combo1->currentIndex() < 0 && !Option1->isChecked()) return refuse(QStringLiteral("Select network."), Combo1);
    if (!Option1->isChecked() && !Option2->isChecked())
        return refuse(QStringLiteral("Select Flush criterion."), nullptr);
    if (Option2->isChecked() && Combo2->currentIndex() < 0) return refuse(QStringLiteral("Select Index No."), Combo2);
    // The administrator check is repeated at the moment of flushing.
    if (RefusedToNonAdministrator(session_, kFlushCaption, this)) return;
    const auto flushMode = FlushModeFromText(Label4->text());
    if (!flushMode) return;

    FlushRequest request;
    request.mode = *flushMode;
    // With All, network and batch stay empty; otherwise the batch is the text Combo2 shows.
    request.all = Option1->isChecked();
    if (!request.all) {
        request.network = Label2->text();
        request.batch = Combo2->currentText();
    }
    std::shared_ptr<Database> db;
    try {
        db = session_.database();
    } catch (const NoDatabase&) {
        return;  // the opener has said why
    }
    // A run not yet settled that holds this stock is settled first (said, or
    // asked): its PINs may be on paper.
    printing::SettleOpenRunsIn(
        this, *db, kFlushCaption,
        request.all ? printing::NoteScope{} : printing::NoteScope{request.network, request.batch});
    // Any answer but Yes, closing the box included, stops here.
    if (Ask(FlushQuestionText(request), MsgIcon::Question, kFlushCaption, MsgButtons::YesNo, MsgResult::No, this) !=
        MsgResult::Yes)
        return;
    try {
        // runFlush rethrows the worker's error, so a DbError from the flush lands in the catch
        // below.
        const FlushResult result = runFlush(db, request);
        if (result.stopped) {
            Msg(QStringLiteral("Flushing was cancelled: no PINs were flushed."), MsgIcon::Information, kFlushCaption,
                MsgButtons::Ok, this);
            return;
        }
        // The flush changed nothing because runs not yet settled still hold this stock, even after
        // the settling above.
        if (!result.openRuns.isEmpty()) {
            Msg(QStringLiteral("Nothing was flushed: print runs not yet settled hold some of these vouchers, which may "
                               "be on paper:\r\n\r\n- ") +
                    result.openRuns.join(QStringLiteral("\r\n- ")) +
                    QStringLiteral("\r\n\r\nFlush again once they are settled: the printing window settles them "
                                   "when it opens, asking what it cannot know."),
                MsgIcon::Critical, kFlushCaption, MsgButtons::Ok, this);
            return;
        }
        // A total of zero means the criteria matched no PINs.
        if (result.total() == 0) {
            Msg(QStringLiteral("No PINs matched the chosen criteria; nothing was flushed."), MsgIcon::Critical,
                kFlushCaption, MsgButtons::Ok, this);
            return;
        }
    } catch (const DbError& e) {
        Msg(QStringLiteral("Flushing failed; no PINs were flushed.\r\n") + e.description(), MsgIcon::Critical,
            kFlushCaption, MsgButtons::Ok, this);
        return;
    }
    Msg(QStringLiteral("PINs flushed successfully."), MsgIcon::Information, kFlushCaption, MsgButtons::Ok, this);
    // Only a flush that changed something closes the window as Accepted; every other outcome
    // leaves it open for another try.
    finish(QDialog::Accepted);
}

// Runs FlushVouchers on a pool thread with a connection lent from the session. A nested event loop
// keeps the window painting, and a 50 ms timer carries progress to the dialog and Cancel back to
// the worker.
FlushResult FlushWindow::runFlush(const std::shared_ptr<Database>& db, const FlushRequest& request)
{
    // What the worker tells the window, and the window the worker.
    struct Shared {
        std::atomic<qint64> permille{0};
        std::atomic<bool> stop{false};
    };
    // Shared is held by a shared_ptr, so the worker, its progress callback and the timer each hold
    // it.
    const auto shared = std::make_shared<Shared>();
    // The connection is lent for the run and given back only after the worker has finished.
    LentDatabase lent = session_.lend(db);
    FlushResult result;
    std::exception_ptr error;
    {
        // Nothing of the window is used until the flush ended; it paints all the while.
        struct Disabled {
            QWidget* w;
            // The destructor re-enables the window on every exit from this block, a throw
            // included.
            ~Disabled() { w->setEnabled(true); }
        } disabled{this};
        setEnabled(false);
        const std::unique_ptr<Progress> progress = Ui().ShowProgress(
            kFlushCaption,
            QStringLiteral("Flushing the vouchers. Cancel stops the flush, and then nothing is flushed."), 1000,
            this);
        // A Cancel pressed at once is heard before the flush begins.
        if (!progress->advance(0)) shared->stop = true;
        QFutureWatcher<void> watcher;
        QEventLoop loop;
        QTimer tick;
        tick.setInterval(50);
        // shown never goes back: max keeps the bar from dropping if a lower permille is read.
        qint64 shown = 0;
        connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
        connect(&tick, &QTimer::timeout, &loop, [&] {
            shown = std::max(shown, shared->permille.load());
            // A false from advance means Cancel was pressed; once stop is set, the dialog is no
            // longer advanced.
            if (!shared->stop && !progress->advance(shown)) shared->stop = true;
        });
        Database& engine = lent.db();
        // The worker uses engine, request, result and error by reference; all of them outlive it
        // because the block waits for the worker to finish.
        watcher.setFuture(QtConcurrent::run([&engine, &request, &result, &error, shared] {
            const EngineThreadUse engineUse;
            try {
                result = FlushVouchers(engine, request, [shared](qint64 done, qint64 total) {
                    // Progress is counted in thousandths, so 250 done of 1000 gives 250, and a
                    // total of 0 gives 0 with no division. Returning false asks FlushVouchers to
                    // stop.
                    shared->permille = total > 0 ? done * 1000 / total : 0;
                    return !shared->stop;
                });
            } catch (...) {
                // Any exception is kept here and rethrown on the window's thread once the lend has
                // ended.
                error = std::current_exception();
            }
        }));
        tick.start();
        // The loop runs only while the worker is busy, and finished quits it; waitForFinished
        // makes sure the worker is done even when the loop was skipped.
        if (!watcher.isFinished()) loop.exec();
        watcher.waitForFinished();
    }
    // The connection is given back before any error is rethrown.
    lent.giveBack();
    if (error) std::rethrow_exception(error);
    return result;
}

void FlushWindow::kvbutton2_Click() { finish(QDialog::Rejected); }

void ShowFlushWindow(QWidget* parent, const Session& session, const QString& mode, const QString& heading)
{
    FlushWindow window(session, parent);
    // The mode and heading are set before Form_Activate, which reads the mode from Label4.
    window.Label4->setText(mode);
    window.Label1->setText(heading);
    if (!window.Form_Activate()) return;
    window.exec();
}

}  // namespace lv::admin
