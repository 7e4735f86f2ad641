#include "CardFixtures.h"
#include "support/ProgramFixture.h"

#include "platform/QtInteraction.h"
#include "platform/Settings.h"
#include "platform/report/Fonts.h"
#include "platform/report/PageRenderer.h"
#include "printing/RunPreview.h"
#include "printing/CardLayouts.h"
#include "printing/LayoutPreparation.h"
#include "printing/PaperTypes.h"
#include "printing/PrintRun.h"
#include "vouchers/Networks.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QFile>
#include <QPainter>
#include <QFontMetricsF>
#include <QPrintPreviewWidget>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTimer>
#include <QTest>
#include <QToolBar>
#include <QScreen>
#include <csignal>
#include <cups/cups.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace lv::test {
namespace {

using namespace lv::printing;
using report::PageRenderer;
using report::ReportRun;

const QColor kLogo(255, 204, 0);

class CardRender : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        WriteLogo(file(QStringLiteral("tools/mtnS.jpg")), kLogo);
    }
    ReportRun run(const PaperType& type, bool range, int vouchers)
    {
        CardPreparation prep = PrepareCards(type.name, range, QStringLiteral("MTN"), ReadCompanyLine(db()));
        prep.layout.caption = QStringLiteral("MTN Vouchers @ N100.00 - %1 units.").arg(vouchers);
        return ReportRun{std::move(prep.layout), VoucherRows(type.cardsPerRow, vouchers)};
    }
};

int FileMode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Files of this process may grow to `bytes` only, as on a full disk: a write
// beyond fails with EFBIG instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &before_);
        signal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = before_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, signal_);
    }

private:
    rlimit before_{};
    void (*signal_)(int) = nullptr;
};

int count(const QString& text, const QString& word)
{
    return static_cast<int>(text.count(
        QRegularExpression(QStringLiteral("(?<![\\w-])%1(?![\\w-])").arg(QRegularExpression::escape(word)))));
}

// Each PIN, serial and reference once and in running order; each page holds
// exactly the paper type's cards, on A4 and on Letter.
TEST_F(CardRender, PdfReadBackShowsEveryVoucherOnceInOrder)
{
    for (const PaperType& type : PaperTypes()) {
        if (type.customized) continue;
        const int vouchers = type.cardsPerPage + type.cardsPerRow;  // two pages
        const ReportRun r = run(type, false, vouchers);
        for (const QPageSize& paper : {QPageSize(QPageSize::A4), QPageSize(QPageSize::Letter)}) {
            SCOPED_TRACE(QStringLiteral("%1 on %2").arg(type.name, paper.name()).toStdString());
            const QString pdf = file(QStringLiteral("cards.pdf"));
            ASSERT_TRUE(WriteCardsPdf(r, pdf, paper));
            const QString text = PdfText(pdf);
            ASSERT_FALSE(text.isEmpty()) << "pdftotext gave nothing";
            const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
            ASSERT_EQ(pages.size(), 2);
            EXPECT_EQ(static_cast<int>(pages[0].count(QStringLiteral("7310-"))), type.cardsPerPage);
            EXPECT_EQ(static_cast<int>(pages[1].count(QStringLiteral("7310-"))), type.cardsPerRow);
            qsizetype at = -1;
            for (int n = 1; n <= vouchers; ++n) {
                EXPECT_EQ(count(text, FixturePin(n)), 1) << n;
                EXPECT_EQ(count(text, FixtureSerial(n)), 1) << n;
                EXPECT_EQ(count(text, FixtureIndex(n)), 1) << n;
                const qsizetype next = text.indexOf(FixturePin(n));
                EXPECT_GT(next, at) << "voucher " << n << " out of order";
                at = next;
            }
            EXPECT_EQ(count(text, QStringLiteral("Ade & Sons Ltd, Ikeja, Lagos")), vouchers + 0 * type.cardsPerRow);
        }
    }
}

const QString kDemoCompany = QStringLiteral("Demo Airtime Ventures, Ikeja, Lagos");

// A dealer's company line prints whole on every paper type, on A4 and Letter.
TEST_F(CardRender, CompanyLinePrintsWholeOnEveryPaperType)
{
    db().exec(QStringLiteral("UPDATE institution SET cname = ?, clocation = ?"),
              {QStringLiteral("Demo Airtime Ventures"), QStringLiteral("Ikeja, Lagos")});
    for (const PaperType& type : PaperTypes()) {
        for (bool range : {false, true}) {
            const ReportRun r = run(type, range, type.cardsPerPage);
            for (const QPageSize& paper : {QPageSize(QPageSize::A4), QPageSize(QPageSize::Letter)}) {
                SCOPED_TRACE(QStringLiteral("%1 %2 on %3").arg(type.name).arg(range).arg(paper.name()).toStdString());
                const QString pdf = file(QStringLiteral("company.pdf"));
                ASSERT_TRUE(WriteCardsPdf(r, pdf, paper));
                EXPECT_EQ(count(PdfText(pdf), kDemoCompany), type.cardsPerPage);
            }
        }
    }
}

