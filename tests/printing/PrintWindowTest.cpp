#include "support/ProgramFixture.h"

#include "VoucherFixture.h"
#include "printing/PrintWindow.h"
#include "session/Shared.h"
#include "platform/Settings.h"
#include "platform/TextValue.h"
#include "platform/Twips.h"
#include "printing/OutputWindow.h"
#include "printing/LayoutPreparation.h"
#include "printing/PaperTypes.h"
#include "printing/PrintChecks.h"
#include "printing/PrintModes.h"
#include "printing/PrinterPicture.h"
#include "support/Pixels.h"
#include "printing/VoucherMarking.h"
#include "vouchers/VoucherSchema.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTest>
#include <cups/cups.h>
#include <utility>
#include <vector>

namespace lv::test {
namespace {

using namespace printing;

const QString kCaption = QStringLiteral("Recharge Cards Printing Window");

class PrintWindowTest : public ProgramFixture {
protected:
    std::unique_ptr<PrintWindow> open(const QString& network)
    {
        auto f = std::make_unique<PrintWindow>(session(QStringLiteral("ZAV")));
        f->Label9->setText(network);
        f->show();
        QCoreApplication::processEvents();  // the first activation
        return f;
    }
    static void focus(QWidget* w)
    {
        QFocusEvent e(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(w, &e);
    }
    static void choosePaper(PrintWindow& f, const QString& paper)
    {
        focus(f.Combo2);
        f.Combo2->setCurrentIndex(f.Combo2->findText(paper));
    }
    static void setRange(PrintWindow& f, const QString& from, const QString& to)
    {
        f.Check2->setChecked(true);
        f.TextF->setText(from);
        f.TextT->setText(to);
    }
    // Print, then Proceed in the output window; the preview answers `outcome`.
    void printAndProceed(PrintWindow& f, PreviewOutcome outcome)
    {
        ui.PreviewThen(outcome);
        f.kvbutton1->click();
        ASSERT_NE(f.outputWindow(), nullptr) << (ui.shown.empty() ? "" : ui.last().text.toStdString());
        printMode = f.outputWindow()->PrintMode;
        f.outputWindow()->kvbutton1->click();
        QCoreApplication::processEvents();
    }
    QString printMode;  // of the last run handed to the output window
    QStringList previewedPins(size_t run) const
    {
        QStringList pins;
        for (const VoucherKey& k : RunVouchers(ui.previewed.at(run).rows)) pins << PinOf(k.batch, k.number);
        return pins;
    }
    void markPrinted(const QString& network, const QString& batch, qint64 from, qint64 to)
    {
        std::vector<VoucherKey> keys;
        for (qint64 n = from; n <= to; ++n) keys.push_back({network, batch, n});
        MarkVouchersPrinted(db(), keys, QStringLiteral("ZAV"));
    }
};

// The window's figures and its proposal are what the batch holds (its first
// and last running numbers, how many are printed and left), whatever order it
// was loaded in (a range starts its numbers at the range's first) or printed in.
struct FiguresCase {
    const char* name;
    qint64 first, last;                              // the batch's running numbers
    std::vector<std::pair<qint64, qint64>> printed;  // stretches printed, in this order
    const char* lastQuantity;                        // Text1: how many printed
    const char* allLoaded;                           // Text2: how many the batch holds
    const char* left;                                // Text3
    bool printAllOpen;                               // PRINT ALL enabled
    const char* from;
    const char* to;
    const char* count;  // Label10
};

void PrintTo(const FiguresCase& c, std::ostream* os) { *os << c.name; }

class Figures : public PrintWindowTest, public ::testing::WithParamInterface<FiguresCase> {};

TEST_P(Figures, AreWhatTheBatchHolds)
{
    const FiguresCase& c = GetParam();
    LoadBatch(db(), "MTN", "B1", c.first, c.last);
    for (const auto& [from, to] : c.printed) markPrinted("MTN", "B1", from, to);
    auto f = open("MTN");
    EXPECT_EQ(f->Text1->text(), c.lastQuantity);
    EXPECT_EQ(f->Text2->text(), c.allLoaded);
    EXPECT_EQ(f->Text3->text(), c.left);
    EXPECT_EQ(f->Check1->isEnabled(), c.printAllOpen);
    EXPECT_EQ(f->TextF->text(), c.from);
    EXPECT_EQ(f->TextT->text(), c.to);
    EXPECT_EQ(f->Label10->text(), c.count);
    EXPECT_FALSE(f->Check1->isChecked());
    // A proposal other than the design's 1 TO 10 is a range, ticked.
    EXPECT_EQ(f->Check2->isChecked(), QString::fromLatin1(c.count) != QString());
    EXPECT_TRUE(ui.shown.empty()) << ui.last().text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Batches, Figures,
    ::testing::Values(
        FiguresCase{"Fresh", 1, 120, {}, "0", "120", "120", true, "1", "10", ""},
        FiguresCase{"FewerThanTen", 1, 5, {}, "0", "5", "5", true, "1", "5", "5 vouchers"},
        FiguresCase{"LoadedAsRangeTwoToFive", 2, 5, {}, "0", "4", "4", true, "2", "5", "4 vouchers"},
        FiguresCase{"LoadedAsRangeThreeToEight", 3, 8, {}, "0", "6", "6", true, "3", "8", "6 vouchers"},
        FiguresCase{"LoadedAsRangeFromAHundred", 100, 200, {}, "0", "101", "101", true, "100", "109", "10 vouchers"},
        FiguresCase{"PrintedFromTheStart", 1, 120, {{1, 40}}, "40", "120", "80", false, "41", "42", "2 vouchers"},
        FiguresCase{"RangeBatchPrintedFromItsStart", 3, 8, {{3, 4}}, "2", "6", "4", false, "5", "6", "2 vouchers"},
        FiguresCase{"TheEndPrintedFirst", 1, 40, {{11, 40}}, "30", "40", "10", false, "1", "2", "2 vouchers"},
        FiguresCase{"AMiddlePrintedFirst", 1, 120, {{41, 60}}, "20", "120", "100", false, "1", "2", "2 vouchers"},
        FiguresCase{
            "OneLeftBetweenPrinted", 1, 40, {{12, 40}, {1, 10}}, "39", "40", "1", false, "11", "11", "1 vouchers"}),
    [](const ::testing::TestParamInfo<FiguresCase>& info) { return std::string(info.param.name); });

// As a shop meets it: 11..40 of a batch of 40 printed first from the window,
// which then proposes the ten left from their start, two at a time.
TEST_F(PrintWindowTest, AfterTheEndIsPrintedFirstTheStartIsProposed)
{
    LoadBatch(db(), "MTN", "B1", 1, 40);
    auto f = open("MTN");
    choosePaper(*f, "Plain Paper (10/page)");
    setRange(*f, "11", "40");
    printAndProceed(*f, PreviewOutcome::Printed);
    EXPECT_EQ(PrintedNumbers(db(), "LoadedPin", "B1").size(), 30);
    EXPECT_EQ(f->Text1->text(), "30");
    EXPECT_EQ(f->Text2->text(), "40");
    EXPECT_EQ(f->Text3->text(), "10");
    EXPECT_EQ(f->TextF->text(), "1");
    EXPECT_EQ(f->TextT->text(), "2");
    EXPECT_EQ(f->Label10->text(), "2 vouchers");
    EXPECT_FALSE(f->Check1->isEnabled());
}

// PRINT ALL counts what it prints: the vouchers left.
TEST_F(PrintWindowTest, PrintAllCountsWhatIsLeft)
{
    LoadBatch(db(), "MTN", "B1", 3, 8);
    auto f = open("MTN");
    f->Check1->click();
    EXPECT_EQ(f->Label10->text(), "6 vouchers");
    markPrinted("MTN", "B1", 3, 4);
    f->Activate();
    choosePaper(*f, kPaper52);  // ticks PRINT ALL though it is locked
    EXPECT_TRUE(f->Check1->isChecked());
    EXPECT_EQ(f->Label10->text(), "4 vouchers");
}

TEST_F(PrintWindowTest, BannerNamesTheNetworkTheOperatorKnows)
{
    LoadBatch(db(), "ETISALAT", "E", 1, 4);
    LoadBatch(db(), "MTNN", "N", 1, 4);
    EXPECT_EQ(open("ETISALAT")->Label8->text(), " Voucher To Print: 9MOBILE");
    EXPECT_EQ(open("MTNN")->Label8->text(), " Voucher To Print: MTN 10 Digits");
}

TEST_F(PrintWindowTest, NoVouchersOffersTheLoadingWindow)
{
    for (MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
        ui.shown.clear();
        QList<QWidget*> opened;
        QWidget owner;
        PrintWindow f(session(), &owner, [&](QWidget* parent) { opened << parent; });
        f.Label9->setText("AIRTEL");
        ui.AnswerNext(answer);
        f.show();
        QCoreApplication::processEvents();
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.last().text, "No AIRTEL PINs available for printing!\r\n\r\nWould you import AIRTEL PINs now?");
        EXPECT_EQ(ui.last().icon, MsgIcon::Exclamation);
        EXPECT_EQ(ui.last().buttons, MsgButtons::YesNo);
        EXPECT_EQ(ui.last().title, kCaption);
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(opened, answer == MsgResult::Yes ? QList<QWidget*>{&owner} : QList<QWidget*>{});
    }
}

// A database that cannot be read is said once, with the engine's text, and
// never shown as an empty stock: locked by another program as the window
// opens it, or failing the count itself.
TEST_F(PrintWindowTest, AnUnreadableDatabaseIsToldOnceAndNeverShownAsAnEmptyStock)
{
    LoadBatch(db(), "MTN", "B1", 1, 6);
    {
        auto holder = Database::Open(DatabaseFilePath(), Settings::DatabasePassword());
        holder->execScript(QStringLiteral("BEGIN EXCLUSIVE"));
        auto f = open(QStringLiteral("MTN"));
        holder->execScript(QStringLiteral("ROLLBACK"));
        // Told once, by whichever step met the lock first (opening, or counting
        // on a connection the session already had).
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_TRUE(ui.last().text.contains(QStringLiteral("database is locked"))) << ui.last().text.toStdString();
        EXPECT_FALSE(ui.last().text.contains(QStringLiteral("No MTN PINs"))) << ui.last().text.toStdString();
        EXPECT_FALSE(f->isVisible());
    }
    ui.shown.clear();
    Database::Open(DatabaseFilePath(), Settings::DatabasePassword())
        ->execScript(QStringLiteral("ALTER TABLE LoadedPin RENAME TO LoadedPinAway"));
    auto f = open(QStringLiteral("MTN"));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_TRUE(ui.last().text.startsWith(
        QStringLiteral("The MTN stock could not be read from the database; nothing is shown.\r\n\r\n")))
        << ui.last().text.toStdString();
    EXPECT_TRUE(ui.last().text.contains(QStringLiteral("LoadedPin"))) << ui.last().text.toStdString();
    EXPECT_EQ(ui.last().icon, MsgIcon::Critical);
    EXPECT_FALSE(f->isVisible());
}

TEST_F(PrintWindowTest, EverythingPrintedIsSaidOncePerActivation)
{
    LoadBatch(db(), "MTN", "B1", 1, 10);
    markPrinted("MTN", "B1", 1, 10);
    auto f = open("MTN");
    ASSERT_EQ(ui.texts(), QStringList{kAllPrinted});
    EXPECT_EQ(ui.last().icon, MsgIcon::Critical);
    EXPECT_EQ(f->Text3->text(), "0");
    EXPECT_EQ(f->TextF->text(), f->Text1->text());
    EXPECT_FALSE(f->Label10->isVisible());
    QCoreApplication::processEvents();
    EXPECT_EQ(ui.shown.size(), 1u);
}

TEST_F(PrintWindowTest, AllBatchesOlderCountsNothingLeft)
{
    LoadBatch(db(), "GLO", "G", 1, 10);
    db().exec("UPDATE LoadedPin SET lstatus = 'Older'");
    auto f = open("GLO");
    EXPECT_EQ(f->Text2->text(), "0");
    EXPECT_EQ(f->Text3->text(), "0");
    EXPECT_EQ(ui.texts(), QStringList{kAllPrinted});
}

// The list may hold the focus as the window opens, so no focus-in fills it:
// the operator's first click must still open a full list.
TEST_F(PrintWindowTest, ThePaperListIsFullWhenTheWindowOpens)
{
    LoadBatch(db(), "MTN", "B1", 1, 20);
    auto f = open("MTN");
    EXPECT_EQ(f->Combo2->count(), 8);
    EXPECT_EQ(f->Combo2->currentIndex(), -1);
    EXPECT_EQ(f->Combo2->itemText(0), "Plain Paper (10/page)");
}

TEST_F(PrintWindowTest, ModeCaptionsAreShownWhole)
{
    LoadBatch(db(), "MTN", "B1", 1, 20);
    auto f = open("MTN");
    for (QCheckBox* box : {f->Check1, f->Check2}) {
        const int indicator = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
                              box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box);
        EXPECT_LE(box->fontMetrics().horizontalAdvance(box->text()) + indicator, box->width()) << box->text();
    }
}

TEST_F(PrintWindowTest, PaperListAndModes)
{
    LoadBatch(db(), "MTN", "B1", 1, 120);
    markPrinted("MTN", "B1", 1, 2);
    auto f = open("MTN");
    ASSERT_FALSE(f->Check1->isEnabled());
    choosePaper(*f, kPaper52);  // ticks PRINT ALL though it is disabled
    EXPECT_TRUE(f->Check1->isChecked());
    EXPECT_FALSE(f->Check2->isChecked());
    EXPECT_FALSE(f->TextF->isEnabled());
    EXPECT_EQ(f->Label10->text(), "118 vouchers");  // what it prints: those left
    focus(f->Combo2);  // entering the list again clears paper and modes
    EXPECT_EQ(f->Combo2->currentIndex(), -1);
    EXPECT_EQ(f->Combo2->count(), 8);
    EXPECT_FALSE(f->Check1->isChecked());
    EXPECT_FALSE(f->TextF->isEnabled());
    choosePaper(*f, "Plain Paper (20/page)");
    EXPECT_FALSE(f->Check1->isChecked());
    focus(f->TextT);
    EXPECT_TRUE(f->Check2->isChecked());
    EXPECT_TRUE(f->TextF->isEnabled());
    f->UpDownT->clickUp();
    EXPECT_EQ(f->TextT->text(), "5");
    EXPECT_EQ(f->Label10->text(), "3 vouchers");
    f->TextT->setText("600");
    EXPECT_EQ(f->TextT->text(), "120");
}

// One run per paper type: what the preview showed is what is marked, in all
// three tables, and the layout is the paper's.
TEST_F(PrintWindowTest, ARunOnEveryPaperTypeMarksWhatItShowed)
{
    int batchNo = 0;
    for (const PaperType& paper : PaperTypes()) {
        SCOPED_TRACE(paper.name.toStdString());
        const QString batch = QStringLiteral("B%1").arg(++batchNo);
        LoadBatch(db(), "MTN", batch, 1, 24);
        ui.previewed.clear();
        auto f = open("MTN");
        choosePaper(*f, paper.name);
        const bool range = paper.printUnit == 2;
        if (range) setRange(*f, "5", "16");
        printAndProceed(*f, PreviewOutcome::Printed);
        ASSERT_EQ(ui.previewed.size(), 1u);
        const report::ReportRun& run = ui.previewed.front();
        EXPECT_EQ(run.layout.name, paper.layoutFor(range));
        const report::Control* company = run.layout.control(paper.companyLabels.front());
        ASSERT_NE(company, nullptr);
        EXPECT_EQ(company->caption, kTestCompany + ", " + kTestLocation);
        QList<qint64> shown;
        for (const VoucherKey& k : RunVouchers(run.rows)) {
            EXPECT_EQ(k.batch, batch);
            shown << k.number;
        }
        QList<qint64> expected;
        for (qint64 n = range ? 5 : 1; n <= (range ? 16 : 24); ++n) expected << n;
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(run.layout.caption, QStringLiteral("MTN Vouchers @ N100.00 - %1 units.").arg(expected.size()));
        EXPECT_EQ(printMode, range ? kPrintModeRange : kPrintModeAll);
        for (const VoucherTable& t : VoucherTables()) EXPECT_EQ(PrintedNumbers(db(), t.name, batch), expected);
        // The window came back with the new counts.
        EXPECT_EQ(f->Text3->text(), QString::number(24 - expected.size()));
        markPrinted("MTN", batch, 1, 24);  // nothing left over for the next paper
    }
}

TEST_F(PrintWindowTest, OnlyAPrintedOrExportedRunIsRecorded)
{
    struct Case {
        const char* name;
        bool proceed;
        PreviewOutcome outcome;
        bool marked;
    } cases[] = {
        {"printed", true, PreviewOutcome::Printed, true},
        {"exported", true, PreviewOutcome::Exported, true},
        {"preview closed", true, PreviewOutcome::Closed, false},
        {"output window closed", false, PreviewOutcome::Closed, false},
    };
    int batchNo = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString batch = QStringLiteral("K%1").arg(++batchNo);
        LoadBatch(db(), "GLO", batch, 1, 20);
        ui.previewed.clear();
        auto f = open("GLO");
        choosePaper(*f, "Plain Paper (10/page)");
        setRange(*f, "1", "10");
        if (c.proceed) {
            printAndProceed(*f, c.outcome);
        } else {
            f->kvbutton1->click();
            ASSERT_NE(f->outputWindow(), nullptr);
            f->outputWindow()->kvbutton2->click();
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(ui.previewed.size(), c.proceed ? 1u : 0u);
        EXPECT_EQ(PrintedNumbers(db(), "LoadedPin", batch).size(), c.marked ? 10 : 0);
        // Unrecorded vouchers are offered again.
        EXPECT_EQ(f->TextF->text(), c.marked ? "11" : "1");
        EXPECT_EQ(f->outputWindow(), nullptr);
    }
}

// A range on one paper and the rest on another: the PINs printed across
// the runs are the PINs loaded, each once.
TEST_F(PrintWindowTest, RangeThenAnotherPaperPrintsEveryVoucherOnce)
{
    LoadBatch(db(), "MTN", "B1", 1, 47);
    auto f = open("MTN");
    choosePaper(*f, "Plain Paper (10/page)");
    setRange(*f, "11", "20");
    printAndProceed(*f, PreviewOutcome::Printed);
    choosePaper(*f, "Customized Paper (40/page)");
    setRange(*f, "1", "10");
    printAndProceed(*f, PreviewOutcome::Exported);
    choosePaper(*f, kPaper33);  // PRINT ALL
    printAndProceed(*f, PreviewOutcome::Printed);
    ASSERT_EQ(ui.previewed.size(), 3u);
    QStringList printed = previewedPins(0) + previewedPins(1) + previewedPins(2);
    QStringList loaded;
    for (int n = 1; n <= 47; ++n) loaded << PinOf("B1", n);
    printed.sort();
    EXPECT_EQ(printed, loaded);
    for (const VoucherTable& t : VoucherTables()) EXPECT_EQ(PrintedNumbers(db(), t.name, "B1").size(), 47);
    EXPECT_EQ(ui.texts().last(), kAllPrinted);
}

TEST_F(PrintWindowTest, OneCommandIsOneRun)
{
    LoadBatch(db(), "MTN", "B1", 1, 20);
    auto f = open("MTN");
    choosePaper(*f, "Plain Paper (20/page)");
    f->Check1->setChecked(true);
    printAndProceed(*f, PreviewOutcome::Printed);
    EXPECT_EQ(ui.previewed.size(), 1u);
    EXPECT_EQ(f->outputWindow(), nullptr);
}

TEST_F(PrintWindowTest, SeventeenDigitVouchersAreNotOfferedOnThe33And52Papers)
{
    LoadBatch(db(), "MTN", "S17", 1, 12, /*pairTableOnly=*/true);
    auto f = open("MTN");
    for (const QString& paper : {kPaper33, kPaper52}) {
        choosePaper(*f, paper);
        f->kvbutton1->click();
        EXPECT_EQ(f->outputWindow(), nullptr);
        EXPECT_EQ(ui.last().text, kNoneForPaper);
    }
    choosePaper(*f, "Plain Paper (40/page)");
    f->Check1->setChecked(true);
    printAndProceed(*f, PreviewOutcome::Printed);
    EXPECT_EQ(PrintedNumbers(db(), "LoadedPin", "S17").size(), 12);
}

TEST_F(PrintWindowTest, BadRangesAreRefusedAndNothingRuns)
{
    LoadBatch(db(), "MTN", "B1", 1, 40);
    markPrinted("MTN", "B1", 1, 4);
    struct Case {
        const char* name;
        QString from;
        QString to;
        QString message;
    } cases[] = {
        {"reversed", "20", "11", kInvalidRange},
        {"letters after the number", "5", "12a", kTypeMismatch},
        {"start past the end", "300", "400", kInvalidRange},  // the end is held at 40
        {"printed inside", "3", "10", kRangePrinted},
        {"odd", "5", "9",
         "Vouchers can only be printed in units of (2) to avoid paper wastage! Increase value by 1 to make 6 "
         "vouchers."},
    };
    auto f = open("MTN");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        choosePaper(*f, "Plain Paper (10/page)");
        setRange(*f, c.from, c.to);
        f->kvbutton1->click();
        EXPECT_EQ(f->outputWindow(), nullptr);
        EXPECT_EQ(ui.last().text, c.message);
        EXPECT_EQ(ui.last().title, kCaption);
    }
    EXPECT_TRUE(ui.previewed.empty());
    EXPECT_EQ(PrintedNumbers(db(), "LoadedPin", "B1").size(), 4);
}

