#include "VoucherFixture.h"
#include "reprint/ReprintWindow.h"
#include "platform/TextValue.h"
#include "printing/OutputWindow.h"
#include "printing/VoucherMarking.h"
#include "printing/PrintWindow.h"
#include "printing/PendingRuns.h"
#include "support/VoucherRows.h"
#include "controls/updown/UpDown.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QComboBox>
#include <QKeyEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QTest>

namespace lv::test {
namespace {

const QString kCaption = QStringLiteral("Recharge Cards Re-Print Window");

class ReprintWindowTest : public ProgramFixture {
protected:
    // Opens the window for a network as the main window does: code first, then activation.
    std::unique_ptr<ReprintWindow> open(const QString& network)
    {
        auto w = std::make_unique<ReprintWindow>(session());
        w->Label9->setText(network);
        opened = w->Activate();
        return w;
    }
    void pick(ReprintWindow& w, const QString& batch)
    {
        w.Combo1_GotFocus();
        const int i = w.Combo1->findText(batch);
        ASSERT_GE(i, 0) << batch.toStdString();
        w.Combo1->setCurrentIndex(i);
        w.Combo1_Click();
    }
    static QStringList items(QComboBox* c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
        return out;
    }
    bool opened = false;
};

TEST_F(ReprintWindowTest, NothingPrintedClosesWithTheStoredCode)
{
    LoadVoucherBatch(db(), "MTNN", "N1", 1, 10);
    auto w = open("MTNN");
    EXPECT_FALSE(opened);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.last().text, "No previously printed MTNN PINs available for re-printing!");
    EXPECT_EQ(ui.last().icon, MsgIcon::Exclamation);
    EXPECT_EQ(ui.last().title, kCaption);
    EXPECT_EQ(w->result(), QDialog::Rejected);
}

// A print run that left as a file just before the program died is recorded
// when the re-printing window opens, and said, so its vouchers can be
// printed again.
TEST_F(ReprintWindowTest, OpeningRecordsAPrintRunThatLeftBeforeTheProgramDied)
{
    LoadVoucherBatch(db(), "MTN", "B1", 1, 20);
    std::vector<printing::VoucherKey> run;
    for (qint64 n = 1; n <= 10; ++n) run.push_back({"MTN", "B1", n});
    RunExit exit;
    exit.how = PreviewOutcome::Exported;
    exit.target = file("cards.pdf");
    exit.staging = file(".larkvane-AbCdEf.part");
    const printing::WrittenRun written =
        printing::WriteDownRun(db(), printing::RunKind::Print, test::AsShown(db(), run), "Ko-Vren", "MTN run #1", exit);
    const QByteArray pdf = "%PDF- the cards";
    printing::NoteRunFile(db(), written.id, pdf.size(), QCryptographicHash::hash(pdf, QCryptographicHash::Sha256));
    writeFile("cards.pdf", pdf);  // the private file took the chosen name

    auto w = open("MTN");
    EXPECT_TRUE(opened);
    ASSERT_EQ(ui.shown.size(), 1u) << ui.texts().join(" | ").toStdString();
    EXPECT_TRUE(ui.last().text.contains("Recorded as printed: MTN batch B1, vouchers 1 to 10 (10 cards)"))
        << ui.last().text.toStdString();
    EXPECT_EQ(ui.last().icon, MsgIcon::Information);
    EXPECT_EQ(w->Text1->text(), "10");
}

TEST_F(ReprintWindowTest, ActivationShowsTheDefaultBatchAndItsCounters)
{
    LoadVoucherBatch(db(), "ETISALAT", "E1", 1, 20);
    MarkVouchersPrinted(db(), "ETISALAT", "E1", Span(1, 20));
    LoadVoucherBatch(db(), "ETISALAT", "E2", 1, 101);
    MarkVouchersPrinted(db(), "ETISALAT", "E2", Span(1, 40));
    auto w = open("ETISALAT");
    ASSERT_TRUE(opened);
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(w->windowTitle(), kCaption);
    EXPECT_EQ(w->Label8->text(), " Voucher To Print: 9MOBILE");
    EXPECT_EQ(w->Combo1->currentText(), "E2");
    EXPECT_EQ(w->Combo1->count(), 0);  // the list is built when the box is entered
    EXPECT_EQ(w->Text2->text(), "101");
    EXPECT_EQ(w->Text1->text(), "40");
    EXPECT_EQ(w->Text3->text(), "61");
    EXPECT_EQ(w->TextF->text(), "1");
    EXPECT_EQ(w->Label10->text(), "10 vouchers");
    EXPECT_EQ(w->Label12->text(), "");

    // Entering the box empties it and lists the printed batches in load order.
    w->Combo1_GotFocus();
    EXPECT_EQ(w->Combo1->currentText(), "");
    EXPECT_EQ(items(w->Combo1), QStringList({"E1", "E2"}));
    // Picking one shows its date, the stored code and its counters.
    db().exec("UPDATE LoadedPin SET ldate = '02/01/2024' WHERE indexrt = 'E1'");
    w->Combo1->setCurrentIndex(0);
    w->Combo1_Click();
    EXPECT_EQ(w->Label8->text(), " Voucher To Re-print: ETISALAT");
    EXPECT_EQ(w->Label12->text(), "02/01/2024");
    EXPECT_EQ(w->Text2->text(), "20");
    EXPECT_EQ(w->Text1->text(), "20");
    EXPECT_EQ(w->Text3->text(), "0");

    // A new activation (after a run) puts the default back, the date stays.
    ASSERT_TRUE(w->Activate());
    EXPECT_EQ(w->Combo1->currentText(), "E2");
    EXPECT_EQ(w->Label8->text(), " Voucher To Print: 9MOBILE");
    EXPECT_EQ(w->Label12->text(), "02/01/2024");
    EXPECT_EQ(w->Text1->text(), "40");
}

TEST_F(ReprintWindowTest, BatchBoxDiscardsTyping)
{
    LoadVoucherBatch(db(), "GLO", "G1", 1, 4);
    MarkVouchersPrinted(db(), "GLO", "G1", Span(1, 4));
    auto w = open("GLO");
    ASSERT_TRUE(opened);
    for (int key : {Qt::Key_A, Qt::Key_5, Qt::Key_Backspace, Qt::Key_Delete}) {
        const QString text = key == Qt::Key_A ? "a" : key == Qt::Key_5 ? "5" : key == Qt::Key_Backspace ? "\b" : "";
        // The box passes keys on to its edit field; neither may take them.
        for (QObject* target : {static_cast<QObject*>(w->Combo1), static_cast<QObject*>(w->Combo1->lineEdit())}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
            QApplication::sendEvent(target, &press);
        }
    }
    EXPECT_EQ(w->Combo1->currentText(), "G1");
}

TEST_F(ReprintWindowTest, ModeBoxesAndPaperList)
{
    LoadVoucherBatch(db(), "MTN", "M1", 1, 500);
    MarkVouchersPrinted(db(), "MTN", "M1", Span(1, 250));
    auto w = open("MTN");
    ASSERT_TRUE(opened);
    w->Combo2_GotFocus();
    EXPECT_EQ(w->Combo2->count(), 8);
    EXPECT_EQ(w->Combo2->currentText(), "");
    w->Combo2->setCurrentIndex(1);
    w->Check1->setChecked(true);
    EXPECT_EQ(w->Label10->text(), "250 vouchers");
    EXPECT_FALSE(w->TextF->isEnabled());
    // Entering the list again clears the choice and unticks the mode.
    w->Combo2_GotFocus();
    EXPECT_EQ(w->Combo2->count(), 8);
    EXPECT_EQ(w->Combo2->currentText(), "");
    EXPECT_FALSE(w->Check1->isChecked());
    EXPECT_EQ(w->Label10->text(), "10 vouchers");

    // A range box's focus ticks PRINT RANGE, typing does not.
    w->TextT->setText("12");
    EXPECT_FALSE(w->Check2->isChecked());
    w->RangeBox_GotFocus();
    EXPECT_TRUE(w->Check2->isChecked());
    EXPECT_TRUE(w->TextF->isEnabled());
    EXPECT_EQ(w->Label10->text(), "12 vouchers");
    // RE-PRINT ALL over PRINT RANGE: one mode, inputs off, the batch's quantity shown.
    w->Check1->setChecked(true);
    EXPECT_FALSE(w->Check2->isChecked());
    EXPECT_FALSE(w->TextT->isEnabled());
    EXPECT_EQ(w->Label10->text(), "250 vouchers");
    w->RangeBox_GotFocus();
    EXPECT_FALSE(w->Check2->isChecked());
}

TEST_F(ReprintWindowTest, RangeBoxBounds)
{
    LoadVoucherBatch(db(), "AIRTEL", "A1", 1, 500);
    MarkVouchersPrinted(db(), "AIRTEL", "A1", Span(1, 300));
    auto w = open("AIRTEL");
    ASSERT_TRUE(opened);
    ASSERT_EQ(w->Text2->text(), "500");
    ASSERT_EQ(w->Text1->text(), "300");

    struct Step {
        const char* what;
        std::function<void()> act;
        const char* from;
        const char* to;
    };
    const Step steps[] = {
        {"typed 0 start", [&] { w->TextF->setText("0"); }, "1", "10"},
        {"cleared start", [&] { w->TextF->setText(""); }, "1", "10"},
        {"letters start", [&] { w->TextF->setText("abc"); }, "1", "10"},
        {"start down on 1", [&] { w->UpDownF_DownClick(); }, "1", "10"},
        {"typed 5", [&] { w->TextF->setText("5"); }, "5", "10"},
        {"start down on 5", [&] { w->UpDownF_DownClick(); }, "4", "10"},
        {"typed 499", [&] { w->TextF->setText("499"); }, "499", "10"},
        {"start up 499", [&] { w->UpDownF_UpClick(); }, "500", "10"},
        {"start up 500", [&] { w->UpDownF_UpClick(); }, "500", "10"},
        {"typed 700", [&] { w->TextF->setText("700"); }, "700", "10"},
        {"start up lowers 700", [&] { w->UpDownF_UpClick(); }, "500", "10"},
        {"start back to 1", [&] { w->TextF->setText("1"); }, "1", "10"},
        {"end down", [&] { w->UpDownT_DownClick(); }, "1", "9"},
        {"typed end 3", [&] { w->TextT->setText("3"); }, "1", "3"},
        {"end down stops at 2", [&] { w->UpDownT_DownClick(); }, "1", "2"},
        {"end down on 2", [&] { w->UpDownT_DownClick(); }, "1", "2"},
        {"typed start 5", [&] { w->TextF->setText("5"); }, "5", "2"},
        {"typed end 3 under start", [&] { w->TextT->setText("3"); }, "5", "3"},
        {"end down raises to start+1", [&] { w->UpDownT_DownClick(); }, "5", "6"},
        {"typed end 450", [&] { w->TextT->setText("450"); }, "5", "450"},
        {"end up lowers to last printed", [&] { w->UpDownT_UpClick(); }, "5", "300"},
        {"typed end 299", [&] { w->TextT->setText("299"); }, "5", "299"},
        {"end up 299", [&] { w->UpDownT_UpClick(); }, "5", "300"},
        {"typed end 600", [&] { w->TextT->setText("600"); }, "5", "500"},
        {"cleared end", [&] { w->TextT->setText(""); }, "5", "6"},
        {"end 0", [&] { w->TextT->setText("0"); }, "5", "6"},
        {"huge end", [&] { w->TextT->setText(QString(400, QLatin1Char('9'))); }, "5", "6"},
        {"huge start", [&] { w->TextF->setText("1e999"); }, "1", "6"},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(w->TextF->text(), s.from) << s.what;
        EXPECT_EQ(w->TextT->text(), s.to) << s.what;
    }
}

// The range boxes as the operator types into them: every key leaves the box
// as typed and the count follows it; the box's rules apply once the operator
// leaves it (Tab), presses Enter there, or presses Print.
enum class Leave { Enter, Tab, Print };

struct TypingCase {
    const char* name;
    const char* from;  // typed into TextF after Ctrl+A, then left by Tab
    const char* to;    // typed into TextT after Ctrl+A
    Leave leave;
    const char* fromAfter;
    const char* toAfter;
    int vouchers;  // re-printed by Print; 0: Print refuses or is not pressed
};

void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.name; }

