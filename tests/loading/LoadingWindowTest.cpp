/*
 * Drives LoadingWindow through its widgets and slots against a test database: design values, key
 * filters, range boxes, the input refusals, and whole loads of AIRTEL, MTN, 9MOBILE, MTNN and
 * VISAFONE files. Each test gets a window on its own session from OwnSessionFixture. Message boxes
 * are answered in advance with ui.AnswerNext and read back from ui.shown. A load started by
 * LoadPinFile or a button Click is waited out with waitForLoad; after it, an active Timer1 means a
 * completion is pending, and calling Timer1_Timer directly shows that message without waiting 2500
 * ms. Stored rows are compared as RowsOf views of LoadedPin and its supplementary tables.
 */
#include "loading/LoadingWindow.h"

#include "LoadingSupport.h"
#include "controls/kvbutton/KvButton.h"
#include "controls/updown/UpDown.h"
#include "platform/Animation.h"
#include "platform/DateText.h"
#include "platform/print/PrintSystem.h"
#include "printing/PendingRuns.h"
#include "loading/LoadChecks.h"
#include "support/ModalWindows.h"
#include "support/ProgramFixture.h"
#include "support/VoucherRows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace lv;
using lv::test::AirtelLine;
using lv::test::Lines;
using lv::test::MtnRecord;
using lv::test::RowsOf;

namespace {

// The window's title, which is also the title of the range, mode and index refusals.
const QString kCaption = QStringLiteral("PIN Loading Window - All MTN Digits");

class LoadingWindowTest : public lv::test::OwnSessionFixture {
protected:
    void SetUp() override
    {
        OwnSessionFixture::SetUp();
        // The session's user name is the one later found in the loadby column.
        w = std::make_unique<LoadingWindow>(session(QStringLiteral("Ko-Vren")));
    }
    void TearDown() override
    {
        // The window is destroyed before the fixture's own teardown, because it was built on a
        // session the fixture provides.
        w.reset();
        ProgramFixture::TearDown();
    }
    // Fills the window for a load that passes every input check.
    void fill(QRadioButton* option, const QByteArray& bytes, const QString& index = QStringLiteral("B1"))
    {
        w->Text1->setText(writeFile(QStringLiteral("pins.txt"), bytes));
        option->setChecked(true);
        // B1 is the default index, so tests that do not care about the index all use it.
        w->Text2->setText(index);
    }
    void range(const char* from, const char* to)
    {
        // The range boxes are disabled until LOAD RANGE is ticked, so the box is ticked before
        // they are written.
        w->Check2->setChecked(true);
        w->TextF->setText(QLatin1String(from));
        w->TextT->setText(QLatin1String(to));
    }
    qint64 voucherRows()
    {
        // Counts only LoadedPin, the two-slot voucher table.
        return data().query(QStringLiteral("SELECT count(*) AS n FROM LoadedPin")).integer(0, QStringLiteral("n"));
    }
    // A click that starts a load returns once it has ended.
    void click(KvButton* b)
    {
        Q_EMIT b->Click();
        w->waitForLoad();
    }
    // "&Load PINs" on a run that passes its checks: the operator confirms.
    void loadConfirmed()
    {
        // The answer is queued before LoadPinFile because the confirmation is asked while
        // LoadPinFile runs.
        ui.AnswerNext(MsgResult::Yes);
        w->LoadPinFile();
        w->waitForLoad();
    }