// The range boxes as the operator types into them: every key leaves the
// box as typed, the count follows what is typed, and the box's rules apply
// once the operator leaves it (Tab), presses Enter there, or presses Print.
enum class Leave { Enter, Tab, Print };

struct TypingCase {
    const char* name;
    bool end;            // typed into TextT, else TextF
    const char* typed;   // after Ctrl+A selected the box's text
    Leave leave;
    const char* after;   // the box once left
};

void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.name; }

class RangeTyping : public PrintWindowTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(RangeTyping, AppliesTheRulesOnlyOnceTheBoxIsLeft)
{
    const TypingCase& c = GetParam();
    LoadBatch(db(), "MTN", "B1", 1, 500);
    markPrinted("MTN", "B1", 1, 100);
    auto f = open("MTN");
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    choosePaper(*f, "Plain Paper (10/page)");
    QLineEdit* box = c.end ? f->TextT : f->TextF;
    QLineEdit* other = c.end ? f->TextF : f->TextT;
    const QString otherText = other->text();
    box->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(box->hasFocus());
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(box->selectedText(), box->text());
    QString typed;
    for (const QChar ch : QString::fromLatin1(c.typed)) {
        QTest::keyClicks(box, QString(ch));
        typed += ch;
        EXPECT_EQ(box->text(), typed);
        EXPECT_EQ(other->text(), otherText);
        const double from = NumericValue(f->TextF->text()), to = NumericValue(f->TextT->text());
        EXPECT_EQ(f->Label10->text(), NumberText(to - from + 1) + " vouchers") << typed.toStdString();
        EXPECT_TRUE(f->Check2->isChecked());
    }
    switch (c.leave) {
    case Leave::Enter:
        QTest::keyClick(box, Qt::Key_Return);
        break;
    case Leave::Tab:
        QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_FALSE(box->hasFocus());
        break;
    case Leave::Print:
        f->kvbutton1->click();
        break;
    }
    EXPECT_EQ(box->text(), QString::fromLatin1(c.after));
    const double from = NumericValue(f->TextF->text()), to = NumericValue(f->TextT->text());
    EXPECT_EQ(f->Label10->text(), NumberText(to - from + 1) + " vouchers");
    if (auto* out = f->outputWindow()) out->kvbutton2->click();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, RangeTyping,
    ::testing::Values(TypingCase{"EndOfAHundredByEnter", true, "110", Leave::Enter, "110"},
                      TypingCase{"EndPastTheStockByTab", true, "600", Leave::Tab, "500"},
                      TypingCase{"EndPastTheStockByPrint", true, "124000", Leave::Print, "500"},
                      TypingCase{"EndOfNothingByEnter", true, "0", Leave::Enter, "102"},
                      TypingCase{"StartByTab", false, "105", Leave::Tab, "105"},
                      TypingCase{"StartOfNothingByEnter", false, "0", Leave::Enter, "1"}),
    [](const ::testing::TestParamInfo<TypingCase>& info) { return std::string(info.param.name); });

