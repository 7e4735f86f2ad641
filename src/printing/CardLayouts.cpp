/*
 * Builds in code the eight fixed card layouts for voucher printing and serves them by name. One
 * builder per design fills the detail band through BandBuilder, stamping each control with the
 * card of the row it belongs to. page() sets the page geometry and the per-card voucher fields
 * RPIN, RPIN1, …, which match the field suffixes the builders use. kDesigns ties each name to its
 * builder; the public functions list the names, test a name and build a fresh Layout.
 */
#include "printing/CardLayouts.h"

#include <utility>

namespace lv::printing {

using report::Band;
using report::Control;
using report::ControlKind;
using report::FontSpec;
using report::Layout;
using report::LineStyle;

namespace {

// Fonts as the layouts name them; the renderer maps them to installed faces.
FontSpec font(const char* family, double points, bool bold = false, bool italic = false, bool strike = false)
{
    // Underline is left at FontSpec's default (off).
    FontSpec f;
    f.family = QString::fromLatin1(family);
    f.points = points;
    f.bold = bold;
    f.italic = italic;
    f.strikeOut = strike;
    return f;
}

// make gives every new control this font; label and field then replace it with their own.
const FontSpec kReportFont = font("Arial", 8.25);
const FontSpec kArialBold = font("Arial", 8.25, true);
const FontSpec kTahoma = font("Tahoma", 8.25);
const FontSpec kTahomaBold = font("Tahoma", 8.25, true);
const FontSpec kTahoma9Bold = font("Tahoma", 9, true);
const FontSpec kTahoma9BoldItalic = font("Tahoma", 9, true, true);
// The bold, struck-out faces draw the "N" currency captions.
const FontSpec kCurrency = font("Tahoma", 8.25, true, false, true);
const FontSpec kCurrency10 = font("Tahoma", 9.75, true, false, true);
// Larger Rockwell faces are kept for the PIN fields.
const FontSpec kPin12 = font("Rockwell", 12, true);
const FontSpec kPin14 = font("Rockwell", 14.25, true);

// Every text of a card (company line, network lines, captions, voucher data)
// is drawn smaller, down to this share of its size, before any of it is cut:
// the faces that stand in for the layouts' own run wider than them.
constexpr double kSmallestShare = 0.6;

// Builds the controls of one band in the order they are drawn.
class BandBuilder {
public:
    // Holds a reference, so the band must outlive the builder.
    explicit BandBuilder(Band& band) : band_(band) {}

    // The card the controls that follow belong to, from 0; -1: the whole row.
    void card(int k) { card_ = k; }

