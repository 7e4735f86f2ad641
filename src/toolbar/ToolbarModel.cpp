/*
 * Converts caller values held in a QVariant into the toolbar's integer, colour, boolean, text and
 * picture forms, throwing TypeMismatch or Overflow when a value does not fit. ToolbarModel stores
 * the control's properties and a 1-based list of buttons; the per-button properties act on the
 * button at Button_Index. Each put writes its field, then calls changed with flags. These flags
 * mark the cached background stale and, through hooks_ when it is set, report the property name,
 * request a layout and request a redraw. Actions and methods check indexes against Button_Count
 * before touching Buttons.
 */
#include "toolbar/ToolbarModel.h"

#include <QPixmap>

#include <cmath>
#include <limits>

namespace lv::toolbar {

namespace {

// Bits combined for changed: kNotify reports the name, kLayout and kRedraw call the matching
// hooks, and kCache drops the cached background.
enum : int { kNotify = 1, kRedraw = 2, kLayout = 4, kCache = 8 };

// A number from a caller's value, checked against [lo, hi].
qint64 Whole(const QVariant& v, qint64 lo, qint64 hi)
{
    // An empty or null value reads as 0; true maps to -1.
    if (!v.isValid() || v.isNull()) return 0;
    double d = 0;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? -1 : 0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        d = v.toDouble();
        break;
    // Text is trimmed and parsed as a number, so "12.6" gives 13; text that does not parse is a
    // type mismatch.
    case QMetaType::QString: {
        bool ok = false;
        d = v.toString().trimmed().toDouble(&ok);
        if (!ok) throw ToolbarError::TypeMismatch();
        break;
    }
    default:
        throw ToolbarError::TypeMismatch();
    }
    // In the default rounding mode, nearbyint sends halves to even, so 2.5 becomes 2 and 3.5
    // becomes 4. The range is checked after rounding, so 32767.4 still fits a qint16.
    d = std::nearbyint(d);
    if (!std::isfinite(d) || d < double(lo) || d > double(hi)) throw ToolbarError::Overflow();
    return qint64(d);
}

}  // namespace