    std::unique_ptr<LoadingWindow> w;
};

TEST_F(LoadingWindowTest, OpensWithItsDesignValues)
{
    EXPECT_EQ(w->windowTitle(), kCaption);
    EXPECT_EQ(w->Text1->text(), QStringLiteral("Select destination path name..."));
    EXPECT_TRUE(w->Check1->isChecked());
    EXPECT_FALSE(w->Check2->isChecked());
    EXPECT_EQ(w->TextF->text(), QStringLiteral("1"));
    EXPECT_EQ(w->TextT->text(), QStringLiteral("10"));
    // With LOAD ALL ticked at start, every range widget is disabled.
    for (QWidget* r : std::initializer_list<QWidget*>{w->TextF, w->TextT, w->UpDownF, w->UpDownT})
        EXPECT_FALSE(r->isEnabled());
    EXPECT_TRUE(w->fl->isVisibleTo(w.get()));
    EXPECT_FALSE(w->OptStar->isVisibleTo(w.get()));
    EXPECT_FALSE(w->Timer1->isActive());
    // Timer1 is set to 2500 ms but is not running; it starts only after a load succeeds.
    EXPECT_EQ(w->Timer1->interval(), 2500);
    EXPECT_TRUE(w->net->text().isEmpty());
    // The widgets are looked up by object name, so these names must not change.
    for (const char* name : {"Text1", "Text2", "TextF", "TextT"})
        EXPECT_NE(w->findChild<QLineEdit*>(QLatin1String(name)), nullptr) << name;
    for (const char* name : {"kvbutton", "kvbutton1", "kvbutton2", "kvbutton3"})
        EXPECT_NE(w->findChild<KvButton*>(QLatin1String(name)), nullptr) << name;
    EXPECT_NE(w->findChild<AnimationView*>(QStringLiteral("fl")), nullptr);
    EXPECT_NE(w->findChild<UpDown*>(QStringLiteral("UpDownT")), nullptr);
    EXPECT_EQ(w->kvbutton1->Caption(), QStringLiteral("&Load PINs"));
    EXPECT_FALSE(connectionOpen());  // the window closes the session's connection
    // Tab order starts at the file button and ends with the 10-digit option.
    EXPECT_EQ(w->kvbutton2->nextInFocusChain(), w->Text1);
    EXPECT_EQ(w->kvbutton3->nextInFocusChain(), w->OptMT10);
}

TEST_F(LoadingWindowTest, OptionsWriteTheNetworkCode)
{
    // OptEti writes 9MOBILE and OptMT10 writes MTNN, not the names stored in the database.
    const std::pair<QRadioButton*, const char*> cases[] = {{w->OptAir, "AIRTEL"}, {w->OptEti, "9MOBILE"},
                                                           {w->OptGlo, "GLO"},    {w->OptMtn, "MTN"},
                                                           {w->OptMT10, "MTNN"},  {w->OptVisa, "VISAFONE"}};
    for (const auto& [opt, code] : cases) {
        // click() rather than setChecked, so the button's own handler writes the code.
        opt->click();
        EXPECT_EQ(w->net->text(), QLatin1String(code));
    }
}

TEST_F(LoadingWindowTest, KeyFiltersDropWhatTheBoxesDoNotTake)
{
    // Of "aZ9._ -/#", only letters, digits, '.', '_' and the blank are kept; '-', '/' and '#' are
    // dropped.
    QTest::keyClicks(w->Text2, QStringLiteral("aZ9._ -/#"));
    // A key code of 0 carrying a non-ASCII character: it is dropped like the others.
    QKeyEvent accented(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("\u00e9"));
    QCoreApplication::sendEvent(w->Text2, &accented);
    QTest::keyClick(w->Text2, Qt::Key_Return);
    EXPECT_EQ(w->Text2->text(), QStringLiteral("aZ9._ "));
    // Backspace passes the filter and removes the trailing blank.
    QTest::keyClick(w->Text2, Qt::Key_Backspace);
    EXPECT_EQ(w->Text2->text(), QStringLiteral("aZ9._"));
    w->Text2->insert(QStringLiteral("-/"));  // pasted text is not filtered
    EXPECT_EQ(w->Text2->text(), QStringLiteral("aZ9._-/"));
    // Delete makes no character: it passes, as on X11 where it carries "\x7f".
    w->Text2->setCursorPosition(0);
    // The cursor is at 0, so the Delete removes the leading 'a'.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"));
    QCoreApplication::sendEvent(w->Text2, &del);
    EXPECT_EQ(w->Text2->text(), QStringLiteral("Z9._-/"));

    w->Check2->setChecked(true);
    w->TextT->selectAll();
    // Only the digits of "2a-5." are kept, and the first one replaces the selected "10".
    QTest::keyClicks(w->TextT, QStringLiteral("2a-5."));
    EXPECT_EQ(w->TextT->text(), QStringLiteral("25"));
}

TEST_F(LoadingWindowTest, RangeBoxesClampAndStep)
{
    // Written by the program, a box's rules apply at once (typed, once the
    // box is left: RangeTypingTest).
    w->Check2->setChecked(true);
    // An empty or zero From box is lifted to 1, the lowest From allowed.
    w->TextF->setText(QString());
    EXPECT_EQ(w->TextF->text(), QStringLiteral("1"));
    w->TextF->setText(QStringLiteral("0"));
    EXPECT_EQ(w->TextF->text(), QStringLiteral("1"));
    // An empty To box becomes From + 1, here 2.
    w->TextT->setText(QString());
    EXPECT_EQ(w->TextT->text(), QStringLiteral("2"));

    w->TextT->setText(QStringLiteral("10"));
    Q_EMIT w->UpDownT->DownClick();  // 10 - 10 is lifted to From + 1
    EXPECT_EQ(w->TextT->text(), QStringLiteral("2"));
    // The To box steps by 10: 2 becomes 12.
    Q_EMIT w->UpDownT->UpClick();
    EXPECT_EQ(w->TextT->text(), QStringLiteral("12"));
    // The From box steps by 1 and does not go below 1, so 1 stays 1 and two steps up give 3.
    Q_EMIT w->UpDownF->DownClick();
    EXPECT_EQ(w->TextF->text(), QStringLiteral("1"));
    Q_EMIT w->UpDownF->UpClick();
    Q_EMIT w->UpDownF->UpClick();
    EXPECT_EQ(w->TextF->text(), QStringLiteral("3"));
    // Clicking the real down button has the same effect as emitting DownClick: 3 becomes 2.
    w->UpDownF->downButton()->click();
    EXPECT_EQ(w->TextF->text(), QStringLiteral("2"));
}

TEST_F(LoadingWindowTest, ModeBoxesFollowTheLastClick)
{
    // Ticking LOAD RANGE unticks LOAD ALL and enables the range boxes.
    w->Check2->click();
    EXPECT_FALSE(w->Check1->isChecked());
    EXPECT_TRUE(w->TextF->isEnabled());
    w->Check2->click();  // now neither is ticked, the range stays usable
    EXPECT_FALSE(w->Check1->isChecked());
    EXPECT_FALSE(w->Check2->isChecked());
    EXPECT_TRUE(w->UpDownT->isEnabled());
    // An up-down click with neither box ticked ticks LOAD RANGE.
    Q_EMIT w->UpDownF->UpClick();
    EXPECT_TRUE(w->Check2->isChecked());
    // Ticking LOAD ALL unticks LOAD RANGE and disables the range widgets again.
    w->Check1->click();
    EXPECT_FALSE(w->Check2->isChecked());
    EXPECT_FALSE(w->TextT->isEnabled());
    EXPECT_FALSE(w->UpDownT->isEnabled());

    // With LOAD ALL ticked the up-downs change numbers, not the mode.
    Q_EMIT w->UpDownT->UpClick();
    EXPECT_TRUE(w->Check1->isChecked());
    // The To box was 10 and steps by 10.
    EXPECT_EQ(w->TextT->text(), QStringLiteral("20"));

    w->Check1->click();  // neither ticked: focus in a range box ticks LOAD RANGE
    // Focus events reach the box only in an active window, so the window is shown and the test
    // waits for it.
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    // Unticking LOAD ALL left TextF disabled, and a disabled widget takes no focus, so it is
    // enabled by hand.
    w->TextF->setEnabled(true);
    w->TextF->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(w->Check2->isChecked());
}

TEST_F(LoadingWindowTest, PathBoxPlaceholderAndFileChooser)
{
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    // Focusing the path box clears the placeholder and sets the text to black.
    w->Text1->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(w->Text1->text(), QString());
    EXPECT_EQ(w->Text1->palette().color(QPalette::Text), QColor(Qt::black));

    click(w->kvbutton2);  // cancelled before any choice
    EXPECT_EQ(w->Text1->text(), QString());
    // ui keeps the filter each file dialog was given; the last one must offer .txt files.
    ASSERT_FALSE(ui.fileFilters.isEmpty());
    EXPECT_TRUE(ui.fileFilters.last().contains(QStringLiteral("*.txt")));

    // ChooseFile queues the path the next file dialog returns.
    ui.ChooseFile(QStringLiteral("/data/airtel.txt"));
    click(w->kvbutton2);
    EXPECT_EQ(w->Text1->text(), QStringLiteral("/data/airtel.txt"));
    // A typed path is not remembered: a cancelled dialog brings back the last path chosen.
    w->Text1->setText(QStringLiteral("/typed/other.txt"));
    click(w->kvbutton2);  // cancelled: the last choice comes back
    EXPECT_EQ(w->Text1->text(), QStringLiteral("/data/airtel.txt"));
    // Focus clears only the placeholder, not a real path.
    w->Text1->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(w->Text1->text(), QStringLiteral("/data/airtel.txt"));
}

// Dealers send .csv files too: the dialog offers them, opens where the last
// file came from, and a .csv file loads like a .txt one.
TEST_F(LoadingWindowTest, ACsvFileIsOfferedRememberedAndLoaded)
{
    installSupportFiles();
    click(w->kvbutton2);
    // Filters are written as label | pattern pairs.
    EXPECT_EQ(ui.fileFilters.last(), QStringLiteral("Text file | *.txt | CSV file | *.csv"));
    // With no file chosen yet, the dialog opens in the home folder.
    EXPECT_EQ(ui.fileFolders.last(), QDir::homePath());

    const QString csv = writeFile(QStringLiteral("dealer.csv"), Lines(1, 3, [](int n) { return AirtelLine(n); }));
    ui.ChooseFile(csv);
    click(w->kvbutton2);
    click(w->kvbutton2);  // cancelled, but it opened where the .csv came from
    EXPECT_EQ(ui.fileFolders.last(), QFileInfo(csv).absolutePath());

    w->OptAir->setChecked(true);
    w->Text2->setText(QStringLiteral("B1"));
    ui.AnswerNext(MsgResult::Yes);  // "Are you sure you want to Load PINs from selected file?"
    click(w->kvbutton1);
    // Three AIRTEL lines fill LoadedPin two slots to a row: "1 2", then "3 -".
    EXPECT_EQ(RowsOf(data(), QStringLiteral("LoadedPin"), 2), QStringList({"1 2", "3 -"}));
}

TEST_F(LoadingWindowTest, InputChecksRefuseInOrderAndWriteNothing)
{
    // Each case spoils one input of a window filled by fill, then gives the one message and title
    // expected.
    struct Case {
        const char* name;
        std::function<void()> spoil;
        QString message;
        QString title;
    };
    const QString larkvane = QStringLiteral("Larkvane");
    const std::vector<Case> cases = {
        {"placeholder path", [&] { w->Text1->setText(QStringLiteral("Select destination path name...")); },
         QStringLiteral("Select Decrypted PIN file."), larkvane},
        {"blank path", [&] { w->Text1->setText(QStringLiteral("   ")); }, QStringLiteral("Select Decrypted PIN file."),
         larkvane},
        {"no network",
         [&] {
             // An auto-exclusive radio button cannot be unchecked directly, so exclusivity is
             // turned off around the uncheck to leave no network chosen.
             w->Frame1->findChild<QRadioButton*>(QStringLiteral("OptAir"))->setAutoExclusive(false);
             w->OptAir->setChecked(false);
             w->OptAir->setAutoExclusive(true);
         },
         QStringLiteral("Select Network for which PIN is to be Loaded."), larkvane},
        {"no index", [&] { w->Text2->clear(); }, QStringLiteral("Enter Index No. for PIN"), larkvane},
        {"range backwards", [&] { range("5", "3"); }, QStringLiteral("Invalid input! Increase value."), kCaption},
        {"not a .txt", [&] { w->Text1->setText(w->Text1->text() + QStringLiteral(" ")); },
         QStringLiteral("Invalid file format selected."), larkvane},
        {"pdf", [&] { w->Text1->setText(writeFile(QStringLiteral("pins.pdf"), AirtelLine(1))); },
         QStringLiteral("Invalid file format selected."), larkvane},
        {"no mode", [&] { w->Check1->setChecked(false); },
         QStringLiteral("Select Quantity to Load [LOAD ALL/LOAD RANGE]."), kCaption},
    };
    // Each case starts from a fresh window, so one case's spoiling does not carry into the next.
    for (const Case& c : cases) {
        w = std::make_unique<LoadingWindow>(session(QStringLiteral("Ko-Vren")));
        fill(w->OptAir, AirtelLine(1));
        c.spoil();
        // The list is cleared so that exactly the refusal is counted.
        ui.shown.clear();
        w->LoadPinFile();
        w->waitForLoad();
        ASSERT_EQ(ui.shown.size(), 1u) << c.name;
        EXPECT_EQ(ui.last().text, c.message) << c.name;
        EXPECT_EQ(ui.last().title, c.title) << c.name;
        EXPECT_EQ(ui.last().icon, MsgIcon::Exclamation) << c.name;
        // A refusal starts no load, so no completion is pending.
        EXPECT_FALSE(w->Timer1->isActive()) << c.name;
    }
    // The mode check ticks LOAD ALL again.
    EXPECT_TRUE(w->Check1->isChecked());
    EXPECT_FALSE(w->TextF->isEnabled());
    // A path ending ".Txt" passes the format check and a single blank passes the index check.
    w = std::make_unique<LoadingWindow>(session(QStringLiteral("Ko-Vren")));
    // A single blank index is passed to fill, and the path is then swapped for a .Txt file.
    fill(w->OptAir, AirtelLine(1), QStringLiteral(" "));
    w->Text1->setText(writeFile(QStringLiteral("pins.Txt"), AirtelLine(1)));
    ui.shown.clear();
    // Answering No at the confirmation ends the load before anything is written.
    ui.AnswerNext(MsgResult::No);
    w->LoadPinFile();
    w->waitForLoad();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.last().icon, MsgIcon::Question);
    EXPECT_EQ(ui.last().text, QStringLiteral("Are you sure you want to Load PINs from selected file?"));
    EXPECT_EQ(voucherRows(), 0);
}