// The company line shrinks, down to 60 % of its size, until it fits its box;
// a line too long even then is cut after a word. Either way it stays in its box.
TEST_F(CardRender, CompanyLineShrinksToFitThenIsCutAfterAWord)
{
    const QString lines[] = {kDemoCompany,
                             QStringLiteral("Oluwaseun Adebayo-Okonkwo Telecoms Ltd, Ikorodu Road, Lagos"),
                             QStringLiteral("Ade & Sons Ltd, Ikeja, Lagos")};
    for (const PaperType& type : PaperTypes()) {
        for (bool range : {false, true}) {
            for (const QString& line : lines) {
                SCOPED_TRACE(QStringLiteral("%1 %2: %3").arg(type.name).arg(range).arg(line).toStdString());
                CardPreparation prep = PrepareCards(type.name, range, QStringLiteral("MTN"), line);
                const ReportRun r{std::move(prep.layout), VoucherRows(type.cardsPerRow, type.cardsPerRow)};
                const std::vector<report::DrawItem> items = PageRenderer(r).drawList(0);
                for (const QString& label : type.companyLabels) {
                    const auto item = std::find_if(items.begin(), items.end(), [&](const report::DrawItem& i) {
                        return i.name.compare(label, Qt::CaseInsensitive) == 0;
                    });
                    ASSERT_NE(item, items.end()) << label;
                    const int designed = report::TwipsFont(item->control->font).pixelSize();
                    const int smallest = static_cast<int>(std::ceil(designed * 0.6));
                    const int drawn = item->font.pixelSize();
                    EXPECT_LE(QFontMetricsF(item->font).horizontalAdvance(item->text), item->twips.width() + 1)
                        << label;
                    EXPECT_GE(drawn, smallest) << label;
                    EXPECT_LE(drawn, designed) << label;
                    if (item->text == line) {
                        // Shrunk no further than it had to be (card texts are set without kerning).
                        QFont larger = item->font;
                        larger.setPixelSize(drawn + 1);
                        larger.setKerning(false);
                        if (drawn < designed) {
                            EXPECT_GT(QFontMetricsF(larger).horizontalAdvance(line), item->twips.width()) << label;
                        }
                    } else {
                        EXPECT_FALSE(item->text.isEmpty()) << label;
                        EXPECT_TRUE(line.startsWith(item->text)) << label;
                        EXPECT_EQ(line.at(item->text.size()), QLatin1Char(' ')) << label << ": cut inside a word";
                        EXPECT_EQ(drawn, smallest) << label;
                    }
                }
                // Nothing else that fits its box is drawn smaller than designed.
                for (const report::DrawItem& i : items) {
                    if (type.companyLabels.contains(i.name, Qt::CaseInsensitive) || i.text.isEmpty()) continue;
                    QFont designed = report::TwipsFont(i.control->font);
                    designed.setKerning(false);
                    if (QFontMetricsF(designed).horizontalAdvance(i.text) <= i.twips.width() - 2) {
                        EXPECT_EQ(i.font.pixelSize(), designed.pixelSize()) << i.name.toStdString();
                    }
                }
            }
        }
    }
    // The names of the fault report: whole on every paper type.
    for (const PaperType& type : PaperTypes()) {
        CardPreparation prep = PrepareCards(type.name, false, QStringLiteral("MTN"), kDemoCompany);
        const ReportRun r{std::move(prep.layout), VoucherRows(type.cardsPerRow, type.cardsPerRow)};
        for (const report::DrawItem& i : PageRenderer(r).drawList(0))
            if (type.companyLabels.contains(i.name, Qt::CaseInsensitive)) {
                EXPECT_EQ(i.text, kDemoCompany) << type.name.toStdString() << " " << i.name.toStdString();
            }
    }
}

// The numbers of a text: digits and the marks that join them.
QStringList NumbersIn(const QString& text)
{
    QStringList out;
    auto it = QRegularExpression(QStringLiteral("\\d+(?:[-/.:,]\\d+)*")).globalMatch(text);
    while (it.hasNext()) out << it.next().captured();
    return out;
}

// A drawn text is the whole text, or its beginning up to a word's end; each
// number of the whole text is drawn whole or not at all.
void ExpectWholeOrCutAfterAWord(const QString& whole, const QString& drawn)
{
    ASSERT_TRUE(whole.startsWith(drawn)) << drawn.toStdString();
    if (drawn.size() < whole.size()) {
        EXPECT_TRUE(whole.at(drawn.size()).isSpace()) << "cut inside a word: " << drawn.toStdString();
        EXPECT_FALSE(drawn.endsWith(QLatin1Char(' '))) << drawn.toStdString();
    }
    const QStringList drawnNumbers = NumbersIn(drawn);
    for (const QString& n : drawnNumbers)
        EXPECT_TRUE(NumbersIn(whole).contains(n)) << "number cut: " << n.toStdString();
}

struct NetworkLine {
    QString paper;
    QString network;
    QString label;
    CardTexts which;
};

void PrintTo(const NetworkLine& c, std::ostream* os)
{
    *os << c.paper.toStdString() << " " << c.network.toStdString() << " " << c.label.toStdString();
}

// Every network text every layout carries, for every network, as printed and as re-printed.
std::vector<NetworkLine> NetworkLines()
{
    const std::pair<const char*, QStringList> layouts[] = {
        {"Plain Paper (10/page)", {"Label4", "Label5", "Label18", "Label19"}},
        {"Plain Paper (33/page)", {"Label4", "Label18", "Label17", "Label5Ser"}},
        {"Plain Paper (20/page)", {"Label5Ser"}},
        {"Customized Paper (20/page)", {"Label5Ser"}},
    };
    std::vector<NetworkLine> out;
    for (const auto& [paper, labels] : layouts)
        for (const Network& network : Networks())
            for (const QString& label : labels) {
                // VISAFONE and STARCOMMS leave the third card's dial line blank.
                if (label == QLatin1String("Label17") && !network.card.thirdDialLine) continue;
                for (CardTexts which : {CardTexts::Printing, CardTexts::Reprinting})
                    out.push_back({QString::fromLatin1(paper), network.code, label, which});
            }
    return out;
}

class NetworkLineFit : public ProgramFixture, public ::testing::WithParamInterface<NetworkLine> {};

// The fault report: network texts cut letter by letter ("070250000", "Se")
// and "Serial " for "Serial No.:". Each prints whole in its box, drawn
// smaller where it must be.
TEST_P(NetworkLineFit, PrintsWholeInsideItsBox)
{
    const NetworkLine& c = GetParam();
    const PaperType* type = FindPaperType(c.paper);
    CardPreparation prep = PrepareCards(c.paper, false, c.network, kDemoCompany, c.which);
    const report::Control* control = prep.layout.control(c.label);
    ASSERT_NE(control, nullptr);
    ASSERT_FALSE(control->caption.isEmpty());
    const ReportRun r{prep.layout, VoucherRows(type->cardsPerRow, type->cardsPerRow)};
    const std::vector<report::DrawItem> items = PageRenderer(r).drawList(0);
    const auto item =
        std::find_if(items.begin(), items.end(), [&](const report::DrawItem& i) { return i.name == c.label; });
    ASSERT_NE(item, items.end());
    QFont drawn = item->font;
    drawn.setKerning(false);
    EXPECT_LE(QFontMetricsF(drawn).horizontalAdvance(item->text), item->twips.width() + 1);
    EXPECT_GE(item->font.pixelSize(), std::ceil(report::TwipsFont(control->font).pixelSize() * 0.6));
    ExpectWholeOrCutAfterAWord(control->caption, item->text);
    EXPECT_EQ(item->text, control->caption);
}

INSTANTIATE_TEST_SUITE_P(CardRender, NetworkLineFit, ::testing::ValuesIn(NetworkLines()),
                         [](const ::testing::TestParamInfo<NetworkLine>& info) {
                             QString name = QStringLiteral("%1_%2_%3_%4")
                                                .arg(info.param.paper, info.param.network, info.param.label,
                                                     info.param.which == CardTexts::Printing ? "Print" : "Reprint");
                             return name.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]"))).toStdString();
                         });