class RangeTyping : public ReprintWindowTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(RangeTyping, AppliesTheRulesOnlyOnceTheBoxIsLeft)
{
    const TypingCase& c = GetParam();
    LoadVoucherBatch(db(), "AIRTEL", "A1", 1, 500);
    MarkVouchersPrinted(db(), "AIRTEL", "A1", Span(1, 300));
    auto w = open("AIRTEL");
    ASSERT_TRUE(opened);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->Combo2_GotFocus();
    w->Combo2->setCurrentIndex(w->Combo2->findText("Plain Paper (10/page)"));
    const auto type = [&](QLineEdit* box, const QString& text) {
        box->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(box->hasFocus());
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(box->selectedText(), box->text());
        QString typed;
        for (const QChar ch : text) {
            QTest::keyClicks(box, QString(ch));
            typed += ch;
            EXPECT_EQ(box->text(), typed);
            const double from = NumericValue(w->TextF->text()), to = NumericValue(w->TextT->text());
            EXPECT_EQ(w->Label10->text(), NumberText(to - from + 1) + " vouchers") << typed.toStdString();
        }
    };
    type(w->TextF, QString::fromLatin1(c.from));
    QTest::keyClick(w->TextF, Qt::Key_Tab);
    type(w->TextT, QString::fromLatin1(c.to));
    EXPECT_TRUE(w->Check2->isChecked());
    switch (c.leave) {
    case Leave::Enter:
        QTest::keyClick(w->TextT, Qt::Key_Return);
        break;
    case Leave::Tab:
        QTest::keyClick(w->TextT, Qt::Key_Tab);
        break;
    case Leave::Print:
        w->kvbutton1_Click();
        break;
    }
    EXPECT_EQ(w->TextF->text(), c.fromAfter);
    EXPECT_EQ(w->TextT->text(), c.toAfter);
    if (c.leave != Leave::Print) return;
    OutputWindow* out = w->outputWindow();
    ASSERT_EQ(out != nullptr, c.vouchers > 0) << (ui.shown.empty() ? "" : ui.last().text.toStdString());
    if (!out) return;
    EXPECT_EQ(int(printing::RunVouchers(out->ActiveReport.rows).size()), c.vouchers);
    out->kvbutton2->click();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, RangeTyping,
    ::testing::Values(TypingCase{"AHundredAndOneToAHundredAndTen", "101", "110", Leave::Print, "101", "110", 10},
                      TypingCase{"EndPastTheBatchByTab", "5", "600", Leave::Tab, "5", "500", 0},
                      TypingCase{"EndOfNothingByEnter", "5", "0", Leave::Enter, "5", "6", 0},
                      TypingCase{"StartOfNothingByPrint", "0", "8", Leave::Print, "1", "8", 8}),
    [](const ::testing::TestParamInfo<TypingCase>& info) { return std::string(info.param.name); });

