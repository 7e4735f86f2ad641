/*
 * Drives the 17-digit MTN loading window through its widgets the way an operator would, then
 * checks the messages shown, the rows written to the LoadedPin tables and the completion timer.
 * Each test gets a shown window built over its own session for the user Ko-Vren. Helpers find
 * child widgets by object name, send clicks and key and focus events, and fill the path, network,
 * index and range boxes. Message answers are queued on ui before a click and every message shown
 * is recorded there. Rows can be queried as soon as the click returns, but the success message
 * appears only when a test calls Timer1_Timer itself.
 */
#include "support/ProgramFixture.h"

#include "LoadingSupport.h"

#include "controls/kvbutton/KvButton.h"
#include "controls/updown/UpDown.h"
#include "loading/Mtn17LoadingWindow.h"
#include "platform/Animation.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

namespace lv {
namespace {

// Builds one fixed-width record with no separators: n padded to 16 digits, the 17-digit number
// 10000000000000000 + n, the nine-character denomination and two letters; n = 3 starts
// 0000000000000003 then 10000000000000003, then 000000200 by default.
QByteArray mtnRecord(int n, const char* denom = "000000200")
{
    return QStringLiteral("%1%2").arg(n, 16, 10, QLatin1Char('0')).arg(10000000000000000LL + n).toLatin1() + denom +
           "XY";
}

// Builds a comma-separated line: the 15-digit number 100000000000000 + n, then 777 followed by n
// padded to 8 digits, a fixed amount and a last field; n = 2 gives
// 100000000000002,77700000002,0000000500,XYZ.
QByteArray etisalatLine(int n)
{
    return QStringLiteral("%1,777%2,0000000500,XYZ")
        .arg(100000000000000LL + n)
        .arg(n, 8, 10, QLatin1Char('0'))
        .toLatin1();
}

// Each test owns a fresh session and window, shown at once so that the visibility checks mean
// something.
class NewPinWindowTest : public lv::test::OwnSessionFixture {
protected:
    void SetUp() override
    {
        OwnSessionFixture::SetUp();
        installSupportFiles();
        // The session's user name is what the stored rows later carry as loadby.
        w = std::make_unique<Mtn17LoadingWindow>(session(QStringLiteral("Ko-Vren")));
        w->show();
    }
    void TearDown() override
    {
        // The window goes first, so it is destroyed while the fixture's session and database still
        // exist.
        w.reset();
        ProgramFixture::TearDown();
    }