qint32 ToLong(const QVariant& v)
{
    return qint32(Whole(v, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

qint16 ToInteger(const QVariant& v)
{
    return qint16(Whole(v, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()));
}

// Accepts -2147483648..4294967295. A negative value keeps its bit pattern, so -2147483633 becomes
// 0x8000000F.
OleColor ToColour(const QVariant& v)
{
    // Colours arrive as signed or unsigned 32-bit values alike.
    return OleColor(quint32(Whole(v, std::numeric_limits<qint32>::min(), std::numeric_limits<quint32>::max())));
}

bool ToBoolean(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return false;
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    // "True" and "False" in any case are read directly. Other text and numbers go through Whole,
    // so "0" is false and "2" is true, and values beyond half the 64-bit range overflow.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
        if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
    }
    return Whole(v, std::numeric_limits<qint64>::min() / 2, std::numeric_limits<qint64>::max() / 2) != 0;
}

QString ToText(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return {};
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (v.typeId() == QMetaType::QString) return v.toString();
    // Any other type that converts to a number gives its text form; images, fonts and pixmaps are
    // refused.
    if (v.canConvert<double>() && v.typeId() != QMetaType::QImage && v.typeId() != QMetaType::QFont &&
        v.typeId() != QMetaType::QPixmap)
        return v.toString();
    throw ToolbarError::TypeMismatch();
}

PictureRef ToPicture(const QVariant& v)
{
    // An invalid variant clears the picture. Images and pixmaps are wrapped in a new Picture, and
    // a held PictureRef is shared as it is.
    if (!v.isValid()) return nullptr;
    if (v.typeId() == QMetaType::QImage) return MakePicture(v.value<QImage>());
    if (v.typeId() == QMetaType::QPixmap) return MakePicture(v.value<QPixmap>().toImage());
    if (v.canConvert<PictureRef>()) return v.value<PictureRef>();
    throw ToolbarError::TypeMismatch();
}

QVariant FromPicture(const PictureRef& p) { return p ? QVariant(p->image) : QVariant(); }

PictureRef MakePicture(const QImage& image)
{
    auto p = std::make_shared<Picture>();
    p->image = image;
    // Any image with an alpha channel counts as an icon: TileBitmap skips it, and its grey copy
    // keeps transparency.
    p->isIcon = image.hasAlphaChannel();
    return p;
}

ButtonInfo& ToolbarModel::button(int i)
{
    // The index is checked against both Button_Count and the list size; an index out of range
    // throws Subscript.
    if (i < 1 || i > Button_Count || i > int(Buttons.size())) throw ToolbarError::Subscript();
    return Buttons[size_t(i - 1)];
}

// The const overload delegates to the non-const one and applies the same Subscript check.
const ButtonInfo& ToolbarModel::button(int i) const { return const_cast<ToolbarModel*>(this)->button(i); }

void ToolbarModel::checkRange(qint32 i) const
{
    // Throws IndexOutOfRange, which is distinct from the Subscript error thrown by button().
    if (i < 1 || i > Button_Count) throw ToolbarError::IndexOutOfRange();
}

void ToolbarModel::changed(const char* name, int what)
{
    // The cache flag applies even without hooks, so the next paint rebuilds the background. The
    // hooks then run in the order notify, layout, redraw.
    if (what & kCache) BackgroundCached = false;
    if (!hooks_) return;
    if (what & kNotify) hooks_->PropertyChanged(QString::fromLatin1(name));
    if (what & kLayout) hooks_->Layout();
    if (what & kRedraw) hooks_->Redraw();
}

// Control-level puts.
void ToolbarModel::putAppearance(qint32 v)
{
    // Values outside the 16-bit range are refused before the field changes.
    if (v < -32768 || v > 32767) throw ToolbarError::Overflow();
    Appearance = qint16(v);
    changed("Appearance", kNotify | kRedraw);
}
void ToolbarModel::putBackColor(OleColor v)
{
    BackColor = v;
    changed("BackColor", kNotify | kCache | kRedraw);
}
void ToolbarModel::putBorderStyle(qint32 v)
{
    if (v < -32768 || v > 32767) throw ToolbarError::Overflow();
    BorderStyle = qint16(v);
    changed("BorderStyle", kNotify | kLayout);
}
void ToolbarModel::putEnabled(bool v)
{
    Enabled = v;
    changed("Enabled", kNotify | kRedraw);
}
void ToolbarModel::putFont(const QFont& v)
{
    Font = v;
    changed("Font", kNotify | kRedraw);
}
void ToolbarModel::putForeColor(OleColor v)
{
    ForeColor = v;
    changed("ForeColor", kNotify | kRedraw);
}
void ToolbarModel::putButtonsPerRow_Chev(qint32 v)
{
    ButtonsPerRow_Chev = v;
    changed("ButtonsPerRow_Chev", kNotify | kLayout);
}
void ToolbarModel::putShowChevron(bool v)
{
    ShowChevron = v;
    // Only a notification is sent; RunLayout reads the new value at its next pass.
    changed("ShowChevron", kNotify);
}
void ToolbarModel::putButtonsHeight(qint32 v)
{
    ButtonsHeight = v;
    changed("ButtonsHeight", kNotify | kLayout);
}
void ToolbarModel::putButtonsPerRow(qint32 v)
{
    ButtonsPerRow = v;
    changed("ButtonsPerRow", kNotify | kLayout);
}
void ToolbarModel::putButtonsWidth(qint32 v)
{
    ButtonsWidth = v;
    changed("ButtonsWidth", kNotify | kLayout);
}
void ToolbarModel::putButtonsSeperatorWidth(qint32 v)
{
    ButtonsSeperatorWidth = v;
    changed("ButtonsSeperatorWidth", kNotify | kLayout);
}
void ToolbarModel::putBackGround(PictureRef v)
{
    BackGround = std::move(v);
    changed("BackGround", kNotify | kCache | kRedraw);
}
void ToolbarModel::putHoverColor(OleColor v)
{
    HoverColor = v;
    changed("HoverColor", kNotify | kRedraw);
}
void ToolbarModel::putToolTipBackCol(OleColor v)
{
    ToolTipBackCol = v;
    changed("ToolTipBackCol", kNotify);
}
void ToolbarModel::putToolTipForeCol(OleColor v)
{
    ToolTipForeCol = v;
    changed("ToolTipForeCol", kNotify);
}
void ToolbarModel::putTooTipStyle(qint32 v)
{
    TooTipStyle = v;
    changed("TooTipStyle", kNotify);
}
void ToolbarModel::putBackGradient(qint32 v)
{
    BackGradient = v;
    changed("BackGradient", kNotify | kCache | kRedraw);
}
void ToolbarModel::putBackGradientCol(OleColor v)
{
    BackGradientCol = v;
    changed("BackGradientCol", kNotify | kCache | kRedraw);
}
void ToolbarModel::putShowSeperator(bool v)
{
    ShowSeperator = v;
    changed("ShowSeperator", kNotify | kRedraw);
}
void ToolbarModel::putButtonsBackColor(OleColor v)
{
    ButtonsBackColor = v;
    changed("ButtonsBackColor", kNotify | kRedraw);
}
void ToolbarModel::putButtonsGradientCol(OleColor v)
{
    ButtonsGradientCol = v;
    changed("ButtonsGradientCol", kNotify | kRedraw);
}
void ToolbarModel::putButtonsGradient(qint32 v)
{
    ButtonsGradient = v;
    changed("ButtonsGradient", kNotify | kRedraw);
}

void ToolbarModel::putButtonsMode(qint32 m)
{
    ButtonsMode = m;
    // The preset writes fields directly, without their own notifications. The single changed call
    // below then asks for a layout and clears the cache.
    ApplyButtonsModePreset(m);
    changed("ButtonsMode", kCache | kNotify | kLayout);
}

void ToolbarModel::ApplyButtonsModePreset(qint32 m)
{
    // Modes outside Style_Flat..Style_Plastik leave every other property as it is, while
    // ButtonsMode itself is still stored.
    if (m < Style_Flat || m > Style_Plastik) return;
    BackColor = 0x8000000F;  // the 3-D face colour
    BackGradient = Fill_None;
    switch (m) {
    case Style_Flat:
    case Style_Soft:
        BorderStyle = 0;
        ButtonsGradient = Fill_None;
        break;
    case Style_Solid:
    case Style_Win9X:
        BorderStyle = 1;
        ButtonsGradient = Fill_None;
        break;
    case Style_OfficeXP:
        BorderStyle = 0;
        ButtonsGradient = Fill_None;
        HoverColor = 0xFF8080;
        break;
    case Style_WinXP:
        BorderStyle = 0;
        ButtonsGradient = Fill_Vertical;
        HoverColor = 0x80C0FF;
        ButtonsBackColor = 0xE1F2F2;
        ButtonsGradientCol = 0xFFFFFF;
        break;
    case Style_Plastik:
        BorderStyle = 1;
        ButtonsGradient = Fill_Vertical;
        HoverColor = 0x800000;
        ButtonsBackColor = 0x80000004;
        ButtonsGradientCol = 0x8000000F;
        break;
    }
}

void ToolbarModel::putButton_Count(qint32 n)
{
    // A count below 1, or equal to the current one, is ignored. Growing appends buttons and
    // shrinking drops the last ones. The selection moves to the last button, so going from 3 to 5
    // selects 5.
    if (n < 1 || n == Button_Count) return;
    Buttons.resize(size_t(n));  // new entries are new buttons: "B", enabled, centred, info icon
    Button_Count = n;
    Button_Index = n;
    changed("Button_Count", kNotify | kLayout);
}

void ToolbarModel::putButton_Index(qint32 n)
{
    checkRange(n);
    // Selecting the current button again sends no change.
    if (n == Button_Index) return;
    Button_Index = n;
    changed("Button_Index", kNotify | kRedraw);
}

// Per-button properties.
PictureRef ToolbarModel::getButtonIcon() const { return hasButton() ? button(Button_Index).Icon : nullptr; }
// When hasButton() is false, each getter returns an empty value, 0 or false instead of throwing.
QString ToolbarModel::getButtonCaption() const { return hasButton() ? button(Button_Index).Caption : QString(); }
qint32 ToolbarModel::getButton_Type() const { return hasButton() ? button(Button_Index).Type : 0; }
QString ToolbarModel::getButtonToolTip() const { return hasButton() ? button(Button_Index).ToolTip : QString(); }
qint32 ToolbarModel::getButtonToolTipIcon() const { return hasButton() ? button(Button_Index).ToolTipIcon : 0; }
bool ToolbarModel::getButtonEnabled() const { return hasButton() && button(Button_Index).Enabled; }
bool ToolbarModel::getButtonPressed() const { return hasButton() && button(Button_Index).Pressed; }
qint32 ToolbarModel::getButtonIconAllignment() const { return hasButton() ? button(Button_Index).IconAlignment : 0; }

// Writes v into the named field of the button at Button_Index and reports with the given flags; it
// does nothing when hasButton() is false.
#define LV_BUTTON_PUT(fn, field, name, what) \
    if (!hasButton()) return;                \
    button(Button_Index).field = v;          \
    changed(name, what);

void ToolbarModel::putButtonIcon(PictureRef v) { LV_BUTTON_PUT(putButtonIcon, Icon, "ButtonIcon", kNotify | kRedraw) }
void ToolbarModel::putButtonCaption(const QString& v)
{
    LV_BUTTON_PUT(putButtonCaption, Caption, "ButtonCaption", kNotify | kRedraw)
}
// A type change asks for a layout, because separators take their own width on the strip.
void ToolbarModel::putButton_Type(qint32 v) { LV_BUTTON_PUT(putButton_Type, Type, "Button_Type", kNotify | kLayout) }
void ToolbarModel::putButtonToolTip(const QString& v)
{
    LV_BUTTON_PUT(putButtonToolTip, ToolTip, "ButtonToolTip", kNotify)
}
void ToolbarModel::putButtonToolTipIcon(qint32 v)
{
    LV_BUTTON_PUT(putButtonToolTipIcon, ToolTipIcon, "ButtonToolTipIcon", kNotify)
}
void ToolbarModel::putButtonEnabled(bool v)
{
    LV_BUTTON_PUT(putButtonEnabled, Enabled, "ButtonEnabled", kNotify | kRedraw)
}
void ToolbarModel::putButtonPressed(bool v)
{
    LV_BUTTON_PUT(putButtonPressed, Pressed, "ButtonPressed", kNotify | kRedraw)
}
void ToolbarModel::putButtonIconAllignment(qint32 v)
{
    LV_BUTTON_PUT(putButtonIconAllignment, IconAlignment, "ButtonIconAllignment", kNotify | kRedraw)
}
#undef LV_BUTTON_PUT

// Actions.
void ToolbarModel::putButtonRemove(qint32 option)
{
    // Only the confirming option removes. RemoveButton keeps the last remaining button. A
    // selection left past the end is pulled back, so removing 5 of 5 selects 4.
    if (option != kUserOptionYes) return;
    RemoveButton(Button_Index);
    if (Button_Index > Button_Count) Button_Index = Button_Count;
    changed("ButtonRemove", kLayout);
}

void ToolbarModel::putButtonMoveTo(qint32 n)
{
    // Checked first so that an error leaves the selection as it was.
    checkRange(Button_Index);
    checkRange(n);
    MoveButtonTo(Button_Index, n);
    // The selection follows the selected button to its new place.
    Button_Index = n;
    changed("ButtonMoveTo", kRedraw);
}

void ToolbarModel::putButtonInsertTo(qint32 n)
{
    checkRange(Button_Index);
    checkRange(n);
    InsertButtonTo(Button_Index, n);
    Button_Index = n;
    changed("ButtonInsertTo", kRedraw);
}

// Methods.
QVariant ToolbarModel::GetButtonValue(qint32 buttonIndex, qint32 propertyId) const
{
    // Ids outside the known range return an empty value before the index is checked, so they never
    // throw.
    if (propertyId < BTN_Type || propertyId > BTN_ToolTipIcon) return {};
    const ButtonInfo& b = button(buttonIndex);
    switch (propertyId) {
    case BTN_Type:
        return QVariant(qint32(b.Type));
    case BTN_Caption:
        return QVariant(b.Caption);
    case BTN_Enabled:
        return QVariant(b.Enabled);
    case BTN_Icon:
        return FromPicture(b.Icon);
    case BTN_IconAlignment:
        return QVariant(qint32(b.IconAlignment));
    case BTN_Pressed:
        return QVariant(b.Pressed);
    case BTN_Tooltip:
        return QVariant(b.ToolTip);
    default:
        // Reached by BTN_ToolTipIcon and by any other id inside the range that is not named above.
        return QVariant(qint32(b.ToolTipIcon));
    }
}

void ToolbarModel::SetButtonValue(qint32 buttonIndex, qint32 propertyId, const QVariant& v)
{
    // The index is checked first, so a bad index throws even for an unknown id. A failed
    // conversion throws before the field is assigned, leaving the button as it was.
    ButtonInfo& b = button(buttonIndex);
    switch (propertyId) {
    case BTN_Type:
        b.Type = ToLong(v);
        break;
    case BTN_Caption:
        b.Caption = ToText(v);
        break;
    case BTN_Enabled:
        b.Enabled = ToBoolean(v);
        break;
    case BTN_Icon:
        b.Icon = ToPicture(v);
        break;
    case BTN_IconAlignment:
        b.IconAlignment = ToLong(v);
        break;
    case BTN_Pressed:
        b.Pressed = ToBoolean(v);
        break;
    case BTN_Tooltip:
        b.ToolTip = ToText(v);
        break;
    case BTN_ToolTipIcon:
        b.ToolTipIcon = ToLong(v);
        break;
    default:
        break;
    }
    // Only a redraw is requested; the empty name is never sent, because kNotify is not set.
    changed("", kRedraw);
}

void ToolbarModel::RemoveButton(qint32 i)
{
    checkRange(i);
    // The last remaining button is never removed; in that case the call changes nothing and
    // requests no layout.
    if (Button_Count == 1) return;
    Buttons.erase(Buttons.begin() + (i - 1));
    --Button_Count;
    changed("", kLayout);
}

void ToolbarModel::InsertButtonTo(qint32 from, qint32 to)
{
    checkRange(from);
    checkRange(to);
    // Shifts the buttons between the two places by one and puts the held button at to. A B C D
    // with from 2 and to 4 becomes A C D B; from 4 and to 2 gives A D B C.
    ButtonInfo held = Buttons[size_t(from - 1)];
    if (to < from) {
        for (int k = from - 1; k >= to; --k) Buttons[size_t(k)] = Buttons[size_t(k - 1)];
        Buttons[size_t(to - 1)] = held;
    } else if (to > from) {
        for (int k = from + 1; k <= to; ++k) Buttons[size_t(k - 2)] = Buttons[size_t(k - 1)];
        Buttons[size_t(to - 1)] = held;
    }
    changed("", kLayout);
}

void ToolbarModel::MoveButtonTo(qint32 from, qint32 to)
{
    checkRange(from);
    checkRange(to);
    // The two buttons trade places and the others stay put, so from 1 to 3 turns A B C into C B A.
    std::swap(Buttons[size_t(from - 1)], Buttons[size_t(to - 1)]);
    changed("", kLayout);
}

}  // namespace lv::toolbar