// A network text too long even at its smallest size is cut after a word,
// never inside a number.
TEST_F(CardRender, ATextTooLongEvenSmallerIsCutAfterAWord)
{
    CardPreparation prep =
        PrepareCards(QStringLiteral("Plain Paper (10/page)"), false, QStringLiteral("VISAFONE"), kDemoCompany);
    const QString care = QStringLiteral("Customer care lines: 333 or 07025000000 or 07028000123 or 08099999999 daily");
    prep.layout.control(QStringLiteral("Label5"))->caption = care;
    const ReportRun r{prep.layout, VoucherRows(2, 2)};
    const std::vector<report::DrawItem> items = PageRenderer(r).drawList(0);
    const auto item = std::find_if(items.begin(), items.end(),
                                   [](const report::DrawItem& i) { return i.name == QLatin1String("Label5"); });
    ASSERT_NE(item, items.end());
    EXPECT_LT(item->text.size(), care.size());
    EXPECT_GT(item->text.size(), 20);
    ExpectWholeOrCutAfterAWord(care, item->text);
    EXPECT_EQ(item->font.pixelSize(), static_cast<int>(std::ceil(165 * 0.6)));
}

// The longest PIN the loaders store prints whole in every layout's PIN boxes.
TEST_F(CardRender, TheLongestPinPrintsWholeOnEveryLayout)
{
    const QString pin = QStringLiteral("8888-8888-8888-88888");
    for (const QString& layout : CardLayoutNames()) {
        const report::Layout l = MakeCardLayout(layout);
        const int slots = static_cast<int>(l.detail.cardFields.size());
        const ResultSet rows = VoucherRows(slots, slots);
        std::vector<std::vector<QVariant>> data = {rows.row(0)};
        for (int k = 0; k < slots; ++k)
            data[0][rows.columnIndex(k == 0 ? QStringLiteral("RPin") : QStringLiteral("RPin%1").arg(k))] = pin;
        const ReportRun run{l, ResultSet(rows.columns(), data)};
        int pins = 0;
        for (const report::DrawItem& i : PageRenderer(run).drawList(0)) {
            if (i.kind != report::ControlKind::TextBox || !i.control->field.startsWith(QStringLiteral("RPIN")))
                continue;
            EXPECT_EQ(i.text, pin) << layout.toStdString() << " " << i.name.toStdString();
            ++pins;
        }
        EXPECT_EQ(pins, slots) << layout.toStdString();
    }
}

// Nothing is drawn in a strip `mm` wide along the edges of a page image.
int inkAtTheEdges(const QImage& page, double dpi, double mm)
{
    const int strip = static_cast<int>(mm / 25.4 * dpi);
    int marks = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const bool edge = x < strip || y < strip || x >= page.width() - strip || y >= page.height() - strip;
            if (edge && qGray(page.pixel(x, y)) < 230) ++marks;
        }
    return marks;
}

// A printer cannot print at the very edge of a sheet: the cards keep 4 mm
// clear on every side, in the PDF, on a printer without margins of its own
// and in the page pictures, with exactly the paper type's cards a page.
TEST_F(CardRender, CardsStayInsideThePrintableArea)
{
    const double dpi = 100;
    for (const QString& layout : CardLayoutNames()) {
        const PaperType* type = nullptr;
        for (const PaperType& t : PaperTypes())
            if (!t.customized && (t.layoutAll == layout || t.layoutRange == layout)) type = &t;
        ASSERT_NE(type, nullptr);
        const bool range = type->layoutAll != layout;
        const ReportRun r = run(*type, range, type->cardsPerPage + 1);
        for (const QPageSize& paper : {QPageSize(QPageSize::A4), QPageSize(QPageSize::Letter)}) {
            SCOPED_TRACE(QStringLiteral("%1 on %2").arg(layout, paper.name()).toStdString());
            const QString pdf = file(QStringLiteral("edges.pdf"));
            ASSERT_TRUE(WriteCardsPdf(r, pdf, paper));
            const QImage exported = PdfPageImage(pdf, 1, dpi);
            ASSERT_FALSE(exported.isNull());
            EXPECT_EQ(inkAtTheEdges(exported, dpi, 4), 0);
            const QStringList pages = PdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
            ASSERT_EQ(pages.size(), 2);
            EXPECT_EQ(static_cast<int>(pages[0].count(QStringLiteral("7310-"))), type->cardsPerPage);

            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file(QStringLiteral("printed.pdf")));
            printer.setFullPage(true);
            printer.setPageSize(paper);
            printer.setPageMargins(QMarginsF());
            ASSERT_TRUE(PageRenderer(r).render(printer, 0, 0));
            EXPECT_EQ(inkAtTheEdges(PdfPageImage(file(QStringLiteral("printed.pdf")), 1, dpi), dpi, 4), 0);

            EXPECT_EQ(inkAtTheEdges(PageRenderer(r).pageImage(0, dpi, paper), dpi, 4), 0);
        }
    }
}

// Through the device transform, as a printer or the PDF gets the page: a
// pre-printed run lands exactly at the layout's own positions whatever the
// device's margins; the same run on plain paper is moved inside them.
TEST_F(CardRender, PreprintedCardsLandAtTheirOwnPositionsOnTheSheet)
{
    const double dpi = 144;  // ten twips a pixel
    const PaperType* customized = FindPaperType(QStringLiteral("Customized Paper (10/page)"));
    const PaperType* plain = FindPaperType(QStringLiteral("Plain Paper (10/page)"));
    for (const bool range : {false, true}) {
        const ReportRun own = run(*customized, range, 10);
        const ReportRun fitted = run(*plain, range, 10);
        for (const QPageSize& paper : {QPageSize(QPageSize::A4), QPageSize(QPageSize::Letter)}) {
            SCOPED_TRACE(QStringLiteral("range %1 on %2").arg(range).arg(paper.name()).toStdString());
            // A printer's margins make the writer draw from the printable corner.
            const QString pdf = file(QStringLiteral("own.pdf"));
            QFile out(pdf);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            ASSERT_TRUE(report::WritePdf(own, out, paper, QMarginsF(250, 250, 250, 250)));
            out.close();
            const QImage page = PdfPageImage(pdf, 1, dpi);
            ASSERT_FALSE(page.isNull());
            for (const QPointF& at : TenAPageOwnInk()) EXPECT_TRUE(InkAt(page, dpi, at)) << at.x() << "," << at.y();
            // Not moved inside the margins: nothing where a shifted row's cut line would be.
            EXPECT_FALSE(InkAt(page, dpi, TenAPageOwnInk().front() + QPointF(0, 250)));
            QFile plainOut(file(QStringLiteral("fitted.pdf")));
            ASSERT_TRUE(plainOut.open(QIODevice::WriteOnly));
            ASSERT_TRUE(report::WritePdf(fitted, plainOut, paper, QMarginsF(250, 250, 250, 250)));
            plainOut.close();
            EXPECT_FALSE(InkAt(PdfPageImage(plainOut.fileName(), 1, dpi), dpi, TenAPageOwnInk().front()));
        }
    }
}

