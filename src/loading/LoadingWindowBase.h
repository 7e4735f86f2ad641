#pragma once
// What the two PIN loading windows share: their input controls and the
// handlers that work the same on both (the range boxes' clamps among them).
// Each window builds the controls in its own design and keeps what is its
// own: its network options, the colours of its path box, how it reads a key,
// Refresh and Done.
#include "loading/PinLoad.h"
#include "session/Session.h"
#include "ui/WindowSupport.h"

#include <QDialog>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;
class QTimer;

namespace lv {

class AnimationView;
class Database;
class KvButton;
class PinFile;
class TypedBox;
class UpDown;

class LoadingWindowBase : public QDialog {
    Q_OBJECT
public:
    QLabel* Picture1 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* Text1 = nullptr;
    KvButton* kvbutton2 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QRadioButton* OptAir = nullptr;
    QRadioButton* OptEti = nullptr;
    QRadioButton* OptGlo = nullptr;
    QRadioButton* OptMtn = nullptr;
    QRadioButton* OptStar = nullptr;
    QRadioButton* OptVisa = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QCheckBox* Check1 = nullptr;
    QCheckBox* Check2 = nullptr;
    QLineEdit* TextF = nullptr;
    UpDown* UpDownF = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* TextT = nullptr;
    UpDown* UpDownT = nullptr;
    AnimationView* fl = nullptr;
    KvButton* kvbutton1 = nullptr;
    KvButton* kvbutton3 = nullptr;
    KvButton* kvbutton = nullptr;
    QLabel* net = nullptr;
    QTimer* Timer1 = nullptr;
    // Decoration only.
    QFrame* Line1 = nullptr;
    QFrame* Line2 = nullptr;
    QFrame* Line3 = nullptr;
    QFrame* Shape1 = nullptr;
    QFrame* Shape2 = nullptr;
    QFrame* Shape3 = nullptr;
    // Shown while a load runs: the share of the file read and the units read.
    QProgressBar* ProgressBar1 = nullptr;

    // Waits for a running load to end (the window's events go on meanwhile).
    ~LoadingWindowBase() override;

    // True while a load runs on its worker thread; the window is disabled then.
    bool loading() const { return running_ != nullptr; }
    // Returns once no load runs and the end of the last one was shown (its
    // refusal or error, or the start of its completion). Events are handled
    // meanwhile. Tests wait on it; closing the window does too.
    void waitForLoad();
    // Closing waits for a running load: it is one transaction, stored whole.
    void done(int result) override;
    // What the last run of this window counted (nothing before its first).
    const LoadTally& lastRun() const { return lastRun_; }

Q_SIGNALS:
    // A load ended and what it came to was shown.
    void loadEnded();

protected:
    LoadingWindowBase(Session session, QWidget* parent) : QDialog(parent), session_(std::move(session)) {}
    // Once shown with its frame, the window is moved inside the screen if it is not.
    void showEvent(QShowEvent* e) override;
    // Refused while a load runs.
    void closeEvent(QCloseEvent* e) override;

    // The load's work, on a worker thread: the engine lent to it and what it
    // reports its progress to. It touches nothing of the window.
    using LoadWork = std::function<void(Database& db, const LoadProgress& progress)>;
    // Runs `work` away from the window's thread with `db` lent to it by the
    // session (Session::lend): the window is disabled, the wait cursor up and the share
    // of `file` read shown while it runs. Once it ends, on the window's thread,
    // the engine is given back, the window enabled again and `ended` runs with
    // what `work` threw (null when nothing). Throws DbError, and starts
    // nothing, when `db` is null (AlreadyLent when another holds it).
    void startLoad(const std::shared_ptr<Database>& db, std::shared_ptr<PinFile> file, LoadWork work,
                   std::function<void(std::exception_ptr)> ended);
    // The session's connection, renewed as each database step of a run asks;
    // throws NoDatabase when it could not be opened (the opener has shown why).
    std::shared_ptr<Database> openDatabase() const;
    // The member of staff the window loads for.
    const QString& user() const { return session_.user; }
    // The batch a load of `network` started now stores: the index as typed,
    // this member of staff, and one reading of the clock (BatchLoadedAt).
    LoadBatch batchNow(const QString& network) const;
    const Session& session() const { return session_; }
    // Places ProgressBar1, hidden, beside "&Load PINs".
    void buildProgress();

    // The decoration both windows share, under every control made after it:
    // the picture in Picture1, the separators between the network options, the
    // rule under Frame1, the band behind the index row and the two frames
    // around the index and mode rows and around Load PINs. Needs Picture1 and
    // Frame1; call before the controls that stand on the band and in the frames.
    void buildDecoration();

    // Once the controls are built: the file chooser, the mode boxes, the
    // up-downs and the range boxes' clamps, which apply as TypedBox says:
    // when the program writes a box, when the operator leaves it or presses
    // Enter there, and when a run starts; never while typing.
    void connectSharedControls();
    // Centred on the main window's reference area; the session's connection is
    // closed so the next database step opens it afresh; no completion pending.
    void openingSteps();

    // The range boxes and their up-downs.
    void setRangeEnabled(bool on);
    // LOAD RANGE is ticked unless LOAD ALL is.
    void ModeStep();
    // True when `box` (Text2, TextF or TextT) drops the typed character. Focus
    // and dialog keys and Select All are let through before this is asked
    // (PassesEveryKeyFilter).
    bool dropsKey(const QObject* box, QChar typed) const;

    // The input checks of a run, each refusal shown; false after one. The
    // range boxes' clamps apply first, so the run reads them as they hold.
    bool passesInputChecks(bool networkChosen);
    // The batch index and unprinted-stock checks, then the confirmation;
    // false when refused or declined. A DbError passes through.
    bool mayLoad(Database& db, const QString& network);
    // Shows the refusal of a conflict found by the checks (focus to the index
    // box when it is taken); false when there is none.
    bool refusedFor(LoadConflict conflict, const QString& network);
    // The end of a run that reached its read loop, its tally kept for the
    // completion. A run that stored nothing says so at once, and why (the
    // range from..to when `range`), and the window stays ready for another
    // file; otherwise the completion follows in 2.5 s while the animation plays.
    void endOfRun(const LoadTally& tally, bool range, qint64 from, qint64 to, QWidget* messageParent);
    // The completion step: the animation stops and hides (a further run needs
    // Refresh) and the message names the network as the operator knows it,
    // the vouchers the last run stored, its denomination and the units it
    // passed over.
    void completeLoad(QWidget* messageParent);

private:
    void ChooseFile();
    void Check1_Click();
    void Check2_Click();
    void ClampFrom();
    void ClampTo();
    void StepUp(QLineEdit* box, double step);
    void StepDown(QLineEdit* box, double step, const QString& floor);

    struct RunningLoad;
    void showProgress();
    void endLoad();

    Session session_;
    LoadTally lastRun_;
    QString dialogFileName_;  // the file dialog keeps its last choice
    TypedBox* from_ = nullptr;
    TypedBox* to_ = nullptr;
    std::shared_ptr<RunningLoad> running_;
    std::optional<BusyCursor> busy_;
};

// Shows a loading window modally and returns when it is closed.
template <typename W>
void ShowLoadingWindowModal(QWidget* parent, const Session& session)
{
    auto* w = new W(session, parent);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->exec();
}

}  // namespace lv
