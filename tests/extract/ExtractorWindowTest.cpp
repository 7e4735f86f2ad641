/*
 * Tests drive the extractor window through its click handlers and widgets, with a fresh window per
 * test built over the fixture's places. The fixture's `ui` object records each message shown
 * (`ui.shown`, `ui.last()`), the files queued by `ChooseFile`, the file filters asked for and
 * whether the program ended. A conversion takes a fixed order of calls: queue a file with
 * `ui.ChooseFile`, call `kvbutton2_Click` to pick it, put a business name in `Text2`, then call
 * `kvbutton4_Click`. Extraction then reads the stock that conversion wrote to `places.staging`.
 */
#include "extract/ExtractorWindow.h"

#include "ExtractSupport.h"
#include "controls/kvbutton/KvButton.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace lv;
using namespace lv::test;

namespace {

class ExtractorWindowTest : public ExtractFixture {
protected:
    void SetUp() override
    {
        ExtractFixture::SetUp();
        // The base set-up runs first; the window is then built on a `Stock` over the places the
        // fixture holds.
        w = std::make_unique<ExtractorWindow>(extract::Stock(places));
    }
    void focus(QWidget* box)
    {
        // A synthetic FocusIn is sent straight to the widget, so the window's got-focus handling
        // runs without the window being shown or active.
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(box, &in);
    }
    void choose(QComboBox* combo, const QString& text)
    {
        focus(combo);
        // Focusing first fills the list; `findText` gives -1 for text not in the list, which
        // leaves nothing chosen.
        combo->setCurrentIndex(combo->findText(text));
    }
    QString bulkOf(int n, const QByteArray& network = "MTN", int amount = 100)
    {
        QByteArray text = "Batch No.,Network,Denomination,Serial No.,PIN,\r\n";
        for (int i = 1; i <= n; ++i)
            text += StagingLine(network, amount, SerialFor(network, i), PinFor(network, i)) + ",\r\n";
        return writeFile(QStringLiteral("in/bulk.csv"), text);
    }
    std::unique_ptr<ExtractorWindow> w;
};

TEST_F(ExtractorWindowTest, StartsAsDesigned)
{
    EXPECT_EQ(w->Text3->text(), QStringLiteral("0"));
    EXPECT_EQ(w->Text1->text(), QStringLiteral("Select destination path name..."));
    EXPECT_EQ(w->SelectedNetwork, QStringLiteral("MTN"));
    EXPECT_EQ(w->ExtractMode, QStringLiteral("EC"));
    EXPECT_TRUE(w->OptMtn->isChecked());
    EXPECT_TRUE(w->Option2->isChecked());
    EXPECT_EQ(w->Combo1->count(), 0);
    EXPECT_NE(w->findChild<KvButton*>(QStringLiteral("kvbutton7")), nullptr);
    // Clicking the radio buttons updates the window's string state directly, with no other action
    // needed.
    w->OptGlo->click();
    EXPECT_EQ(w->SelectedNetwork, QStringLiteral("GLO"));
    w->Option1->click();
    EXPECT_EQ(w->ExtractMode, QStringLiteral("Fresh"));
}

TEST_F(ExtractorWindowTest, FocusingAListRefillsItAndClearsTheChoice)
{
    choose(w->Combo1, QStringLiteral("1500"));
    EXPECT_EQ(w->Combo1->currentText(), QStringLiteral("1500"));
    EXPECT_EQ(w->Combo1->count(), 7);
    // Refocusing clears the choice but the count stays 7, so the refill replaces the items rather
    // than adding to them.
    focus(w->Combo1);
    EXPECT_EQ(w->Combo1->currentIndex(), -1);
    EXPECT_EQ(w->Combo1->count(), 7);
    // Focusing `Text3` empties the "0" it starts with.
    focus(w->Text3);
    EXPECT_TRUE(w->Text3->text().isEmpty());
}

TEST_F(ExtractorWindowTest, ConvertWithNothingPickedSaysSoAndTouchesNothing)
{
    // No file was queued with `ui.ChooseFile`, so the pick yields nothing and `Text1` is emptied.
    w->kvbutton2_Click();  // cancelled
    EXPECT_TRUE(w->Text1->text().isEmpty());
    EXPECT_TRUE(w->PendingBulkFile.isEmpty());
    w->kvbutton4_Click();
    // Converting with nothing pending only shows this message; no staging file is created.
    EXPECT_EQ(ui.last().text, QStringLiteral("Selected file has been loaded! Select another."));
    EXPECT_FALSE(QFile::exists(places.staging));
}

TEST_F(ExtractorWindowTest, AMissingBusinessNameKeepsTheFilePendingUntilItIsTyped)
{
    const QString bulk = bulkOf(3);
    ui.ChooseFile(bulk);
    w->kvbutton2_Click();
    EXPECT_EQ(w->Text1->text(), bulk);
    // The file dialog was given exactly one filter.
    EXPECT_EQ(ui.fileFilters.size(), 1);
    w->kvbutton4_Click();
    EXPECT_EQ(ui.last().text, QStringLiteral("Enter recipiect's business name."));
    EXPECT_EQ(w->PendingBulkFile, bulk);
    w->Text2->setText(QStringLiteral("Corner Shop"));
    // The message count before the second convert proves it shows exactly one message.
    const auto shown = ui.shown.size();
    w->kvbutton4_Click();
    // The conversion says how many PINs joined the stock, and nothing else.
    EXPECT_EQ(ui.shown.size(), shown + 1);
    EXPECT_EQ(ui.last().icon, MsgIcon::Information);
    EXPECT_EQ(ui.last().text, QStringLiteral("3 PIN(s) were added to the stock."));
    EXPECT_TRUE(w->PendingBulkFile.isEmpty());
    EXPECT_TRUE(w->Text1->text().isEmpty());
    // Only the three records reach the stock; the header line does not.
    EXPECT_EQ(Lines(places.staging).size(), 3);
    // A cancelled pick now takes the name again, but that file is gone.
    w->kvbutton2_Click();
    w->kvbutton4_Click();
    EXPECT_EQ(ui.last().icon, MsgIcon::Critical);
    // The stock still holds its three lines after the failed retry.
    EXPECT_EQ(Lines(places.staging).size(), 3);
}

TEST_F(ExtractorWindowTest, ExtractsFromTheConvertedStockAndReportsTheFile)
{
    ui.ChooseFile(bulkOf(30));
    w->kvbutton2_Click();
    w->Text2->setText(QStringLiteral("corner shop"));
    w->kvbutton4_Click();
    choose(w->Combo1, QStringLiteral("100"));
    choose(w->Combo2, QStringLiteral("20"));
    // The business name is set again because the extraction reads it from `Text2`, which it
    // empties on success.
    w->Text2->setText(QStringLiteral("corner shop"));
    w->kvbutton1_Click();
    ASSERT_EQ(ui.last().icon, MsgIcon::Information) << ui.last().text.toStdString();
    EXPECT_EQ(ui.last().title, QStringLiteral("Larkvane"));
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("20 Pins extracted successfully.")));
    // The lowercase name comes back capitalised, followed by network, amount and count: "corner
    // shop", MTN, 100 and 20 give "Corner Shop_MTN100_20PCS.txt".
    EXPECT_TRUE(ui.last().text.contains(QStringLiteral("Corner Shop_MTN100_20PCS.txt")));
    EXPECT_TRUE(w->Text2->text().isEmpty());
    ASSERT_EQ(extractFiles().size(), 1);
    EXPECT_EQ(Lines(extractFiles().front()).size(), 20);
    // The ten PINs not extracted stay in stock.
    int records = 0;
    // Only lines of 45 bytes or more are counted as records: 30 converted minus 20 extracted
    // leaves 10.
    for (const QByteArray& l : Lines(places.staging)) records += l.size() >= 45;
    EXPECT_EQ(records, 10);
}

