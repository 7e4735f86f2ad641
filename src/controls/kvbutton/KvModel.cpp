/*
 * Holds a button's properties as a sequence of key and value pairs and converts between it and the
 * Properties struct. find does a linear scan that read and contains build on, set replaces a key
 * in place or appends it, and write removes a key whose value equals its write default, so a saved
 * bag holds only what differs. LoadProperties reads each key with a fallback and SaveProperties
 * writes each property against a default, both taking colour defaults from the current system and
 * the font default from the ambient. NewInstanceProperties fills a fresh set, then
 * ResetColorScheme and ApplyStyleDefaults adjust it for the style; AccessKeyOf derives the key
 * from the caption's ampersand.
 */
#include "controls/kvbutton/KvModel.h"

#include "controls/kvbutton/KvColour.h"

#include <algorithm>
#include <type_traits>

namespace lv::kv {

const QVariant* PropertyBag::find(QAnyStringView key) const
{
    // Every button made looks up each of its keys: a Latin-1 or UTF-16 key is compared
    // in its own encoding, where keys of another length are passed over at once.
    return key.visit([this](auto view) -> const QVariant* {
        using View = decltype(view);
        // Keys compare exactly, case included, and set never adds a key twice, so the first match
        // is the only one.
        for (const auto& [k, v] : entries_) {
            if constexpr (std::is_same_v<View, QLatin1StringView> || std::is_same_v<View, QStringView>) {
                // Latin-1 has one character per byte and QString counts UTF-16 units, so a length
                // mismatch rules a key out before any character is compared; UTF-8 counts differ,
                // so it takes the general comparison.
                if (k.size() == view.size() && k == view) return &v;
            } else if (QAnyStringView(k) == QAnyStringView(view)) {
                return &v;
            }
        }
        return nullptr;
    });
}

QVariant PropertyBag::read(QAnyStringView key, const QVariant& fallback) const
{
    const QVariant* v = find(key);
    return v ? *v : fallback;
}

void PropertyBag::set(const QString& key, const QVariant& value)
{
    // An existing key is replaced where it stands, so entries keep the order their keys were first
    // set in.
    for (auto& [k, v] : entries_)
        if (k == key) {
            v = value;
            return;
        }
    entries_.emplace_back(key, value);
}

void PropertyBag::write(const QString& key, const QVariant& value, const QVariant& writeDefault)
{
    // A default of another kind (the empty text of "CaptionEffects") never equals a number.
    if (writeDefault.isValid() && writeDefault.metaType() == value.metaType() && writeDefault == value) {
        // A value equal to its default removes the key entirely, so nothing stale remains; an
        // invalid default never removes anything.
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == key; }),
                       entries_.end());
        return;
    }
    set(key, value);
}

bool PropertyBag::contains(QAnyStringView key) const { return find(key) != nullptr; }

// A colour TranslateOle cannot resolve becomes Colorref::Invalid().
Colorref TranslateColor(std::uint32_t ole) { return TranslateOle(ole).value_or(Colorref::Invalid()); }

std::uint32_t SystemButtonFaceRgb() { return SystemColor(syscolor::kButtonFace).value_or(Colorref(0)).value(); }

std::uint32_t SystemButtonTextRgb() { return TranslateColor(kOleButtonText).value(); }

std::uint32_t SystemInfoBackgroundRgb() { return TranslateColor(kOleInfoBackground).value(); }

namespace {

// Pictures and fonts are stored as the value objects Qt persists (QImage, QFont);
// a picture's kind rides along so an icon stays an icon.
QVariant PictureValue(const Picture& p)
{
    // None becomes an invalid QVariant; SaveProperties never stores it, as it skips none pictures.
    if (p.isNone()) return QVariant();
    QVariantMap m;
    m.insert(QStringLiteral("type"), p.type);
    m.insert(QStringLiteral("image"), p.image);
    return m;
}

Picture PictureFrom(const QVariant& v)
{
    const QVariantMap m = v.toMap();
    Picture p;
    p.image = m.value(QStringLiteral("image")).value<QImage>();
    // A null image makes the picture None whatever type was stored; a value that is not a map
    // yields an empty map and so None, and a missing type means Bitmap.
    p.type = p.image.isNull() ? Picture::None : m.value(QStringLiteral("type"), int(Picture::Bitmap)).toInt();
    return p;
}

// toLongLong then the 32-bit cast restore the bits ColourValue stored: a qint32 of -1 comes back
// as 0xFFFFFFFF.
std::uint32_t U32(const QVariant& v) { return static_cast<std::uint32_t>(v.toLongLong()); }

// Colours are stored as 32-bit integers, as the OLE colour values they are.
QVariant ColourValue(std::uint32_t c) { return QVariant(static_cast<qint32>(c)); }

}  // namespace

