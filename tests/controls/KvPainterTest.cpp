/*
 * Renders whole buttons with KvPainter::Redraw and checks single pixels, shapes and state changes
 * against fixed values. It also drives the picture blitters and FillGradient directly on
 * PixelSurfaces. Render turns a Look into the Properties and Flags a painter is built over, and
 * the LookPixels table compares one pixel per case. Other tests cover the corner cuts of
 * RegionFor, the shared face cache that ForgetSharedFaces empties, the desktop palette and the
 * isThemed and themeDrawer hooks, and how pictures mix with what lies beneath. The painter writes
 * back into the Properties and Flags it was built over, so the tests read its changes there.
 */
#include "controls/kvbutton/KvPainter.h"

#include <QGuiApplication>
#include <QPalette>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>

namespace lv::kv {
namespace {

constexpr int kW = 89, kH = 25;  // 1335 x 375 twips

// Dereferences the colour SystemColor returns for a desktop colour index.
Colorref Sys(int index) { return *SystemColor(index); }

enum class Look { Normal, Hot, Down, Disabled, Focused, FocusedInactive, Toggled };

struct PixelCase {
    const char* name;
    int style;
    Look look;
    int x, y;
    // Held as a function so that a desktop colour is read when the case runs, not when the table
    // is built.
    std::function<Colorref()> expected;
    int scheme = 0;
    std::uint32_t back = 0x00808080;
};
void PrintTo(const PixelCase& c, std::ostream* os) { *os << c.name; }

// Takes back before scheme, the reverse of the struct's field order, and places each in its field.
// PS and PF keep the defaults of grey 0x00808080 and scheme 0.
PixelCase P(const char* name, int style, Look look, int x, int y, std::uint32_t colour, std::uint32_t back = 0x00808080,
            int scheme = 0)
{
    return {name, style, look, x, y, [colour] { return Colorref(colour); }, scheme, back};
}
PixelCase PS(const char* name, int style, Look look, int x, int y, int sys)
{
    return {name, style, look, x, y, [sys] { return Sys(sys); }};
}
PixelCase PF(const char* name, int style, Look look, int x, int y, std::function<Colorref()> f,
             std::uint32_t back = 0x00808080)
{
    return {name, style, look, x, y, std::move(f), 0, back};
}

// Renders one look of a button without a caption at 89 x 25.
QImage Render(int style, Look look, std::uint32_t back, int scheme, Properties* out = nullptr)
{
    // Every look starts with no caption, black fore colour and focus rectangles on; only the back
    // colour and scheme come from the case.
    Properties p;
    p.ButtonStyle = style;
    p.BackColor = back;
    p.ColorScheme = scheme;
    p.Caption.clear();
    p.ShowFocusRect = true;
    p.ForeColor = 0;
    Flags f;
    switch (look) {
    case Look::Hot:
        f.state = StateHot;
        f.mouseInside = true;
        break;
    case Look::Down:
        f.state = StateDown;
        // A pressed look sets the mouse both down and inside as well as StateDown.
        f.mouseDown = f.mouseInside = true;
        break;
    case Look::Disabled:
        p.Enabled = false;
        break;
    case Look::Focused:
        // Focus counts as active only with parentActive. FocusedInactive leaves it false, and the
        // style 2 table expects no focus rim then.
        f.hasFocus = f.parentActive = true;
        break;
    case Look::FocusedInactive:
        f.hasFocus = true;
        break;
    case Look::Toggled:
        // A toggled look sets no state: the painter picks the pressed face from Mode and Value
        // itself, as AToggledButtonIsLeftPressed checks.
        p.Mode = ModeToggle;
        p.Value = true;
        f.mouseInside = true;
        break;
    default:
        break;
    }
    KvPainter painter(p, f);
    QImage img;
    painter.Redraw(img, QSize(kW, kH));
    // Copied after Redraw, so the caller sees any property the painter rewrote while drawing.
    if (out) *out = p;
    return img;
}

class LookPixels : public ::testing::TestWithParam<PixelCase> {};

TEST_P(LookPixels, PaintsThePixelItsRecipeFixes)
{
    const auto& c = GetParam();
    const QImage img = Render(c.style, c.look, c.back, c.scheme);
    // FromQRgb turns the image's QRgb back into a Colorref so it compares directly with the table
    // values.
    const Colorref got = Colorref::FromQRgb(img.pixel(c.x, c.y));
    EXPECT_EQ(got.value(), c.expected().value())
        << std::hex << "got 0x" << got.value() << " want 0x" << c.expected().value();
}

// The program's face colour; most style 2 cases draw on it instead of the grey default.
constexpr std::uint32_t kFace = kWindowButtonFace;
using L = Look;

// Each case names a style, a look and one pixel of the 89 x 25 render; expected colours are taken
// as given. Styles 4, 5, 6, 8 and 9 expect a disabled pixel to equal the normal one. Style 14
// matches no look, so it leaves the desktop button face from clearing.
INSTANTIATE_TEST_SUITE_P(
    Looks, LookPixels,
    ::testing::Values(
        // Style 2, the program's look, face 0x00E7EBEC.
        P("S2NormalBorder", 2, L::Normal, 5, 0, 0x00743C00, kFace),
        P("S2NormalCorner", 2, L::Normal, 1, 1, 0x00C1894D, kFace),
        P("S2NormalLeftLight", 2, L::Normal, 1, 12, 0x00F3F5F6, kFace),
        P("S2NormalRightShade", 2, L::Normal, 87, 12, 0x00D3D7D8, kFace),
        P("S2NormalBottomShade", 2, L::Normal, 10, 23, 0x00D0D4D5, kFace),
        P("S2NormalGradientRow10", 2, L::Normal, 10, 10, 0x00F2F6F7, kFace),
        P("S2NormalHighlightBand", 2, L::Normal, 10, 2, 0x00FDFFFF, kFace),
        P("S2HotRow1", 2, L::Hot, 2, 1, 0x00CFF0FF, kFace), P("S2HotRow1End", 2, L::Hot, 86, 1, 0x00CFF0FF, kFace),
        P("S2HotRow2", 2, L::Hot, 3, 2, 0x0089D8FD, kFace), P("S2HotLeft", 2, L::Hot, 1, 10, 0x0049BDF9, kFace),
        P("S2HotInnerLeft", 2, L::Hot, 2, 10, 0x007AD2FC, kFace), P("S2HotRow22", 2, L::Hot, 10, 22, 0x0030B3F8, kFace),
        P("S2HotRow23", 2, L::Hot, 2, 23, 0x000097E5, kFace), P("S2HotRow23End", 2, L::Hot, 86, 23, 0x000097E5, kFace),
        P("S2DownFace", 2, L::Down, 10, 10, 0x00DADEDF, kFace), P("S2DownTop", 2, L::Down, 10, 1, 0x00BEC2C3, kFace),
        P("S2DownBottom", 2, L::Down, 10, 23, 0x00EAEEEF, kFace),
        P("S2DownBorder", 2, L::Down, 5, 0, 0x00743C00, kFace),
        PF(
            "S2DisabledFace", 2, L::Disabled, 10, 10, [] { return AverageColor(Sys(15), Colorref(0x00FFFFFF)); },
            kFace),
        P("S2DisabledBorder", 2, L::Disabled, 5, 0, 0x00CDD1D2, kFace),
        P("S2DisabledCorner", 2, L::Disabled, 1, 1, 0x00CDD1D2, kFace),
        P("S2FocusedRimRow1", 2, L::Focused, 10, 1, 0x00FFE7CE, kFace),
        P("S2FocusedRimRow2", 2, L::Focused, 11, 2, 0x00F6D4BC, kFace),
        P("S2FocusedRimLeft", 2, L::Focused, 1, 10, 0x00E6AF8E, kFace),
        P("S2FocusedRimInnerLeft", 2, L::Focused, 2, 11, 0x00F4D1B8, kFace),
        P("S2FocusedRimRow22", 2, L::Focused, 11, 22, 0x00E4AD89, kFace),
        P("S2FocusedRimRow23", 2, L::Focused, 10, 23, 0x00EE8269, kFace),
        P("S2FocusedFocusRectangleDot", 2, L::Focused, 10, 2, 0x00092B43, kFace),
        P("S2FocusedInInactiveWindowHasNoRim", 2, L::FocusedInactive, 10, 1, 0x00FEFFFF, kFace),
        P("S2OliveBorder", 2, L::Normal, 5, 0, 0x00066237, 0x00DBEEF3, 1),
        P("S2GreyPressedInnerFrame", 2, L::Down, 10, 1, 0x00FFFFFF, 0x00FCF1F0, 2),
        P("S2ToggledPaintsPressed", 2, L::Toggled, 10, 10, 0x00DADEDF, kFace),
        // Styles 0, 1, 11, 12: the platform's edges.
        PS("S0NormalOuterLight", 0, L::Normal, 0, 0, syscolor::kLight),
        PS("S0NormalOuterDark", 0, L::Normal, 88, 24, syscolor::kDarkShadow),
        PS("S0NormalInnerHighlight", 0, L::Normal, 1, 1, syscolor::kButtonHighlight),
        P("S0NormalFace", 0, L::Normal, 10, 10, 0x00808080), PS("S0HotEdge", 0, L::Hot, 0, 0, syscolor::kLight),
        P("S0DownBlack", 0, L::Down, 0, 0, 0), P("S0DownInner", 0, L::Down, 1, 1, 0x0099A8AC),
        PS("S0DisabledShowsTheClearedSurface", 0, L::Disabled, 10, 10, syscolor::kButtonFace),
        P("S0FocusedDefaultOutline", 0, L::Focused, 0, 0, 0), PS("S0FocusedWorkspaceFrame", 0, L::Focused, 87, 10, 12),
        P("S0FocusedFocusRectangle", 0, L::Focused, 4, 4, 0x007F7F7F),
        PS("S0ToggledSunken", 0, L::Toggled, 0, 0, syscolor::kButtonShadow),
        PS("S1NormalRaisedInner", 1, L::Normal, 0, 0, syscolor::kButtonHighlight),
        PS("S1NormalShadow", 1, L::Normal, 88, 24, syscolor::kButtonShadow),
        PS("S1DownGreyTopLeft", 1, L::Down, 0, 0, syscolor::kGrayText),
        P("S1DownWhiteBottomRight", 1, L::Down, 88, 24, 0x00FFFFFF),
        PS("S1DisabledEdge", 1, L::Disabled, 0, 0, syscolor::kButtonHighlight),
        PS("S1DisabledFaceNotFilled", 1, L::Disabled, 10, 10, syscolor::kButtonFace),
        P("S1FocusedFocusRectangle", 1, L::Focused, 3, 3, 0x007F7F7F),
        P("S11NormalFlat", 11, L::Normal, 0, 0, 0x00808080), PS("S11HotRaised", 11, L::Hot, 0, 0, syscolor::kLight),
        PS("S11DownSunken", 11, L::Down, 0, 0, syscolor::kButtonShadow),
        PS("S11DownSunkenInner", 11, L::Down, 1, 1, syscolor::kDarkShadow),
        PS("S11DisabledNothing", 11, L::Disabled, 0, 0, syscolor::kButtonFace),
        P("S12NormalFlat", 12, L::Normal, 0, 0, 0x00808080),
        PS("S12HotRaisedInner", 12, L::Hot, 0, 0, syscolor::kButtonHighlight),
        PS("S12DownGrey", 12, L::Down, 0, 0, syscolor::kGrayText),
        // Style 3.
        P("S3NormalBorder", 3, L::Normal, 0, 0, 0x00707070), P("S3NormalCorner", 3, L::Normal, 1, 1, 0x00BE965F),
        P("S3NormalInnerWhite", 3, L::Normal, 10, 1, 0x00FFFFFF), P("S3HotBorder", 3, L::Hot, 0, 0, 0x00A77532),
        P("S3DownBorder", 3, L::Down, 0, 0, 0x005C411D), P("S3DownRow2", 3, L::Down, 10, 2, 0x00D6C6A9),
        P("S3DisabledBorder", 3, L::Disabled, 0, 0, 0x00404040),
        P("S3DisabledInner", 3, L::Disabled, 10, 1, 0x00C0C0C0),
        P("S3DisabledCorner", 3, L::Disabled, 1, 1, 0x00787878), P("S3FocusedBorder", 3, L::Focused, 5, 0, 0x00A77532),
        P("S3FocusedInner", 3, L::Focused, 10, 1, 0x00FBD848),
        // Style 4, scheme 0.
        P("S4NormalFace", 4, L::Normal, 10, 10, 0x00808080), P("S4NormalNoBorder", 4, L::Normal, 0, 0, 0x00808080),
        P("S4HotBorder", 4, L::Hot, 0, 0, 0x00C56A31), P("S4HotFill", 4, L::Hot, 10, 10, 0x00F6DAC9),
        P("S4DownFill", 4, L::Down, 10, 10, 0x00DABEAD), P("S4DisabledAsNormal", 4, L::Disabled, 10, 10, 0x00808080),
        P("S4ToggledUnderTheCursor", 4, L::Toggled, 10, 10, 0x00EBCFBE),
        P("S4ToggledBorder", 4, L::Toggled, 0, 0, 0x00C56A31),
        // Style 5.
        P("S5NormalTop", 5, L::Normal, 10, 0, 0x00CACACA), P("S5HotBorder", 5, L::Hot, 0, 0, 0x00800000),
        P("S5HotGradientRow1", 5, L::Hot, 10, 1, 0x00CAF3FF), P("S5DownBorder", 5, L::Down, 0, 0, 0x00800000),
        P("S5DisabledAsNormal", 5, L::Disabled, 10, 0, 0x00CACACA),
        // Style 6.
        P("S6NormalFace", 6, L::Normal, 10, 10, 0x00808080), P("S6HotBorder", 6, L::Hot, 0, 0, 0x00C3CECE),
        P("S6HotCorner", 6, L::Hot, 1, 1, 0x00BCC7C7), P("S6DownBorder", 6, L::Down, 0, 0, 0x00929D9D),
        P("S6DownFace", 6, L::Down, 10, 10, 0x00DDE4E5), P("S6DisabledAsNormal", 6, L::Disabled, 10, 10, 0x00808080),
        P("S6ToggledFace", 6, L::Toggled, 10, 10, 0x00FEFEFE),
        // Style 7.
        P("S7NormalFace", 7, L::Normal, 10, 10, 0x00808080), P("S7HotBorder", 7, L::Hot, 0, 0, 0x00CA9E61),
        P("S7HotCorner", 7, L::Hot, 1, 1, 0x00FFEBAE), P("S7HotInnerWhite", 7, L::Hot, 10, 1, 0x00FFFFFF),
        P("S7DownBorder", 7, L::Down, 0, 0, 0x00CA9E61), P("S7DisabledCorner", 7, L::Disabled, 1, 1, 0x00808080),
        // Style 8.
        P("S8NormalBorder", 8, L::Normal, 0, 0, 0x00292929), P("S8NormalUpperRow1", 8, L::Normal, 10, 1, 0x00C3C3C3),
        P("S8HotUpperRow1", 8, L::Hot, 10, 1, 0x00DBFDFF), P("S8DownUpperRow1", 8, L::Down, 10, 1, 0x0058BFFF),
        P("S8DisabledAsNormal", 8, L::Disabled, 10, 1, 0x00C3C3C3),
        // Style 9.
        P("S9NormalBorder", 9, L::Normal, 0, 0, 0x004D4D4D), P("S9NormalCorner", 9, L::Normal, 1, 1, 0x008D8D8D),
        P("S9NormalInnerWhite", 9, L::Normal, 10, 1, 0x00FFFFFF), P("S9HotAsNormal", 9, L::Hot, 0, 0, 0x004D4D4D),
        P("S9DownBorder", 9, L::Down, 0, 0, 0x00454545), P("S9DownBottomLine", 9, L::Down, 10, 24, 0x001A1A1A),
        P("S9DisabledAsNormal", 9, L::Disabled, 0, 0, 0x004D4D4D),
        P("S9FocusedFocusRectangle", 9, L::Focused, 3, 3, 0x00222222),
        // Style 10.
        P("S10NormalBorder", 10, L::Normal, 10, 0, 0x002C2C2C), P("S10NormalCorner", 10, L::Normal, 1, 1, 0x00242424),
        P("S10NormalRow5KeepsTheFill", 10, L::Normal, 10, 5, 0x00787878),
        P("S10HotBorder", 10, L::Hot, 10, 0, 0x00393939), P("S10HotRow5", 10, L::Hot, 10, 5, 0x00787878),
        P("S10DownBorder", 10, L::Down, 10, 0, 0x00242424), P("S10DisabledBorder", 10, L::Disabled, 10, 0, 0x004D4D4D),
        P("S10DisabledRow5", 10, L::Disabled, 10, 5, 0x00808080),
        P("S10DisabledCorner", 10, L::Disabled, 1, 1, 0x00454545),
        // Unknown styles leave the cleared surface.
        PS("S14PaintsNothing", 14, L::Normal, 10, 10, syscolor::kButtonFace)),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KvPainter, RoundedLooksCutTheirCornerPixels)
{
    // RegionFor(style, W, H) gives the pixels a button keeps. Style 2 loses its corner pixels,
    // style 10 also the pixel beside each corner, and style 1 keeps the corner.
    const QRegion r3 = KvPainter::RegionFor(2, kW, kH);
    EXPECT_FALSE(r3.contains(QPoint(0, 0)));
    EXPECT_FALSE(r3.contains(QPoint(kW - 1, kH - 1)));
    EXPECT_TRUE(r3.contains(QPoint(1, 0)));
    const QRegion r4 = KvPainter::RegionFor(10, kW, kH);
    EXPECT_FALSE(r4.contains(QPoint(1, 0)));
    EXPECT_TRUE(r4.contains(QPoint(2, 0)));
    EXPECT_TRUE(KvPainter::RegionFor(1, kW, kH).contains(QPoint(0, 0)));
}

// Every pixel of a shape at sizes from the smallest up: only the corner pixels
// (and, for the 4 x 4 corners, their two edge neighbours) are cut, and asking
// again gives the same shape.
TEST(KvPainter, ShapesCutOnlyTheCornersAtEverySize)
{
    for (int style : {1, 2, 6, 13}) {
        // The check reads CornerCut as follows: 0 keeps every pixel, 2 also cuts both edge
        // neighbours of each corner, and any other positive value cuts the corner pixel alone.
        const int cut = KvPainter::CornerCut(style);
        for (QSize size :
             {QSize(2, 2), QSize(3, 3), QSize(4, 5), QSize(5, 4), QSize(5, 5), QSize(15, 15), QSize(89, 25)}) {
            const int W = size.width(), H = size.height();
            const QRegion r = KvPainter::RegionFor(style, W, H);
            EXPECT_EQ(r, KvPainter::RegionFor(style, W, H));
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    // dx and dy are the distances to the nearest side and the nearest top or
                    // bottom row, so dx + dy == 0 marks the four corners and == 1 their edge
                    // neighbours. At 2 x 2 every pixel is a corner, so a cutting style keeps none.
                    const int dx = std::min(x, W - 1 - x), dy = std::min(y, H - 1 - y);
                    const bool cutAway = cut > 0 && (dx + dy == 0 || (cut == 2 && dx + dy == 1));
                    EXPECT_EQ(r.contains(QPoint(x, y)), !cutAway)
                        << "style " << style << " " << W << "x" << H << " at " << x << "," << y;
                }
        }
    }
}

// A face taken from the shared cache is the face drawing gives, and drawing leaves
// the instance as it would (a toggled button pressed, the layout, the shape).
struct SharedCase {
    const char* name;
    int style;
    int state;
    int mode;
};
void PrintTo(const SharedCase& c, std::ostream* os) { *os << c.name; }

class SharedFaces : public ::testing::TestWithParam<SharedCase> {};

TEST_P(SharedFaces, AreTheFacesDrawingGives)
{
    const SharedCase& c = GetParam();
    // p and f are declared before painter, so both exist when painter is initialised over them.
    struct Instance {
        Properties p;
        Flags f;
        KvPainter painter{p, f};
        QImage image;
    };
    auto make = [&](bool share) {
        // Heap allocation keeps each Instance at one address, so the painter keeps working on this
        // Instance's own p and f after make returns.
        auto in = std::make_unique<Instance>();
        in->p.ButtonStyle = c.style;
        in->p.Mode = c.mode;
        // Toggle and option buttons are set on; push buttons are off.
        in->p.Value = c.mode != ModePush;
        in->p.Caption = QStringLiteral("&Proceed");
        in->f.state = c.state;
        in->f.parentActive = in->f.hasFocus = true;
        in->painter.shareFaces = share;
        return in;
    };
    // Emptying the cache first makes first's drawing the one that fills it, so again reads a
    // cached face whatever tests ran earlier.
    KvPainter::ForgetSharedFaces();
    auto first = make(true), again = make(true), drawn = make(false);
    first->painter.Redraw(first->image, QSize(kW, kH));
    again->painter.Redraw(again->image, QSize(kW, kH));
    drawn->painter.Redraw(drawn->image, QSize(kW, kH));
    // drawn never uses the cache and serves as the reference: the cached path must leave image,
    // properties, flags, caption layout and shape exactly as drawing does.
    EXPECT_EQ(again->image, drawn->image);
    EXPECT_EQ(again->p, drawn->p);
    EXPECT_EQ(again->f, drawn->f);
    EXPECT_EQ(again->painter.layout().caption, drawn->painter.layout().caption);
    EXPECT_EQ(again->painter.takeRegion(), drawn->painter.takeRegion());
}

INSTANTIATE_TEST_SUITE_P(KvPainter, SharedFaces,
                         ::testing::Values(SharedCase{"RoundedNormal", 2, StateNormal, ModePush},
                                           SharedCase{"RoundedHot", 2, StateHot, ModePush},
                                           SharedCase{"GlossToggled", 10, StateNormal, ModeToggle},
                                           SharedCase{"SoftToolbarDown", 6, StateDown, ModePush},
                                           SharedCase{"EdgeOption", 1, StateNormal, ModeOption}),
                         [](const auto& info) { return std::string(info.param.name); });

// The desktop's colours are part of a face: a changed palette draws anew.
TEST(KvPainter, ASharedFaceFollowsTheDesktopColours)
{
    Properties p;
    p.ButtonStyle = 14;  // an unknown look leaves the surface in the desktop's button face
    p.Caption.clear();
    Flags f;
    KvPainter painter(p, f);
    QImage before, after;
    painter.Redraw(before, QSize(kW, kH));
    // The palette is put back straight after the second draw, so later tests see the desktop
    // colours unchanged.
    const QPalette saved = QGuiApplication::palette();
    QPalette changed = saved;
    changed.setColor(QPalette::Button, QColor(10, 200, 30));
    QGuiApplication::setPalette(changed);
    painter.Redraw(after, QSize(kW, kH));
    QGuiApplication::setPalette(saved);
    // The second draw must show the new button colour, so a face cached under the old palette is
    // not reused.
    EXPECT_EQ(after.pixel(kW / 2, kH / 2), qRgb(10, 200, 30));
    EXPECT_NE(before.pixel(kW / 2, kH / 2), after.pixel(kW / 2, kH / 2));
}

TEST(KvPainter, AToggledButtonIsLeftPressed)
{
    Properties p;
    p.ButtonStyle = 2;
    p.Mode = ModeToggle;
    p.Value = true;
    Flags f;
    KvPainter painter(p, f);
    QImage img;
    painter.Redraw(img, QSize(kW, kH));
    // Redraw itself moves a toggled style 2 button into StateDown.
    EXPECT_EQ(f.state, StateDown);
    p.ButtonStyle = 6;  // style 6 gives toggled buttons a look of its own
    // Reset by hand, because the first Redraw left the state down.
    f.state = StateNormal;
    painter.Redraw(img, QSize(kW, kH));
    EXPECT_EQ(f.state, StateNormal);
}

TEST(KvPainter, StyleThirteenOnAnUnthemedDesktopBecomesStyleTwoForGood)
{
    Properties p;
    p.ButtonStyle = StyleSystemTheme;
    p.ColorScheme = SchemeOlive;
    p.BackColor = 0;
    Flags f;
    KvPainter painter(p, f);
    int asked = 0;
    // Counts how often the painter asks about theming; answering false makes style 13 fall back.
    painter.isThemed = [&] {
        ++asked;
        return false;
    };
    QImage img;
    painter.Redraw(img, QSize(kW, kH));
    // The fallback rewrites the caller's properties to style 2, the blue scheme and the program
    // face, so the border pixel matches S2NormalBorder's 0x00743C00.
    EXPECT_EQ(p.ButtonStyle, StyleRoundedGradient);
    EXPECT_EQ(p.ColorScheme, SchemeBlue);
    EXPECT_EQ(p.BackColor, kWindowButtonFace);
    EXPECT_EQ(Colorref::FromQRgb(img.pixel(5, 0)).value(), 0x00743C00u);
    painter.Redraw(img, QSize(kW, kH));
    // After the rewrite the style is no longer 13, so the second Redraw never asks isThemed again.
    EXPECT_EQ(asked, 1);
}

struct ThemeCase {
    const char* name;
    Look look;
    int part;
};
void PrintTo(const ThemeCase& c, std::ostream* os) { *os << c.name; }
class ThemedStyle : public ::testing::TestWithParam<ThemeCase> {};

TEST_P(ThemedStyle, DrawsTheDesktopPartInTheStateOfTheButton)
{
    Properties p;
    p.ButtonStyle = StyleSystemTheme;
    p.Caption.clear();
    Flags f;
    const auto look = GetParam().look;
    if (look == Look::Disabled) p.Enabled = false;
    if (look == Look::Hot) f.state = StateHot;
    if (look == Look::Down) f.state = StateDown;
    if (look == Look::Focused) f.hasFocus = f.parentActive = true;
    if (look == Look::FocusedInactive) f.hasFocus = true;
    KvPainter painter(p, f);
    painter.isThemed = [] { return true; };
    int drawn = -1;
    // Records the state the painter asks for, fills the image green, sets the shape to the whole
    // rectangle and returns true.
    painter.themeDrawer = [&](QImage& img, const QRect& rc, int state, QRegion& shape) {
        drawn = state;
        img.fill(Qt::green);
        shape = QRegion(rc);
        return true;
    };
    QImage img;
    painter.Redraw(img, QSize(kW, kH));
    EXPECT_EQ(drawn, GetParam().part);
    // A themed desktop keeps style 13, unlike the unthemed fallback above, and the face is the
    // drawer's green.
    EXPECT_EQ(p.ButtonStyle, StyleSystemTheme);
    EXPECT_EQ(img.pixel(10, 10), QColor(Qt::green).rgb());
}

// Focus maps to the defaulted part only in an active window; focus in an inactive window draws the
// normal part.
INSTANTIATE_TEST_SUITE_P(States, ThemedStyle,
                         ::testing::Values(ThemeCase{"Normal", Look::Normal, ThemeNormal},
                                           ThemeCase{"Hot", Look::Hot, ThemeHot},
                                           ThemeCase{"Down", Look::Down, ThemePressed},
                                           ThemeCase{"Disabled", Look::Disabled, ThemeDisabled},
                                           ThemeCase{"FocusedInActiveWindow", Look::Focused, ThemeDefaulted},
                                           ThemeCase{"FocusedInInactiveWindow", Look::FocusedInactive, ThemeNormal}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KvPainter, AnOddHeightRoundsItsHalfToEven)
{
    // Scheme 2's lower half starts at row half: 12 for H = 25, 14 for H = 27.
    for (const auto& [h, half] : {std::pair{25, 12}, std::pair{27, 14}}) {
        Properties p;
        p.ButtonStyle = 2;
        p.ColorScheme = SchemeGrey;
        p.BackColor = 0x00808080;
        p.Caption.clear();
        Flags f;
        f.state = StateHot;
        KvPainter painter(p, f);
        QImage img;
        // Half of 25 is 12.5 and of 27 is 13.5; both go to the even neighbour, 12 and 14. The
        // first row of the lower gradient is S(-0.01) of 128, which is 125, as in the Minus001
        // colour case.
        painter.Redraw(img, QSize(kW, h));
        // The lower gradient starts with S(-0.01): 125 grey.
        EXPECT_EQ(Colorref::FromQRgb(img.pixel(40, half)).value(), 0x007D7D7Du) << "H = " << h;
    }
}

// Pictures: a 2 x 1 bitmap, white and the mask colour, drawn on black.
struct BlitFixture : ::testing::Test {
    Properties p;
    Flags f;
    QImage dest{4, 4, QImage::Format_RGB32};
    Picture pic;
    // The source is one white pixel and one 0xE0 grey pixel, the same colour blit passes as the
    // mask, over a black 4 x 4 destination.
    BlitFixture()
    {
        dest.fill(Qt::black);
        QImage src(2, 1, QImage::Format_RGB32);
        src.setPixel(0, 0, qRgb(255, 255, 255));
        src.setPixel(1, 0, qRgb(0xE0, 0xE0, 0xE0));
        pic = Picture::FromBitmap(src);
    }
    Colorref at(int x, int y) const { return Colorref::FromQRgb(dest.pixel(x, y)); }
    // Builds a painter over the fixture's p and f on each call, so settings changed between calls
    // apply.
    void blit()
    {
        KvPainter painter(p, f);
        PixelSurface s(dest);
        painter.BlitPicture(s, 0, 0, 2, 1, pic, Colorref(0xE0E0E0), std::nullopt);
    }
};

TEST_F(BlitFixture, TheMaskColourIsTransparentOnlyWhileUseMaskColorIsOn)
{
    // The mask-coloured pixel is skipped and the black beneath shows; with UseMaskColor off it is
    // copied like any other pixel.
    blit();
    EXPECT_EQ(at(0, 0).value(), 0x00FFFFFFu);
    EXPECT_EQ(at(1, 0).value(), 0u);
    p.UseMaskColor = false;
    blit();
    EXPECT_EQ(at(1, 0).value(), 0x00E0E0E0u);
}

TEST_F(BlitFixture, ADisabledFadedPictureIsDrawnAtOpacity52)
{
    p.Enabled = false;
    blit();
    EXPECT_EQ(at(0, 0).value(), 0x00333333u);  // 52 x 255 div 256 = 51
}

TEST_F(BlitFixture, HotAndPressedPicturesTakeTheirEffects)
{
    f.state = StateHot;  // lighten: white stays white
    blit();
    EXPECT_EQ(at(0, 0).value(), 0x00FFFFFFu);
    f.state = StateDown;  // darken: 255 -> 217
    blit();
    EXPECT_EQ(at(0, 0).value(), 0x00D9D9D9u);
}

TEST_F(BlitFixture, APictureOfOddWidthBlitsWithoutSkew)
{
    QImage src(15, 2, QImage::Format_RGB32);
    src.fill(qRgb(1, 2, 3));
    src.setPixel(14, 1, qRgb(200, 100, 50));
    QImage big(20, 4, QImage::Format_RGB32);
    big.fill(Qt::black);
    KvPainter painter(p, f);
    PixelSurface s(big);
    // Drawn at (1, 1), the picture's last pixel (14, 1) must land at (15, 2) and the start of its
    // second row at (1, 2), so each row of the odd width 15 begins at its own place.
    painter.BlitPicture(s, 1, 1, 15, 2, Picture::FromBitmap(src), Colorref(0xE0E0E0), std::nullopt);
    EXPECT_EQ(Colorref::FromQRgb(big.pixel(15, 2)), Colorref::Rgb(200, 100, 50));
    EXPECT_EQ(Colorref::FromQRgb(big.pixel(1, 2)), Colorref::Rgb(1, 2, 3));
}

TEST_F(BlitFixture, AlphaPicturesBlendByTheirAlpha)
{
    QImage src(1, 1, QImage::Format_ARGB32);
    src.setPixel(0, 0, qRgba(255, 255, 255, 128));
    KvPainter painter(p, f);
    PixelSurface s(dest);
    painter.BlitAlphaPicture(s, 0, 0, 1, 1, Picture::FromBitmap(src), std::nullopt);
    EXPECT_EQ(at(0, 0).value(), 0x007F7F7Fu);  // 128 x 255 div 256
    // With a colour given, that colour replaces the picture's at the same weight: full red at
    // weight 128 gives 0x7F in red and leaves green and blue at 0.
    painter.BlitAlphaPicture(s, 1, 1, 1, 1, Picture::FromBitmap(src), Colorref(0x000000FF));
    EXPECT_EQ(at(1, 1).value(), 0x0000007Fu);
}

// A white picture pixel over grey 200: weight a of 255 mixes as
// (a x 255 + (255 - a) x 200) div 256; an alpha pixel weighs (alpha x opacity) div 255.
struct BlendCase {
    const char* name;
    bool alphaBitmap;
    int alpha;
    int opacity;
    int expected;
};
void PrintTo(const BlendCase& c, std::ostream* os) { *os << c.name; }

class PictureBlend : public ::testing::TestWithParam<BlendCase> {};

TEST_P(PictureBlend, MixesWithWhatIsBeneath)
{
    const BlendCase& c = GetParam();
    Properties p;
    p.PictureOpacity = c.opacity;
    Flags f;
    QImage dest(3, 3, QImage::Format_RGB32);
    dest.fill(qRgb(200, 200, 200));
    PixelSurface s(dest);
    KvPainter painter(p, f);
    if (c.alphaBitmap) {
        QImage src(1, 1, QImage::Format_ARGB32);
        src.setPixel(0, 0, qRgba(255, 255, 255, c.alpha));
        painter.BlitAlphaPicture(s, 1, 1, 1, 1, Picture::FromBitmap(src), std::nullopt);
    } else {
        QImage src(1, 1, QImage::Format_RGB32);
        src.setPixel(0, 0, qRgb(255, 255, 255));
        painter.BlitPicture(s, 1, 1, 1, 1, Picture::FromBitmap(src), Colorref(0xE0E0E0), std::nullopt);
    }
    // Only pixel (1, 1) is a target; (0, 0) must keep grey 200, so the blit stays inside its 1 x 1
    // area.
    EXPECT_EQ(Colorref::FromQRgb(dest.pixel(1, 1)), Colorref::Rgb(c.expected, c.expected, c.expected));
    EXPECT_EQ(Colorref::FromQRgb(dest.pixel(0, 0)), Colorref::Rgb(200, 200, 200));
}

// Weights 0 and 255 expect the background or the picture exactly, 200 and 255, where the mix
// formula would give 199 and 254, so these ends are checked as exact rather than mixed.
INSTANTIATE_TEST_SUITE_P(KvPainter, PictureBlend,
                         ::testing::Values(BlendCase{"FullOpacityCovers", false, 255, 255, 255},
                                           BlendCase{"Opacity100Mixes", false, 255, 100, 220},  // 56500 div 256
                                           BlendCase{"OpacityZeroLeavesTheBackground", false, 255, 0, 200},
                                           BlendCase{"HalfAlphaMixes", true, 128, 255, 226},  // 58040 div 256
                                           BlendCase{"HalfAlphaAtOpacity100Mixes", true, 128, 100,
                                                     209},  // weight 50: 53750 div 256
                                           BlendCase{"ClearAlphaLeavesTheBackground", true, 0, 255, 200}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KvPainter, GradientsPaintEveryPixelOfTheirDirectionInsideTheClipOnly)
{
    const Colorref from(0x00102030), to(0x00F0E0D0);
    // For each direction 0 to 3, the 20 x 14 rectangle at (1, 1) overhangs the clip (3, 2, 15, 12)
    // on all four sides, so clipping is checked on every edge.
    for (int d = 0; d < 4; ++d) {
        QImage img(23, 17, QImage::Format_RGB32);
        img.fill(Qt::black);
        PixelSurface s(img);
        s.setClip(QRect(3, 2, 15, 12));
        const int x = 1, y = 1, w = 20, h = 14;
        KvPainter::FillGradient(s, x, y, w, h, from, to, d);
        // n is the step count: w - 1 = 19 across, h - 1 = 13 down and w + h - 2 = 32 on the
        // diagonals. k is a pixel's step, counted from the top-left for direction 2 and from the
        // bottom-left for direction 3.
        const int n = d == 0 ? w - 1 : d == 1 ? h - 1 : w + h - 2;
        for (int py = 0; py < img.height(); ++py)
            for (int px = 0; px < img.width(); ++px) {
                const int i = px - x, j = py - y;
                const int k = d == 0 ? i : d == 1 ? j : d == 2 ? i + j : i + (h - 1 - j);
                const bool painted = QRect(x, y, w, h).intersected(s.clip()).contains(px, py);
                // Pixels inside both the rectangle and the clip must equal GradientStep for their
                // step, and all others stay black; ASSERT stops at the first mismatch instead of
                // reporting hundreds.
                ASSERT_EQ(s.pixel(px, py), painted ? GradientStep(from, to, k, n) : Colorref(0))
                    << "direction " << d << " at " << px << "," << py;
            }
    }
}

}  // namespace
}  // namespace lv::kv