// After a run the range moves on by a whole row of the paper's cards, so a
// stray Enter prints it rather than being refused for its unit.
struct NextRangeCase {
    const char* name;
    const char* paper;
    const char* from;
    const char* to;
    const char* next;  // the end proposed after the run
};

void PrintTo(const NextRangeCase& c, std::ostream* os) { *os << c.name; }

class NextRange : public PrintWindowTest, public ::testing::WithParamInterface<NextRangeCase> {};

TEST_P(NextRange, IsOneThePaperTakes)
{
    const NextRangeCase& c = GetParam();
    LoadBatch(db(), "MTN", "B1", 1, 120);
    auto f = open("MTN");
    choosePaper(*f, c.paper);
    setRange(*f, c.from, c.to);
    printAndProceed(*f, PreviewOutcome::Printed);
    EXPECT_EQ(f->TextF->text(), NumberText(NumericValue(c.to) + 1));
    EXPECT_EQ(f->TextT->text(), c.next);
    EXPECT_EQ(f->Combo2->currentText(), c.paper);
    // The range proposed prints as it stands.
    const size_t shown = ui.shown.size();
    printAndProceed(*f, PreviewOutcome::Printed);
    EXPECT_EQ(ui.shown.size(), shown) << ui.last().text.toStdString();
    EXPECT_EQ(PrintedNumbers(db(), "LoadedPin", "B1").size(), NumericValue(c.next));
}

