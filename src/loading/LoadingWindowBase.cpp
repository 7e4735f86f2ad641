#include "loading/LoadingWindowBase.h"
#include "printing/SettleInWindow.h"

#include "controls/kvbutton/KvButton.h"
#include "controls/updown/UpDown.h"
#include "loading/LoadChecks.h"
#include "loading/PinLoad.h"
#include "loading/PinReading.h"
#include "platform/Animation.h"
#include "platform/Database.h"
#include "platform/Interaction.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "platform/TextValue.h"
#include "platform/Twips.h"
#include "ui/ProgramIcon.h"
#include "ui/ShowRefusal.h"
#include "ui/TypedBox.h"
#include "ui/WindowSupport.h"
#include "vouchers/Networks.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QEventLoop>
#include <QFrame>
#include <QGroupBox>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>

#include <algorithm>

namespace lv {

namespace {

const QString kTitle = QStringLiteral("Larkvane");
// The main window's area both loading windows centre on, in twips.
constexpr double kAreaWidth = 19110;
constexpr double kAreaHeight = 9480;

bool indexKeyAllowed(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || u == '.' ||
           u == ' ' || u == 8;
}

bool rangeKeyAllowed(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || u == 8;
}

}  // namespace

void LoadingWindowBase::connectSharedControls()
{
    connect(kvbutton2, &KvButton::Click, this, &LoadingWindowBase::ChooseFile);
    connect(Check1, &QCheckBox::toggled, this, &LoadingWindowBase::Check1_Click);
    connect(Check2, &QCheckBox::toggled, this, &LoadingWindowBase::Check2_Click);
    connect(UpDownF, &UpDown::UpClick, this, [this] { StepUp(TextF, 1); });
    connect(UpDownF, &UpDown::DownClick, this, [this] { StepDown(TextF, 1, QStringLiteral("1")); });
    connect(UpDownT, &UpDown::UpClick, this, [this] { StepUp(TextT, 10); });
    connect(UpDownT, &UpDown::DownClick, this,
            [this] { StepDown(TextT, 10, NumberText(NumericValue(TextF->text()) + 1)); });
    from_ = TypedBox::Bind(TextF, {}, [this] { ClampFrom(); });
    to_ = TypedBox::Bind(TextT, {}, [this] { ClampTo(); });
}

namespace {

// A line or shape drawn in one OLE colour: a line is one pixel of it, a frame
// `width` pixels of it, a band filled with it.
QFrame* decoration(QWidget* parent, const char* name, const QRect& r, quint32 ole, QFrame::Shape shape, int width = 1)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setGeometry(r);
    QPalette p = f->palette();
    p.setColor(QPalette::WindowText, OleColor(ole));
    p.setColor(QPalette::Window, OleColor(ole));
    f->setPalette(p);
    if (shape == QFrame::NoFrame) {
        f->setAutoFillBackground(true);
    } else {
        f->setFrameStyle(shape | QFrame::Plain);
        f->setLineWidth(width);
    }
    return f;
}

}  // namespace

void LoadingWindowBase::buildDecoration()
{
    // Any small picture serves: the program's own card.
    const int side = std::min({Picture1->width(), Picture1->height(), 64});
    Picture1->setPixmap(ProgramIcon().pixmap(side, side));
    Picture1->setAlignment(Qt::AlignCenter);

    constexpr quint32 kButtonShadow = 0x80000010;
    constexpr quint32 kGrayText = 0x80000011;
    constexpr quint32 kInactiveBorder = 0x8000000B;
    constexpr quint32 kWindowText = 0x80000008;  // a shape's border unless set
    Line2 = decoration(Frame1, "Line2", TwipsRect(1440, 360, 15, 720), kButtonShadow, QFrame::VLine);
    Line3 = decoration(Frame1, "Line3", TwipsRect(3480, 360, 15, 720), kButtonShadow, QFrame::VLine);
    Line1 = decoration(this, "Line1", TwipsRect(360, 3120, 5280, 15), kGrayText, QFrame::HLine);
    Shape3 = decoration(this, "Shape3", TwipsRect(360, 3600, 5295, 615), kInactiveBorder, QFrame::NoFrame);
    Shape1 = decoration(this, "Shape1", TwipsRect(360, 3600, 5295, 1815), kWindowText, QFrame::Box, 3);
    Shape2 = decoration(this, "Shape2", TwipsRect(360, 5400, 5295, 855), kWindowText, QFrame::Box, 3);
    // The options were made first; the separators lie under them.
    for (QFrame* line : {Line2, Line3}) line->lower();
}