TEST_F(LoadingWindowTest, IndexAndStockRefusals)
{
    // One three-field 9MOBILE line with a batch and an expiry, under index Lot 7.
    fill(w->OptEti, "123456789012345,77123456789,0000000200,00000,31/12/2027\r\n", QStringLiteral("Lot 7"));
    loadConfirmed();
    ASSERT_EQ(voucherRows(), 1);

    w = std::make_unique<LoadingWindow>(session(QStringLiteral("Ko-Vren")));
    // The index " lot 7" collides with "Lot 7": the message shows the index trimmed and
    // upper-cased. The file holds just "x" because the refusal comes before any confirmation.
    fill(w->OptGlo, "x", QStringLiteral(" lot 7"));
    ui.shown.clear();
    w->LoadPinFile();
    w->waitForLoad();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.last().text, QStringLiteral("Index Number:  LOT 7 is already in use! Try another Index No."));
    EXPECT_EQ(ui.last().title, kCaption);
    // The index box's text is left selected for retyping.
    EXPECT_EQ(w->Text2->selectedText(), QStringLiteral(" lot 7"));

    w = std::make_unique<LoadingWindow>(session(QStringLiteral("Ko-Vren")));
    // One unprinted ETISALAT voucher is in stock, so a second 9MOBILE load is refused. The message
    // names ETISALAT, not 9MOBILE.
    fill(w->OptEti, "x", QStringLiteral("Lot 8"));
    ui.shown.clear();
    w->LoadPinFile();
    w->waitForLoad();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.last().text, QStringLiteral("You are not allowed to load more ETISALAT Vouchers! You need to print "
                                             "remaining unprinted ETISALAT vouchers."));
    EXPECT_EQ(voucherRows(), 1);
}