TEST_F(ReprintWindowTest, BatchOfOneVoucherDoesNotLoop)
{
    LoadVoucherBatch(db(), "GLO", "ONE", 1, 1);
    MarkVouchersPrinted(db(), "GLO", "ONE", {1});
    auto w = open("GLO");
    ASSERT_TRUE(opened);
    EXPECT_EQ(w->Text2->text(), "1");
    EXPECT_EQ(w->Text1->text(), "1");
    EXPECT_EQ(w->Text3->text(), "0");
    for (const char* typed : {"5", "0", "1", "", "2"}) {
        w->TextT->setText(typed);
        EXPECT_FALSE(w->TextT->text().isEmpty()) << typed;
    }
    w->UpDownT_UpClick();
    w->UpDownT_DownClick();
    w->UpDownF_UpClick();
    w->UpDownF_DownClick();
    SUCCEED();
}

// The window's figures are what the batch holds (how many it holds, how many
// are printed and left), whatever order it was loaded or printed in; its
// range starts at the batch's first number and ends at its last printed one.
struct FiguresCase {
    const char* name;
    int first, last;  // the batch's running numbers
    int printedFrom, printedTo;
    const char* lastQuantity;  // Text1: how many printed
    const char* available;     // Text2: how many the batch holds
    const char* left;          // Text3
    const char* from;          // the range proposed
    const char* endUp;         // TextT after typing one below the last printed and two up clicks
};