Properties LoadProperties(const PropertyBag& bag, const Ambient& ambient)
{
    const std::uint32_t face = SystemButtonFaceRgb();
    const std::uint32_t text = SystemButtonTextRgb();
    const std::uint32_t info = SystemInfoBackgroundRgb();
    // Every window builds its buttons from their bags: a key not stored costs no value object.
    auto i = [&](const char* k, int d) {
        const QVariant* v = bag.find(QLatin1StringView(k));
        return v ? v->toInt() : d;
    };
    auto b = [&](const char* k, bool d) {
        const QVariant* v = bag.find(QLatin1StringView(k));
        return v ? v->toBool() : d;
    };
    auto c = [&](const char* k, std::uint32_t d) {
        const QVariant* v = bag.find(QLatin1StringView(k));
        return v ? U32(*v) : d;
    };
    auto s = [&](const char* k, const QString& d) {
        const QVariant* v = bag.find(QLatin1StringView(k));
        return v ? v->toString() : d;
    };
    auto pic = [&](const char* k) {
        const QVariant* v = bag.find(QLatin1StringView(k));
        return v ? PictureFrom(*v) : Picture();
    };

    Properties p;
    p.ButtonStyle = i("ButtonStyle", 1);
    p.ShowFocusRect = b("ShowFocusRect", false);
    p.Enabled = b("Enabled", true);
    const QVariant* font = bag.find(QLatin1StringView("Font"));
    // The stored font counts only if it converts to QFont; otherwise the ambient font takes its
    // place.
    p.Font = font && font->canConvert<QFont>() ? font->value<QFont>() : ambient.font;
    // Colour fallbacks are the system colours read at load time, so a colour not stored follows
    // the current system.
    p.BackColor = c("BackColor", face);
    p.Caption = s("Caption", QStringLiteral("kvbutton"));
    p.ForeColor = c("ForeColor", text);
    p.ForeColorHover = c("ForeColorHover", text);
    p.Mode = i("Mode", 0);
    p.Value = b("Value", false);
    p.MousePointer = i("MousePointer", 0);
    p.HandPointer = b("HandPointer", false);
    p.MouseIcon = pic("MouseIcon");
    p.PictureNormal = pic("PictureNormal");
    p.PictureHot = pic("PictureHot");
    p.PictureDown = pic("PictureDown");
    p.PictureAlign = i("PictureAlign", 1);
    p.PictureEffectOnOver = i("PictureEffectOnOver", 1);
    p.PictureEffectOnDown = i("PictureEffectOnDown", 2);
    p.PicturePushOnHover = b("PicturePushOnHover", false);
    p.PictureShadow = b("PictureShadow", false);
    // Opacities keep only their low byte: a stored 256 loads as 0.
    p.PictureOpacity = i("PictureOpacity", 255) & 0xFF;
    p.PictureOpacityOnOver = i("PictureOpacityOnOver", 255) & 0xFF;
    p.DisabledPictureMode = i("DisabledPictureMode", 0);
    p.CaptionEffects = i("CaptionEffects", 0);
    p.UseMaskColor = b("UseMaskColor", true);
    p.MaskColor = c("MaskColor", 0xE0E0E0);
    p.CaptionAlign = i("CaptionAlign", 1);
    p.ToolTip = s("ToolTip", QString());
    // Keys must match those SaveProperties writes exactly, so these keep the Tooltip spelling
    // rather than the member names.
    p.ToolTipType = i("TooltipType", 0);
    p.ToolTipIcon = i("TooltipIcon", 0);
    p.TooltipTitle = s("TooltipTitle", QString());
    p.TooltipBackColor = c("TooltipBackColor", info);
    p.RightToLeft = b("RightToLeft", false);
    p.DropDownSymbol = i("DropDownSymbol", 0);
    p.DropDownSeparator = b("DropDownSeparator", false);
    p.ColorScheme = i("ColorScheme", 0);
    return p;
}

