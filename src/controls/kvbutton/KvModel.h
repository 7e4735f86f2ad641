// The button control's data: its properties with their defaults, its draw state
// and flags, and the saving and loading of an instance's properties under
// their keys. No widgets: tests and the painter use it as it is.
#pragma once

#include "platform/PixelRules.h"

#include <QFont>
#include <QImage>
#include <QAnyStringView>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <utility>
#include <vector>

namespace lv::kv {

// Persisted class name of the control.
inline constexpr const char* kClassName = "Larkvane.kvbutton";

enum ButtonStyle : int {
    StyleRaised3D = 0,
    StyleThinEdge = 1,
    StyleRoundedGradient = 2,
    StyleGlassHalves = 3,
    StyleFlatHighlight = 4,
    StyleAmberGradient = 5,
    StyleSoftToolbar = 6,
    StylePaleToolbar = 7,
    StyleSplitAmber = 8,
    StyleWhiteTop = 9,
    StyleGlossBand = 10,
    StyleHoverRaised = 11,
    StyleHoverThin = 12,
    StyleSystemTheme = 13,
};
enum ColorScheme : int { SchemeBlue = 0, SchemeOlive = 1, SchemeGrey = 2, SchemeCustom = 3 };
enum DrawState : int { StateNormal = 0, StateHot = 1, StateDown = 2 };
enum Mode : int { ModePush = 0, ModeToggle = 1, ModeOption = 2 };
enum PictureAlign : int {
    PicLeftEdge = 0,
    PicLeftOfCaption = 1,
    PicRightEdge = 2,
    PicRightOfCaption = 3,
    PicCentre = 4,
    PicTopEdge = 5,
    PicAboveCaption = 6,
    PicBottomEdge = 7,
    PicBelowCaption = 8,
};
enum CaptionAlign : int { CaptionLeft = 0, CaptionCentre = 1, CaptionRight = 2 };
enum CaptionEffect : int {
    EffectNone = 0,
    EffectRaised = 1,
    EffectSunken = 2,
    EffectShadow = 3,
    EffectOutlineLight = 4,
    EffectOutlineDark = 5,
};
enum PictureEffect : int { PictureEffectNone = 0, PictureEffectLighten = 1, PictureEffectDarken = 2 };
enum DisabledPictureMode : int { DisabledFaded = 0, DisabledGreyscale = 1 };
enum ToolTipType : int { TipStandard = 0, TipBalloon = 1 };

// OLE colour values the control uses.
inline constexpr std::uint32_t kOleButtonFace = 0x8000000Fu;
inline constexpr std::uint32_t kOleButtonText = 0x80000012u;
inline constexpr std::uint32_t kOleGrayText = 0x80000011u;
inline constexpr std::uint32_t kOleAppWorkspace = 0x8000000Cu;
inline constexpr std::uint32_t kOleInfoBackground = 0x80000018u;
// The face colour of the program's windows' buttons (red 236, green 235, blue 231).
inline constexpr std::uint32_t kWindowButtonFace = 0x00E7EBECu;

// A picture: none, a bitmap (type 1; 32-bit with alpha when the image has an
// alpha channel) or an icon (type 3). Sizes are pixels.
struct Picture {
    enum Type : int { None = 0, Bitmap = 1, Icon = 3 };
    QImage image;
    int type = None;