void PrintTo(const FiguresCase& c, std::ostream* os) { *os << c.name; }

class Figures : public ReprintWindowTest, public ::testing::WithParamInterface<FiguresCase> {};

TEST_P(Figures, AreWhatTheBatchHolds)
{
    const FiguresCase& c = GetParam();
    LoadVoucherBatch(db(), "MTN", "B1", c.first, c.last);
    MarkVouchersPrinted(db(), "MTN", "B1", Span(c.printedFrom, c.printedTo));
    auto w = open("MTN");
    ASSERT_TRUE(opened);
    EXPECT_EQ(w->Text1->text(), c.lastQuantity);
    EXPECT_EQ(w->Text2->text(), c.available);
    EXPECT_EQ(w->Text3->text(), c.left);
    EXPECT_EQ(w->TextF->text(), c.from);
    w->Check1->setChecked(true);
    EXPECT_EQ(w->Label10->text(), QString::fromLatin1(c.lastQuantity) + " vouchers");
    w->Check2->setChecked(true);
    w->TextT->setText(QString::number(c.printedTo - 1));
    w->UpDownT_UpClick();
    w->UpDownT_UpClick();
    EXPECT_EQ(w->TextT->text(), c.endUp);
}

INSTANTIATE_TEST_SUITE_P(
    Batches, Figures,
    ::testing::Values(FiguresCase{"FromTheStart", 1, 40, 1, 40, "40", "40", "0", "1", "40"},
                      FiguresCase{"LoadedAsRangeTwoToFive", 2, 5, 2, 5, "4", "4", "0", "2", "5"},
                      FiguresCase{"TheEndPrintedFirst", 1, 40, 11, 40, "30", "40", "10", "1", "40"},
                      FiguresCase{"LoadedAsRangeFromAHundred", 100, 200, 100, 150, "51", "101", "50", "100", "150"}),
    [](const ::testing::TestParamInfo<FiguresCase>& info) { return std::string(info.param.name); });