// The preview's export keeps pre-printed cards at their own positions on
// either paper it offers.
TEST_F(CardRender, PreprintedCardsExportAtTheirOwnPositions)
{
    const ReportRun r = run(*FindPaperType(QStringLiteral("Customized Paper (10/page)")), true, 10);
    for (const QPageSize& paper : {QPageSize(QPageSize::A4), QPageSize(QPageSize::Letter)}) {
        Settings::SetLastPaper(paper);
        printing::RunPreview preview(r);
        const QString pdf = file(QStringLiteral("own-%1.pdf").arg(paper.key()));
        preview.chooseExportFile = [&] { return pdf; };
        preview.findChild<QAction*>(QStringLiteral("exportAction"))->trigger();
        ASSERT_EQ(preview.outcome(), PreviewOutcome::Exported) << ui.texts().join(QStringLiteral(" | ")).toStdString();
        const QImage page = PdfPageImage(pdf, 1, 144);
        for (const QPointF& at : TenAPageOwnInk()) EXPECT_TRUE(InkAt(page, 144, at)) << paper.key().toStdString();
    }
}

TEST_F(CardRender, PdfOfRowsReadFromTheDatabase)
{
    InsertVouchers(db(), QStringLiteral("LoadedPin_Suppl_2"), 4, 10);
    const ResultSet rows =
        db().query(QStringLiteral("SELECT * FROM LoadedPin_Suppl_2 WHERE TNetwork = ? AND pstatus = ? ORDER BY counta"),
                   {QStringLiteral("MTN"), QStringLiteral("Unused")});
    CardPreparation prep =
        PrepareCards(QStringLiteral("Plain Paper (52/page)"), false, QStringLiteral("MTN"), ReadCompanyLine(db()));
    const ReportRun r{std::move(prep.layout), rows};
    const QString pdf = file(QStringLiteral("db.pdf"));
    ASSERT_TRUE(WriteCardsPdf(r, pdf));
    const QString text = PdfText(pdf);
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(count(text, FixturePin(n)), 1) << n;
    EXPECT_EQ(static_cast<int>(text.count(QStringLiteral("7310-"))), 10);  // the two unfilled slots print no PIN
}

// Pixels that matter: the logo sits in every visible logo box, the hidden
// boxes stay blank, and the cut guides are drawn.
TEST_F(CardRender, PagePixelsShowLogosAndCutLines)
{
    const double dpi = 144;  // 10 twips a pixel
    const auto pixel = [&](const QImage& img, const report::PagePlacement& p, const QPointF& twips) {
        const QPointF on = p.origin + twips * p.scale;
        return img.pixelColor(static_cast<int>(on.x() * dpi / 1440), static_cast<int>(on.y() * dpi / 1440));
    };
    const auto isLogo = [](const QColor& c) {
        return std::abs(c.red() - kLogo.red()) < 40 && std::abs(c.green() - kLogo.green()) < 40 && c.blue() < 60;
    };
    const std::pair<const char*, const char*> cutLines[] = {{"DUser", "Line12"},
                                                            {"DUserRpt", "Line13"},
                                                            {"DUser50", "Line13"},
                                                            {"DUser40", "Line13"},
                                                            {"DUser50R", "Line1"}};
    for (const PaperType& type : PaperTypes()) {
        SCOPED_TRACE(type.name.toStdString());
        const ReportRun r = run(type, false, type.cardsPerPage);
        const QImage page = PageRenderer(r).pageImage(0, dpi);
        const QSizeF a4(11906, 16838);
        const report::PagePlacement place = report::PlacePage(r.layout, a4, PageRenderer::PrintableTwips(a4));
        const double band = r.layout.detail.heightTwips;
        for (const auto& c : r.layout.detail.controls) {
            if (c.kind != report::ControlKind::Image) continue;
            // The middle of the box, on the first and the last row of the page.
            for (int row : {0, r.layout.rowsPerPage - 1}) {
                const QColor seen = pixel(page, place, c.twips.center() + QPointF(0, row * band));
                const bool printed = c.visible && !type.customized;
                EXPECT_EQ(isLogo(seen), printed) << c.name.toStdString() << " row " << row;
            }
        }
        // Between a card's edge and its captions nothing is drawn, on any row.
        if (r.layout.name == QLatin1String("DUserRpt")) {
            for (int row = 0; row < r.layout.rowsPerPage; ++row)
                for (double y = 450; y < 1000; y += 10)
                    for (double x = 310; x < 425; x += 10)
                        EXPECT_GT(pixel(page, place, QPointF(x, y + row * band)).lightness(), 240)
                            << "stray mark at " << x << "," << y << " row " << row;
        }
        for (const auto& [layout, line] : cutLines) {
            if (r.layout.name != QLatin1String(layout)) continue;
            const auto* l = r.layout.control(QString::fromLatin1(line));
            const QColor seen = pixel(page, place, l->twips.topLeft() + QPointF(20, 0));
            EXPECT_LT(seen.lightness(), 200) << line;
        }
    }
}

// A 33 a page sheet whose last row holds one voucher: the other two cards
// of that row are blank paper, down to the cut line.
TEST_F(CardRender, EmptySlotsLeaveBlankPaper)
{
    const PaperType& type = *FindPaperType(QStringLiteral("Plain Paper (33/page)"));
    const ReportRun r = run(type, false, 31);
    const double dpi = 144;  // 10 twips a pixel
    const QImage page = PageRenderer(r).pageImage(0, dpi);
    const QSizeF a4(11906, 16838);
    const report::PagePlacement place = report::PlacePage(r.layout, a4, PageRenderer::PrintableTwips(a4));
    const auto ink = [&](const QRectF& twips) {
        int marks = 0;
        const QRectF at(place.origin + twips.topLeft() * place.scale, twips.size() * place.scale);
        for (int y = int(at.top() * dpi / 1440); y < int(at.bottom() * dpi / 1440); ++y)
            for (int x = int(at.left() * dpi / 1440); x < int(at.right() * dpi / 1440); ++x)
                if (qGray(page.pixel(x, y)) < 200) ++marks;
        return marks;
    };
    const double band = r.layout.detail.heightTwips;
    const double last = 10 * band;
    EXPECT_GT(ink(QRectF(0, last, 3800, 1330)), 500) << "card 1 of the last row";
    EXPECT_EQ(ink(QRectF(3850, last, 7760, 1330)), 0) << "cards 2 and 3 of the last row";
    EXPECT_GT(ink(QRectF(3850, last - band, 7760, 1330)), 1000) << "cards 2 and 3 of a full row";
    EXPECT_GT(ink(QRectF(0, last + 1330, 11610, 35)), 100) << "the cut line under the last row";
}