void LoadingWindowBase::openingSteps()
{
    move(TwipsToPixels((kAreaWidth - PixelsToTwips(width())) / 2),
         TwipsToPixels((kAreaHeight - PixelsToTwips(height())) / 2));
    // On a small or scaled screen that place can put Refresh and Done below
    // its edge, and the window has no close box to rescue them.
    KeepOnScreen(this);
    session_.closeDatabase();
    Timer1->stop();
}

void LoadingWindowBase::ChooseFile()
{
    try {
        // Dealers send PIN files as .txt and as .csv.
        const QString chosen = Ui().OpenFile(QString(), QStringLiteral("Text file | *.txt | CSV file | *.csv"), this,
                                             Settings::LastPinFolder());
        // A cancel leaves the dialog's last file name, and that is what the box shows.
        if (!chosen.isEmpty()) {
            dialogFileName_ = chosen;
            Settings::SetLastPinFolder(QFileInfo(chosen).absolutePath());
        }
        Text1->setText(dialogFileName_);
    } catch (const std::exception& e) {
        Msg(QString::fromLocal8Bit(e.what()), MsgIcon::Critical, kTitle, MsgButtons::Ok, this);
    }
}

void LoadingWindowBase::setRangeEnabled(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{TextF, UpDownF, TextT, UpDownT}) w->setEnabled(on);
}

void LoadingWindowBase::Check1_Click()
{
    if (Check1->isChecked()) Check2->setChecked(false);
    setRangeEnabled(false);
}

void LoadingWindowBase::Check2_Click()
{
    if (Check2->isChecked()) Check1->setChecked(false);
    setRangeEnabled(true);
}

void LoadingWindowBase::ModeStep()
{
    if (!Check1->isChecked()) Check2->setChecked(true);
}

// A start of nothing is 1; an end of nothing is one past the start. An end
// below the start stays: the run refuses it, naming the box.
void LoadingWindowBase::ClampFrom()
{
    if (NumericValue(TextF->text()) <= 1 && TextF->text() != QLatin1String("1")) TextF->setText(QStringLiteral("1"));
}

void LoadingWindowBase::ClampTo()
{
    if (NumericValue(TextT->text()) > 1) return;
    const QString to = NumberText(NumericValue(TextF->text()) + 1);
    if (TextT->text() != to) TextT->setText(to);
}

void LoadingWindowBase::StepUp(QLineEdit* box, double step)
{
    box->setText(NumberText(NumericValue(box->text()) + step));
    ModeStep();
}

void LoadingWindowBase::StepDown(QLineEdit* box, double step, const QString& floor)
{
    const double v = NumericValue(box->text());
    if (v > 1) {
        box->setText(NumberText(v - step));
        ModeStep();
    } else {
        box->setText(floor);
    }
}

void LoadingWindowBase::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    KeepOnScreen(this);
}

bool LoadingWindowBase::dropsKey(const QObject* box, QChar typed) const
{
    if (box == Text2) return !indexKeyAllowed(typed);
    if (box == TextF || box == TextT) return !rangeKeyAllowed(typed);
    return false;
}