PropertyBag SaveProperties(const Properties& p, const Ambient& ambient)
{
    // Colours equal to the current system values, and a font equal to the ambient font, are left
    // out of the bag, so they load back as whatever the system or ambient then gives.
    const std::uint32_t face = SystemButtonFaceRgb();
    const std::uint32_t text = SystemButtonTextRgb();
    const std::uint32_t info = SystemInfoBackgroundRgb();
    PropertyBag bag;
    auto i = [&](const char* k, int v, int d) { bag.write(QLatin1String(k), v, d); };
    auto b = [&](const char* k, bool v, bool d) { bag.write(QLatin1String(k), v, d); };
    auto c = [&](const char* k, std::uint32_t v, std::uint32_t d) {
        bag.write(QLatin1String(k), ColourValue(v), ColourValue(d));
    };
    auto s = [&](const char* k, const QString& v, const QString& d) { bag.write(QLatin1String(k), v, d); };
    // A picture is stored when there is one; "none" is its write default.
    auto pic = [&](const char* k, const Picture& v) {
        // set bypasses the default check; a none picture leaves its key absent, which
        // LoadProperties reads back as Picture().
        if (!v.isNone()) bag.set(QLatin1String(k), PictureValue(v));
    };
    // Opacities are bytes whose default is given as the 16-bit 255: stored as numbers either way.
    auto byte = [&](const char* k, int v) { bag.write(QLatin1String(k), v & 0xFF, 255); };

    i("ButtonStyle", p.ButtonStyle, 1);
    b("ShowFocusRect", p.ShowFocusRect, false);
    b("Enabled", p.Enabled, true);
    bag.write(QStringLiteral("Font"), p.Font, ambient.font);
    c("BackColor", p.BackColor, face);
    s("Caption", p.Caption, QStringLiteral("kvbutton1"));
    c("ForeColor", p.ForeColor, text);
    c("ForeColorHover", p.ForeColorHover, text);
    i("Mode", p.Mode, 0);
    b("Value", p.Value, false);
    i("MousePointer", p.MousePointer, 0);
    b("HandPointer", p.HandPointer, false);
    pic("MouseIcon", p.MouseIcon);
    pic("PictureNormal", p.PictureNormal);
    pic("PictureHot", p.PictureHot);
    pic("PictureDown", p.PictureDown);
    i("PictureAlign", p.PictureAlign, 1);
    i("PictureEffectOnOver", p.PictureEffectOnOver, 1);
    i("PictureEffectOnDown", p.PictureEffectOnDown, 2);
    b("PicturePushOnHover", p.PicturePushOnHover, false);
    b("PictureShadow", p.PictureShadow, false);
    byte("PictureOpacity", p.PictureOpacity);
    byte("PictureOpacityOnOver", p.PictureOpacityOnOver);
    i("DisabledPictureMode", p.DisabledPictureMode, 0);
    // Its write default is an empty text, which never equals a number: always stored.
    bag.write(QStringLiteral("CaptionEffects"), p.CaptionEffects, QString());
    b("UseMaskColor", p.UseMaskColor, true);
    c("MaskColor", p.MaskColor, 0xE0E0E0);
    i("CaptionAlign", p.CaptionAlign, 1);
    s("ToolTip", p.ToolTip, QString());
    i("TooltipType", p.ToolTipType, 0);
    i("TooltipIcon", p.ToolTipIcon, 0);
    s("TooltipTitle", p.TooltipTitle, QString());
    c("TooltipBackColor", p.TooltipBackColor, info);
    b("RightToLeft", p.RightToLeft, false);
    i("DropDownSymbol", p.DropDownSymbol, 0);
    b("DropDownSeparator", p.DropDownSeparator, false);
    i("ColorScheme", p.ColorScheme, 0);
    return bag;
}