// A print run not yet settled names a batch whose vouchers were flushed
// since: a new batch under its index waits until the run is settled. The
// window settles it first, asking what it cannot know; while the run stays
// open, the load is refused and says why.
TEST_F(LoadingWindowTest, AnIndexOfARunNotYetSettledWaitsForIt)
{
    // PendingRunSchema creates the pending-run tables in the data database.
    data().execScript(printing::PendingRunSchema());
    data().exec(
        QStringLiteral("INSERT INTO PendingRun (jobname, runkind, username, outlet, target, staging, owner, "
                       "written, lease) VALUES ('GLO run', 'print', 'ZAV', 'printer', 'Shop', '', '', "
                       "'2026-01-05T10:00:00Z', -1)"));
    // last_insert_rowid() ties the vouchers to the run just inserted: GLO batch Lot 9, vouchers 1
    // to 4.
    data().exec(
        QStringLiteral("INSERT INTO PendingRunVouchers VALUES (last_insert_rowid(), 'GLO', 'Lot 9', 1, 4, '')"));
    // The print system is pointed at a socket file that is never created, so the run's outcome
    // cannot be learnt from it and the window has to ask.
    const QByteArray noPrintSystem = QFile::encodeName(file(QStringLiteral("no-cups.sock")));
    print::UsePrintSystem(noPrintSystem);
    fill(w->OptGlo, "x", QStringLiteral(" lot 9"));
    // Cancel answers the window's question about the run, which leaves the run open.
    ui.AnswerNext(MsgResult::Cancel);
    w->LoadPinFile();
    w->waitForLoad();
    // The default print system is restored right after the load, before any assertion can end the
    // test.
    print::UsePrintSystem({});
    // The question naming the batch comes first, then the refusal. On failure all texts are
    // printed.
    ASSERT_EQ(ui.shown.size(), 2u) << ui.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(ui.shown[0].text.contains(QStringLiteral("GLO batch Lot 9, vouchers 1 to 4 (4 cards)")));
    // The refusal text is built from the index exactly as typed, leading blank included.
    EXPECT_EQ(ui.last().text, IndexOfOpenRunText(QStringLiteral(" lot 9")));
    EXPECT_EQ(voucherRows(), 0);
}