bool LoadingWindowBase::passesInputChecks(bool networkChosen)
{
    from_->commit();
    to_->commit();
    LoadInputs in;
    in.animationVisible = !fl->isHidden();
    in.path = Text1->text();
    in.networkChosen = networkChosen;
    in.index = Text2->text();
    in.loadAll = Check1->isChecked();
    in.loadRange = Check2->isChecked();
    in.from = TextF->text();
    in.to = TextT->text();
    const auto refusal = FirstLoadRefusal(in);
    if (!refusal) return true;
    QWidget* control = nullptr;
    switch (refusal->focus) {
    case LoadField::Refresh:
        control = kvbutton3;
        break;
    case LoadField::File:
        control = kvbutton2;
        break;
    case LoadField::Index:
        control = Text2;
        break;
    case LoadField::RangeEnd:
        control = TextT;
        break;
    case LoadField::Mode:
    case LoadField::None:
        break;
    }
    ShowRefusal(this, windowTitle(), *refusal, control);
    // The mode is chosen for the operator: LOAD ALL.
    if (refusal->focus == LoadField::Mode) Check1->setChecked(true);
    return false;
}

bool LoadingWindowBase::mayLoad(Database& db, const QString& network)
{
    LoadConflict conflict = FindLoadConflict(db, Text2->text(), network);
    if (conflict == LoadConflict::IndexOfOpenRun) {
        // The run is settled first (said, or asked), then the index looked at again.
        printing::SettleOpenRunsIn(this, db, windowTitle(), {QString(), Text2->text().trimmed()});
        conflict = FindLoadConflict(db, Text2->text(), network);
    }
    if (refusedFor(conflict, network)) return false;
    return Msg(kLoadConfirmText, MsgIcon::Question, windowTitle(), MsgButtons::YesNo, this) == MsgResult::Yes;
}

bool LoadingWindowBase::refusedFor(LoadConflict conflict, const QString& network)
{
    switch (conflict) {
    case LoadConflict::None:
        return false;
    case LoadConflict::IndexInUse:
        Msg(IndexInUseText(Text2->text()), MsgIcon::Exclamation, windowTitle(), MsgButtons::Ok, this);
        Text2->selectAll();
        Text2->setFocus();
        return true;
    case LoadConflict::IndexOfOpenRun:
        Msg(IndexOfOpenRunText(Text2->text()), MsgIcon::Exclamation, windowTitle(), MsgButtons::Ok, this);
        Text2->selectAll();
        Text2->setFocus();
        return true;
    case LoadConflict::UnprintedStock:
        Msg(UnprintedStockText(network), MsgIcon::Exclamation, windowTitle(), MsgButtons::Ok, this);
        return true;
    }
    return true;
}

void LoadingWindowBase::endOfRun(const LoadTally& tally, bool range, qint64 from, qint64 to, QWidget* messageParent)
{
    lastRun_ = tally;
    if (tally.stored == 0) {
        // Nothing changed: no animation, and no Refresh needed before the next file.
        Msg(NothingLoadedText(NetworkChoiceOf(net->text()), tally, range, from, to), MsgIcon::Exclamation, kTitle,
            MsgButtons::Ok, messageParent);
        return;
    }
    Timer1->start();
    // The animation is only decoration: a missing or unreadable file shows nothing.
    if (fl->Open(BesideProgram(QStringLiteral("fc.avi")))) fl->Play();
}

void LoadingWindowBase::completeLoad(QWidget* messageParent)
{
    Timer1->stop();
    fl->Stop();
    fl->hide();
    net->setText(NetworkChoiceOf(net->text()));
    Msg(LoadCompletionText(net->text(), lastRun_.stored, lastRun_.loaddenom, lastRun_.passedOver,
                           lastRun_.alreadyLoaded, lastRun_.firstPassedOver),
        MsgIcon::Information, kTitle, MsgButtons::Ok, messageParent);
    kvbutton->setEnabled(true);
}

// What a load on its worker shares with the window. The worker writes the
// progress counts and, before it ends, `error`; the window reads `error` only
// after the worker ended.
struct LoadingWindowBase::RunningLoad {
    LentDatabase lent;
    std::shared_ptr<PinFile> file;
    std::exception_ptr error;
    std::function<void(std::exception_ptr)> ended;
    QFuture<void> future;
    std::atomic<qint64> unitsRead{0};
    std::atomic<int> permille{0};  // of every reading of the file
    std::atomic<int> reading{1};
    // One progress update waits in the window's queue at most.
    std::atomic<bool> progressQueued{false};
    QPointer<QWidget> focus;  // where the focus was when the load began
};