Properties NewInstanceProperties(const Ambient& ambient)
{
    Properties p;
    p.ShowFocusRect = true;
    p.Enabled = true;
    p.ButtonStyle = StyleSystemTheme;
    p.Caption = ambient.name;
    p.Font = QFont(QStringLiteral("Tahoma"));
    p.Font.setPointSizeF(8.25);
    p.PictureOpacity = 255;
    p.PictureOpacityOnOver = 255;
    p.PictureAlign = PicLeftOfCaption;
    p.CaptionAlign = CaptionCentre;
    p.UseMaskColor = true;
    p.MaskColor = 0xE0E0E0;
    // Every other property starts at 0, False, empty or none.
    p.PictureEffectOnOver = 0;
    p.PictureEffectOnDown = 0;
    p.BackColor = 0;
    p.ForeColor = 0;
    p.ForeColorHover = 0;
    p.TooltipBackColor = 0;
    // ResetColorScheme runs first because ApplyStyleDefaults picks BackColor by ColorScheme;
    // ApplyStyleDefaults then also sets ForeColor and ShowFocusRect for the style.
    ResetColorScheme(p);
    ApplyStyleDefaults(p);
    return p;
}

void ResetColorScheme(Properties& p)
{
    // Styles 3 and 9 get SchemeGrey, 5, 11, 12 and 13 keep their scheme, and every other style
    // gets SchemeBlue.
    switch (p.ButtonStyle) {
    case 3:
    case 9:
        p.ColorScheme = SchemeGrey;
        break;
    case 5:
    case 11:
    case 12:
    case 13:
        break;
    default:
        p.ColorScheme = SchemeBlue;
        break;
    }
}

void ApplyStyleDefaults(Properties& p)
{
    const int style = p.ButtonStyle;
    const int scheme = p.ColorScheme;
    // Schemes other than 0 to 2 leave BackColor as it was.
    auto pick = [&](std::uint32_t s0, std::uint32_t s1, std::uint32_t s2) {
        if (scheme == 0)
            p.BackColor = s0;
        else if (scheme == 1)
            p.BackColor = s1;
        else if (scheme == 2)
            p.BackColor = s2;
    };
    auto sh = [](std::uint32_t c, double f) { return ShiftColor(Colorref(c), f).value(); };
    switch (style) {
    case 0:
    case 1:
    case 4:
    case 6:
    case 7:
    case 11:
    case 12:
        // The system face, whatever the scheme (the custom scheme included).
        p.BackColor = SystemButtonFaceRgb();
        break;
    case 2:
        pick(0x00E7EBEC, 0x00DBEEF3, 0x00FCF1F0);
        break;
    case 3:
        pick(0x00FDECE0, 0x00DEEDE8, sh(0x00D4D4D4, 0.06));
        break;
    case 5:
        pick(0x00FCE1CA, 0x00BAD6D4, sh(0x00BA9EA0, 0.15));
        break;
    case 8:
    case 10:
        pick(0x00FFD1AD, 0x00BAD6D4, 0x00E3DFE0);
        break;
    case 9:
        pick(0x00FFD1AD, 0x00BAD6D4, 0x00E1D6D5);
        break;
    default:
        break;  // style 13 (and unknown styles) keep BackColor
    }
    p.ForeColor = SystemButtonTextRgb();
    // ShowFocusRect is set for every style, on only for 0, 1 and 9; PicturePushOnHover is only
    // ever turned on here.
    p.ShowFocusRect = style == 0 || style == 1 || style == 9;
    if (style == 4) p.PicturePushOnHover = true;
}

QChar AccessKeyOf(const QString& caption)
{
    // Captions under two characters, and an ampersand as the last character, give no key.
    if (caption.size() < 2) return {};
    const qsizetype p = caption.indexOf(QLatin1Char('&'));
    if (p < 0 || p == caption.size() - 1) return {};
    if (caption.at(p + 1) != QLatin1Char('&')) return caption.at(p + 1).toLower();
    // "&&" shows an ampersand: the key is behind the next single one.
    const qsizetype q = caption.indexOf(QLatin1Char('&'), p + 2);
    if (q < 0 || q + 1 >= caption.size() || caption.at(q + 1) == QLatin1Char('&')) return {};
    return caption.at(q + 1).toLower();
}

}  // namespace lv::kv
