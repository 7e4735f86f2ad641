/*
 * Builds the PIN loading window, placing each widget by twips, and wires it to the shared loading
 * logic in LoadingWindowBase. LoadPinFile runs the input checks, asks the database whether the
 * load may go ahead, and then passes the file to a worker through startLoad. When the worker ends,
 * its outcome is either refused, reported as nothing loaded, or handed to endOfRun, which starts
 * Timer1. The timer's first tick calls completeLoad, which shows the totals. Refresh opens a new
 * window and closes this one, and Done only closes it.
 */
#include "loading/LoadingWindow.h"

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
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

namespace lv {

namespace {

// Title of every message box this window raises; the base class uses its own copy of the same
// text.
const QString kTitle = QStringLiteral("Larkvane");
// The path box shows its placeholder in this colour until it first gets focus.
const QColor kWorkspaceColour(0xAB, 0xAB, 0xAB);  // system application workspace
const QColor kShadowColour(0xA0, 0xA0, 0xA0);     // system button shadow

// Shared look for the action buttons: bold Trebuchet MS 10 by default, and Done passes bold =
// false.
KvButton* button(QWidget* parent, const char* name, const QString& caption, double l, double t, double w, double h,
                 bool bold = true)
{
    auto* b = NamedChild<KvButton>(parent, name, l, t, w, h);
    b->setCaption(caption);
    b->setFont(Face("Trebuchet MS", 10, bold));
    return b;
}

void setTextColour(QLineEdit* box, const QColor& colour)
{
    QPalette p = box->palette();
    p.setColor(QPalette::Text, colour);
    box->setPalette(p);
}

}  // namespace

LoadingWindow::LoadingWindow(const Session& session, QWidget* parent) : LoadingWindowBase(session, parent)
{
    setObjectName(QStringLiteral("frmcreate"));
    setWindowTitle(QStringLiteral("PIN Loading Window - All MTN Digits"));
    // Fixed single border, no maximise button, no close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(TwipsToPixels(6090), TwipsToPixels(6915));
    setAutoFillBackground(true);
    QPalette pal = palette();
    // The window background takes the palette's Base colour, not the default Window colour.
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    setPalette(pal);

    Picture1 = NamedChild<QLabel>(this, "Picture1", 360, 240, 1095, 1215);

    Label4 = NamedChild<QLabel>(this, "Label4", 1800, 600, 4095, 495);
    Label4->setText(QStringLiteral("Load New Vouchers"));
    QFont headingFont = Face("Arial", 18, true);
    headingFont.setItalic(true);
    Label4->setFont(headingFont);
    // Blue: &H00C00000 holds blue in its high byte.
    QPalette headingColour = Label4->palette();
    headingColour.setColor(QPalette::WindowText, OleColor(0x00C00000));
    Label4->setPalette(headingColour);

    Text1 = NamedChild<QLineEdit>(this, "Text1", 360, 1560, 4815, 330);
    Text1->setFont(Face("Trebuchet MS", 10, true));
    Text1->setText(kPathPlaceholder);
    // Text1_Change does not fire here because the handler is connected later, so this colour must
    // be set directly.
    setTextColour(Text1, kWorkspaceColour);

    kvbutton2 = NamedChild<KvButton>(this, "kvbutton2", 5160, 1545, 480, 345);
    kvbutton2->setCaption(QStringLiteral(". . ."));
    kvbutton2->setFont(Face("Tahoma", 8, true));

    Frame1 = NamedChild<QGroupBox>(this, "Frame1", 360, 2040, 5295, 1335);
    Frame1->setTitle(QStringLiteral("Select Network"));
    Frame1->setFont(Face("Times New Roman", 9, true));
    // Each option shows its network's name; choosing it puts the network's
    // choice into `net`.
    auto option = [this](const char* name, const char* code, double l, double t, double w, double h) {
        const QString network = QString::fromLatin1(code);
        auto* o = NamedChild<QRadioButton>(Frame1, name, l, t, w, h);
        o->setText(NetworkDisplayName(network));
        o->setFont(Face("Trebuchet MS", 10, true));
        o->setStyleSheet(QStringLiteral("color: #800000;"));
        // Only a button being switched on writes `net`; the button that switches off leaves it
        // alone, so `net` always holds the latest choice.
        connect(o, &QRadioButton::toggled, this, [this, choice = NetworkChoiceOf(network)](bool on) {
            if (on) net->setText(choice);
        });
        return o;
    };
    OptAir = option("OptAir", "AIRTEL", 120, 360, 1215, 255);
    OptEti = option("OptEti", "ETISALAT", 1680, 360, 1215, 315);
    OptGlo = option("OptGlo", "GLO", 3720, 360, 1215, 255);
    OptMtn = option("OptMtn", "MTN", 120, 840, 1215, 315);
    // OptMT10 and OptStar share the same spot; OptStar stays hidden and is not among the six
    // options LoadPinFile counts as a chosen network.
    OptMT10 = option("OptMT10", "MTNN", 1680, 840, 1695, 270);
    OptVisa = option("OptVisa", "VISAFONE", 3720, 840, 1335, 255);
    OptStar = option("OptStar", "STARCOMMS", 1680, 840, 1575, 255);
    OptStar->setVisible(false);

    // Must come after the options exist, because buildDecoration lowers Frame1's separator lines
    // beneath them; it also sizes its icon from Picture1.
    buildDecoration();

    Label1 = NamedChild<QLabel>(this, "Label1", 480, 3765, 1335, 255);
    Label1->setText(QStringLiteral("Index N&o:"));
    Text2 = NamedChild<QLineEdit>(this, "Text2", 2040, 3720, 2775, 320);
    Text2->setFont(Face("Verdana", 9));
    // The buddy makes Alt+O in "Index N&o:" move focus to Text2.
    Label1->setBuddy(Text2);

    Check1 = NamedChild<QCheckBox>(this, "Check1", 600, 4440, 1335, 270);
    Check1->setText(QStringLiteral("LOAD ALL"));
    // Starts in LOAD ALL mode, which is why the range boxes and arrows are disabled just below.
    Check1->setChecked(true);
    Check2 = NamedChild<QCheckBox>(this, "Check2", 600, 4920, 1575, 270);
    Check2->setText(QStringLiteral("LOAD RANGE"));

    const QFont rangeFont = Face("Verdana", 8);
    TextF = NamedChild<QLineEdit>(this, "TextF", 2160, 4920, 855, 285);
    TextF->setText(QStringLiteral("1"));
    TextF->setAlignment(Qt::AlignCenter);
    TextF->setFont(rangeFont);
    UpDownF = NamedChild<UpDown>(this, "UpDownF", 3000, 4920, 255, 285);
    Label2 = NamedChild<QLabel>(this, "Label2", 3360, 4920, 255, 255);
    Label2->setText(QStringLiteral("TO"));
    Label2->setFont(Face("Tahoma", 8, true));
    TextT = NamedChild<QLineEdit>(this, "TextT", 3720, 4920, 855, 285);
    TextT->setText(QStringLiteral("10"));
    TextT->setAlignment(Qt::AlignCenter);
    TextT->setFont(rangeFont);
    UpDownT = NamedChild<UpDown>(this, "UpDownT", 4560, 4920, 255, 285);
    setRangeEnabled(false);

    fl = NamedChild<AnimationView>(this, "fl", 1680, 5520, 255, 255);

    kvbutton1 = button(this, "kvbutton1", QStringLiteral("&Load PINs"), 480, 5760, 1095, 375);
    kvbutton3 = button(this, "kvbutton3", QStringLiteral("&Refresh"), 3600, 6480, 975, 375);
    kvbutton = button(this, "kvbutton", QStringLiteral("&Done"), 4680, 6480, 975, 375, false);

    // Below the visible area: holds the chosen network's text.
    net = NamedChild<QLabel>(this, "net", 2040, 7200, 495, 255);
    // ProgressBar1 is created hidden and is only shown by startLoad while a worker runs.
    buildProgress();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // A repeating 2500 ms timer that endOfRun starts; completeLoad stops it on the first tick, so
    // each load gets one completion.
    Timer1->setInterval(2500);
    Timer1->setSingleShot(false);

    const QList<QWidget*> tabs{kvbutton2, Text1,   kvbutton, kvbutton1, Text2,  Check1, Check2,  TextF,     UpDownF,
                               TextT,     UpDownT, OptAir,   OptEti,    OptGlo, OptMtn, OptVisa, kvbutton3, OptMT10};
    // Links each widget to the next in the list, so the 18 widgets get 17 setTabOrder calls.
    for (qsizetype i = 1; i < tabs.size(); ++i) QWidget::setTabOrder(tabs[i - 1], tabs[i]);

    connectSharedControls();
    connect(kvbutton1, &KvButton::Click, this, &LoadingWindow::LoadPinFile);
    connect(kvbutton3, &KvButton::Click, this, &LoadingWindow::kvbutton3_Click);
    connect(kvbutton, &KvButton::Click, this, &LoadingWindow::kvbutton_Click);
    connect(Timer1, &QTimer::timeout, this, &LoadingWindow::Timer1_Timer);
    connect(Text1, &QLineEdit::textChanged, this, &LoadingWindow::Text1_Change);
    // eventFilter watches these four boxes for focus-in and key presses.
    for (QWidget* w : std::initializer_list<QWidget*>{Text1, Text2, TextF, TextT}) w->installEventFilter(this);

    kvbutton2->setFocus();
    // Centres the window, keeps it on screen, closes the session's database and stops Timer1.
    openingSteps();
}

bool LoadingWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Focus into Text1 clears the placeholder. Focus into a range box calls ModeStep, which ticks
    // LOAD RANGE unless LOAD ALL is ticked.
    if (IsOwnFocusIn(event)) {
        if (watched == Text1)
            Text1_GotFocus();
        else if (watched == TextF || watched == TextT)
            ModeStep();
    } else if (event->type() == QEvent::KeyPress) {
        // Returning true swallows the key. Text1 is never filtered, because dropsKey only
        // restricts Text2 and the two range boxes.
        auto* k = static_cast<QKeyEvent*>(event);
        // Keys that make no character (arrows, Delete) pass every filter.
        if (!PassesEveryKeyFilter(*k) && k->key() != Qt::Key_Backspace && k->key() != Qt::Key_Delete &&
            !k->text().isEmpty() && dropsKey(watched, k->text().at(0)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void LoadingWindow::keyPressEvent(QKeyEvent* e)
{
    // The window has no close box; Escape does not close it either.
    if (e->key() == Qt::Key_Escape) {
        // Accepting the key without calling QDialog::keyPressEvent keeps the dialog from rejecting
        // on Escape.
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void LoadingWindow::closeEvent(QCloseEvent* e)
{
    LoadingWindowBase::closeEvent(e);
    // The base ignores a close while a load runs, so the timer is stopped only for a close that
    // goes through.
    if (e->isAccepted()) Timer1->stop();
}

void LoadingWindow::kvbutton3_Click()
{
    // The replacement shares this window's session and parent and deletes itself when closed;
    // done() below first waits for any running load.
    auto* fresh = new LoadingWindow(session(), parentWidget());
    fresh->setAttribute(Qt::WA_DeleteOnClose);
    fresh->setModal(false);
    fresh->show();
    Q_EMIT Reopened(fresh);
    Timer1->stop();
    done(QDialog::Rejected);
}

void LoadingWindow::kvbutton_Click()
{
    Timer1->stop();
    done(QDialog::Accepted);
}

void LoadingWindow::Text1_GotFocus()
{
    // Only the placeholder is cleared, so a path that was typed or chosen stays when the box
    // regains focus.
    if (Text1->text() == kPathPlaceholder) Text1->clear();
    setTextColour(Text1, Qt::black);
}

void LoadingWindow::Text1_Change()
{
    // Only the exact placeholder text is greyed; any other text, even an empty box, is black.
    setTextColour(Text1, Text1->text() == kPathPlaceholder ? kShadowColour : QColor(Qt::black));
}

void LoadingWindow::LoadPinFile()
{
    const bool networkChosen = OptAir->isChecked() || OptEti->isChecked() || OptGlo->isChecked() ||
                               OptMtn->isChecked() || OptMT10->isChecked() || OptVisa->isChecked();
    if (!passesInputChecks(networkChosen)) return;

    // `net` holds the option's choice text and is turned into a network code here; completeLoad
    // turns it back with NetworkChoiceOf for its message.
    net->setText(NetworkCodeOf(net->text()));
    const QString network = net->text();
    try {
        // mayLoad may settle an open run, refuse because of a conflict, or let the operator cancel
        // at a Yes/No prompt.
        if (!mayLoad(*openDatabase(), network)) return;

        auto file = std::make_shared<PinFile>(Text1->text());
        if (!file->isOpen()) {
            // The system's own description, as a database failure is shown.
            Msg(file->error(), MsgIcon::Critical, kTitle);
            return;
        }
        // A second database handle, which startLoad lends to the worker for the length of the run.
        const std::shared_ptr<Database> db = openDatabase();
        PinLoadRequest request;
        request.batch = batchNow(network);
        // An unticked LOAD ALL means a range; both bounds are read even for a whole-file load.
        request.range = !Check1->isChecked();
        request.from = NumericInteger(TextF->text());
        request.to = NumericInteger(TextT->text());

        // The worker fills the load's own outcome; the window reads it once the worker has ended.
        auto outcome = std::make_shared<PinLoadOutcome>();
        startLoad(
            db, file,
            [file, request, outcome](Database& db, const LoadProgress& progress) mutable {
                // The progress callback comes from startLoad, so it can only be put into the
                // request inside the worker.
                request.progress = progress;
                *outcome = lv::LoadPinFile(db, *file, request);
                // A file of no line of the network chosen: whose it seems to be is said.
                if (outcome->loadcount == 0 && outcome->passedOver > 0)
                    outcome->seemsOf = FileSeemsOf(*file, request.batch.network,
                                                   {QStringLiteral("AIRTEL"), QStringLiteral("ETISALAT"),
                                                    QStringLiteral("GLO"), QStringLiteral("MTN"),
                                                    QStringLiteral("MTNN"), QStringLiteral("VISAFONE")});
            },
            [this, outcome, network, request](std::exception_ptr error) {
                try {
                    // Rethrowing turns the worker's stored exception back into a typed one, so
                    // NothingStored and DbError each show their own text.
                    if (error) std::rethrow_exception(error);
                } catch (const NothingStored& e) {
                    Msg(e.message(), MsgIcon::Critical, kTitle);
                    return;
                } catch (const DbError& e) {
                    Msg(e.description(), MsgIcon::Critical, kTitle);
                    return;
                }
                // The worker reports its own conflict, which is checked again here after the run.
                if (refusedFor(outcome->conflict, network)) return;
                // No message parent; when nothing was stored, endOfRun reports it and does not
                // start Timer1 or the animation.
                endOfRun(*outcome, request.range, request.from, request.to, nullptr);
            });
    } catch (const DbError& e) {
        // Failures from opening the database or from mayLoad, before any worker starts.
        Msg(e.description(), MsgIcon::Critical, kTitle);
    }
}

void LoadingWindow::Timer1_Timer()
{
    // The vouchers the load stored, not the lines it read or the range asked for.
    completeLoad(nullptr);
}

void ShowLoadingWindow(QWidget* parent, const Session& session)
{
    // Modal display is left to the shared template, which is given the window type.
    ShowLoadingWindowModal<LoadingWindow>(parent, session);
}

}  // namespace lv