// The top rows of a page with only the controls `keep` accepts, at `dpi`.
template <class Keep>
QImage topRows(ReportRun r, int rows, double dpi, Keep keep)
{
    for (auto& c : r.layout.detail.controls) c.visible = c.visible && keep(c);
    const QSizeF a4(11906, 16838);
    const report::PagePlacement place = report::PlacePage(r.layout, a4, PageRenderer::PrintableTwips(a4));
    const double height = place.origin.y() + rows * r.layout.detail.heightTwips * place.scale;
    QImage image(static_cast<int>(a4.width() * dpi / 1440), static_cast<int>(height * dpi / 1440),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(dpi / 1440, dpi / 1440);
    PageRenderer(r).drawPage(painter, 0, place);
    return image;
}

// Pixels within `radius` (a square) of any ink of the image.
std::vector<char> nearInk(const QImage& image, int radius, bool (*ink)(QRgb))
{
    const int w = image.width(), h = image.height();
    std::vector<char> across(size_t(w) * h, 0), near(size_t(w) * h, 0);
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            if (ink(row[x]))
                for (int u = std::max(0, x - radius); u <= std::min(w - 1, x + radius); ++u)
                    across[size_t(y) * w + u] = 1;
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (across[size_t(y) * w + x])
                for (int v = std::max(0, y - radius); v <= std::min(h - 1, y + radius); ++v)
                    near[size_t(v) * w + x] = 1;
    return near;
}

// No text touches a cut guide: drawn apart, the texts leave at least
// 0.25 mm clear around every line, on every layout, for each network's texts.
TEST_F(CardRender, NoTextTouchesACutLine)
{
    db().exec(QStringLiteral("UPDATE institution SET cname = ?, clocation = ?"),
              {QStringLiteral("Demo Airtime Ventures"), QStringLiteral("Ikeja, Lagos")});
    const double dpi = 480;  // 3 twips a pixel
    const int clear = 5;     // pixels: 15 twips, a quarter of a millimetre
    const auto ink = [](QRgb p) { return qGray(p) < 200; };
    const auto isLine = [](const report::Control& c) { return c.kind == report::ControlKind::Line; };
    const auto isText = [](const report::Control& c) {
        return c.kind == report::ControlKind::Label || c.kind == report::ControlKind::TextBox;
    };
    for (const QString& layout : CardLayoutNames()) {
        const PaperType* type = nullptr;
        for (const PaperType& t : PaperTypes())
            if (!t.customized && (t.layoutAll == layout || t.layoutRange == layout)) type = &t;
        ASSERT_NE(type, nullptr) << layout.toStdString();
        for (const char* network : {"MTN", "VISAFONE"}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(layout, QLatin1String(network)).toStdString());
            CardPreparation prep = PrepareCards(type->name, type->layoutRange == layout && type->layoutAll != layout,
                                                QString::fromLatin1(network), ReadCompanyLine(db()));
            ASSERT_EQ(prep.layout.name, layout);
            const ReportRun r{std::move(prep.layout), VoucherRows(type->cardsPerRow, 2 * type->cardsPerRow)};
            const std::vector<char> nearLine = nearInk(topRows(r, 2, dpi, isLine), clear, ink);
            const QImage texts = topRows(r, 2, dpi, isText);
            int touching = 0;
            QPoint first;
            for (int y = 0; y < texts.height(); ++y) {
                const QRgb* row = reinterpret_cast<const QRgb*>(texts.constScanLine(y));
                for (int x = 0; x < texts.width(); ++x)
                    if (ink(row[x]) && nearLine[size_t(y) * texts.width() + x] && touching++ == 0) first = QPoint(x, y);
            }
            EXPECT_EQ(touching, 0) << "first at " << first.x() * 3 << "," << first.y() * 3 << " twips";
        }
    }
}