INSTANTIATE_TEST_SUITE_P(
    Papers, NextRange,
    ::testing::Values(NextRangeCase{"TwoARow", "Plain Paper (10/page)", "1", "10", "12"},
                      NextRangeCase{"ThreeARow", "Plain Paper (33/page)", "1", "12", "15"},
                      NextRangeCase{"FourARow", "Plain Paper (52/page)", "1", "12", "16"}),
    [](const ::testing::TestParamInfo<NextRangeCase>& info) { return std::string(info.param.name); });

// Every card prints whole or not at all: with the network's logo gone from
// the tools folder (deleted, or the program folder uninstalled while the
// program runs) Print refuses the run, naming the file, and nothing is shown,
// written down or marked. A logo taken away once the run was prepared changes
// no card: the run holds its picture.
TEST_F(PrintWindowTest, AMissingLogoRefusesTheRunNamingTheFile)
{
    LoadBatch(db(), "MTN", "B1", 1, 20);
    const QString logo = file(QStringLiteral("tools/mtnS.jpg"));
    ASSERT_TRUE(QFile::rename(logo, logo + QStringLiteral(".away")));
    auto f = open("MTN");
    choosePaper(*f, "Plain Paper (10/page)");
    setRange(*f, "1", "10");
    f->kvbutton1->click();
    EXPECT_EQ(f->outputWindow(), nullptr);
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_TRUE(ui.last().text.contains(logo)) << ui.last().text.toStdString();
    EXPECT_TRUE(ui.last().text.contains(QStringLiteral("the file is missing"))) << ui.last().text.toStdString();
    EXPECT_EQ(ui.last().icon, MsgIcon::Critical);
    EXPECT_TRUE(ui.previewed.empty());
    EXPECT_TRUE(PrintedNumbers(db(), "LoadedPin", "B1").isEmpty());
    EXPECT_EQ(db().query("SELECT count(*) AS n FROM PendingRun").integer(0, "n"), 0);

    ASSERT_TRUE(QFile::rename(logo + QStringLiteral(".away"), logo));
    ui.PreviewThen(PreviewOutcome::Printed);
    f->kvbutton1->click();
    ASSERT_NE(f->outputWindow(), nullptr);
    QDir(file(QStringLiteral("tools"))).removeRecursively();
    f->outputWindow()->kvbutton1->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(ui.previewed.size(), 1u);
    int logos = 0;
    for (const auto& c : ui.previewed.front().layout.detail.controls)
        if (c.kind == report::ControlKind::Image && c.visible) {
            EXPECT_FALSE(c.picture.isNull()) << c.name.toStdString();
            ++logos;
        }
    EXPECT_GT(logos, 0);
    EXPECT_EQ(PrintedNumbers(db(), "LoadedPin", "B1").size(), 10);
}