TEST_F(LoadingWindowTest, FileThatCannotBeOpenedGivesTheSystemsDescription)
{
    fill(w->OptMtn, MtnRecord(1));
    // file() gives a path in the test folder that nothing is written to.
    w->Text1->setText(file(QStringLiteral("gone.txt")));
    ui.shown.clear();
    loadConfirmed();
    ASSERT_EQ(ui.shown.size(), 2u);  // the confirmation, then the failure
    // The message is the system's own description of the open error.
    EXPECT_EQ(ui.last().text, QStringLiteral("No such file or directory"));
    EXPECT_EQ(ui.last().icon, MsgIcon::Critical);
    EXPECT_EQ(ui.last().title, QStringLiteral("Larkvane"));
    // A failed open leaves no completion pending, and the animation stays shown.
    EXPECT_FALSE(w->Timer1->isActive());
    EXPECT_TRUE(w->fl->isVisibleTo(w.get()));
    EXPECT_EQ(voucherRows(), 0);
}

TEST_F(LoadingWindowTest, LoadAllEndToEnd)
{
    installSupportFiles();
    fill(w->OptAir, Lines(
                        1, 4, [](int n) { return AirtelLine(n); }, "\n") +
                        "Total,4\n" + AirtelLine(5, "0001500"));
    loadConfirmed();
    // The five vouchers are numbered 1 to 5 and spread over tables of 2, 3 and 4 slots; the Total
    // line takes no number.
    EXPECT_EQ(RowsOf(data(), QStringLiteral("LoadedPin"), 2), QStringList({"1 2", "3 4", "5 -"}));
    EXPECT_EQ(RowsOf(data(), QStringLiteral("LoadedPin_Suppl"), 3), QStringList({"1 2 3", "4 5 -"}));
    EXPECT_EQ(RowsOf(data(), QStringLiteral("LoadedPin_Suppl_2"), 4), QStringList({"1 2 3 4", "5 - - -"}));
    const ResultSet r = data().query(QStringLiteral("SELECT * FROM LoadedPin ORDER BY rowid"));
    EXPECT_EQ(r.text(0, QStringLiteral("loadby")), QStringLiteral("Ko-Vren"));
    // The first row's index is the typed B1 followed by -1.
    EXPECT_EQ(r.text(0, QStringLiteral("indexno")), QStringLiteral("B1-1"));
    EXPECT_TRUE(ParseLoadDate(r.text(0, QStringLiteral("ldate"))).isValid());
    // ltime is a 12-hour hh:mm:ss with AM or PM.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^(0[1-9]|1[0-2]):[0-5]\\d:[0-5]\\d [AP]M$"))
                    .match(r.text(0, QStringLiteral("ltime")))
                    .hasMatch());
    // After a successful load the timer runs and the animation plays until the completion is
    // shown.
    EXPECT_TRUE(w->Timer1->isActive());
    EXPECT_TRUE(w->fl->isPlaying());

    const auto before = ui.shown.size();
    // The timer slot is called directly instead of waiting 2500 ms.
    w->Timer1_Timer();
    ASSERT_EQ(ui.shown.size(), before + 1);
    EXPECT_EQ(ui.last().text,
              QStringLiteral("AIRTEL PINs loaded successfully.\r\n\r\nUnits Loaded: 5\r\nDenomination: N1500\r\n"
                             "Lines passed over: 1\r\n   line 5: it has 2 fields, where AIRTEL lines have PIN, serial "
                             "and amount separated by commas\r\nAlready loaded: 0"));
    EXPECT_EQ(ui.last().icon, MsgIcon::Information);
    EXPECT_EQ(ui.last().title, QStringLiteral("Larkvane"));
    // Showing the completion stops the timer and hides and stops the animation.
    EXPECT_FALSE(w->Timer1->isActive());
    EXPECT_FALSE(w->fl->isVisibleTo(w.get()));
    EXPECT_FALSE(w->fl->isPlaying());

    // A second load in the same window is refused until Refresh, and it stores nothing.
    w->Text2->setText(QStringLiteral("B2"));
    w->LoadPinFile();
    w->waitForLoad();
    EXPECT_EQ(ui.last().text, QStringLiteral("You need to Refresh to load new PINs."));
    EXPECT_EQ(RowsOf(data(), QStringLiteral("LoadedPin"), 2).size(), 3);
}