TEST_F(CardRender, PreviewOpensOnTheFirstPageAndPagesOnDemand)
{
    const ReportRun r = run(PaperTypes()[0], false, 10000);  // 1000 pages
    printing::RunPreview preview(r);
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("MTN Vouchers @ N100.00 - 10000 units."));
    EXPECT_EQ(preview.pageCount(), 1000);
    EXPECT_EQ(preview.currentPage(), 0);
    auto* box = preview.findChild<QSpinBox*>(QStringLiteral("pageBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->value(), 1);
    preview.findChild<QAction*>(QStringLiteral("lastPage"))->trigger();
    EXPECT_EQ(preview.currentPage(), 999);
    EXPECT_FALSE(preview.findChild<QAction*>(QStringLiteral("nextPage"))->isEnabled());
    preview.findChild<QAction*>(QStringLiteral("previousPage"))->trigger();
    EXPECT_EQ(box->value(), 999);
    box->setValue(5);
    EXPECT_EQ(preview.currentPage(), 4);
    preview.findChild<QAction*>(QStringLiteral("firstPage"))->trigger();
    EXPECT_EQ(preview.currentPage(), 0);
    preview.findChild<QAction*>(QStringLiteral("zoomIn"))->trigger();
    EXPECT_EQ(preview.outcome(), PreviewOutcome::Closed);
}

// The preview opens whole on its parent's screen, and every command says
// what it does in words.
TEST_F(CardRender, PreviewFitsTheScreenAndNamesItsCommands)
{
    const ReportRun r = run(PaperTypes()[0], false, 20);
    QWidget parent;
    printing::RunPreview preview(r, &parent);
    const QRect room = parent.screen()->availableGeometry();
    EXPECT_TRUE(room.contains(preview.geometry())) << preview.width() << "x" << preview.height();
    EXPECT_GE(preview.width(), room.width() * 8 / 10);
    EXPECT_GE(preview.height(), room.height() * 8 / 10);
    EXPECT_LE((preview.geometry().center() - room.center()).manhattanLength(), 4);

    auto* bar = preview.findChild<QToolBar*>(QStringLiteral("toolbar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_NE(bar->toolButtonStyle(), Qt::ToolButtonIconOnly);
    const std::pair<const char*, const char*> commands[] = {
        {"printAction", "Print..."}, {"exportAction", "Export to PDF..."},
        {"firstPage", "First"},      {"previousPage", "Previous"},
        {"nextPage", "Next"},        {"lastPage", "Last"},
        {"zoomIn", "Zoom In"},       {"zoomOut", "Zoom Out"},
        {"fitWidth", "Fit Width"},   {"fitPage", "Whole Page"},
        {"closeAction", "Close"}};
    std::vector<QAction*> actions;
    for (const auto& [name, text] : commands) {
        auto* a = preview.findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->text(), QString::fromLatin1(text)) << name;
        actions.push_back(a);
    }
    // No two commands show the same picture.
    for (size_t i = 0; i < actions.size(); ++i)
        for (size_t j = i + 1; j < actions.size(); ++j)
            if (!actions[i]->icon().isNull() && !actions[j]->icon().isNull()) {
                EXPECT_NE(actions[i]->icon().pixmap(16).toImage(), actions[j]->icon().pixmap(16).toImage())
                    << actions[i]->text().toStdString() << " / " << actions[j]->text().toStdString();
            }
    // The whole toolbar fits a 1366 pixel wide screen.
    EXPECT_LE(bar->sizeHint().width(), 1366 * 9 / 10);
}

struct PreviewKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool fromPageBox;
    int pageAfter;  // 0-based; -1: the run was exported
};

class PreviewKeys : public CardRender, public ::testing::WithParamInterface<PreviewKey> {};

// Every command of the preview answers a key a desktop user would try, Home
// and End even while the page box has focus.
TEST_P(PreviewKeys, CommandAnswersItsKey)
{
    const PreviewKey& k = GetParam();
    const ReportRun r = run(PaperTypes()[0], false, 100);  // 10 pages
    printing::RunPreview preview(r);
    const QString target = file(QStringLiteral("keys.pdf"));
    preview.chooseExportFile = [&] { return target; };
    preview.show();
    preview.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&preview));
    preview.showPage(4);
    auto* box = preview.findChild<QSpinBox*>(QStringLiteral("pageBox"));
    QWidget* to = k.fromPageBox ? static_cast<QWidget*>(box) : preview.findChild<QWidget*>(QStringLiteral("preview"));
    to->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(QApplication::focusWidget(), k.key, k.modifiers);
    if (k.pageAfter < 0) {
        EXPECT_EQ(preview.outcome(), PreviewOutcome::Exported);
        EXPECT_TRUE(QFile::exists(target));
    } else {
        EXPECT_EQ(preview.currentPage(), k.pageAfter);
        EXPECT_EQ(box->value(), k.pageAfter + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, PreviewKeys,
                         ::testing::Values(PreviewKey{"CtrlE", Qt::Key_E, Qt::ControlModifier, false, -1},
                                           PreviewKey{"AltE", Qt::Key_E, Qt::AltModifier, false, -1},
                                           PreviewKey{"CtrlEInPageBox", Qt::Key_E, Qt::ControlModifier, true, -1},
                                           PreviewKey{"Home", Qt::Key_Home, Qt::NoModifier, false, 0},
                                           PreviewKey{"End", Qt::Key_End, Qt::NoModifier, false, 9},
                                           PreviewKey{"HomeInPageBox", Qt::Key_Home, Qt::NoModifier, true, 0},
                                           PreviewKey{"EndInPageBox", Qt::Key_End, Qt::NoModifier, true, 9},
                                           PreviewKey{"PageDown", Qt::Key_PageDown, Qt::NoModifier, false, 5},
                                           PreviewKey{"PageUp", Qt::Key_PageUp, Qt::NoModifier, false, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// A screen too narrow for every command in words keeps Print, Export and
// Close on the toolbar, and Tab walks through the commands.
TEST_F(CardRender, PreviewKeepsItsCommandsOnANarrowScreenAndInTheTabChain)
{
    const ReportRun r = run(PaperTypes()[0], false, 20);
    printing::RunPreview preview(r);
    preview.show();
    preview.resize(1024 * 9 / 10, preview.height());  // as it opens on a 1024 x 768 screen
    QApplication::processEvents();
    auto* bar = preview.findChild<QToolBar*>(QStringLiteral("toolbar"));
    ASSERT_NE(bar, nullptr);
    for (const char* name : {"printAction", "exportAction", "firstPage", "previousPage", "nextPage", "lastPage",
                             "zoomIn", "zoomOut", "fitWidth", "fitPage", "closeAction"}) {
        QWidget* button = bar->widgetForAction(preview.findChild<QAction*>(QString::fromLatin1(name)));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(button->isVisible()) << name << " in " << preview.width() << ", bar " << bar->width() << " wants "
                                         << bar->sizeHint().width();
        EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus) << name;
    }
}

// The offered PDF name says what the cards are and when, never the layout's
// inner name when the rows tell more.
TEST_F(CardRender, ExportOffersANameThatSaysWhatTheFileHolds)
{
    report::ReportRun r;
    r.layout.name = QStringLiteral("DUser40R");
    const QDate day(2026, 12, 14);
    EXPECT_EQ(report::ExportFileName(r, day), QStringLiteral("DUser40R 2026-12-14.pdf"));
    r.rows = ResultSet({QStringLiteral("tnetwork"), QStringLiteral("indexrt")},
                       {{QStringLiteral("ETISALAT"), QStringLiteral("Dec/7:a")}});
    r.subject = RunSubject(r.rows);
    EXPECT_EQ(report::ExportFileName(r, day), QStringLiteral("9MOBILE Dec_7_a 2026-12-14.pdf"));
    r.rows = ResultSet({QStringLiteral("tnetwork"), QStringLiteral("indexrt")},
                       {{QStringLiteral("MTN"), QStringLiteral("B12")}});
    r.subject = RunSubject(r.rows);
    EXPECT_EQ(report::ExportFileName(r, day), QStringLiteral("MTN B12 2026-12-14.pdf"));

    // After an export the next one opens in the same folder.
    const ReportRun cards = run(PaperTypes()[0], false, 10);
    const QString target = file(QStringLiteral("kept/cards.pdf"));
    QDir().mkpath(QFileInfo(target).absolutePath());
    {
        printing::RunPreview preview(cards);
        preview.chooseExportFile = [&] { return target; };
        preview.findChild<QAction*>(QStringLiteral("exportAction"))->trigger();
        ASSERT_EQ(preview.outcome(), PreviewOutcome::Exported);
        auto* sent = preview.findChild<QLabel*>(QStringLiteral("sent"));
        EXPECT_TRUE(sent->text().contains(QDir::toNativeSeparators(target))) << sent->text().toStdString();
    }
    EXPECT_EQ(Settings::LastExportFolder(), QFileInfo(target).absolutePath());
}

// An export is the run leaving the program: told at once, while the preview
// is open, and only once; after it the run cannot leave again from here.
TEST_F(CardRender, PreviewTellsTheMomentTheRunWasExported)
{
    const ReportRun r = run(PaperTypes()[1], true, 40);
    std::vector<PreviewOutcome> told;
    printing::RunPreview preview(r, nullptr, {.left = [&](PreviewOutcome how, int) { told.push_back(how); }});
    preview.chooseExportFile = [] { return QString(); };  // cancelled
    auto* exportAction = preview.findChild<QAction*>(QStringLiteral("exportAction"));
    auto* printAction = preview.findChild<QAction*>(QStringLiteral("printAction"));
    exportAction->trigger();
    EXPECT_EQ(preview.outcome(), PreviewOutcome::Closed);
    EXPECT_TRUE(told.empty());

    const QString target = file(QStringLiteral("export"));
    preview.chooseExportFile = [&] { return target; };
    exportAction->trigger();
    EXPECT_EQ(preview.outcome(), PreviewOutcome::Exported);
    EXPECT_EQ(told, std::vector<PreviewOutcome>{PreviewOutcome::Exported});
    const QString text = PdfText(target + QStringLiteral(".pdf"));
    for (int n = 1; n <= 40; ++n) EXPECT_EQ(count(text, FixturePin(n)), 1) << n;
    // Its PINs are in clear: the owner's alone.
    EXPECT_EQ(FileMode(target + QStringLiteral(".pdf")), 0600);

    EXPECT_FALSE(exportAction->isEnabled());
    EXPECT_FALSE(printAction->isEnabled());
    exportAction->trigger();
    printAction->trigger();
    EXPECT_EQ(told.size(), 1u);
    EXPECT_TRUE(ui.printersOffered.empty());
}

TEST_F(CardRender, AFailedExportIsToldAndLeavesNoFile)
{
    const ReportRun r = run(PaperTypes()[1], true, 40);
    bool told = false;
    printing::RunPreview preview(r, nullptr, {.left = [&](PreviewOutcome, int) { told = true; }});
    preview.chooseExportFile = [&] { return file(QStringLiteral("missing/x.pdf")); };
    preview.findChild<QAction*>(QStringLiteral("exportAction"))->trigger();
    EXPECT_EQ(preview.outcome(), PreviewOutcome::Closed);
    EXPECT_FALSE(told);
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_EQ(ui.last().icon, MsgIcon::Critical);
    EXPECT_TRUE(preview.findChild<QAction*>(QStringLiteral("exportAction"))->isEnabled());
}

// A failed export says the system's reason, not only that it failed.
struct ExportFault {
    const char* name;
    const char* target;  // in the test's folder
    const char* reason;
};

class ExportFaults : public CardRender, public ::testing::WithParamInterface<ExportFault> {};

TEST_P(ExportFaults, SayTheSystemsReason)
{
    const ExportFault& c = GetParam();
    QDir().mkpath(file(QStringLiteral("sub.pdf")));
    const ReportRun r = run(PaperTypes()[0], false, 10);
    printing::RunPreview preview(r);
    preview.chooseExportFile = [&] { return file(QString::fromLatin1(c.target)); };
    preview.findChild<QAction*>(QStringLiteral("exportAction"))->trigger();
    EXPECT_EQ(preview.outcome(), PreviewOutcome::Closed);
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_TRUE(ui.last().text.contains(QStringLiteral("could not be written: %1.").arg(QString::fromLatin1(c.reason))))
        << ui.last().text.toStdString();
    EXPECT_TRUE(QFileInfo(file(QStringLiteral("sub.pdf"))).isDir());
}

INSTANTIATE_TEST_SUITE_P(Faults, ExportFaults,
                         ::testing::Values(ExportFault{"FolderMissing", "missing/x.pdf", "No such file or directory"},
                                           ExportFault{"AFolderOfThatName", "sub.pdf", "Is a directory"},
                                           ExportFault{"AFolderOfTheCompletedName", "sub", "Is a directory"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A name typed without ".pdf" is completed; a file of the completed name is
// replaced only when the operator says so (Enter keeps it).
TEST_F(CardRender, AnExportAsksBeforeTheCompletedNameReplacesAFile)
{
    const ReportRun r = run(PaperTypes()[0], false, 10);
    const QString earlier = writeFile(QStringLiteral("run.pdf"), "an earlier export");
    for (const MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
        printing::RunPreview preview(r);
        preview.chooseExportFile = [&] { return file(QStringLiteral("run")); };
        ui.AnswerNext(answer);
        preview.findChild<QAction*>(QStringLiteral("exportAction"))->trigger();
        ASSERT_FALSE(ui.shown.empty());
        EXPECT_TRUE(ui.last().text.contains(QStringLiteral("already exists. Replace it?")))
            << ui.last().text.toStdString();
        EXPECT_EQ(ui.last().byDefault, MsgResult::No);
        QFile f(earlier);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        if (answer == MsgResult::No) {
            EXPECT_EQ(f.readAll(), QByteArray("an earlier export"));
            EXPECT_EQ(preview.outcome(), PreviewOutcome::Closed);
        } else {
            EXPECT_TRUE(f.readAll().startsWith("%PDF"));
            EXPECT_EQ(preview.outcome(), PreviewOutcome::Exported);
        }
    }
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("run"))));
}

// The save dialog completes a name typed without ".pdf" itself, so its own
// question about replacing a file covers the name the file takes.
TEST_F(CardRender, TheSaveDialogCompletesTheName)
{
    Settings::SetLastExportFolder(folder());
    const ReportRun r = run(PaperTypes()[0], false, 10);
    printing::RunPreview preview(r);
    bool typed = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = preview.findChild<QFileDialog*>(QStringLiteral("exportDialog"));
        if (!dialog) return;
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name) return dialog->reject();
        name->setText(QStringLiteral("run"));
        typed = true;
        static_cast<QDialog*>(dialog)->accept();  // as the Save button does
    });
    const QString chosen = preview.chooseExportFile();
    EXPECT_TRUE(typed);
    EXPECT_EQ(chosen, QDir(folder()).filePath(QStringLiteral("run.pdf")));
}