// The dealer's CSV of 25 MTN 100s where one PIN stands under two serials.
TEST_F(ExtractorWindowTest, ABulkFileWithOnePinUnderTwoSerialsIsRefusedWithItsLine)
{
    QByteArray text = "Batch No.,Network,Denomination,Serial No.,PIN,\r\n";
    for (int i = 1; i <= 25; ++i)
        text += StagingLine("MTN", 100, SerialFor("MTN", i), PinFor("MTN", i == 18 ? 3 : i)) + ",\r\n";
    const QString bulk = writeFile(QStringLiteral("in/bulk.csv"), text);
    ui.ChooseFile(bulk);
    w->kvbutton2_Click();
    w->Text2->setText(QStringLiteral("corner shop"));
    w->kvbutton4_Click();
    EXPECT_EQ(ui.last().icon, MsgIcon::Critical);
    EXPECT_EQ(ui.last().title, QStringLiteral("Larkvane"));
    EXPECT_TRUE(ui.last().text.startsWith(
        QStringLiteral("Line 19 of %1 holds the PIN of line 4 under another serial.").arg(bulk)))
        << ui.last().text.toStdString();
    // A refused conversion leaves the stock unwritten, the bulk file in place and still pending.
    EXPECT_FALSE(QFile::exists(places.staging));
    EXPECT_TRUE(QFile::exists(bulk));
    EXPECT_EQ(w->PendingBulkFile, bulk);
}