TEST_F(PrintWindowTest, NoPaperChosen)
{
    LoadBatch(db(), "MTN", "B1", 1, 40);
    auto f = open("MTN");
    f->Check2->setChecked(true);
    f->kvbutton1->click();
    EXPECT_EQ(ui.last().text, kSelectPaperType);
    EXPECT_FALSE(f->Check2->isChecked());
    EXPECT_EQ(f->Combo2->count(), 8);
}

TEST_F(PrintWindowTest, PlainPaperWithoutCompanyDetailsEndsTheRun)
{
    LoadBatch(db(), "MTN", "B1", 1, 10);
    db().exec("DELETE FROM institution");
    auto f = open("MTN");
    choosePaper(*f, "Plain Paper (20/page)");
    setRange(*f, "1", "4");
    f->kvbutton1->click();
    EXPECT_EQ(f->outputWindow(), nullptr);
    EXPECT_EQ(ui.last().text, NoCompanyDetailsMessage());
    EXPECT_EQ(ui.last().icon, MsgIcon::Critical);
    // Pre-printed paper carries the company already.
    choosePaper(*f, "Customized Paper (20/page)");
    setRange(*f, "1", "4");
    printAndProceed(*f, PreviewOutcome::Printed);
    EXPECT_EQ(PrintedNumbers(db(), "LoadedPin", "B1"), QList<qint64>({1, 2, 3, 4}));
    f->kvbutton2->click();
    EXPECT_FALSE(f->isVisible());
}