// The CR of one record is the last byte of a block the reader reads.
TEST_F(LoadingWindowTest, ARecordWhoseLineEndStraddlesABlockEdgeIsStored)
{
    installSupportFiles();
    fill(w->OptMtn, lv::test::MtnFileWithACrOnABlockEdge());
    loadConfirmed();
    // 4,000 records in two-slot rows make 2,000 rows.
    EXPECT_EQ(data().query(QStringLiteral("SELECT count(*) AS n FROM LoadedPin")).integer(0, QStringLiteral("n")),
              2000);
    // Record 1424 is the second slot of row 712, next to 1423. It is stored once, with its
    // 16-digit serial whole.
    EXPECT_EQ(data()
                  .query(QStringLiteral("SELECT count(*) AS n FROM LoadedPin WHERE serial1 = ? AND counta1 = 1424"),
                         {QStringLiteral("0000000000001424")})
                  .integer(0, QStringLiteral("n")),
              1);
    // 4,000 / 3 = 1333.3, so the last of 1,334 rows is part-filled; 4,000 / 4 is exactly 1,000.
    EXPECT_EQ(RowsOf(data(), QStringLiteral("LoadedPin_Suppl"), 3).size(), 1334);
    EXPECT_EQ(RowsOf(data(), QStringLiteral("LoadedPin_Suppl_2"), 4).size(), 1000);
    w->Timer1_Timer();
    EXPECT_EQ(ui.last().text,
              QStringLiteral("MTN PINs loaded successfully.\r\n\r\nUnits Loaded: 4000\r\nDenomination: N100\r\n"
                             "Lines passed over: 0\r\nAlready loaded: 0"));
}

TEST_F(LoadingWindowTest, LoadRangeReportsTheVouchersStored)
{
    // Each case gives the range, the number of vouchers in the file, and the units and LoadedPin
    // rows expected.
    const struct {
        const char* from;
        const char* to;
        int accepted;
        QString units;
        QStringList pairs;
    } cases[] = {
        {"3", "8", 20, QStringLiteral("6"), {"3 4", "5 6", "7 8"}},
        {"1", "10", 4, QStringLiteral("4"), {"1 2", "3 4"}},
        {"5", "5", 8, QStringLiteral("1"), {"5 -"}},
    };
    int batch = 0;
    for (const auto& c : cases) {
        // Each case starts with no stored PINs, and the incremented batch gives a new index (V1,
        // V2, V3) so the index check passes.
        data().exec(QStringLiteral("DELETE FROM LoadedPin"));
        lv::test::ForgetStoredPins(data());
        w = std::make_unique<LoadingWindow>(session(QStringLiteral("Ko-Vren")));
        fill(w->OptVisa,
             Lines(1, c.accepted,
                   [](int n) {
                       // A VISAFONE line: a 14-character PIN padded with '3', "77" with a 9-digit
                       // serial, then amount 0000000750 (N750). For n = 1:
                       // 33333333333331,77000000001,0000000750.
                       return QStringLiteral("%1,77%2,0000000750")
                           .arg(n, 14, 10, QLatin1Char('3'))
                           .arg(n, 9, 10, QLatin1Char('0'))
                           .toLatin1();
                   }),
             QStringLiteral("V%1").arg(++batch));
        range(c.from, c.to);
        loadConfirmed();
        EXPECT_EQ(RowsOf(data(), QStringLiteral("LoadedPin"), 2), c.pairs) << c.from << "-" << c.to;
        w->Timer1_Timer();
        EXPECT_EQ(ui.last().text,
                  QStringLiteral("VISAFONE PINs loaded successfully.\r\n\r\nUnits Loaded: %1\r\nDenomination: "
                                 "N750\r\nLines passed over: 0\r\nAlready loaded: 0")
                      .arg(c.units))
            << c.from << "-" << c.to;
    }
}

// A range past the file's last voucher stores nothing: said at once, with
// why, and the window is ready for another load without Refresh.
TEST_F(LoadingWindowTest, ARangePastTheFileSaysNothingWasLoaded)
{
    fill(w->OptVisa, Lines(1, 4, [](int n) {
             return QStringLiteral("%1,77%2,0000000750")
                 .arg(n, 14, 10, QLatin1Char('3'))
                 .arg(n, 9, 10, QLatin1Char('0'))
                 .toLatin1();
         }));
    // The file holds 4 vouchers, so the range 5 to 10 matches none.
    range("5", "10");
    loadConfirmed();
    EXPECT_EQ(ui.last().text,
              QStringLiteral("No VISAFONE PINs were loaded: the file holds 4 vouchers, none numbered from 5 to 10."));
    EXPECT_EQ(ui.last().icon, MsgIcon::Exclamation);
    // Nothing was stored, so no completion is pending and the window is left ready for another
    // load.
    EXPECT_FALSE(w->Timer1->isActive());
    EXPECT_TRUE(w->fl->isVisibleTo(w.get()));
    EXPECT_TRUE(RowsOf(data(), QStringLiteral("LoadedPin"), 2).isEmpty());
}

