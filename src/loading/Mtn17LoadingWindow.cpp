/*
 * Builds the 17-digit loading window and runs its loads. The constructor lays out every control,
 * wires the shared handlers from the base class, and only then runs openingSteps. "Load PINs"
 * works in this order: the base class's input checks, the database checks with their confirmation,
 * opening the file, then handing a NewPinLoader run to startLoad on a worker thread. The run's
 * result is read only in the end callback, on the window's thread. After a run that stored
 * vouchers, Timer1 runs the completion step 2.5 s later. The hidden `net` label carries the chosen
 * network from the radio buttons into the run.
 */
#include "loading/Mtn17LoadingWindow.h"

#include "ui/WindowSupport.h"
#include "controls/kvbutton/KvButton.h"
#include "loading/FileSeems.h"
#include "loading/LoadChecks.h"
#include "loading/PinLoad.h"
#include "loading/PinReading.h"
#include "controls/updown/UpDown.h"
#include "platform/Animation.h"
#include "platform/Interaction.h"
#include "platform/KeyFilter.h"
#include "platform/OwnFocus.h"
#include "platform/TextValue.h"
#include "platform/Twips.h"
#include "vouchers/Networks.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

namespace lv {

namespace {

const QString kTitle = QStringLiteral("Larkvane");
const QString kNewPinCaption = QStringLiteral("PIN Loading Window - 17 Digits MTN");
constexpr int kWidth = 6060;
constexpr int kHeight = 6915;

// Sets both Text (edit boxes) and WindowText (labels, radio buttons), so one call colours any kind
// of control.
void setTextColour(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Text, c);
    p.setColor(QPalette::WindowText, c);
    w->setPalette(p);
}

}  // namespace

Mtn17LoadingWindow::Mtn17LoadingWindow(const Session& session, QWidget* parent) : LoadingWindowBase(session, parent)
{
    // The controls must exist before openingSteps centres the window and resets the session's
    // connection.
    build();
    openingSteps();
}