// The run left but its marks were refused: told, nothing marked, and its
// vouchers are not offered again while the print system cannot be asked
// whether it has the job.
TEST_F(PrintWindowTest, ARecordingFailureIsToldAndHoldsTheRunBack)
{
    const QByteArray noPrintSystem = QFile::encodeName(file("no-cups.sock"));
    cupsSetServer(noPrintSystem.constData());
    LoadBatch(db(), "MTN", "B1", 1, 10);
    auto f = open("MTN");
    choosePaper(*f, "Plain Paper (10/page)");
    setRange(*f, "1", "4");
    db().execScript(
        "CREATE TRIGGER fail_mark BEFORE UPDATE ON LoadedPin_Suppl BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;");
    // The window, opening again, leaves the run to this copy, which knows it
    // left and keeps trying to record it: nothing is asked.
    printAndProceed(*f, PreviewOutcome::Printed);
    EXPECT_TRUE(ui.texts().join("\n").contains("could not be recorded yet:\r\ndisk I/O error"))
        << ui.texts().join("\n").toStdString();
    for (const ShownMessage& shown : ui.shown)
        EXPECT_NE(shown.buttons, MsgButtons::YesNoCancel) << shown.text.toStdString();
    for (const VoucherTable& t : VoucherTables()) EXPECT_TRUE(PrintedNumbers(db(), t.name, "B1").isEmpty());
    EXPECT_EQ(f->Text3->text(), "6");
    EXPECT_EQ(f->TextF->text(), "5");

    // Once the database lets it, the run is recorded, and said when the window next opens.
    db().execScript("DROP TRIGGER fail_mark");
    ui.shown.clear();
    f->Activate();
    cupsSetServer(nullptr);
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_TRUE(ui.shown.front().text.contains("Recorded as printed: MTN batch B1, vouchers 1 to 4 (4 cards)"))
        << ui.shown.front().text.toStdString();
    for (const VoucherTable& t : VoucherTables()) EXPECT_EQ(PrintedNumbers(db(), t.name, "B1").size(), 4);
}