// A dealer's file converted again with a few new PINs: the window says how
// many joined the stock and which lines were set aside.
TEST_F(ExtractorWindowTest, AFileSeenBeforeSaysWhichLinesWereSetAside)
{
    const QString first = bulkOf(5);
    ui.ChooseFile(first);
    w->kvbutton2_Click();
    w->Text2->setText(QStringLiteral("corner shop"));
    w->kvbutton4_Click();
    ASSERT_TRUE(QFile::exists(places.staging));
    const QString again = bulkOf(8);
    ui.ChooseFile(again);
    w->kvbutton2_Click();
    w->Text2->setText(QStringLiteral("kiosk"));
    w->kvbutton4_Click();
    EXPECT_EQ(ui.last().icon, MsgIcon::Information);
    EXPECT_EQ(ui.last().text, QStringLiteral("3 PIN(s) were added to the stock.\r\n\r\n5 PIN(s) of %1 were set "
                                             "aside: already in the stock (lines 2-6). They stay in the bulk file.")
                                  .arg(again));
    EXPECT_TRUE(w->PendingBulkFile.isEmpty());
    EXPECT_EQ(Lines(places.staging).size(), 5 + 3);
}

TEST_F(ExtractorWindowTest, ChecksComeBeforeAnyWork)
{
    // With nothing chosen in the default mode the denomination is checked first. After `Option1`
    // is clicked, the bulk-file check comes before it.
    w->kvbutton5_Click();
    EXPECT_EQ(ui.last().text, QStringLiteral("Select PIN denomination"));
    EXPECT_EQ(ui.last().icon, MsgIcon::Exclamation);
    w->Option1->click();
    w->kvbutton5_Click();
    EXPECT_EQ(ui.last().text, QStringLiteral("Select Bulk PIN file."));
}

// Each input the checks refuse takes the focus once the message is answered.
struct RefusedInput {
    const char* name;
    // When true, `Option1` is clicked before anything else is set.
    bool direct;
    const char* denomination;  // "": none chosen
    const char* quantity;
    const char* business;
    const char* start;
    const char* control;  // objectName of what takes the focus
};
// Names each case by its `name` in gtest output.
void PrintTo(const RefusedInput& c, std::ostream* os) { *os << c.name; }

class ExtractorWindowRefusalTest : public ExtractorWindowTest, public ::testing::WithParamInterface<RefusedInput> {};

TEST_P(ExtractorWindowRefusalTest, TheRefusedInputTakesTheFocus)
{
    const RefusedInput& c = GetParam();
    // The window is shown and made active because the test reads `QApplication::focusWidget`,
    // which is null without an active window.
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    if (c.direct) w->Option1->click();
    // An empty string means that list is left with nothing chosen.
    if (*c.denomination) choose(w->Combo1, QString::fromLatin1(c.denomination));
    if (*c.quantity) choose(w->Combo2, QString::fromLatin1(c.quantity));
    w->Text2->setText(QString::fromLatin1(c.business));
    w->Text3->setText(QString::fromLatin1(c.start));
    w->kvbutton1_Click();
    // Only one message appears: the first refused check stops the rest.
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.last().icon, MsgIcon::Exclamation);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.control));
}