// The file takes its name only once it is whole: a file already there keeps
// its content when the export fails, and nothing half written is left beside it.
TEST_F(CardRender, ExportReplacesAFileOnlyWhenWhole)
{
    const auto exported = [&](const ReportRun& r, const QString& path) {
        printing::RunPreview preview(r);
        return preview.exportPdf(path);
    };
    const QString pdf = writeFile(QStringLiteral("out/cards.pdf"), "earlier");
    ::chmod(QFile::encodeName(pdf).constData(), 0644);
    ASSERT_TRUE(exported(run(PaperTypes()[0], false, 10), pdf));
    EXPECT_EQ(count(PdfText(pdf), FixturePin(10)), 1);
    EXPECT_EQ(FileMode(pdf), 0600);

    // The disk fills up half way: the earlier file stays as it was.
    const ReportRun large = run(PaperTypes()[0], false, 400);
    const QString earlier = writeFile(QStringLiteral("full/cards.pdf"), "earlier");
    {
        FileSizeLimit full(4096);
        EXPECT_FALSE(exported(large, earlier));
    }
    QFile kept(earlier);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "earlier");
    EXPECT_EQ(QDir(file(QStringLiteral("full"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("cards.pdf")});
    // With no file before, none is left.
    {
        FileSizeLimit full(4096);
        EXPECT_FALSE(exported(large, file(QStringLiteral("full/new.pdf"))));
    }
    EXPECT_EQ(QDir(file(QStringLiteral("full"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("cards.pdf")});
    // With room, the same run is exported.
    ASSERT_TRUE(exported(large, file(QStringLiteral("whole.pdf"))));
}

// Without a print system to ask, Print says so and offers nothing.
TEST_F(CardRender, PrintWithoutAPrintSystemSaysSo)
{
    const QByteArray socket = QFile::encodeName(file(QStringLiteral("no-cups.sock")));
    qputenv("CUPS_SERVER", socket);
    cupsSetServer(socket.constData());
    const ReportRun r = run(PaperTypes()[0], false, 10);
    bool told = false;
    printing::RunPreview preview(r, nullptr, {.left = [&](PreviewOutcome, int) { told = true; }});
    preview.findChild<QAction*>(QStringLiteral("printAction"))->trigger();
    cupsSetServer(nullptr);
    qunsetenv("CUPS_SERVER");
    EXPECT_TRUE(ui.printersOffered.empty());
    ASSERT_EQ(ui.shown.size(), 1u);
    // Not a computer without printers: the operator is not sent to set one up.
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("The print system did not say which printers there are: the "
                                                         "print system cannot be reached (no print server "
                                                         "runs: its socket %1 is not there)")
                                              .arg(QString::fromLocal8Bit(socket))))
        << ui.last().text.toStdString();
    EXPECT_FALSE(told);
    EXPECT_EQ(preview.outcome(), PreviewOutcome::Closed);
    EXPECT_TRUE(preview.findChild<QAction*>(QStringLiteral("exportAction"))->isEnabled());
}

// Export to PDF uses the paper last chosen for printing.
TEST_F(CardRender, ExportUsesThePaperLastChosen)
{
    const ReportRun r = run(PaperTypes()[0], false, 10);
    Settings::SetLastPaper(QPageSize(QPageSize::Letter));
    printing::RunPreview preview(r);
    EXPECT_EQ(preview.paper().id(), QPageSize::Letter);
    const QString pdf = file(QStringLiteral("letter.pdf"));
    ASSERT_TRUE(preview.exportPdf(pdf));
    EXPECT_EQ(PdfPaper(pdf), QStringLiteral("612 x 792"));
}

// Where the desktop has no icon theme, Print still shows a picture.
TEST_F(CardRender, PrintHasAPictureWithoutAnIconTheme)
{
    const QString theme = QIcon::themeName();
    QIcon::setThemeName(QString());
    const ReportRun r = run(PaperTypes()[0], false, 2);
    printing::RunPreview preview(r);
    QIcon::setThemeName(theme);
    const QIcon icon = preview.findChild<QAction*>(QStringLiteral("printAction"))->icon();
    ASSERT_FALSE(icon.isNull());
    const QImage picture = icon.pixmap(16).toImage();
    int ink = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) ink += qAlpha(picture.pixel(x, y)) > 0;
    EXPECT_GT(ink, 40);
}

