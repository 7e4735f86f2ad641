/*
 * Checks the stock counters of the main window. CountStock tallies unused and printed vouchers per
 * network from the PIN rows, and MainWindow shows them in twelve labels, two per network, split
 * over two group boxes. fillStock() writes batches whose counts were worked out by hand into
 * kHandCounted, and both the tally and the labels are compared with that table. Further tests
 * check each column's caption and hue, that numbers up to seven digits fit their labels by
 * shrinking the font and regain full size, that the frames stay inside the window at several
 * sizes, and that drawn digits clear the frame lines.
 */
#include "ShellFixture.h"
#include "support/Pixels.h"

#include "app/MainWindow.h"
#include "app/StockCounters.h"
#include "platform/Twips.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>

using namespace lv;
using namespace lv::test;

namespace {

class CountersTest : public ShellFixture {
protected:
    // Batches whose counts were worked out by hand below.
    void fillStock()
    {
        // InsertBatch takes network, batch, the Older or Latest tag, the number of vouchers, and
        // how many of them are printed from the first one. InsertPinRow writes one two-slot row,
        // with a number and a status for each slot.
        Database& d = db();
        // MTN: an older batch of 8 with 1-6 printed, the newest of 7 with 1-4 printed.
        InsertBatch(d, QStringLiteral("MTN"), QStringLiteral("M-OLD"), QStringLiteral("Older"), 8, 6);
        InsertBatch(d, QStringLiteral("MTN"), QStringLiteral("M-NEW"), QStringLiteral("Latest"), 7, 4);
        // AIRTEL: 7, all printed; the last row's empty slot carries "Printed" but is no voucher.
        InsertBatch(d, QStringLiteral("AIRTEL"), QStringLiteral("A1"), QStringLiteral("Latest"), 7, 7);
        // GLO: slots of one row in different states.
        InsertPinRow(d, {QStringLiteral("GLO"), QStringLiteral("G1"), QStringLiteral("Latest"), 1,
                         QStringLiteral("Printed"), 2, QStringLiteral("Unused")});
        InsertPinRow(d, {QStringLiteral("GLO"), QStringLiteral("G1"), QStringLiteral("Latest"), 3,
                         QStringLiteral("Unused"), 4, QStringLiteral("Printed")});
        // Slot number 0 with a null status leaves the second slot empty, so this row holds voucher
        // 5 only.
        InsertPinRow(d, {QStringLiteral("GLO"), QStringLiteral("G1"), QStringLiteral("Latest"), 5,
                         QStringLiteral("Unused"), 0, QVariant()});
        // MTNN: a range load 11-13 of its file, none printed.
        InsertPinRow(d, {QStringLiteral("MTNN"), QStringLiteral("T1"), QStringLiteral("Latest"), 11,
                         QStringLiteral("Unused"), 12, QStringLiteral("Unused")});
        InsertPinRow(d, {QStringLiteral("MTNN"), QStringLiteral("T1"), QStringLiteral("Latest"), 13,
                         QStringLiteral("Unused"), 0, QVariant()});
        // STARCOMMS: two batches, both printed whole.
        InsertBatch(d, QStringLiteral("STARCOMMS"), QStringLiteral("S1"), QStringLiteral("Older"), 4, 4);
        InsertBatch(d, QStringLiteral("STARCOMMS"), QStringLiteral("S2"), QStringLiteral("Latest"), 2, 2);
        // VISAFONE has no counters.
        InsertBatch(d, QStringLiteral("VISAFONE"), QStringLiteral("V1"), QStringLiteral("Latest"), 9, 3);
    }
};

// For one network: the names of its unused and printed counter labels, and the totals expected in
// them.
struct Expected {
    const char* network;
    const char* unprintedLabel;
    const char* printedLabel;
    qint64 unused;
    qint64 printed;
};

// MTN: unused 2 of M-OLD plus 3 of M-NEW, printed 6 plus 4. AIRTEL: the empty last slot is not
// counted, so 7. GLO: 2, 3 and 5 unused, 1 and 4 printed. MTNN: 11 to 13 unused. STARCOMMS: 4 + 2
// printed. ETISALAT holds nothing and reads 0.
const Expected kHandCounted[] = {
    {"MTN", "Label2", "Label25", 2 + 3, 6 + 4}, {"AIRTEL", "Label10", "Label17", 0, 7},
    {"ETISALAT", "Label8", "Label19", 0, 0},    {"GLO", "Label12", "Label15", 3, 2},
    {"MTNN", "Label6", "Label21", 3, 0},        {"STARCOMMS", "Label4", "Label23", 0, 6},
};

TEST_F(CountersTest, CountsEveryVoucherOfEveryBatch)
{
    fillStock();
    const StockCounts counts = CountStock(db());
    for (const Expected& e : kHandCounted) {
        const auto it = counts.find(QString::fromLatin1(e.network));
        ASSERT_NE(it, counts.end()) << e.network;
        EXPECT_EQ(it->second, (NetworkStock{e.unused, e.printed})) << e.network;
    }
    // VISAFONE has stock but no counter, so CountStock leaves it out.
    EXPECT_EQ(counts.count(QStringLiteral("VISAFONE")), 0u);
}

TEST_F(CountersTest, TheMainWindowShowsTheCountsInItsTwelveLabels)
{
    MainWindow main;
    // Before fillStock, every counter reads 0.
    main.Form_Activate();
    for (const Expected& e : kHandCounted) {
        EXPECT_EQ(main.findChild<QLabel*>(QString::fromLatin1(e.unprintedLabel))->text(), QStringLiteral("0"));
        EXPECT_EQ(main.findChild<QLabel*>(QString::fromLatin1(e.printedLabel))->text(), QStringLiteral("0"));
    }
    fillStock();
    main.Form_Activate();
    for (const Expected& e : kHandCounted) {
        auto* unprinted = main.findChild<QLabel*>(QString::fromLatin1(e.unprintedLabel));
        auto* printed = main.findChild<QLabel*>(QString::fromLatin1(e.printedLabel));
        ASSERT_NE(unprinted, nullptr);
        ASSERT_NE(printed, nullptr);
        // The unused counters are expected inside frmprinted and the printed counters inside
        // frmunprinted, crosswise to the frame names.
        EXPECT_EQ(unprinted->parentWidget(), static_cast<QWidget*>(main.frmprinted)) << e.network;
        EXPECT_EQ(printed->parentWidget(), static_cast<QWidget*>(main.frmunprinted)) << e.network;
        EXPECT_EQ(unprinted->text(), QString::number(e.unused)) << e.network;
        EXPECT_EQ(printed->text(), QString::number(e.printed)) << e.network;
    }
    // GetUnVouchers and GetVouchers are expected to return 0 even with MTN stock loaded, and no
    // message may be shown.
    EXPECT_EQ(main.GetUnVouchers(QStringLiteral("MTN"), QStringLiteral("unused")), 0);
    EXPECT_EQ(main.GetUnVouchers(QStringLiteral("MTN"), QStringLiteral("Printed")), 0);
    EXPECT_EQ(main.GetVouchers(QStringLiteral("MTN"), QStringLiteral("Unused")), 0);
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(CountersTest, ADatabaseThatCannotOpenShowsZerosAfterOneMessage)
{
    fillStock();
    MainWindow main;
    main.Form_Activate();
    // 5 is MTN's unused count from fillStock, so the labels were filled before the failure.
    ASSERT_EQ(main.Label2->text(), QStringLiteral("5"));
    // The engines are forgotten, the connection replaced and the database file removed, so the
    // next activation cannot open it. The counters fall back to 0 after a single Connection
    // message.
    ForgetDatabaseEngines();
    DbConnection = std::make_shared<Connection>();
    QFile::remove(file(QStringLiteral("Velmar.accdb")));
    main.Form_Activate();
    EXPECT_EQ(main.Label2->text(), QStringLiteral("0"));
    EXPECT_EQ(main.Label25->text(), QStringLiteral("0"));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.last().title, QStringLiteral("Connection"));
}

// Each network's two counters carry its caption, in its own hue (darkened
// only as far as large text needs to read on the frame).
struct ColumnCase {
    const char* network;
    const char* unprintedCaption;
    const char* printedCaption;
    const char* caption;
    QColor hue;
};
void PrintTo(const ColumnCase& c, std::ostream* os) { *os << c.network; }

class CounterColumnTest : public CountersTest, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(CounterColumnTest, CaptionAndHueAreTheNetworks)
{
    const ColumnCase& c = GetParam();
    MainWindow main;
    for (const char* name : {c.unprintedCaption, c.printedCaption}) {
        SCOPED_TRACE(name);
        auto* label = main.findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromLatin1(c.caption));
        const QColor ink = label->palette().color(QPalette::WindowText).toHsv();
        const QColor hue = c.hue.toHsv();
        // Hue distance is taken the short way round the 360-degree circle, so 358 and 2 are 4
        // apart; up to 6 passes.
        const int turn = std::abs(ink.hsvHue() - hue.hsvHue());
        EXPECT_LE(std::min(turn, 360 - turn), 6) << ink.name().toStdString();
        // The ink may be darker than the hue but no lower than 60 % of its HSV value, in integer
        // steps: 255 allows down to 153.
        EXPECT_LE(ink.value(), hue.value()) << ink.name().toStdString();
        EXPECT_GE(ink.value(), hue.value() * 6 / 10) << ink.name().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Networks, CounterColumnTest,
                         ::testing::Values(ColumnCase{"STARCOMMS", "Label5", "Label22", "STARCOMMS", QColor(64, 0, 64)},
                                           ColumnCase{"MTNN", "Label7", "Label20", "MTN 10", QColor(255, 128, 0)},
                                           ColumnCase{"ETISALAT", "Label9", "Label18", "9MOBILE", QColor(0, 64, 0)},
                                           ColumnCase{"AIRTEL", "Label11", "Label16", "AIRTEL", QColor(255, 0, 0)},
                                           ColumnCase{"GLO", "Label13", "Label14", "GLO", QColor(0, 128, 0)},
                                           ColumnCase{"MTN", "Label3", "Label24", "MTN", QColor(255, 128, 0)}),
                         [](const auto& info) { return std::string(info.param.network); });

struct WholeCount {
    const char* name;
    qint64 count;
};

class CounterFitTest : public CountersTest, public ::testing::WithParamInterface<WholeCount> {};

TEST_P(CounterFitTest, EveryCounterShowsItsNumberWholeInsideItsBox)
{
    MainWindow main;
    const QSize before = main.Label2->size();
    StockCounts counts;
    // Every counted network gets the same count in both columns, so all twelve labels show one
    // text.
    for (const QString& net : CountedNetworks()) counts[net] = NetworkStock{GetParam().count, GetParam().count};
    main.ShowCounts(counts);
    const QString text = QString::number(GetParam().count);
    for (const Expected& e : kHandCounted) {
        for (const char* name : {e.unprintedLabel, e.printedLabel}) {
            auto* l = main.findChild<QLabel*>(QString::fromLatin1(name));
            ASSERT_NE(l, nullptr);
            EXPECT_EQ(l->text(), text) << name;
            // The digits' advance must fit the label's content width, and no drawn ink may touch
            // its sides.
            EXPECT_LE(QFontMetrics(l->font()).horizontalAdvance(text), l->contentsRect().width()) << name;
            EXPECT_FALSE(InkTouchesSides(l)) << name;
        }
    }
    // Label2 keeps its size: numbers are fitted by changing the font, not by growing the box.
    EXPECT_EQ(main.Label2->size(), before);
}

TEST_F(CountersTest, ACounterReturnsToFullSizeWhenItsNumberShrinks)
{
    MainWindow main;
    const QFont full = main.Label2->font();
    StockCounts counts;
    counts[QStringLiteral("MTN")] = NetworkStock{9999999, 0};
    main.ShowCounts(counts);
    // A seven-digit number shrinks Label2's font; showing 7 afterwards must bring back the
    // original point size.
    EXPECT_LT(main.Label2->font().pointSizeF(), full.pointSizeF());
    counts[QStringLiteral("MTN")] = NetworkStock{7, 0};
    main.ShowCounts(counts);
    EXPECT_EQ(main.Label2->font().pointSizeF(), full.pointSizeF());
}

INSTANTIATE_TEST_SUITE_P(Counts, CounterFitTest,
                         ::testing::Values(WholeCount{"Zero", 0}, WholeCount{"Nine", 9},
                                           WholeCount{"FiveDigits", 99999}, WholeCount{"HalfAMillion", 500000},
                                           WholeCount{"SevenDigits", 9999999}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ClientWidth {
    const char* name;
    int width;
    int height;
};

class FramePlacement : public CountersTest, public ::testing::WithParamInterface<ClientWidth> {};

// Both counter frames lie whole inside the window, clear of the logo and of
// each other, from a 1920 screen down to 1366 at 150 % and 800 wide.
TEST_P(FramePlacement, BothCounterFramesStayWholeInTheWindow)
{
    MainWindow main;
    // Scaled1366At150 stands for 1366 at 150 %: about 910 by 480 logical pixels.
    main.resize(GetParam().width, GetParam().height);
    main.show();
    QApplication::processEvents();
    const QRect client = main.centralWidget()->rect();
    const QRect logo = main.Picture1->geometry();
    for (QGroupBox* f : {main.frmprinted, main.frmunprinted}) {
        EXPECT_TRUE(client.contains(f->geometry())) << f->objectName().toStdString();
        EXPECT_FALSE(f->geometry().intersects(logo)) << f->objectName().toStdString();
        // Width is fixed at 6735 twips in pixels, while height may grow past 1095 twips.
        EXPECT_EQ(f->width(), TwipsToPixels(6735));
        EXPECT_GE(f->height(), TwipsToPixels(1095));
    }
    EXPECT_FALSE(main.frmprinted->geometry().intersects(main.frmunprinted->geometry()));
}

INSTANTIATE_TEST_SUITE_P(Screens, FramePlacement,
                         ::testing::Values(ClientWidth{"Wide1920", 1920, 1040}, ClientWidth{"Laptop1366", 1366, 728},
                                           ClientWidth{"Small1024", 1024, 728},
                                           ClientWidth{"Scaled1366At150", 910, 480}, ClientWidth{"Tiny800", 800, 560}),
                         [](const auto& info) { return std::string(info.param.name); });

// The rows of a frame's top and bottom lines as drawn, read in a column that
// lies between two counters (between GLO and MTN), clear of every label.
struct FrameLines {
    int top = -1;
    int bottom = -1;
};
FrameLines MeasureFrameLines(const QImage& img, QRgb ground)
{
    // The column sits at (4800 + 855 + 5760) / 2 = 5707.5 twips, converted to pixels.
    const int x = TwipsToPixels((4800 + 855 + 5760) / 2.0);
    FrameLines lines;
    // Scans down from the top and up from the bottom for the first pixel that differs from the
    // ground. The alpha byte is forced opaque before comparing, and either value stays -1 if the
    // whole column is ground.
    for (int y = 0; y < img.height() && lines.top < 0; ++y)
        if ((img.pixel(x, y) | 0xFF000000u) != ground) lines.top = y;
    for (int y = img.height() - 1; y >= 0 && lines.bottom < 0; --y)
        if ((img.pixel(x, y) | 0xFF000000u) != ground) lines.bottom = y;
    return lines;
}

class CounterFrameTest : public CountersTest, public ::testing::WithParamInterface<WholeCount> {};

// Qt's styles draw a frame's top line under its caption, lower than the
// platform the counters were placed for: the numbers must still stand clear
// below the line, at full size and shrunk, and the captions above the bottom.
TEST_P(CounterFrameTest, NumbersAndCaptionsKeepClearOfTheFrameLines)
{
    MainWindow main;
    main.resize(1366, 728);
    main.show();
    QApplication::processEvents();
    StockCounts counts;
    for (const QString& net : CountedNetworks()) counts[net] = NetworkStock{GetParam().count, GetParam().count};
    main.ShowCounts(counts);
    for (QGroupBox* frame : {main.frmprinted, main.frmunprinted}) {
        SCOPED_TRACE(frame->objectName().toStdString());
        // Grabs only the frame's area, so the geometry of each label inside the frame maps
        // straight onto the image.
        const QImage img = main.centralWidget()->grab(frame->geometry()).toImage();
        // White is taken as the ground around the frame lines.
        const FrameLines lines = MeasureFrameLines(img, qRgb(255, 255, 255));
        ASSERT_GE(lines.top, 0);
        ASSERT_GT(lines.bottom, lines.top);
        int numbers = 0;
        for (QLabel* l : frame->findChildren<QLabel*>()) {
            // Every counter is in its network's colour; lines and grounds are grey.
            const auto ink = InkBounds(img, l->geometry().intersected(img.rect()), Coloured());
            ASSERT_TRUE(ink) << l->objectName().toStdString();
            // Only labels showing the count are numbers; the other labels are the captions.
            if (l->text() == QString::number(GetParam().count)) {
                ++numbers;
                // One clean row at least between the line and the digits.
                EXPECT_GE(ink->top(), lines.top + 2) << l->objectName().toStdString();
            }
            // Every label, caption or number, must end at least two rows above the bottom line.
            EXPECT_LE(ink->bottom(), lines.bottom - 2) << l->objectName().toStdString();
        }
        // Six numbers per frame, one for each counted network.
        EXPECT_EQ(numbers, 6);
    }
}

// ShrunkToFit uses seven digits, the size that the shrinking test shows reduces the font.
INSTANTIATE_TEST_SUITE_P(Counts, CounterFrameTest,
                         ::testing::Values(WholeCount{"FullSize", 0}, WholeCount{"FiveDigits", 99999},
                                           WholeCount{"ShrunkToFit", 9999999}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