TEST_F(LoadingWindowTest, CompletionNamesTheNetworkAsTheOperatorKnowsIt)
{
    // A 9MOBILE line of only PIN, serial and amount, ended by LF, is accepted.
    fill(w->OptEti, "123456789012345,77123456789,0000000200\n");
    loadConfirmed();
    // The database keeps ETISALAT while the window and its messages say 9MOBILE.
    EXPECT_EQ(data().query(QStringLiteral("SELECT tnetwork FROM LoadedPin")).text(0, QStringLiteral("tnetwork")),
              QStringLiteral("ETISALAT"));
    w->Timer1_Timer();
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("9MOBILE PINs loaded successfully.")));
    EXPECT_EQ(w->net->text(), QStringLiteral("9MOBILE"));

    w = std::make_unique<LoadingWindow>(session(QStringLiteral("Ko-Vren")));
    // One 23-character MTNN record followed by a blank line. The blank line is not counted as
    // passed over.
    fill(w->OptMT10, "98765432100123456789100\r\n\r\n", QStringLiteral("B2"));
    loadConfirmed();
    w->Timer1_Timer();
    EXPECT_EQ(ui.last().text, QStringLiteral("MTNN PINs loaded successfully.\r\n\r\nUnits Loaded: 1\r\nDenomination: "
                                             "N100\r\nLines passed over: 0\r\nAlready loaded: 0"));

    // A file of refused units says nothing was loaded, and no denomination
    // of the loads before.
    w = std::make_unique<LoadingWindow>(session(QStringLiteral("Ko-Vren")));
    // A file whose only line holds no digit stores nothing and says why.
    fill(w->OptMtn, "header line\r\n", QStringLiteral("B3"));
    loadConfirmed();
    EXPECT_EQ(ui.last().text, QStringLiteral("No MTN PINs were loaded: no line of the file fits the MTN layout (a PIN "
                                             "and a serial of digits, each whole and at the length of MTN's cards, in "
                                             "its place).\r\n\r\nLines passed over: 1\r\n   line 1: it holds no "
                                             "digit\r\n\r\nCheck that the file is of the network chosen."));
    EXPECT_FALSE(w->Timer1->isActive());
}

// A dealer's file as it comes: a heading, a blank line, a total, a PIN with
// letters, a repeated line and an N200 card among N100 cards. Only the cards
// are stored, and the message says how many lines were passed over.
TEST_F(LoadingWindowTest, AFileWithLinesThatAreNoVouchersStoresOnlyTheVouchers)
{
    installSupportFiles();
    fill(w->OptAir, "PIN,Serial,Amount,Batch,Expiry Date of the card\r\n\r\n" + AirtelLine(1) + "\r\n" + AirtelLine(2) +
                        "\r\n12345678ABCDEFGH,00000000000009,0000100,00000,31/12/2027\r\n" + AirtelLine(2) + "\r\n" +
                        AirtelLine(3, "0000200") + "\r\n" + AirtelLine(4) + "\r\nTOTAL,2\r\n");
    loadConfirmed();
    // Four vouchers make exactly one full row of the four-slot table, so no blank marker can match
    // these patterns.
    EXPECT_EQ(data()
                  .query(QStringLiteral("SELECT count(*) AS n FROM LoadedPin_Suppl_2 WHERE serial GLOB '*[^0-9]*' "
                                        "OR RPin GLOB '*[^0-9-]*'"))
                  .integer(0, QStringLiteral("n")),
              0);
    // The repeated line is passed over too, and counted apart.
    EXPECT_EQ(RowsOf(data(), QStringLiteral("LoadedPin_Suppl_2"), 4), QStringList({"1 2 3 4"}));
    w->Timer1_Timer();
    EXPECT_EQ(ui.last().text, QStringLiteral("AIRTEL PINs loaded successfully.\r\n\r\nUnits Loaded: 4\r\n"
                                             "Denomination: N100\r\nLines passed over: 3\r\n   line 1: it holds no "
                                             "digit\r\n   line 5: its PIN holds a character other than a digit\r\n"
                                             "   line 9: it has 2 fields, where AIRTEL lines have PIN, serial and "
                                             "amount separated by commas\r\nAlready loaded: 1"));
}