// A re-print is refused whole, naming the file, when the logo its cards show
// cannot be read; nothing is shown or stamped.
TEST_F(ReprintWindowTest, AnUnreadableLogoRefusesTheReprint)
{
    LoadVoucherBatch(db(), "AIRTEL", "A1", 1, 20);
    MarkVouchersPrinted(db(), "AIRTEL", "A1", Span(1, 20));
    const QString logo = file(QStringLiteral("tools/airtelS.jpg"));
    QFile bytes(logo);
    ASSERT_TRUE(bytes.open(QIODevice::WriteOnly | QIODevice::Truncate));
    bytes.write("\x89PNG but cut short");
    bytes.close();
    auto w = open("AIRTEL");
    ASSERT_TRUE(opened);
    w->Combo2_GotFocus();
    w->Combo2->setCurrentIndex(w->Combo2->findText("Plain Paper (10/page)"));
    w->Check1->setChecked(true);
    w->kvbutton1_Click();
    EXPECT_EQ(w->outputWindow(), nullptr);
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_TRUE(ui.last().text.contains(logo)) << ui.last().text.toStdString();
    EXPECT_TRUE(ui.last().text.contains(QStringLiteral("not a picture"))) << ui.last().text.toStdString();
    EXPECT_TRUE(ui.previewed.empty());
    EXPECT_EQ(db().query("SELECT count(*) AS n FROM LoadedPin WHERE rprintedby <> 'Nil'").integer(0, "n"), 0);
    EXPECT_EQ(db().query("SELECT count(*) AS n FROM PendingRun").integer(0, "n"), 0);
}

// Both print windows show the same printer beside their headings.
TEST_F(ReprintWindowTest, ShowsThePrinterThePrintingWindowShows)
{
    ReprintWindow w(session());
    PrintWindow print(session());
    EXPECT_EQ(w.Image2->size(), print.Image2->size());
    EXPECT_FALSE(w.Image2->pixmap().isNull());
    EXPECT_EQ(w.Image2->pixmap().toImage(), print.Image2->pixmap().toImage());
}

}  // namespace
}  // namespace lv::test