void LoadingWindowBase::buildProgress()
{
    ProgressBar1 = NamedChild<QProgressBar>(this, "ProgressBar1", 1680, 5805, 3855, 300);
    ProgressBar1->setRange(0, 1000);
    ProgressBar1->setTextVisible(true);
    ProgressBar1->setAlignment(Qt::AlignCenter);
    // The window is disabled while the bar shows: it keeps the colours of an
    // enabled bar so the progress stays readable.
    QPalette p = ProgressBar1->palette();
    for (const auto role : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text, QPalette::Highlight,
                            QPalette::HighlightedText, QPalette::Button, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, p.color(QPalette::Active, role));
    ProgressBar1->setPalette(p);
    ProgressBar1->hide();
}

LoadingWindowBase::~LoadingWindowBase()
{
    if (!running_) return;
    // The worker must be done with the file and the engine before they go.
    running_->future.waitForFinished();
    running_->lent.giveBack();
}

LoadBatch LoadingWindowBase::batchNow(const QString& network) const
{
    return BatchLoadedAt(network, Text2->text(), user(), QDateTime::currentDateTime());
}

std::shared_ptr<Database> LoadingWindowBase::openDatabase() const { return session_.database(); }

void LoadingWindowBase::startLoad(const std::shared_ptr<Database>& db, std::shared_ptr<PinFile> file, LoadWork work,
                                  std::function<void(std::exception_ptr)> ended)
{
    auto load = std::make_shared<RunningLoad>();
    load->lent = session_.lend(db);
    load->file = std::move(file);
    load->ended = std::move(ended);
    load->focus = focusWidget();

    running_ = load;
    busy_.emplace();
    setEnabled(false);
    ProgressBar1->setValue(0);
    ProgressBar1->setFormat(QStringLiteral("Loading: %p%"));
    ProgressBar1->show();

    // The worker only posts to the window, which outlives it (the destructor
    // waits); a post still queued when the window goes is dropped with it.
    LoadingWindowBase* window = this;
    const LoadProgress progress = [load, window](qint64 units) {
        load->unitsRead = units;
        load->permille = load->file->permilleRead();
        load->reading = load->file->reading();
        if (!load->progressQueued.exchange(true))
            QMetaObject::invokeMethod(
                window, [window] { window->showProgress(); }, Qt::QueuedConnection);
    };
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher] {
        watcher->deleteLater();
        endLoad();
    });
    load->future = QtConcurrent::run([load, work = std::move(work), progress] {
        const EngineThreadUse engineUse;
        try {
            work(load->lent.db(), progress);
        } catch (...) {
            load->error = std::current_exception();
        }
    });
    watcher->setFuture(load->future);
}

void LoadingWindowBase::showProgress()
{
    if (!running_) return;
    running_->progressQueued = false;
    // The file is read twice: its PINs are checked against those loaded
    // before, then stored.
    const QString step = running_->reading == 1 ? QStringLiteral("checking") : QStringLiteral("storing");
    ProgressBar1->setFormat(QStringLiteral("Loading: %p% (%1: %2 read)")
                                .arg(step, QLocale(QLocale::English).toString(running_->unitsRead.load())));
    ProgressBar1->setValue(std::clamp(running_->permille.load(), 0, 1000));
}

void LoadingWindowBase::endLoad()
{
    const std::shared_ptr<RunningLoad> load = std::exchange(running_, nullptr);
    if (!load) return;
    load->lent.giveBack();
    ProgressBar1->hide();
    setEnabled(true);
    busy_.reset();
    if (load->focus && load->focus->isEnabled()) load->focus->setFocus();
    const auto ended = std::move(load->ended);
    ended(load->error);
    Q_EMIT loadEnded();
}

void LoadingWindowBase::waitForLoad()
{
    if (!running_) return;
    QEventLoop wait;
    connect(this, &LoadingWindowBase::loadEnded, &wait, &QEventLoop::quit);
    wait.exec();
}

void LoadingWindowBase::done(int result)
{
    waitForLoad();
    QDialog::done(result);
}

void LoadingWindowBase::closeEvent(QCloseEvent* e)
{
    if (loading()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

}  // namespace lv