// Each case breaks exactly one check. In the first, direct mode has no bulk file picked, so
// `kvbutton2` takes the focus.
INSTANTIATE_TEST_SUITE_P(Checks, ExtractorWindowRefusalTest,
                         ::testing::Values(RefusedInput{"NoBulkFile", true, "100", "10", "shop", "1", "kvbutton2"},
                                           RefusedInput{"NoDenomination", false, "", "10", "shop", "1", "Combo1"},
                                           RefusedInput{"NoQuantity", false, "100", "", "shop", "1", "Combo2"},
                                           RefusedInput{"NoBusiness", false, "100", "10", "", "1", "Text2"},
                                           RefusedInput{"StartNotANumber", false, "100", "10", "shop", "x", "Text3"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExtractorWindowTest, DirectModeConvertsThenExtractsAndKeepsEarlierStock)
{
    // An earlier GLO line in stock shows that the direct conversion adds to the stock instead of
    // replacing it.
    writeStaging({StagingLine("GLO", 200, SerialFor("GLO", 900), PinFor("GLO", 900))});
    ui.ChooseFile(bulkOf(10, "AIRTEL", 500));
    w->kvbutton2_Click();
    w->Option1->click();
    choose(w->Combo1, QStringLiteral("500"));
    choose(w->Combo2, QStringLiteral("10"));
    w->Text2->setText(QStringLiteral("kiosk"));
    // In direct mode `kvbutton5_Click` converts the picked AIRTEL 500 file and then extracts 10
    // from it.
    w->kvbutton5_Click();
    ASSERT_EQ(ui.last().icon, MsgIcon::Information) << ui.last().text.toStdString();
    EXPECT_EQ(Lines(extractFiles().front()).size(), 10);
    bool glo = false;
    for (const QByteArray& l : Lines(places.staging)) glo = glo || l.contains(SerialFor("GLO", 900));
    EXPECT_TRUE(glo);
}

TEST_F(ExtractorWindowTest, CloseKeepsTheStockAndEndsTheProgram)
{
    writeStaging({StagingLine("MTN", 100, SerialFor("MTN", 1), PinFor("MTN", 1))});
    // `kvbutton3_Click` marks the program ended and leaves the staging file on disk.
    w->kvbutton3_Click();
    EXPECT_TRUE(ui.ended);
    EXPECT_TRUE(QFile::exists(places.staging));
}

}  // namespace

namespace {

TEST_F(ExtractorWindowTest, AListThatMissedItsGotFocusIsFilledWhenUsed)
{
    // The list is pressed with no FocusIn sent first; it is still filled when used.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w->Combo1, &press);
    EXPECT_EQ(w->Combo1->count(), 7);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // A Down key on `Combo2` fills it with its 15 quantities.
    QApplication::sendEvent(w->Combo2, &down);
    EXPECT_EQ(w->Combo2->count(), 15);
}

}  // namespace

namespace {

// Each Extract button and each Convert button answers its own Alt letter,
// typed on the window as the operator types it.
TEST_F(ExtractorWindowTest, EachExtractAndConvertButtonHasItsOwnAccessKey)
{
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    const struct {
        const char* button;
        Qt::Key key;
    } keys[] = {{"kvbutton1", Qt::Key_M}, {"kvbutton5", Qt::Key_A}, {"kvbutton6", Qt::Key_G},
                {"kvbutton7", Qt::Key_9}, {"kvbutton4", Qt::Key_S}, {"kvbutton9", Qt::Key_T}};
    QStringList clicked;
    for (const auto& k : keys) {
        auto* b = w->findChild<KvButton*>(QLatin1String(k.button));
        ASSERT_NE(b, nullptr) << k.button;
        // Each `KvButton::Click` appends the button's name to `clicked`, so a key firing any other
        // button, or none, shows in the comparison.
        QObject::connect(b, &KvButton::Click, w.get(), [&clicked, name = k.button] { clicked << name; });
    }
    for (const auto& k : keys) {
        clicked.clear();
        // The key goes to the window, not the button, so routing of the access key through the
        // window is what gets tested.
        QTest::keyClick(w.get(), k.key, Qt::AltModifier);
        EXPECT_EQ(clicked, QStringList{QLatin1String(k.button)}) << k.button;
    }
    // Each Extract button said what it lacks; none of them extracted.
    EXPECT_EQ(ui.last().text, QStringLiteral("Selected file has been loaded! Select another."));
    // No extract file was written by any button.
    EXPECT_TRUE(extractFiles().isEmpty());
}

}  // namespace