TEST_F(CardRender, ProductionServiceShowsThePreviewModally)
{
    const ReportRun r = run(PaperTypes()[3], false, 4);
    printing::RunPreviewWindow qt;
    QTimer::singleShot(0, [] {
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    EXPECT_EQ(qt.PreviewReport(r, {}, nullptr), PreviewOutcome::Closed);
}

// The print dialog offers the printer and the paper, the last ones first,
// and nothing that would change what is printed.
TEST_F(CardRender, ThePrintDialogOffersPrinterAndPaperOnly)
{
    QtInteraction qt;
    const QStringList printers{QStringLiteral("BackOffice"), QStringLiteral("ShopPDF")};
    QStringList inputs;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) return;
        for (QWidget* w : dialog->findChildren<QWidget*>())
            if (qobject_cast<QComboBox*>(w) || qobject_cast<QSpinBox*>(w) || qobject_cast<QAbstractButton*>(w) ||
                qobject_cast<QLineEdit*>(w))
                if (!qobject_cast<QDialogButtonBox*>(w->parentWidget())) inputs << w->objectName();
        auto* printer = dialog->findChild<QComboBox*>(QStringLiteral("printer"));
        auto* paper = dialog->findChild<QComboBox*>(QStringLiteral("paper"));
        if (printer && paper) {
            inputs << printer->currentText() << paper->currentText();
            paper->setCurrentIndex(paper->findText(QStringLiteral("A4")));
        }
        if (auto* box = dialog->findChild<QDialogButtonBox*>()) box->button(QDialogButtonBox::Ok)->click();
    });
    const std::optional<PrintChoice> choice =
        qt.ChoosePrinter({QStringLiteral("ShopPDF"), QPageSize(QPageSize::Letter)}, printers, nullptr);
    EXPECT_EQ(inputs, QStringList({QStringLiteral("printer"), QStringLiteral("paper"), QStringLiteral("ShopPDF"),
                                   QStringLiteral("Letter / ANSI A")}));
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->printer, QStringLiteral("ShopPDF"));
    EXPECT_EQ(choice->paper.id(), QPageSize::A4);
}

// A first page of every paper type can be drawn and saved (docs/cards is
// drawn this way by larkvane-screens).
TEST_F(CardRender, FirstPageOfEachPaperType)
{
    installSupportFiles();
    WriteLogo(file(QStringLiteral("tools/mtnS.jpg")), kLogo);
    const QString folder = file(QStringLiteral("cards"));
    QDir().mkpath(folder);
    for (const PaperType& type : PaperTypes()) {
        const ReportRun r = run(type, false, type.cardsPerPage);
        const QImage page = PageRenderer(r).pageImage(0, 110);
        QString name = type.name.toLower();
        name.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
        name.remove(QRegularExpression(QStringLiteral("-$")));
        EXPECT_TRUE(page.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"))) << name;
    }
}

}  // namespace
}  // namespace lv::test