// A file of another network loaded after a good load: nothing is stored,
// the operator is told why, and no denomination of the earlier load shows.
TEST_F(LoadingWindowTest, AFileOfAnotherNetworkSaysNothingWasLoadedAndWhy)
{
    installSupportFiles();
    // A first, good AIRTEL load of one N200 voucher.
    fill(w->OptAir, AirtelLine(1, "0000200") + "\r\n");
    loadConfirmed();
    w->Timer1_Timer();
    ASSERT_TRUE(ui.last().text.contains(QStringLiteral("Denomination: N200")));
    // Marking it printed keeps the stock check from refusing the second AIRTEL load.
    data().exec(QStringLiteral("UPDATE LoadedPin SET pstatus = 'Printed'"));

    w = std::make_unique<LoadingWindow>(session(QStringLiteral("Ko-Vren")));
    // Six MTN records loaded as AIRTEL: each line is a single field. The message lists the first
    // three lines and counts the rest as "and 3 more".
    fill(w->OptAir, Lines(1, 6, [](int n) { return MtnRecord(n); }), QStringLiteral("B2"));
    loadConfirmed();
    EXPECT_EQ(ui.last().text, QStringLiteral("No AIRTEL PINs were loaded: no line of the file fits the AIRTEL layout "
                                             "(a PIN and a serial of digits, each whole and at the length of AIRTEL's "
                                             "cards, in its place).\r\n\r\nLines passed over: 6\r\n   line 1: it has "
                                             "1 field, where AIRTEL lines have PIN, serial and amount separated by "
                                             "commas\r\n   line 2: it has 1 field, where AIRTEL lines have PIN, serial "
                                             "and amount separated by commas\r\n   line 3: it has 1 field, where AIRTEL "
                                             "lines have PIN, serial and amount separated by commas\r\n   and 3 "
                                             "more\r\n\r\nThe file seems to hold MTN PINs: load it as MTN."));
    EXPECT_FALSE(ui.last().text.contains(QStringLiteral("N200")));
    EXPECT_EQ(ui.last().icon, MsgIcon::Exclamation);
    EXPECT_FALSE(w->Timer1->isActive());
    // Only the row of the first load is stored.
    EXPECT_EQ(voucherRows(), 1);
}

TEST_F(LoadingWindowTest, StoppedMtnRangeLoadShowsTheErrorAndNoCompletion)
{
    // The trigger aborts the insert of the LoadedPin row whose first slot is voucher 3, that is,
    // the row holding vouchers 3 and 4.
    data().execScript(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON LoadedPin WHEN NEW.counta = 3 "
                       "BEGIN SELECT RAISE(ABORT, 'row refused'); END;"));
    fill(w->OptMtn, Lines(1, 6, [](int n) { return MtnRecord(n); }));
    range("1", "6");
    loadConfirmed();
    // The database's error text is shown as a critical message, and no completion follows.
    EXPECT_EQ(ui.last().text, QStringLiteral("row refused"));
    EXPECT_EQ(ui.last().icon, MsgIcon::Critical);
    EXPECT_FALSE(w->Timer1->isActive());
    EXPECT_TRUE(w->fl->isVisibleTo(w.get()));
    // The row written before the refused one is kept.
    EXPECT_EQ(RowsOf(data(), QStringLiteral("LoadedPin"), 2), QStringList({"1 2"}));
}

TEST_F(LoadingWindowTest, RefreshReopensAFreshModelessWindow)
{
    // Only windows opened by ShowLoadingWindow exist during this test.
    w.reset();
    QPointer<LoadingWindow> first;
    QPointer<LoadingWindow> fresh;
    size_t shownBefore = 0;
    bool loadPending = false;
    // Refresh ends the modal show: ShowLoadingWindow returns with the fresh
    // window left open.
    lv::test::WhenShown<LoadingWindow>([&](LoadingWindow* opened) {
        first = opened;
        ASSERT_TRUE(first);
        EXPECT_TRUE(first->isModal() || first->windowModality() != Qt::NonModal);
        first->Text1->setText(writeFile(QStringLiteral("pins.txt"), AirtelLine(1)));
        first->OptAir->setChecked(true);
        first->Text2->setText(QStringLiteral("R1"));
        ui.AnswerNext(MsgResult::Yes);
        first->LoadPinFile();
        first->waitForLoad();
        // Records that a completion is pending in the first window before Refresh.
        loadPending = first->Timer1->isActive();
        shownBefore = ui.shown.size();
        // Reopened hands over the window that Refresh opens.
        QObject::connect(first, &LoadingWindow::Reopened, [&](LoadingWindow* f) { fresh = f; });
        Q_EMIT first->kvbutton3->Click();
    });
    ShowLoadingWindow(nullptr, session(QStringLiteral("Ko-Vren")));
    ASSERT_TRUE(loadPending);
    ASSERT_TRUE(fresh);
    // Deferred deletes are run so that a window deleted later is gone when checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());  // the old window and its pending completion are gone
    // The old window's pending completion never showed its message.
    EXPECT_EQ(ui.shown.size(), shownBefore);
    EXPECT_EQ(fresh->windowModality(), Qt::NonModal);
    EXPECT_TRUE(fresh->isVisible());
    EXPECT_EQ(fresh->Text1->text(), QStringLiteral("Select destination path name..."));
    EXPECT_TRUE(fresh->net->text().isEmpty());
    EXPECT_TRUE(fresh->Check1->isChecked());
    EXPECT_EQ(fresh->lastRun().loadcount, 0);  // a fresh window holds nothing of the old one's load
    // The load done in the old window stays in the database.
    EXPECT_EQ(RowsOf(data(), QStringLiteral("LoadedPin"), 2), QStringList({"1 -"}));
    // kvbutton closes the fresh window, which is gone once deferred deletes run.
    Q_EMIT fresh->kvbutton->Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(fresh.isNull());
}

}  // namespace