    template <typename T = QWidget>
    T* c(const char* name) const
    {
        // A renamed widget is reported here with its name, but the pointer is returned whether or
        // not it is null.
        T* found = w->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // A click that starts a load returns once it has ended.
    void click(const char* button)
    {
        // Emits the button's Click signal directly rather than simulating a mouse press, so no
        // layout or real focus is needed; waitForLoad then blocks until any load the click started
        // has finished.
        Q_EMIT c<KvButton>(button)->Click();
        w->waitForLoad();
    }
    void type(const char* box, const QString& keys)
    {
        for (QChar ch : keys) {
            // Backspace (char 8) must carry Qt::Key_Backspace to edit the box; every other
            // character goes with key code 0 and only its text, which is what the boxes' key
            // filters look at.
            QKeyEvent press(QEvent::KeyPress, ch == QChar(8) ? Qt::Key_Backspace : 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(c(box), &press);
        }
    }
    void focusIn(const char* box)
    {
        // Sent straight to the widget, so the focus handlers run even though the window may never
        // hold real focus during the test run.
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(c(box), &in);
    }
    // Fills the window for a run that passes every input check.
    void fill(const QString& path, const char* option, const QString& index)
    {
        // LOAD ALL (Check1) stays ticked as it was at opening, so these three boxes are all that
        // the checks need.
        c<QLineEdit>("Text1")->setText(path);
        c<QRadioButton>(option)->setChecked(true);
        c<QLineEdit>("Text2")->setText(index);
    }
    void range(int from, int to)
    {
        // Check2 is ticked first, which enables the range boxes that the window disables under
        // LOAD ALL.
        c<QCheckBox>("Check2")->setChecked(true);
        c<QLineEdit>("TextF")->setText(QString::number(from));
        c<QLineEdit>("TextT")->setText(QString::number(to));
    }
    Database& engine() const { return data(); }
    int rows(const QString& table = QStringLiteral("LoadedPin")) const
    {
        // The table name is pasted into the SQL, so only fixed table names are passed.
        return static_cast<int>(engine().query(QStringLiteral("SELECT count(*) AS n FROM ") + table).integer(0, "n"));
    }
    // "&Load PINs" on a run that passes its checks: the operator confirms.
    void loadConfirmed()
    {
        // The answer is queued before the click because the Yes/No question is asked inside the
        // click's handler.
        ui.AnswerNext(MsgResult::Yes);
        click("kvbutton1");
    }
    QTimer* timer() const { return w->findChild<QTimer*>(QStringLiteral("Timer1")); }

    std::unique_ptr<Mtn17LoadingWindow> w;
};

TEST_F(NewPinWindowTest, OpensWithItsDesignValuesAndTheConnectionClosed)
{
    EXPECT_FALSE(connectionOpen());
    EXPECT_FALSE(timer()->isActive());
    EXPECT_EQ(timer()->interval(), 2500);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("PIN Loading Window - 17 Digits MTN"));
    EXPECT_EQ(c<QLineEdit>("Text1")->text(), QStringLiteral("Select destination path name..."));
    EXPECT_TRUE(c<QCheckBox>("Check1")->isChecked());
    EXPECT_FALSE(c<QCheckBox>("Check2")->isChecked());
    // While LOAD ALL is ticked, the range boxes and their up-down controls are disabled.
    for (const char* name : {"TextF", "UpDownF", "TextT", "UpDownT"}) EXPECT_FALSE(c(name)->isEnabled()) << name;
    EXPECT_EQ(c<QLineEdit>("TextF")->text(), QStringLiteral("1"));
    EXPECT_EQ(c<QLineEdit>("TextT")->text(), QStringLiteral("10"));
    EXPECT_TRUE(c<QLabel>("net")->text().isEmpty());
    EXPECT_FALSE(c<AnimationView>("fl")->isHidden());
    // Starcomms is offered here; the ten-digit MTN stock is not.
    EXPECT_TRUE(c<QRadioButton>("OptStar")->isVisible());
    EXPECT_EQ(w->findChild<QWidget*>(QStringLiteral("OptMT10")), nullptr);
    // Ticking each network button puts its code in the net label, so OptEti shows 9MOBILE.
    const std::pair<const char*, const char*> captions[] = {{"OptAir", "AIRTEL"},     {"OptEti", "9MOBILE"},
                                                            {"OptGlo", "GLO"},        {"OptMtn", "MTN"},
                                                            {"OptStar", "STARCOMMS"}, {"OptVisa", "VISAFONE"}};
    for (const auto& [opt, code] : captions) {
        c<QRadioButton>(opt)->setChecked(true);
        EXPECT_EQ(c<QLabel>("net")->text(), QString::fromLatin1(code));
    }
}

TEST_F(NewPinWindowTest, RefusesBadInputInOrder)
{
    // Written with an upper-case extension; the later quantity step shows that such a path passes
    // the format check.
    const QString ok = writeFile(QStringLiteral("a.TXT"), mtnRecord(1));
    click("kvbutton1");
    EXPECT_EQ(ui.last().text, QStringLiteral("Select Decrypted PIN file."));
    EXPECT_EQ(ui.last().icon, MsgIcon::Exclamation);
    EXPECT_EQ(ui.last().title, QStringLiteral("Larkvane"));
    // A path of spaces counts as no path at all.
    c<QLineEdit>("Text1")->setText(QStringLiteral("   "));
    click("kvbutton1");
    EXPECT_EQ(ui.last().text, QStringLiteral("Select Decrypted PIN file."));

    c<QLineEdit>("Text1")->setText(ok);
    click("kvbutton1");
    EXPECT_EQ(ui.last().text, QStringLiteral("Select Network for which PIN is to be Loaded."));

    c<QRadioButton>("OptMtn")->setChecked(true);
    click("kvbutton1");
    EXPECT_EQ(ui.last().text, QStringLiteral("Enter Index No. for PIN"));

    c<QLineEdit>("Text2")->setText(QStringLiteral("A1"));
    // A From of 5 above a To of 3 is refused before the file format is looked at, and the To text
    // is selected for retyping.
    range(5, 3);
    click("kvbutton1");
    EXPECT_EQ(ui.last().text, QStringLiteral("Invalid input! Increase value."));
    EXPECT_EQ(ui.last().title, QStringLiteral("PIN Loading Window - 17 Digits MTN"));
    EXPECT_EQ(c<QLineEdit>("TextT")->selectedText(), QStringLiteral("3"));

    c<QLineEdit>("TextT")->setText(QStringLiteral("5"));
    // The extension alone decides here: a .pdf path and a .txt path with a trailing space are both
    // refused.
    for (const char* bad : {"/tmp/pins.pdf", "/tmp/pins.txt "}) {
        c<QLineEdit>("Text1")->setText(QString::fromLatin1(bad));
        click("kvbutton1");
        EXPECT_EQ(ui.last().text, QStringLiteral("Invalid file format selected.")) << bad;
    }

    c<QLineEdit>("Text1")->setText(ok);
    // With neither box ticked, the quantity check refuses; afterwards LOAD ALL is ticked again and
    // the range boxes are disabled.
    c<QCheckBox>("Check2")->setChecked(false);  // both boxes now unticked
    click("kvbutton1");
    EXPECT_EQ(ui.last().text, QStringLiteral("Select Quantity to Load [LOAD ALL/LOAD RANGE]."));
    EXPECT_EQ(ui.last().title, QStringLiteral("PIN Loading Window - 17 Digits MTN"));
    EXPECT_TRUE(c<QCheckBox>("Check1")->isChecked());
    EXPECT_FALSE(c("TextF")->isEnabled());
    // Eight messages: two for the empty path, one each for network, index and range, two for the
    // bad formats and one for the quantity, and none of them wrote a row.
    EXPECT_EQ(ui.shown.size(), 8u);
    EXPECT_EQ(rows(), 0);
}

TEST_F(NewPinWindowTest, LoadAllStoresTheFileAndCompletesAfterTheTimer)
{
    // Four lines: three records and a line too short to be one; the third record carries
    // denomination 1000.
    const QString path = writeFile(QStringLiteral("mtn17.txt"),
                                   mtnRecord(1) + "\n" + mtnRecord(2) + "\nshort\n" + mtnRecord(3, "000001000"));
    fill(path, "OptMtn", QStringLiteral("M7"));
    loadConfirmed();
    // The confirmation is the only message so far; the result message waits for the timer.
    ASSERT_EQ(ui.texts(), QStringList{QStringLiteral("Are you sure you want to Load PINs from selected file?")});
    EXPECT_EQ(ui.last().icon, MsgIcon::Question);
    EXPECT_EQ(ui.last().buttons, MsgButtons::YesNo);

    const ResultSet rs = engine().query(QStringLiteral("SELECT * FROM LoadedPin ORDER BY id"));
    // Two rows for three vouchers, because a LoadedPin row here holds two vouchers: voucher 2 sits
    // in row 0's second slot as M7-2, and voucher 3 stands alone in row 1 with its own
    // denomination.
    ASSERT_EQ(rs.size(), 2);
    EXPECT_EQ(rs.text(0, "RPin"), QStringLiteral("1000-0000-0000-00001"));
    EXPECT_EQ(rs.text(0, "indexno1"), QStringLiteral("M7-2"));
    EXPECT_EQ(rs.text(1, "denom"), QStringLiteral("1000"));
    EXPECT_EQ(rs.text(0, "loadby"), QStringLiteral("Ko-Vren"));
    EXPECT_EQ(rs.text(0, "ldate"), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    // This load writes neither supplementary table.
    EXPECT_EQ(rows(QStringLiteral("LoadedPin_Suppl")) + rows(QStringLiteral("LoadedPin_Suppl_2")), 0);

    EXPECT_TRUE(timer()->isActive());
    EXPECT_TRUE(c<AnimationView>("fl")->isPlaying());
    // loadcount counts the vouchers read (3), not the rows written (2).
    EXPECT_EQ(w->lastRun().loadcount, 3);
    // Called directly so that the test need not wait out the timer's 2500 ms.
    w->Timer1_Timer();
    EXPECT_FALSE(timer()->isActive());
    EXPECT_TRUE(c<AnimationView>("fl")->isHidden());
    EXPECT_EQ(ui.last().text,
              QStringLiteral("MTN PINs loaded successfully.\r\n\r\nUnits Loaded: 3\r\nDenomination: N1000\r\n"
                             "Lines passed over: 1\r\n   line 3: it holds no digit\r\nAlready loaded: 0"));
    EXPECT_EQ(ui.last().icon, MsgIcon::Information);
    EXPECT_EQ(ui.last().title, QStringLiteral("Larkvane"));

    // After a completed load, the same window refuses another until Refresh.
    click("kvbutton1");
    EXPECT_EQ(ui.last().text, QStringLiteral("You need to Refresh to load new PINs."));
}

// The CR of one record is the last byte of a block the reader reads.
TEST_F(NewPinWindowTest, ARecordWhoseLineEndStraddlesABlockEdgeIsStored)
{
    fill(writeFile(QStringLiteral("mtn17.txt"), lv::test::MtnFileWithACrOnABlockEdge()), "OptMtn",
         QStringLiteral("M8"));
    loadConfirmed();
    // 4000 vouchers at two per row give 2000 rows.
    EXPECT_EQ(rows(), 2000);
    // The voucher whose line end falls on the block edge is stored exactly once, in the second
    // slot of its row.
    EXPECT_EQ(engine()
                  .query(QStringLiteral("SELECT count(*) AS n FROM LoadedPin WHERE serial1 = ? AND counta1 = 1424"),
                         {QStringLiteral("0000000000001424")})
                  .integer(0, QStringLiteral("n")),
              1);
    w->Timer1_Timer();
    EXPECT_EQ(ui.last().text,
              QStringLiteral("MTN PINs loaded successfully.\r\n\r\nUnits Loaded: 4000\r\nDenomination: N100\r\n"
                             "Lines passed over: 0\r\nAlready loaded: 0"));
}

// The load's date and time are one moment, between the clock's readings
// before and after the load.
TEST_F(NewPinWindowTest, TheLoadDateAndTimeAreOneMoment)
{
    fill(writeFile(QStringLiteral("mtn17.txt"), mtnRecord(1)), "OptMtn", QStringLiteral("T1"));
    QDateTime before = QDateTime::currentDateTime();
    // The stored time holds whole seconds only, so the before reading is cut to its second;
    // otherwise a load within that same second would look earlier than before.
    before.setTime(QTime(before.time().hour(), before.time().minute(), before.time().second()));
    loadConfirmed();
    const QDateTime after = QDateTime::currentDateTime();
    const ResultSet rs = engine().query(QStringLiteral("SELECT ldate, ltime FROM LoadedPin"));
    ASSERT_EQ(rs.size(), 1);
    // The C locale parses AM and PM the same way whatever the machine's locale.
    const QDateTime stored = QLocale::c().toDateTime(rs.text(0, "ldate") + QLatin1Char(' ') + rs.text(0, "ltime"),
                                                     QStringLiteral("dd/MM/yyyy hh:mm:ss AP"));
    ASSERT_TRUE(stored.isValid()) << rs.text(0, "ldate").toStdString() << " " << rs.text(0, "ltime").toStdString();
    EXPECT_LE(before, stored);
    EXPECT_LE(stored, after);
}

TEST_F(NewPinWindowTest, LoadRangeOf9MobileKeepsAnEvenStartAndReportsWhatWasStored)
{
    QByteArray bytes;
    for (int i = 1; i <= 6; ++i) bytes += etisalatLine(i) + "\r\n";
    fill(writeFile(QStringLiteral("eti.txt"), bytes), "OptEti", QStringLiteral("E1"));
    // The range runs past the file's six lines, so it ends at the end of the file.
    range(2, 10);
    loadConfirmed();
    // While completion is pending, the label shows the network's stored name; the timer puts
    // 9MOBILE back.
    EXPECT_EQ(c<QLabel>("net")->text(), QStringLiteral("ETISALAT"));
    const ResultSet rs = engine().query(QStringLiteral("SELECT tnetwork, counta, counta1 FROM LoadedPin ORDER BY id"));
    ASSERT_EQ(rs.size(), 3);
    EXPECT_EQ(rs.text(0, "tnetwork"), QStringLiteral("ETISALAT"));
    // Starting at 2 gives the rows (2, 0), (3, 4) and (5, 6): voucher 2 stands alone with an empty
    // second slot and the pairs after it begin at odd numbers, five units in all.
    EXPECT_EQ(std::pair(rs.integer(0, "counta"), rs.integer(0, "counta1")), std::pair(2LL, 0LL));
    EXPECT_EQ(std::pair(rs.integer(2, "counta"), rs.integer(2, "counta1")), std::pair(5LL, 6LL));
    w->Timer1_Timer();
    EXPECT_EQ(c<QLabel>("net")->text(), QStringLiteral("9MOBILE"));
    EXPECT_EQ(ui.last().text,
              QStringLiteral("9MOBILE PINs loaded successfully.\r\n\r\nUnits Loaded: 5\r\nDenomination: N500\r\n"
                             "Lines passed over: 0\r\nAlready loaded: 0"));
}

TEST_F(NewPinWindowTest, DatabaseChecksRefuseAUsedIndexAndUnprintedStock)
{
    // An unprinted row whose index is in lower case and padded with spaces; it trips both checks.
    engine().exec(
        QStringLiteral("INSERT INTO LoadedPin (tnetwork, indexrt, pstatus) VALUES ('ETISALAT', ' b7 ', "
                       "'Unused')"));
    fill(writeFile(QStringLiteral("eti.txt"), etisalatLine(1)), "OptEti", QStringLiteral("B7"));
    click("kvbutton1");
    // The typed B7 matches the stored " b7 " after trimming and ignoring case, and the index box's
    // text is then selected.
    EXPECT_EQ(ui.last().text, QStringLiteral("Index Number: B7 is already in use! Try another Index No."));
    EXPECT_EQ(ui.last().title, QStringLiteral("PIN Loading Window - 17 Digits MTN"));
    EXPECT_EQ(c<QLineEdit>("Text2")->selectedText(), QStringLiteral("B7"));

    c<QLineEdit>("Text2")->setText(QStringLiteral("C1"));
    click("kvbutton1");
    // A fresh index passes, but the network still has unprinted stock.
    EXPECT_EQ(ui.last().text, QStringLiteral("You are not allowed to load more ETISALAT Vouchers! You need to print "
                                             "remaining unprinted ETISALAT vouchers."));
    // Only the hand-inserted row exists, because neither refusal wrote anything.
    EXPECT_EQ(rows(), 1);
}

TEST_F(NewPinWindowTest, NoAtTheConfirmationWritesNothing)
{
    fill(writeFile(QStringLiteral("a.txt"), mtnRecord(1)), "OptMtn", QStringLiteral("A"));
    ui.AnswerNext(MsgResult::No);
    click("kvbutton1");
    EXPECT_EQ(rows(), 0);
    EXPECT_FALSE(timer()->isActive());
    // Nothing started, so the animation stays visible and the timer idle.
    EXPECT_FALSE(c<AnimationView>("fl")->isHidden());
}

TEST_F(NewPinWindowTest, MissingFileGivesTheSystemsErrorAndLeavesTheWindowReady)
{
    // file() gives a path that is never written.
    fill(file(QStringLiteral("gone.txt")), "OptAir", QStringLiteral("A"));
    loadConfirmed();
    // The text is the system's own error for a missing file, shown as critical under the program's
    // title.
    EXPECT_EQ(ui.last().text, QStringLiteral("No such file or directory"));
    EXPECT_EQ(ui.last().icon, MsgIcon::Critical);
    EXPECT_EQ(ui.last().title, QStringLiteral("Larkvane"));
    EXPECT_FALSE(timer()->isActive());
    EXPECT_EQ(rows(), 0);

    // The same window then loads a real file, so the failure did not block a later load.
    c<QLineEdit>("Text1")->setText(writeFile(QStringLiteral("here.txt"), "1234567890123456,7777770001,0000100,XYZ"));
    loadConfirmed();
    EXPECT_TRUE(timer()->isActive());
    EXPECT_EQ(rows(), 1);
}

TEST_F(NewPinWindowTest, MtnRangeStopsAtARefusedStatementAndKeepsWhatItWrote)
{
    QByteArray bytes;
    for (int i = 1; i <= 10; ++i) bytes += mtnRecord(i) + "\n";
    fill(writeFile(QStringLiteral("m.txt"), bytes), "OptMtn", QStringLiteral("R"));
    range(1, 10);
    // The row that would start with voucher 5.
    engine().execScript(
        QStringLiteral("CREATE TRIGGER full BEFORE INSERT ON LoadedPin WHEN NEW.counta = 5 "
                       "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;"));
    loadConfirmed();
    EXPECT_EQ(ui.last().text, QStringLiteral("database or disk is full"));
    EXPECT_EQ(ui.last().icon, MsgIcon::Critical);
    EXPECT_FALSE(timer()->isActive());
    EXPECT_FALSE(c<AnimationView>("fl")->isHidden());
    // Rows (1, 2) and (3, 4) were written before the refusal and stay; the load ends with the
    // database's message and no completion.
    EXPECT_EQ(rows(), 2);
}

TEST_F(NewPinWindowTest, AirtelLoadAllPassesARefusedStatementOverAndCountsOnlyTheStored)
{
    QByteArray bytes;
    // Four Airtel lines: the PIN is 1000000000000000 + i and the serial ends in i.
    for (int i = 1; i <= 4; ++i)
        bytes += QStringLiteral("%1,777777000%2,0000100,XYZ").arg(1000000000000000LL + i).arg(i).toLatin1() + "\n";
    fill(writeFile(QStringLiteral("a.txt"), bytes), "OptAir", QStringLiteral("R"));
    // Voucher 2 into slot 1, whether by a whole row or by filling the row.
    engine().execScript(
        QStringLiteral("CREATE TRIGGER refuseRow BEFORE INSERT ON LoadedPin WHEN NEW.counta1 = 2 "
                       "BEGIN SELECT RAISE(ABORT, 'constraint failed'); END;"
                       "CREATE TRIGGER refuseFill BEFORE UPDATE OF counta1 ON LoadedPin WHEN NEW.counta1 = 2 "
                       "BEGIN SELECT RAISE(ABORT, 'constraint failed'); END;"));
    // Unlike the MTN range, the refused voucher is passed over and the load goes on.
    loadConfirmed();
    ASSERT_TRUE(timer()->isActive());
    w->Timer1_Timer();
    // Three stored of four read, and the refused voucher counts as a line passed over.
    EXPECT_EQ(ui.last().text,
              QStringLiteral("AIRTEL PINs loaded successfully.\r\n\r\nUnits Loaded: 3\r\nDenomination: N100\r\n"
                             "Lines passed over: 1\r\nAlready loaded: 0"));
}

TEST_F(NewPinWindowTest, RangeBoxesClampFilterAndStep)
{
    auto* from = c<QLineEdit>("TextF");
    auto* to = c<QLineEdit>("TextT");
    // An empty or zero From box is set back to 1.
    from->setText(QString());
    EXPECT_EQ(from->text(), QStringLiteral("1"));
    from->setText(QStringLiteral("0"));
    EXPECT_EQ(from->text(), QStringLiteral("1"));
    from->setText(QStringLiteral("4"));
    // An emptied To box becomes From + 1, here 4 + 1 = 5.
    to->setText(QString());
    EXPECT_EQ(to->text(), QStringLiteral("5"));
    from->setText(QStringLiteral("1"));

    auto press = [&](const char* updown, const char* arrow) {
        auto* u = c<UpDown>(updown);
        (QLatin1String(arrow) == QLatin1String("up") ? u->upButton() : u->downButton())->click();
    };
    // Ticking LOAD RANGE unticks LOAD ALL.
    c<QCheckBox>("Check2")->click();
    EXPECT_FALSE(c<QCheckBox>("Check1")->isChecked());
    to->setText(QStringLiteral("10"));
    press("UpDownT", "down");
    EXPECT_EQ(to->text(), QStringLiteral("2"));
    press("UpDownT", "up");
    EXPECT_EQ(to->text(), QStringLiteral("12"));
    // Down on From stops at 1.
    press("UpDownF", "down");
    EXPECT_EQ(from->text(), QStringLiteral("1"));

    // LOAD RANGE clicked again leaves both boxes unticked and the range
    // enabled; a step or the focus then ticks LOAD RANGE.
    c<QCheckBox>("Check2")->click();
    EXPECT_FALSE(c<QCheckBox>("Check1")->isChecked());
    EXPECT_FALSE(c<QCheckBox>("Check2")->isChecked());
    EXPECT_TRUE(from->isEnabled());
    press("UpDownF", "up");
    EXPECT_EQ(from->text(), QStringLiteral("2"));
    EXPECT_TRUE(c<QCheckBox>("Check2")->isChecked());
    c<QCheckBox>("Check2")->click();
    focusIn("TextT");
    EXPECT_TRUE(c<QCheckBox>("Check2")->isChecked());
    // LOAD ALL unticks LOAD RANGE and disables the range boxes again.
    c<QCheckBox>("Check1")->click();
    EXPECT_FALSE(c<QCheckBox>("Check2")->isChecked());
    EXPECT_FALSE(from->isEnabled());

    // Re-enabled by hand so that the typed keys reach the box.
    from->setEnabled(true);
    from->clear();
    // Letters, the minus sign and the dot are dropped, and the digits stay.
    type("TextF", QStringLiteral("3a-.7"));
    EXPECT_EQ(from->text(), QStringLiteral("37"));  // the box keeps what is typed
}

TEST_F(NewPinWindowTest, IndexBoxTakesOnlyItsKeys)
{
    // Letters, digits, underscore, dot and space are taken; dash, slash, hash and carriage return
    // are dropped.
    type("Text2", QStringLiteral("Ab9_. -/#\r"));
    EXPECT_EQ(c<QLineEdit>("Text2")->text(), QStringLiteral("Ab9_. "));
    // Backspace still edits the box.
    type("Text2", QString(QChar(8)));
    EXPECT_EQ(c<QLineEdit>("Text2")->text(), QStringLiteral("Ab9_."));
}

TEST_F(NewPinWindowTest, PathBoxPlaceholderAndFileChooser)
{
    auto* path = c<QLineEdit>("Text1");
    // Focus clears the placeholder text, but not a typed path, as checked below.
    focusIn("Text1");
    EXPECT_TRUE(path->text().isEmpty());

    click("kvbutton2");  // cancelled before any choice
    EXPECT_TRUE(path->text().isEmpty());
    // The chooser is offered text and CSV files.
    EXPECT_EQ(ui.fileFilters.last(), QStringLiteral("Text file | *.txt | CSV file | *.csv"));
    // Queues the path that the next chooser will return.
    ui.ChooseFile(QStringLiteral("/data/pins.txt"));
    click("kvbutton2");
    EXPECT_EQ(path->text(), QStringLiteral("/data/pins.txt"));
    path->setText(QStringLiteral("/typed.txt"));
    focusIn("Text1");
    EXPECT_EQ(path->text(), QStringLiteral("/typed.txt"));
    click("kvbutton2");  // a cancel puts the last chosen path back
    EXPECT_EQ(path->text(), QStringLiteral("/data/pins.txt"));
}

TEST_F(NewPinWindowTest, RefreshBuildsAFreshModelessWindowAndDropsThePendingCompletion)
{
    fill(writeFile(QStringLiteral("a.txt"), mtnRecord(1) + "\n" + mtnRecord(2)), "OptMtn", QStringLiteral("Q"));
    loadConfirmed();
    ASSERT_TRUE(timer()->isActive());
    Mtn17LoadingWindow* fresh = nullptr;
    // Refreshed hands over the new window, which the test takes so that it can check it and delete
    // it.
    QObject::connect(w.get(), &Mtn17LoadingWindow::Refreshed, [&](Mtn17LoadingWindow* f) { fresh = f; });
    click("kvbutton3");
    ASSERT_NE(fresh, nullptr);
    // The old window's timer is stopped, so its completion message never shows.
    EXPECT_FALSE(timer()->isActive());
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(fresh->isVisible());
    EXPECT_FALSE(fresh->isModal());
    EXPECT_EQ(fresh->findChild<QLabel*>(QStringLiteral("net"))->text(), QString());
    // The connection is closed again, as it was at opening.
    EXPECT_FALSE(connectionOpen());
    EXPECT_EQ(fresh->lastRun().loadcount, 0);  // a fresh window holds nothing of the old one's load
    EXPECT_EQ(ui.shown.size(), 1u);  // the confirmation only
    delete fresh;
}

TEST_F(NewPinWindowTest, DoneClosesAndDropsThePendingCompletion)
{
    fill(writeFile(QStringLiteral("a.txt"), mtnRecord(1)), "OptMtn", QStringLiteral("Q"));
    loadConfirmed();
    // The plain kvbutton hides the window and stops the timer, so no completion message follows.
    click("kvbutton");
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(timer()->isActive());
}

}  // namespace
}  // namespace lv