struct PictureSize {
    const char* name;
    QSize size;
};

class PrinterPictureTest : public ::testing::TestWithParam<PictureSize> {};

// The printer keeps its proportions in any box: drawn whole, centred, on a
// clear ground the window's white shows through.
TEST_P(PrinterPictureTest, FillsItsBoxCentredOnAClearGround)
{
    const QSize size = GetParam().size;
    const QImage img = PrinterPicture(size);
    ASSERT_EQ(img.size(), size);
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(img.pixel(size.width() - 1, 0)), 0);
    const auto ink = InkBounds(img, img.rect(), [](QRgb c) { return qAlpha(c) > 0; });
    ASSERT_TRUE(ink);
    // Whole: nothing cut at the edges; filling: the long way at least 80 %.
    EXPECT_GE(std::max(double(ink->width()) / size.width(), double(ink->height()) / size.height()), 0.8);
    EXPECT_LE(std::abs(ink->center().x() - img.rect().center().x()), 2);
    EXPECT_LE(std::abs(ink->center().y() - img.rect().center().y()), 2);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PrinterPictureTest,
                         ::testing::Values(PictureSize{"PictureBox", QSize(100, 92)},
                                           PictureSize{"Tall", QSize(40, 90)}, PictureSize{"Wide", QSize(200, 60)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrintWindowTest, ThePictureBoxShowsAPrinter)
{
    PrintWindow f(session());
    const QImage img = f.grab().toImage();
    const QRect box = f.Image2->geometry();
    EXPECT_EQ(box, TwipsRect(0, 120, 1500, 1380));
    const auto ink = InkBounds(img, box, [](QRgb c) { return (c | 0xFF000000u) != qRgb(255, 255, 255); });
    ASSERT_TRUE(ink);
    EXPECT_GE(ink->height(), box.height() * 8 / 10);
}

}  // namespace
}  // namespace lv::test