void Mtn17LoadingWindow::build()
{
    setObjectName(QStringLiteral("frmNewPin"));
    setWindowTitle(kNewPinCaption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // kWidth and kHeight are in twips; the window keeps this one pixel size.
    setFixedSize(TwipsToPixels(kWidth), TwipsToPixels(kHeight));
    setAutoFillBackground(true);
    QPalette pal = palette();
    // The form's background takes the colour edit boxes are filled with.
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    setPalette(pal);

    Picture1 = Place(new QLabel(this), "Picture1", 360, 240, 1095, 1215);
    Label4 = Place(new QLabel(QStringLiteral("Load New Vouchers"), this), "Label4", 1800, 600, 4215, 495);
    Label4->setFont(Face("Arial", 18, true, true));
    setTextColour(Label4, OleColor(0x000080FF));

    Text1 = Place(new QLineEdit(kPathPlaceholder, this), "Text1", 360, 1560, 4815, 330);
    Text1->setFont(Face("Trebuchet MS", 9.75, true));
    // Text1 starts on the placeholder in the Dark colour; the textChanged connection below keeps
    // the colour in step with the text afterwards.
    setTextColour(Text1, palette().color(QPalette::Dark));
    kvbutton2 = Place(new KvButton(QStringLiteral(". . ."), this), "kvbutton2", 5160, 1545, 480, 345);
    kvbutton2->setFont(Face("Tahoma", 8.25, true));

    Frame1 = Place(new QGroupBox(QStringLiteral("Select Network"), this), "Frame1", 360, 2040, 5295, 1335);
    Frame1->setFont(Face("Times New Roman", 9, true));
    // One row per network option. `slot` receives the button built for it, and `code` is the
    // network code used for its caption and for what `net` shows. Positions are inside Frame1.
    const struct {
        QRadioButton** slot;
        const char* name;
        const char* code;
        int left, top, width, height;
    } options[] = {
        {&OptAir, "OptAir", "AIRTEL", 120, 360, 1215, 255},
        {&OptEti, "OptEti", "ETISALAT", 1680, 360, 1215, 315},
        {&OptGlo, "OptGlo", "GLO", 3720, 360, 1215, 255},
        {&OptMtn, "OptMtn", "MTN", 120, 840, 1215, 315},
        {&OptStar, "OptStar", "STARCOMMS", 1680, 840, 1575, 255},
        {&OptVisa, "OptVisa", "VISAFONE", 3720, 840, 1335, 255},
    };
    for (const auto& o : options) {
        const QString network = QString::fromLatin1(o.code);
        auto* opt =
            Place(new QRadioButton(NetworkDisplayName(network), Frame1), o.name, o.left, o.top, o.width, o.height);
        opt->setFont(Face("Trebuchet MS", 9.75, true));
        setTextColour(opt, QColor(0x80, 0x00, 0x00));
        // Only the option being checked writes `net`; unchecking the old one changes nothing, so
        // `net` holds the latest choice until LoadPinFile converts it.
        connect(opt, &QRadioButton::toggled, this, [this, choice = NetworkChoiceOf(network)](bool on) {
            if (on) net->setText(choice);
        });
        *o.slot = opt;
    }
    // Comes after Picture1 and Frame1 exist and before the index row, whose controls sit on the
    // band and in the frames it draws.
    buildDecoration();

    Label1 = Place(new QLabel(QStringLiteral("Index N&o:"), this), "Label1", 480, 3765, 1335, 255);
    Label1->setFont(Face("Trebuchet MS", 9.75, true));
    Text2 = Place(new QLineEdit(this), "Text2", 2040, 3720, 2775, 320);
    Text2->setFont(Face("Verdana", 9));
    // The &o mnemonic in Label1 moves focus to Text2.
    Label1->setBuddy(Text2);

    Check1 = Place(new QCheckBox(QStringLiteral("LOAD ALL"), this), "Check1", 600, 4440, 1335, 270);
    Check2 = Place(new QCheckBox(QStringLiteral("LOAD RANGE"), this), "Check2", 600, 4920, 1575, 270);
    for (QCheckBox* c : {Check1, Check2}) c->setFont(Face("Trebuchet MS", 9, true));
    // LOAD ALL is ticked at start, and setRangeEnabled(false) below keeps the range boxes off to
    // match.
    Check1->setChecked(true);
    TextF = Place(new QLineEdit(QStringLiteral("1"), this), "TextF", 2160, 4920, 855, 285);
    UpDownF = Place(new UpDown(this), "UpDownF", 3000, 4920, 255, 285);
    Label2 = Place(new QLabel(QStringLiteral("TO"), this), "Label2", 3360, 4920, 255, 255);
    Label2->setFont(Face("Tahoma", 8.25, true));
    TextT = Place(new QLineEdit(QStringLiteral("10"), this), "TextT", 3720, 4920, 855, 285);
    UpDownT = Place(new UpDown(this), "UpDownT", 4560, 4920, 255, 285);
    for (QLineEdit* t : {TextF, TextT}) {
        t->setAlignment(Qt::AlignCenter);
        t->setFont(Face("Verdana", 8.25));
    }
    setRangeEnabled(false);

    fl = Place(new AnimationView(this), "fl", 1680, 5520, 255, 255);
    kvbutton1 = Place(new KvButton(QStringLiteral("&Load PINs"), this), "kvbutton1", 480, 5760, 1095, 375);
    kvbutton3 = Place(new KvButton(QStringLiteral("&Refresh"), this), "kvbutton3", 3600, 6480, 975, 375);
    kvbutton = Place(new KvButton(QStringLiteral("&Done"), this), "kvbutton", 4680, 6480, 975, 375);
    for (KvButton* b : {kvbutton1, kvbutton3}) b->setFont(Face("Trebuchet MS", 9.75, true));
    kvbutton->setFont(Face("Trebuchet MS", 9.75));
    // Below the client area: never seen, it carries the chosen network.
    net = Place(new QLabel(this), "net", 2040, 7200, 495, 255);
    // kvbutton1 must already exist, since the progress bar is placed beside it.
    buildProgress();

    // A single-shot timer, so each run gets at most one completion step.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(2500);
    Timer1->setSingleShot(true);

    // These four boxes route their keys and focus events through eventFilter.
    for (QWidget* w : {static_cast<QWidget*>(Text1), static_cast<QWidget*>(Text2), static_cast<QWidget*>(TextF),
                       static_cast<QWidget*>(TextT)})
        w->installEventFilter(this);

    // The shared handlers expect every control built, so this comes after the whole layout.
    connectSharedControls();
    // This covers paths written by the file chooser too: the placeholder stays Dark and any other
    // text turns black.
    connect(Text1, &QLineEdit::textChanged, this, [this](const QString& t) {
        setTextColour(Text1, t == kPathPlaceholder ? palette().color(QPalette::Dark) : QColor(Qt::black));
    });
    connect(kvbutton1, &KvButton::Click, this, &Mtn17LoadingWindow::LoadPinFile);
    connect(kvbutton3, &KvButton::Click, this, &Mtn17LoadingWindow::refresh);
    connect(kvbutton, &KvButton::Click, this, &Mtn17LoadingWindow::done_);
    connect(Timer1, &QTimer::timeout, this, &Mtn17LoadingWindow::Timer1_Timer);

    QWidget* order[] = {kvbutton2, Text1,   kvbutton, kvbutton1, Text2,  Check1, Check2,  TextF,   UpDownF,
                        TextT,     UpDownT, OptAir,   OptEti,    OptGlo, OptMtn, OptStar, OptVisa, kvbutton3};
    // Chains each control to the next, so Tab walks the array from left to right.
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
    kvbutton2->setFocus();
}

bool Mtn17LoadingWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Keys that make no character (arrows, Delete) pass every filter.
        if (!text.isEmpty() && key->key() != Qt::Key_Delete && !PassesEveryKeyFilter(*key)) {
            // Backspace reaches dropsKey as character 8 rather than its text, so every box's
            // filter sees one value for it.
            const QChar c = key->key() == Qt::Key_Backspace ? QChar(8) : text.front();
            // Returning true swallows the key before the box sees it.
            if (dropsKey(watched, c)) return true;
        }
    } else if (IsOwnFocusIn(event)) {
        if (watched == Text1) {
            // Focus on Text1 clears the placeholder so a path can be typed at once; a real path is
            // kept.
            if (Text1->text() == kPathPlaceholder) Text1->clear();
            setTextColour(Text1, Qt::black);
        } else if (watched == TextF || watched == TextT) {
            // Entering a range box ticks LOAD RANGE unless LOAD ALL is ticked.
            ModeStep();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Mtn17LoadingWindow::LoadPinFile()
{
    // The radio buttons are asked directly rather than `net`.
    const bool networkChosen = OptAir->isChecked() || OptEti->isChecked() || OptGlo->isChecked() ||
                               OptMtn->isChecked() || OptStar->isChecked() || OptVisa->isChecked();
    if (!passesInputChecks(networkChosen)) return;

    auto fail = [this](const QString& description) {
        Msg(description, MsgIcon::Critical, kTitle, MsgButtons::Ok, this);
    };
    // `net` held the choice as shown to the operator; it is turned back into the network code, and
    // the run stores that code.
    net->setText(NetworkCodeOf(net->text()));
    const QString network = net->text();
    try {
        // A DbError from the checks is shown, and the run never starts.
        if (!mayLoad(*openDatabase(), network)) return;
    } catch (const DbError& e) {
        fail(e.description());
        return;
    }

    // The file is opened on the window's thread, so an open failure is shown before any engine is
    // lent.
    auto file = std::make_shared<PinFile>(Text1->text());
    if (!file->isOpen()) {
        fail(file->error());
        return;
    }
    // The worker fills the run's own result; the window reads it once the worker has ended.
    auto outcome = std::make_shared<NewPinResult>();
    try {
        // A fresh connection is asked for each database step. The batch, the mode and the range
        // are read here because the worker must not touch the window.
        const std::shared_ptr<Database> db = openDatabase();
        const LoadBatch batch = batchNow(network);
        const bool all = Check1->isChecked();
        const qint64 from = NumericInteger(TextF->text());
        const qint64 to = NumericInteger(TextT->text());
        // startLoad throws DbError, and starts nothing, when the engine is missing or already
        // lent; the catch below shows that.
        startLoad(
            db, file,
            [file, batch, all, from, to, network, outcome](Database& db, const LoadProgress& progress) {
                // Runs on the worker thread with the lent engine, reporting its progress as it
                // reads.
                NewPinLoader loader(db);
                loader.onProgress(progress);
                const NewPinRecordSource source = NewPinSource(network, *file);
                *outcome = all ? loader.LoadAllPins(source, batch) : loader.LoadPinRange(source, batch, from, to);
                // A file of no line of the network chosen: whose it seems to be is said.
                if (outcome->loadcount == 0 && outcome->passedOver > 0 && !outcome->stopped)
                    outcome->seemsOf = FileSeemsOf(*file, network,
                                                   {QStringLiteral("AIRTEL"), QStringLiteral("ETISALAT"),
                                                    QStringLiteral("GLO"), QStringLiteral("MTN"),
                                                    QStringLiteral("STARCOMMS"), QStringLiteral("VISAFONE")},
                                                   17);
            },
            [this, outcome, network, fail, all, from, to](std::exception_ptr error) {
                try {
                    // Runs on the window's thread once the worker has ended. NothingStored and
                    // DbError are shown as errors and end the run here.
                    if (error) std::rethrow_exception(error);
                } catch (const NothingStored& e) {
                    fail(e.message());
                    return;
                } catch (const DbError& e) {
                    fail(e.description());
                    return;
                }
                // Reading `outcome` is safe only now, after the worker has finished writing it.
                const NewPinResult& result = *outcome;
                // A batch claimed meanwhile by another copy of the program is refused here, as the
                // checks would have refused it.
                if (refusedFor(result.conflict, network)) return;
                // A run stopped by a refused statement shows its error and skips endOfRun.
                if (result.stopped) {
                    fail(result.error);
                    return;
                }
                // `!all` means a range run, so its message can name from..to.
                endOfRun(result, !all, from, to, this);
            });
    } catch (const DbError& e) {
        fail(e.description());
    }
}

void Mtn17LoadingWindow::Timer1_Timer()
{
    // The units loaded are the vouchers this run actually stored.
    completeLoad(this);
}

void Mtn17LoadingWindow::refresh()
{
    // Stops a pending completion so it cannot fire on the window being replaced.
    Timer1->stop();
    // Built with the same session and parent; WA_DeleteOnClose frees it when it is closed in its
    // turn.
    auto* fresh = new Mtn17LoadingWindow(session(), parentWidget());
    fresh->setAttribute(Qt::WA_DeleteOnClose);
    // Emitted before this window closes, so a listener can take over the fresh one.
    Q_EMIT Refreshed(fresh);
    // Ends this window's exec; done first waits for any running load.
    done(0);
    // Shown again without the modal flag: the main window can be used beside it.
    fresh->show();
}

void Mtn17LoadingWindow::done_()
{
    // A completion still pending is dropped, so it never shows after Done.
    Timer1->stop();
    done(0);
}

void ShowNewPinWindow(QWidget* parent, const Session& session)
{
    ShowLoadingWindowModal<Mtn17LoadingWindow>(parent, session);
}

}  // namespace lv
