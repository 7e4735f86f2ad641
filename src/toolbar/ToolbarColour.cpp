#include "toolbar/ToolbarColour.h"

#include <QGuiApplication>
#include <QPalette>

namespace lv::toolbar {

namespace {

// The platform's system colours, numbered as callers name them.
QColor SystemColour(int n)
{
    const QPalette p = QGuiApplication::palette();
    switch (n) {
    case 0: return p.color(QPalette::Button);                      // scroll bar
    case 1: return p.color(QPalette::Dark);                        // desktop
    case 2: return p.color(QPalette::Highlight);                   // active caption
    case 3: return p.color(QPalette::Inactive, QPalette::Highlight);
    case 4: return p.color(QPalette::Window);                      // menu
    case 5: return p.color(QPalette::Base);                        // window
    case 6: return p.color(QPalette::Shadow);                      // window frame
    case 7: return p.color(QPalette::WindowText);                  // menu text
    case 8: return p.color(QPalette::Text);                        // window text
    case 9: return p.color(QPalette::HighlightedText);             // caption text
    case 10:
    case 11: return p.color(QPalette::Window);                     // borders
    case 12: return p.color(QPalette::Mid);                        // application workspace
    case 13: return p.color(QPalette::Highlight);
    case 14: return p.color(QPalette::HighlightedText);
    case 15: return p.color(QPalette::Button);                     // button face
    case 16: return p.color(QPalette::Mid);                        // button shadow
    case 17: return p.color(QPalette::Disabled, QPalette::Text);   // grey text
    case 18: return p.color(QPalette::ButtonText);
    case 19: return p.color(QPalette::Inactive, QPalette::HighlightedText);
    case 20: return p.color(QPalette::Light);                      // button highlight
    case 21: return p.color(QPalette::Shadow);                     // 3-D dark shadow
    case 22: return p.color(QPalette::Midlight);                   // 3-D light
    case 23: return p.color(QPalette::ToolTipText);
    case 24: return p.color(QPalette::ToolTipBase);
    case 26: return p.color(QPalette::Link);                       // hot-tracked item
    case 27:
    case 28: return p.color(QPalette::Highlight);                  // caption gradients
    case 29: return p.color(QPalette::Highlight);                  // menu highlight
    case 30: return p.color(QPalette::Window);                     // menu bar
    default: return {};
    }
}

}  // namespace

Rgb TranslateOleColor(OleColor c)
{
    const std::uint32_t kind = c >> 24;
    if (kind == 0 || kind == 2) return Rgb(c & 0xFFFFFFu);  // an RGB value, or a palette-relative one
    if (kind != 0x80) return 0;
    const QColor q = SystemColour(int(c & 0xFFFF));
    if ((c & 0x7FFF0000u) != 0 || !q.isValid()) return 0;
    return FromQColor(q);
}

Rgb BlendColor(OleColor a, OleColor b, int w)
{
    const Rgb ca = TranslateOleColor(a);
    const Rgb cb = TranslateOleColor(b);
    auto mix = [w](int x, int y) { return RoundEven((255.0 - w) * y / 255.0 + double(w) * x / 255.0); };
    return RGBv(mix(RedOf(ca), RedOf(cb)), mix(GreenOf(ca), GreenOf(cb)), mix(BlueOf(ca), BlueOf(cb)));
}

}  // namespace lv::toolbar