    // Positions are in twips within the band: left, top, width, height. centred replaces the
    // alignment with horizontal centre at the top.
    void label(const char* name, double l, double t, double w, double h, const char* caption, const FontSpec& f,
               bool centred = false)
    {
        Control c = make(name, ControlKind::Label, l, t, w, h);
        c.caption = QString::fromLatin1(caption);
        c.font = f;
        c.shrinkLimit = kSmallestShare;
        if (centred) c.alignment = Qt::AlignHCenter | Qt::AlignTop;
        band_.controls.push_back(std::move(c));
    }
    // A label the run writes (company line, network texts): empty as designed.
    void written(const char* name, double l, double t, double w, double h, const FontSpec& f, bool centred = false)
    {
        // The caption stays empty; the run writes it.
        label(name, l, t, w, h, "", f, centred);
    }
    // The dealer's company line, centred on its card.
    void company(const char* name, double l, double t, double w, double h, const FontSpec& f)
    {
        written(name, l, t, w, h, f, true);
    }
    void field(const char* name, double l, double t, double w, double h, const char* field, const FontSpec& f)
    {
        Control c = make(name, ControlKind::TextBox, l, t, w, h);
        c.field = QString::fromLatin1(field);
        c.font = f;
        c.shrinkLimit = kSmallestShare;
        band_.controls.push_back(std::move(c));
    }
    // No picture is set here. visible false keeps the control in the layout but hidden.
    void image(const char* name, double l, double t, double w, double h, bool visible = true)
    {
        Control c = make(name, ControlKind::Image, l, t, w, h);
        c.visible = visible;
        band_.controls.push_back(std::move(c));
    }
    // A zero height makes the line run from (x, y) to (x + length, y).
    void hline(const char* name, double x, double y, double length, LineStyle style = LineStyle::Solid)
    {
        Control c = make(name, ControlKind::Line, x, y, length, 0);
        c.lineStyle = style;
        band_.controls.push_back(std::move(c));
    }
    void vline(const char* name, double x, double y, double length)
    {
        // A zero width makes the line run straight down from (x, y) for `length`.
        band_.controls.push_back(make(name, ControlKind::Line, x, y, 0, length));
    }

private:
    Control make(const char* name, ControlKind kind, double l, double t, double w, double h) const
    {
        Control c;
        // The card is stamped when the control is made, so card() must come before the controls it
        // governs.
        c.card = card_;
        c.name = QString::fromLatin1(name);
        c.kind = kind;
        c.twips = QRectF(l, t, w, h);
        c.font = kReportFont;
        return c;
    }
    Band& band_;
    int card_ = -1;
};

// Arguments: report width, left/right/top/bottom margins, detail band height, rows per page, cards
// per row. Landscape, caption and the header and footer bands keep their defaults.
Layout page(const char* name, const char* table, double width, double left, double right, double top, double bottom,
            double band, int rows, int cards)
{
    Layout l;
    l.name = QString::fromLatin1(name);
    l.table = QString::fromLatin1(table);
    l.widthTwips = width;
    l.leftMarginTwips = left;
    l.rightMarginTwips = right;
    l.topMarginTwips = top;
    l.bottomMarginTwips = bottom;
    l.rowsPerPage = rows;
    // "Section1" is the name Layout::section finds the detail band by.
    l.detail.name = QStringLiteral("Section1");
    l.detail.heightTwips = band;
    // A card shows the voucher of its slot; a slot without a PIN leaves its card blank.
    for (int k = 0; k < cards; ++k)
        l.detail.cardFields << (k == 0 ? QStringLiteral("RPIN") : QStringLiteral("RPIN%1").arg(k));
    return l;
}

// 10 a page. `range` gives DUser2, whose page and two network labels differ.
Layout tenAPage(bool range)
{
    // 5 rows of 2 cards make 10 a page; DUser2 differs in its 500-twip bottom margin.
    Layout l = range ? page("DUser2", "LoadedPin", 10218, 600, 0, 0, 500, 2883, 5, 2)
                     : page("DUser", "LoadedPin", 10218, 600, 0, 0, 0, 2883, 5, 2);
    // The second card's network labels are the only controls whose size differs between the two
    // designs.
    const double netWidth = range ? 2865 : 2871;
    BandBuilder b(l.detail);
    // Card 1
    b.card(0);
    // Hidden images stay in the layout, so they can still be found by name.
    b.image("Image5", 288, 144, 585, 570, false);
    b.image("Image3", 3888, 144, 585, 570);
    b.company("Label1", 958, 288, 2880, 285, kTahoma9Bold);
    b.label("Label13", 432, 720, 855, 240, "Ref. No:", kArialBold);
    b.field("txtIndexNo", 1296, 720, 2310, 240, "IndexNo", kReportFont);
    b.label("Label15", 3680, 720, 285, 240, "N", kCurrency10);
    b.field("txtDenom", 3800, 720, 660, 240, "Denom", kTahoma9Bold);
    b.label("Label3", 432, 1008, 855, 240, "PIN:", kTahoma9Bold);
    b.field("txtPIN", 1296, 1008, 3165, 405, "RPIN", kPin14);
    b.label("Label2", 432, 1440, 855, 240, "Serial No.", kTahomaBold);
    b.field("txtSerial", 1296, 1440, 3165, 240, "Serial", kTahoma9Bold);
    b.label("Label6", 432, 1728, 855, 240, "Date:", kTahomaBold);
    b.field("txtLDate", 1296, 1728, 1590, 240, "LDate", kTahoma);
    b.field("txtLTime", 2880, 1728, 1155, 240, "LTime", kTahoma);
    b.image("Image4", 288, 2016, 585, 570, false);
    b.image("Image2", 3888, 2016, 585, 570, false);
    // The two network lines start empty; the run fills them.
    b.written("Label4", 940, 2046, 2895, 240, kTahoma);
    b.written("Label5", 940, 2304, 2895, 240, kTahoma);
    // Card 2
    b.card(1);
    b.image("Image9", 5616, 144, 585, 570, false);
    b.image("Image7", 9216, 144, 585, 570);
    b.company("Label7", 6276, 288, 2880, 240, kTahoma9Bold);
    b.label("Label21", 5760, 720, 870, 240, "Ref. No:", kArialBold);
    b.field("Text6", 6624, 720, 2295, 240, "IndexNo1", kReportFont);
    b.label("Label22", 9000, 720, 285, 240, "N", kCurrency10);
    b.field("Text3", 9130, 720, 660, 240, "Denom1", kTahoma9Bold);
    b.label("Label17", 5760, 1008, 870, 240, "PIN:", kTahoma9Bold);
    b.field("Text2", 6624, 1008, 3180, 390, "RPIN1", kPin14);
    b.label("Label16", 5760, 1440, 870, 240, "Serial No.", kTahomaBold);
    b.field("Text1", 6624, 1440, 3165, 240, "Serial1", kTahoma9Bold);
    b.label("Label20", 5760, 1728, 870, 240, "Date:", kTahomaBold);
    b.field("Text4", 6624, 1728, 1575, 240, "LDate1", kTahoma);
    b.field("Text5", 8208, 1728, 1155, 240, "LTime1", kTahoma);
    b.image("Image8", 5616, 2016, 585, 570, false);
    b.image("Image6", 9216, 2016, 585, 570, false);
    b.written("Label18", 6288, 2046, netWidth, 240, kTahoma);
    b.written("Label19", 6288, 2304, netWidth, 240, kTahoma);
    // Corner marks of card 1, then card 2
    b.card(0);
    b.hline("Line1", 288, 144, 570);
    b.hline("Line3", 3898, 144, 570);
    b.hline("Line29", 288, 2592, 570);
    b.hline("Line28", 3898, 2592, 570);
    b.vline("Line24", 288, 144, 435);
    b.vline("Line25", 4464, 144, 435);
    b.vline("Line26", 288, 2160, 435);
    b.vline("Line8", 4464, 2160, 435);
    b.card(1);
    b.hline("Line9", 5616, 144, 570);
    b.hline("Line11", 9226, 144, 570);
    b.hline("Line31", 5616, 2592, 570);
    b.hline("Line30", 9216, 2592, 570);
    b.vline("Line10", 5616, 144, 435);
    b.vline("Line4", 9792, 144, 435);
    b.vline("Line14", 5616, 2160, 435);
    b.vline("Line27", 9792, 2160, 435);
    // Cut marks between the cards
    b.card(-1);
    b.vline("Line2", 5040, 144, 435);
    b.vline("Line5", 5040, 864, 435);
    b.vline("Line6", 5040, 1728, 435);
    b.vline("Line7", 5040, 2448, 435);
    // End of the row
    b.hline("Line12", 0, 2880, 9792);
    const char* strokes[] = {"Line13", "Line15", "Line16", "Line17", "Line18",
                             "Line19", "Line20", "Line21", "Line22", "Line23"};
    const double xs[] = {864, 1728, 2736, 3744, 4752, 6048, 6912, 7776, 8784, 9648};
    // Ten 570-twip strokes on the same y as Line12, the first at x 864 and the last at 9648.
    for (int i = 0; i < 10; ++i) b.hline(strokes[i], xs[i], 2880, 570);
    return l;
}

// One segment of a cut line: its name, left x and length, all drawn at one y.
struct Stroke {
    const char* name;
    double x;
    double length;
};

// 20 a page. `range` gives DUserRpt2.
Layout twentyAPage(bool range)
{
    // 10 rows of 2 cards make 20 a page. DUserRpt2 is 9936 wide with a 1440 right margin; DUserRpt
    // is 9960 wide with none.
    Layout l = range ? page("DUserRpt2", "LoadedPin", 9936, 500, 1440, 250, 50, 1495, 10, 2)
                     : page("DUserRpt", "LoadedPin", 9960, 500, 0, 250, 50, 1495, 10, 2);
    BandBuilder b(l.detail);
    // Card 1
    b.card(0);
    // The range design's company line is 3 twips wider.
    b.company("Label1", 432, 0, range ? 4035 : 4032, 285, kTahoma9BoldItalic);
    b.label("Label13", 432, 288, 855, 240, "Ref. No:", kArialBold);
    b.field("txtIndexNo", 1296, 288, 2310, 240, "IndexNo", kReportFont);
    b.label("Label15", 3680, 288, 285, 240, "N", kCurrency);
    b.field("txtDenom", 3800, 288, 660, 240, "Denom", kTahomaBold);
    b.label("Label3", 432, 508, 855, 240, "PIN:", kTahomaBold);
    b.field("txtPIN", 1296, 508, 3165, 285, "RPIN", kPin12);
    b.label("Label2", 432, 788, 855, 240, "Serial No.", kTahomaBold);
    b.field("txtSerial", 1296, 788, 3165, 240, "Serial", kTahoma);
    b.image("Image5", 3820, 804, 585, 570);
    b.label("Label6", 432, 1032, 855, 240, "Date:", kTahomaBold);
    b.field("txtLDate", 1296, 1032, range ? 1290 : 1296, 240, "LDate", kTahoma);
    b.field("txtLTime", 2592, 1032, 1155, 240, "LTime", kTahoma);
    // Card 2
    b.card(1);
    b.company("Labela", 5760, 0, 4035, 285, kTahoma9BoldItalic);
    b.label("Label9", 5760, 288, 855, 240, "Ref. No:", kArialBold);
    b.field("Text6", 6624, 288, 2310, 240, "IndexNo1", kReportFont);
    b.label("Label10", 9000, 288, 285, 240, "N", kCurrency);
    b.field("Text3", 9130, 288, 660, 240, "Denom1", kTahomaBold);
    b.label("Label7", 5760, 508, 855, 240, "PIN:", kTahomaBold);
    b.field("Text2", 6624, 508, 3165, 285, "RPIN1", kPin12);
    // The two names differ only in letter case; control lookups ignore case, so either is found by
    // either spelling.
    b.label(range ? "Label5ser" : "Label5Ser", 5760, 788, 855, 240, "Serial No.", kTahomaBold);
    b.field("Text1", 6624, 788, 3165, 240, "Serial1", kTahoma);
    b.image("Image1", 9148, 804, 585, 570);
    b.label("Label8", 5760, 1032, 855, 240, "Date:", kTahomaBold);
    b.field("Text4", 6624, 1032, 1290, 240, "LDate1", kTahoma);
    b.field("Text5", 7920, 1032, 1155, 240, "LTime1", kTahoma);
    // Card edges
    const std::pair<const char*, const char*> edges[] = {
        {"Line24", "Line9"}, {"Line6", "Line8"}, {"Line2", "Line5"}, {"Line7", "Line11"}};
    const double edgeX[] = {288, 4608, 5472, 9936};
    for (int i = 0; i < 4; ++i) {
        // i / 2 puts the first two edges on card 1 (index 0) and the last two on card 2 (index 1).
        b.card(i / 2);
        b.vline(edges[i].first, edgeX[i], 0, 435);
        b.vline(edges[i].second, edgeX[i], 1008, 435);
    }
    // Cut line
    b.card(-1);
    const Stroke all[] = {{"Line12", 288, 282},  {"Line13", 864, 570},  {"Line15", 1728, 570}, {"Line16", 2592, 570},
                          {"Line17", 3456, 570}, {"Line10", 4176, 426}, {"Line18", 5472, 282}, {"Line19", 6192, 570},
                          {"Line20", 7056, 570}, {"Line21", 7920, 570}, {"Line22", 8784, 570}, {"Line23", 9648, 288}};
    const Stroke ranged[] = {{"Line12", 288, 285},  {"Line13", 864, 570},  {"Line15", 1728, 570},
                             {"Line16", 2592, 570}, {"Line17", 3456, 570}, {"Line10", 4176, 420},
                             {"Line18", 5472, 285}, {"Line19", 6048, 570}, {"Line20", 6912, 570},
                             {"Line21", 7776, 570}, {"Line22", 8640, 570}, {"Line23", 9504, 285}};
    // The cut line is drawn at 1440, inside the 1495-twip band; the range table shifts the second
    // card's strokes left.
    for (const Stroke& s : range ? ranged : all) b.hline(s.name, s.x, 1440, s.length);
    return l;
}

// 40 a page. `range` gives DUser40R, whose sizes differ slightly.
Layout fortyAPage(bool range)
{
    // 20 rows of 2 cards make 40 a page; the two designs differ by 15 twips in width.
    Layout l = range ? page("DUser40R", "LoadedPin", 10350, 400, 0, 100, 20, 780, 20, 2)
                     : page("DUser40", "LoadedPin", 10335, 400, 0, 100, 20, 780, 20, 2);
    // A smaller 6.75 pt bold italic company face, used only by these two designs.
    const FontSpec company = font("Tahoma", 6.75, true, true);
    BandBuilder b(l.detail);
    // Card 1
    b.card(0);
    b.company("Label1", 432, 0, range ? 2445 : 2451, range ? 195 : 200, company);
    b.field("txtIndexNo", 2950, 0, range ? 1725 : 1734, 210, "IndexNo", kReportFont);
    b.field("txtPIN", 432, 200, 3165, 285, "RPIN", kPin12);
    b.image("Image5", 3964, 220, 585, range ? 420 : 422);
    b.label("Label15", 2736, 456, 285, range ? 210 : 200, "N", kCurrency);
    b.field("txtDenom", 2880, 456, 714, range ? 210 : 200, "Denom", kTahomaBold);
    b.field("txtSerial", 432, 462, range ? 2160 : 2157, 210, "Serial", kTahoma);
    // Card 2
    b.card(1);
    b.company("Labela", 5904, 0, range ? 2445 : 2451, range ? 195 : 200, company);
    b.field("Text6", 8496, 0, 1590, 210, "IndexNo1", kReportFont);
    b.field("Text2", 5904, 200, 3165, 285, "RPIN1", kPin12);
    b.image("Image1", 9504, 200, 585, 450);
    b.label("Label10", 8208, 432, 285, 240, "N", kCurrency);
    b.field("Text3", 8352, 432, 729, range ? 195 : 200, "Denom1", kTahomaBold);
    b.field("Text1", 5904, 462, range ? 1860 : 1869, 210, "Serial1", kTahoma);
    // Card edges
    const double edge = range ? 285 : 291;
    b.card(0);
    b.vline("Line24", 288, 0, edge);
    b.vline("Line9", 288, 402, edge);
    b.vline("Line6", 4752, 0, edge);
    // Unlike the other edges, this one is 285 long in both designs.
    b.vline("Line8", 4752, 402, 285);
    b.vline("Line3", 288, 432, range ? 135 : 144);
    b.card(1);
    b.vline("Line2", 5760, 0, edge);
    b.vline("Line5", 5760, 402, range ? 285 : 288);
    b.vline("Line7", 10224, 0, edge);
    b.vline("Line11", 10224, 402, edge);
    // Cut line
    b.card(-1);
    const Stroke strokes[] = {{"Line12", 288, 285},  {"Line13", 864, 570},  {"Line15", 1728, 570},
                              {"Line16", 2592, 570}, {"Line17", 3456, 570}, {"Line10", 4176, range ? 585.0 : 576.0},
                              {"Line18", 5760, 285}, {"Line19", 6480, 570}, {"Line20", 7344, 570},
                              {"Line21", 8208, 570}, {"Line22", 9072, 570}, {"Line23", 9936, 285}};
    // The cut line lies at 700 within the 780-twip band.
    for (const Stroke& s : strokes) b.hline(s.name, s.x, 700, s.length);
    return l;
}

// 33 a page: three cards a row, one layout for both modes.
Layout thirtyThreeAPage()
{
    // 11 rows of 3 cards make 33 a page, bound to LoadedPin_Suppl; both modes share it.
    Layout l = page("DUser50", "LoadedPin_Suppl", 11610, 0, 5, 0, 0, 1365, 11, 3);
    BandBuilder b(l.detail);
    // Names, captions and x positions of one card; the remaining sizes are the same for all three
    // cards.
    struct Card {
        const char *company, *refCaption, *index, *currency, *denom, *pinCaption, *pin, *serialCaption, *serial, *logo,
            *dateCaption, *date, *time, *network;
        const char *ref, *pinText, *serialText, *dateText;
        double x, currencyX, denomX, logoX, timeX, networkWidth;
    };
    // Card 1's captions begin with a blank; cards 2 and 3 read "Serial:".
    const Card cards[] = {
        {"Label1",    "Label13", "txtIndexNo", "Label15",  "txtDenom", "Label3", "txtPIN", "Label2",
         "txtSerial", "Image5",  "Label6",     "txtLDate", "txtLTime", "Label4", " Ref.",  " PIN:",
         " Serial",   " Date:",  60,           3020,       3140,       3140,     2016,     3750},
        {"Labela",  "Label9", "Text6",   "Label10", "Text3", "Label7",  "Text2", "Label5Ser",
         "Text1",   "Image1", "Label8d", "Text4",   "Text5", "Label18", "Ref.",  "PIN:",
         "Serial:", "Date:",  3888,      6840,      6970,    6988,      5760,    3750},
        {"Labelb",  "Label14", "Text11",  "Label16", "Text12", "Label11", "Text8", "LabelSer",
         "Text7",   "Image2",  "Label12", "Text9",   "Text10", "Label17", "Ref.",  "PIN:",
         "Serial:", "Date:",   7776,      10728,     10858,    10876,     9648,    3747},
    };
    for (int k = 0; k < 3; ++k) {
        const Card& c = cards[k];
        b.card(k);
        // The suffix is empty for card 0 and "1", "2" after, so card 2 reads IndexNo1, Denom1,
        // RPIN1, matching page()'s voucher fields.
        const QByteArray suffix = k == 0 ? QByteArray() : QByteArray::number(k);
        // Fields stand 576 twips right of the card's edge: card 2 at 3888 puts them at 4464.
        const double fields = c.x + 576;
        b.company(c.company, c.x, 0, 3747, 250, kTahoma9BoldItalic);
        b.label(c.refCaption, c.x, 220, 567, 240, c.ref, kArialBold);
        // The temporary QByteArray lives until the end of the call, and field() copies the name
        // into a QString before returning.
        b.field(c.index, fields, 220, 2310, 240, ("IndexNo" + suffix).constData(), kReportFont);
        b.label(c.currency, c.currencyX, 220, 285, 240, "N", kCurrency);
        b.field(c.denom, c.denomX, 220, 660, 240, ("Denom" + suffix).constData(), kTahomaBold);
        b.label(c.pinCaption, c.x, 450, 567, 240, c.pinText, kTahomaBold);
        b.field(c.pin, fields, 450, 3165, 285, ("RPIN" + suffix).constData(), kPin12);
        b.label(c.serialCaption, c.x, 710, 567, 240, c.serialText, kTahomaBold);
        b.field(c.serial, fields, 710, 3165, 240, ("Serial" + suffix).constData(), kTahoma);
        b.image(c.logo, c.logoX, 760, 585, 570);
        b.label(c.dateCaption, c.x, 930, 567, 240, c.dateText, kTahomaBold);
        b.field(c.date, fields, 930, 1290, 240, ("LDate" + suffix).constData(), kTahoma);
        b.field(c.time, c.timeX, 930, 1155, 240, ("LTime" + suffix).constData(), kTahoma);
        // An 8.25 pt line needs about 200 twips, more than the 190 between the
        // top the design gives (1150) and the cut line: there its descenders
        // ran into the cut line. Raised by 30 twips, it clears both the cut
        // line and the date above.
        b.written(c.network, c.x, 1120, c.networkWidth, 190, kTahoma, true);
    }
    // Cut line
    b.card(-1);
    // Thirteen strokes at 1350, just above the 1365-twip band's bottom.
    const Stroke strokes[] = {{"Line12", 288, 285},  {"Line13", 864, 570},  {"Line15", 1728, 570},
                              {"Line16", 2592, 570}, {"Line17", 3456, 570}, {"Line10", 4320, 420},
                              {"Line18", 5328, 285}, {"Line19", 6048, 570}, {"Line20", 6912, 570},
                              {"Line21", 7776, 570}, {"Line22", 8640, 570}, {"Line23", 9504, 585},
                              {"Line1", 10656, 585}};
    for (const Stroke& s : strokes) b.hline(s.name, s.x, 1350, s.length);
    return l;
}

// 52 a page: four cards a row, one layout for both modes, no captions.
Layout fiftyTwoAPage()
{
    // 13 rows of 4 cards make 52 a page, bound to LoadedPin_Suppl_2.
    Layout l = page("DUser50R", "LoadedPin_Suppl_2", 11910, 0, 5, 0, 0, 1152, 13, 4);
    BandBuilder b(l.detail);
    struct Card {
        const char *company, *index, *currency, *denom, *pin, *serial, *logo, *date, *time;
        double x, companyWidth, indexX, currencyX, denomX, logoX, dateX, timeX;
    };
    const Card cards[] = {
        {"Label1", "txtIndexNo", "Label15", "txtDenom", "txtPIN", "txtSerial", "Image5", "txtLDate", "txtLTime", 0,
         2943, 60, 2300, 2420, 2470, 60, 1152},
        {"Labela", "Text5", "Label3", "Text6", "Text2", "Text1", "Image1", "Text3", "Text4", 3024, 2880, 3024, 5264,
         5384, 5434, 3024, 4176},
        {"Labelb", "Text11", "Labelx", "Text12", "Text8", "Text7", "Image2", "Text9", "Text10", 6008, 2877, 6008, 8248,
         8368, 8458, 6008, 7200},
        {"Labelc", "Text17", "Label7", "Text18", "Text14", "Text13", "Image3", "Text15", "Text16", 8990, 2877, 8990,
         11272, 11392, 11442, 8990, 10224},
    };
    for (int k = 0; k < 4; ++k) {
        const Card& c = cards[k];
        b.card(k);
        const QByteArray suffix = k == 0 ? QByteArray() : QByteArray::number(k);
        // Card 1 starts at x 0, so its PIN and serial start at 60; the other cards use their own
        // x.
        const double left = k == 0 ? 60 : c.x;  // card 1's fields stand in from its edge
        b.company(c.company, c.x, 0, c.companyWidth, 250, kTahoma9BoldItalic);
        b.field(c.index, c.indexX, 220, 2176, 240, ("IndexNo" + suffix).constData(), kReportFont);
        b.label(c.currency, c.currencyX, 220, 285, 240, "N", kCurrency);
        b.field(c.denom, c.denomX, 220, 516, 240, ("Denom" + suffix).constData(), kTahomaBold);
        b.field(c.pin, left, 440, 2877, 285, ("RPIN" + suffix).constData(), kPin12);
        b.field(c.serial, left, 680, 2445, 240, ("Serial" + suffix).constData(), kTahoma);
        // A smaller logo than in the other designs: 441 × 426 twips.
        b.image(c.logo, c.logoX, 720, 441, 426);
        b.field(c.date, c.dateX, 880, 1082, 240, ("LDate" + suffix).constData(), kTahoma);
        b.field(c.time, c.timeX, 880, 1299, 240, ("LTime" + suffix).constData(), kTahoma);
    }
    // The one cut guide of this layout that is broken, so it reads as a cut line.
    b.card(-1);
    // Spans the row from 144 to 11799 at y 1152, the band's own height.
    b.hline("Line1", 144, 1152, 11655, LineStyle::DashDot);
    return l;
}

// A design's name and its builder; captureless lambdas convert to this function pointer.
struct Design {
    const char* name;
    Layout (*make)();
};

// The designs by name, in the order CardLayoutNames() gives them.
const Design kDesigns[] = {
    {"DUser", [] { return tenAPage(false); }},       {"DUser2", [] { return tenAPage(true); }},
    {"DUserRpt", [] { return twentyAPage(false); }}, {"DUserRpt2", [] { return twentyAPage(true); }},
    {"DUser40", [] { return fortyAPage(false); }},   {"DUser40R", [] { return fortyAPage(true); }},
    {"DUser50", [] { return thirtyThreeAPage(); }},  {"DUser50R", [] { return fiftyTwoAPage(); }},
};

// Unlike control lookups, design names must match exactly, letter case included.
const Design* findDesign(const QString& name)
{
    for (const Design& d : kDesigns)
        if (name == QLatin1String(d.name)) return &d;
    return nullptr;
}

}  // namespace

// The names in the order of kDesigns.
QStringList CardLayoutNames()
{
    QStringList names;
    for (const Design& d : kDesigns) names << QString::fromLatin1(d.name);
    return names;
}

bool IsCardLayoutName(const QString& name) { return findDesign(name) != nullptr; }

// An unknown name yields a default Layout with no name, no table and no controls; IsCardLayoutName
// tells the cases apart beforehand.
Layout MakeCardLayout(const QString& name)
{
    const Design* d = findDesign(name);
    // Each call runs the builder again, so each caller gets a layout of its own to change.
    return d ? d->make() : Layout{};
}

}  // namespace lv::printing