    static Picture FromBitmap(QImage img)
    {
        const int type = img.isNull() ? None : Bitmap;
        return {std::move(img), type};
    }
    static Picture FromIcon(QImage img)
    {
        const int type = img.isNull() ? None : Icon;
        return {std::move(img), type};
    }
    bool isNone() const { return type == None || image.isNull(); }
    bool isAlphaBitmap() const { return type == Bitmap && image.hasAlphaChannel(); }
    int width() const { return isNone() ? 0 : image.width(); }
    int height() const { return isNone() ? 0 : image.height(); }
    friend bool operator==(const Picture& a, const Picture& b) { return a.type == b.type && a.image == b.image; }
};

// Every persisted property (colours as OLE colours, as stored).
struct Properties {
    int ButtonStyle = 1;
    bool ShowFocusRect = false;
    bool Enabled = true;
    QFont Font;
    std::uint32_t BackColor = 0;
    QString Caption;
    std::uint32_t ForeColor = 0;
    std::uint32_t ForeColorHover = 0;
    int Mode = ModePush;
    bool Value = false;
    int MousePointer = 0;
    bool HandPointer = false;
    Picture MouseIcon;
    Picture PictureNormal;
    Picture PictureHot;
    Picture PictureDown;
    int PictureAlign = PicLeftOfCaption;
    int PictureEffectOnOver = PictureEffectLighten;
    int PictureEffectOnDown = PictureEffectDarken;
    bool PicturePushOnHover = false;
    bool PictureShadow = false;
    int PictureOpacity = 255;
    int PictureOpacityOnOver = 255;
    int DisabledPictureMode = DisabledFaded;
    int CaptionEffects = EffectNone;
    bool UseMaskColor = true;
    std::uint32_t MaskColor = 0xE0E0E0;
    int CaptionAlign = CaptionCentre;
    QString ToolTip;
    int ToolTipType = TipStandard;
    int ToolTipIcon = 0;
    QString TooltipTitle;
    std::uint32_t TooltipBackColor = 0;
    bool RightToLeft = false;
    int DropDownSymbol = 0;
    bool DropDownSeparator = false;
    int ColorScheme = SchemeBlue;

    friend bool operator==(const Properties&, const Properties&) = default;
};

// Draw state and flags kept per instance (not persisted).
struct Flags {
    int state = StateNormal;
    bool mouseDown = false;
    bool mouseInside = false;
    bool hasFocus = false;
    bool displayAsDefault = false;
    bool parentActive = false;
    bool spaceDown = false;
    bool popupSet = false;
    bool popupShown = false;
    bool popupPending = false;

    friend bool operator==(const Flags&, const Flags&) = default;
};

// An instance's stored properties: keys in the order saving writes them, each
// with its value. Keys match exactly.
class PropertyBag {
public:
    QVariant read(QAnyStringView key, const QVariant& fallback) const;
    // The stored value of a key, or null when the key is not stored.
    const QVariant* find(QAnyStringView key) const;
    // A value equal to its write default is not stored; an invalid default never matches.
    void write(const QString& key, const QVariant& value, const QVariant& writeDefault);
    bool contains(QAnyStringView key) const;
    const std::vector<std::pair<QString, QVariant>>& entries() const { return entries_; }
    void set(const QString& key, const QVariant& value);

private:
    std::vector<std::pair<QString, QVariant>> entries_;
};

// The container's side of loading and saving: its ambient font and the name it
// gives the instance.
struct Ambient {
    QFont font;
    QString name;
};

// The RGB of an OLE colour as the control's colour arithmetic takes it: the
// "cannot translate" value (all channels 255) when the platform refuses it.
Colorref TranslateColor(std::uint32_t ole);
// The system colours that serve as defaults, as RGB (stored as such).
std::uint32_t SystemButtonFaceRgb();
std::uint32_t SystemButtonTextRgb();
std::uint32_t SystemInfoBackgroundRgb();

// Reads every key with its read default. Values are taken as stored, without range tests.
Properties LoadProperties(const PropertyBag& bag, const Ambient& ambient);
// Writes every key with its write default, in the table's order.
PropertyBag SaveProperties(const Properties& p, const Ambient& ambient);
// A freshly placed instance after its set-up (before the style defaults of the painter).
Properties NewInstanceProperties(const Ambient& ambient);

// Style and scheme rules that setters run.
// Style 3 or 9 gives grey, 5, 11, 12, 13 keep the scheme, every other style blue.
void ResetColorScheme(Properties& p);
// BackColor, ForeColor, ShowFocusRect (and style 4's PicturePushOnHover) from style and scheme.
void ApplyStyleDefaults(Properties& p);

// The access key of a caption (lower case), or a null QChar when it has none.
QChar AccessKeyOf(const QString& caption);

}  // namespace lv::kv
