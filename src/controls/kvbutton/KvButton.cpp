/*
 * An owner-drawn push button widget. Its stored properties live in p_, which is loaded from and
 * saved to property bags together with an ambient font and name; passing interaction state
 * (pressed, hot, focus, Space held, menu open) lives in f_. Setters change p_, then call
 * requestRedraw, which only marks the cached face dirty; paintEvent renders it through painter_
 * and draws the image. Mouse, keyboard, access-key and hook events move f_.state between normal,
 * hot and down and emit Click, MouseDown, KeyDown and the like. AttachHooks must run again
 * whenever the top-level window changes, and showEvent does that.
 */
#include "controls/kvbutton/KvButton.h"

#include "controls/kvbutton/KvToolTip.h"
#include "platform/Interaction.h"
#include "platform/KeyFilter.h"
#include "platform/Twips.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace lv {

using namespace kv;

namespace {

// The smallest side the control keeps, 220 twips.
int MinimumSide() { return TwipsToPixels(220); }

// Packs the modifiers as bits: Shift 1, Control 2, Alt 4. Shift+Control gives 3.
int ShiftBits(Qt::KeyboardModifiers m)
{
    int s = 0;
    if (m & Qt::ShiftModifier) s |= 1;
    if (m & Qt::ControlModifier) s |= 2;
    if (m & Qt::AltModifier) s |= 4;
    return s;
}

// Left is 1, right 2, middle 4; any other button is 0, which MouseDownHandling treats as a
// non-left press.
int ButtonNumber(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

// Key codes as the control's key events give them (the platform's virtual keys).
int KeyCode(const QKeyEvent* e)
{
    // Letters, digits and Space are returned unchanged, because Qt's values for them are the ASCII
    // codes (Qt::Key_A is 65, Space is 32). keyPressEvent relies on Space being 32 and Enter being
    // 13.
    const int k = e->key();
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9) || k == Qt::Key_Space) return k;
    switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        // F-keys count up from 112, so F5 gives 112 + 4 = 116. Any other key below 0x80 passes
        // through unchanged, and every key above it becomes 0.
        if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 112 + (k - Qt::Key_F1);
        return k < 0x80 ? k : 0;
    }
}

// The properties of a button made from a caption alone: the rounded gradient look on the
// window-button face, no caption effects.
PropertyBag WindowButtonBag(const QString& caption)
{
    PropertyBag bag;
    bag.set(QStringLiteral("ButtonStyle"), int(StyleRoundedGradient));
    bag.set(QStringLiteral("BackColor"), static_cast<qint32>(kWindowButtonFace));
    bag.set(QStringLiteral("Caption"), caption);
    bag.set(QStringLiteral("CaptionEffects"), int(EffectNone));
    // The rounded look's focus rim alone is a pale line on a pale face: the
    // windows' buttons draw the dotted focus rectangle too, so a keyboard
    // user sees at a glance where Space and Enter will land.
    bag.set(QStringLiteral("ShowFocusRect"), true);
    return bag;
}

}  // namespace

// Returns false when there is no platform name or the platform draws no desktop (offscreen,
// minimal, minimalegl, vnc). Otherwise it returns true unless the style is "windows" in any case.
// So ("xcb", "Fusion") gives true, ("xcb", "Windows") gives false and ("offscreen", "Fusion")
// gives false.
bool DesktopThemed(const QString& platformName, const QString& styleName)
{
    static const QStringList kNoDesktop{QStringLiteral("offscreen"), QStringLiteral("minimal"),
                                        QStringLiteral("minimalegl"), QStringLiteral("vnc")};
    if (platformName.isEmpty() || kNoDesktop.contains(platformName, Qt::CaseInsensitive)) return false;
    return styleName.compare(QLatin1String("windows"), Qt::CaseInsensitive) != 0;
}

// init must come first: LoadProperties ends in afterLoad, which needs the painter callbacks and
// widget attributes that init sets.
KvButton::KvButton(const QString& caption, QWidget* parent) : QWidget(parent)
{
    init();
    LoadProperties(WindowButtonBag(caption));
}

KvButton::KvButton(const PropertyBag& stored, QWidget* parent) : QWidget(parent)
{
    init();
    LoadProperties(stored);
}

KvButton::KvButton(QWidget* parent) : KvButton(QString(), parent) {}

// The constructor loads an empty bag while the object has no name yet. Once the name is set, p_ is
// rebuilt from the new-instance defaults with the parent's font, or the application font, as
// ambient, and afterLoad runs again on the result.
KvButton* KvButton::NewInstance(const QString& name, QWidget* parent)
{
    auto* b = new KvButton(PropertyBag(), parent);
    b->setObjectName(name);
    b->p_ = NewInstanceProperties(Ambient{parent ? parent->font() : QApplication::font(), name});
    b->afterLoad();
    return b;
}

// Dropping the menu and action pointers and detaching every hook keeps later events from the
// parent window from reaching a destroyed button.
KvButton::~KvButton()
{
    UnsetPopupMenu();
    hooks_.SubclassDetachAll();
}

void KvButton::init()
{
    // paintEvent covers the whole widget with the face image, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setMinimumSize(MinimumSide(), MinimumSide());
    // The painter calls back into the widget for themed drawing, so that IsThemed and the style
    // bevel use this widget's style and palette.
    painter_.isThemed = [this] { return IsThemed(); };
    painter_.themeDrawer = [this](QImage& img, const QRect& rc, int state, QRegion& shape) {
        return drawThemePart(img, rc, state, shape);
    };
}

// ---- persistence ----

PropertyBag KvButton::SaveProperties() const
{
    // The ambient font and name let the bag store only what differs from them. They are taken at
    // save time, so a parent whose font has changed gives a different bag.
    return kv::SaveProperties(p_,
                              Ambient{parentWidget() ? parentWidget()->font() : QApplication::font(), objectName()});
}

void KvButton::LoadProperties(const PropertyBag& stored)
{
    p_ = kv::LoadProperties(stored,
                            Ambient{parentWidget() ? parentWidget()->font() : QApplication::font(), objectName()});
    afterLoad();
}

void KvButton::afterLoad()
{
    // Values go to the widget without running the setters (nothing is reported).
    loading_ = true;
    // These widget changes would otherwise reach changeEvent, which copies them back into p_ and
    // emits PropertyChanged.
    setFont(p_.Font);
    setEnabled(p_.Enabled);
    setLayoutDirection(p_.RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    loading_ = false;
    // The hand shows over a stored MousePointer without changing it: only the
    // HandPointer setter resets the pointer, and a load runs no setter.
    applyCursor();
    // The shortcut for the caption's access key, and the hooks on this button and its window, both
    // depend on the loaded values and window, so they are set up again after every load.
    UpdateAccessKeys();
    AttachHooks();
    // Painted at the first paint (where style 13 decides on the desktop's look).
    faceDirty_ = true;
    update();
}

// Returns nothing for 0, 99 or any number outside 1 to 15, and applyCursor then falls through to
// its later branches. For example 11 gives kShapes[10], the wait cursor.
std::optional<Qt::CursorShape> PointerShape(int mousePointer)
{
    // The pointer numbers containers store: 1 arrow, 2 cross, 3 I-beam,
    // 4 icon, 5 size, 6 NE-SW, 7 N-S, 8 NW-SE, 9 W-E, 10 up arrow,
    // 11 hourglass, 12 no drop, 13 arrow and hourglass, 14 arrow and
    // question mark, 15 size all.
    static constexpr Qt::CursorShape kShapes[] = {
        Qt::ArrowCursor,     Qt::CrossCursor,     Qt::IBeamCursor,     Qt::ArrowCursor,     Qt::SizeAllCursor,
        Qt::SizeBDiagCursor, Qt::SizeVerCursor,   Qt::SizeFDiagCursor, Qt::SizeHorCursor,   Qt::UpArrowCursor,
        Qt::WaitCursor,      Qt::ForbiddenCursor, Qt::BusyCursor,      Qt::WhatsThisCursor, Qt::SizeAllCursor};
    if (mousePointer < 1 || mousePointer > int(std::size(kShapes))) return std::nullopt;
    return kShapes[mousePointer - 1];
}

void KvButton::applyCursor()
{
    // The order is HandPointer first, then the custom icon (pointer 99 with an icon set), then a
    // stock shape, and otherwise the widget takes its parent's cursor.
    if (p_.HandPointer)
        setCursor(Qt::PointingHandCursor);
    else if (p_.MousePointer == 99 && !p_.MouseIcon.isNone())
        setCursor(QCursor(QPixmap::fromImage(p_.MouseIcon.image)));
    else if (const std::optional<Qt::CursorShape> shape = PointerShape(p_.MousePointer))
        setCursor(*shape);
    else
        unsetCursor();
}

// ---- setters ----

void KvButton::changed(const char* name) { Q_EMIT PropertyChanged(QString::fromLatin1(name)); }

// The face is only marked dirty here; the PropertyChanged report goes out before any repaint
// happens.
void KvButton::setAndRedraw(const char* name)
{
    requestRedraw();
    changed(name);
}

void KvButton::setBackColor(std::uint32_t ole)
{
    p_.BackColor = ole;
    // Only the flat-highlight look keeps its colour scheme when the colour is set by hand; every
    // other look switches to the custom scheme.
    if (p_.ButtonStyle != StyleFlatHighlight) p_.ColorScheme = SchemeCustom;
    setAndRedraw("BackColor");
}

void KvButton::setButtonStyle(int style)
{
    p_.ButtonStyle = style;
    // The scheme is reset before the style defaults are applied, so the defaults fill in the new
    // look's colours. The shape is worked out again at the current size because looks differ in
    // outline.
    ResetColorScheme(p_);
    ApplyStyleDefaults(p_);
    applyShape(KvPainter::RegionFor(style, width(), height()));
    setAndRedraw("ButtonStyle");
}

void KvButton::setCaption(const QString& caption)
{
    p_.Caption = caption;
    // A new caption can carry a different access key, or none, so the Alt shortcut is grabbed
    // again.
    UpdateAccessKeys();
    setAndRedraw("Caption");
}

// #Field turns the field name into the reported property name; setForeColor, for example, reports
// "ForeColor".
#define KV_SIMPLE_SETTER(Setter, Field, Type) \
    void KvButton::Setter(Type v)             \
    {                                         \
        p_.Field = v;                         \
        setAndRedraw(#Field);                 \
    }
KV_SIMPLE_SETTER(setCaptionAlign, CaptionAlign, int)
KV_SIMPLE_SETTER(setDropDownSymbol, DropDownSymbol, int)
KV_SIMPLE_SETTER(setDropDownSeparator, DropDownSeparator, bool)
KV_SIMPLE_SETTER(setDisabledPictureMode, DisabledPictureMode, int)
KV_SIMPLE_SETTER(setForeColor, ForeColor, std::uint32_t)
KV_SIMPLE_SETTER(setForeColorHover, ForeColorHover, std::uint32_t)
KV_SIMPLE_SETTER(setMaskColor, MaskColor, std::uint32_t)
KV_SIMPLE_SETTER(setPictureShadow, PictureShadow, bool)
KV_SIMPLE_SETTER(setPictureEffectOnOver, PictureEffectOnOver, int)
KV_SIMPLE_SETTER(setPictureEffectOnDown, PictureEffectOnDown, int)
KV_SIMPLE_SETTER(setPicturePushOnHover, PicturePushOnHover, bool)
KV_SIMPLE_SETTER(setPictureOpacity, PictureOpacity, int)
KV_SIMPLE_SETTER(setPictureOpacityOnOver, PictureOpacityOnOver, int)
KV_SIMPLE_SETTER(setCaptionEffects, CaptionEffects, int)
#undef KV_SIMPLE_SETTER

// These take effect when the next tooltip window is made.
void KvButton::setTooltipTitle(const QString& v)
{
    // The report is "TooltipTitle" while setToolTipText reports "ToolTip": each setter reports the
    // name of the field it writes.
    p_.TooltipTitle = v;
    setAndRedraw("TooltipTitle");
}
void KvButton::setToolTipText(const QString& v)
{
    p_.ToolTip = v;
    setAndRedraw("ToolTip");
}
void KvButton::setTooltipBackColor(std::uint32_t ole)
{
    p_.TooltipBackColor = ole;
    setAndRedraw("TooltipBackColor");
}
void KvButton::setToolTipIcon(int v)
{
    p_.ToolTipIcon = v;
    setAndRedraw("ToolTipIcon");
}
void KvButton::setToolTipType(int v)
{
    p_.ToolTipType = v;
    setAndRedraw("ToolTipType");
}

void KvButton::setHandPointer(bool v)
{
    p_.HandPointer = v;
    // Switching the hand on clears the stored pointer. Switching it off leaves MousePointer as it
    // is, so after an earlier switch-on the cursor falls back to unsetCursor.
    if (v) p_.MousePointer = 0;
    applyCursor();
    setAndRedraw("HandPointer");
}

void KvButton::setMouseIcon(const Picture& pic)
{
    p_.MouseIcon = pic;
    // A real icon takes effect through pointer 99 and turns the hand off, which is reported.
    // Clearing the icon sets pointer 0, and that change is not reported.
    if (!pic.isNone()) {
        p_.HandPointer = false;
        changed("HandPointer");
        p_.MousePointer = 99;
    } else {
        p_.MousePointer = 0;
    }
    applyCursor();
    changed("MouseIcon");
}

void KvButton::setMousePointer(int v)
{
    // Only the cursor changes, so no redraw is requested.
    p_.MousePointer = v;
    applyCursor();
    changed("MousePointer");
}

void KvButton::setMode(int v)
{
    p_.Mode = v;
    // A push button holds no pressed state of its own. "Value" is reported as well because what
    // Value means depends on the mode.
    if (v == ModePush) f_.state = StateNormal;
    requestRedraw();
    changed("Value");
    changed("Mode");
}

void KvButton::setPictureNormal(const Picture& pic)
{
    p_.PictureNormal = pic;
    // Hot and down pictures are cleared with the normal one, because the setters below accept a
    // hot or down picture only once a normal picture exists.
    if (pic.isNone()) {
        p_.PictureHot = Picture();
        p_.PictureDown = Picture();
        changed("PictureHot");
        changed("PictureDown");
        requestRedraw();
    } else {
        requestRedraw();
    }
    changed("PictureNormal");
}

void KvButton::setPictureHot(const Picture& pic)
{
    // With no normal picture set, the given picture becomes the normal one and the hot picture
    // stays as it was; no redraw is requested.
    if (p_.PictureNormal.isNone()) {
        p_.PictureNormal = pic;
        changed("PictureNormal");
        return;
    }
    p_.PictureHot = pic;
    setAndRedraw("PictureHot");
}

void KvButton::setPictureDown(const Picture& pic)
{
    // Same rule as setPictureHot: the first picture given always fills the normal slot.
    if (p_.PictureNormal.isNone()) {
        p_.PictureNormal = pic;
        changed("PictureNormal");
        return;
    }
    p_.PictureDown = pic;
    setAndRedraw("PictureDown");
}

void KvButton::setPictureAlign(int v)
{
    p_.PictureAlign = v;
    // Alignment and the mask colour only change how a picture is drawn, so they repaint only when
    // a normal picture exists.
    if (!p_.PictureNormal.isNone()) requestRedraw();
    changed("PictureAlign");
}

void KvButton::setUseMaskColor(bool v)
{
    p_.UseMaskColor = v;
    if (!p_.PictureNormal.isNone()) requestRedraw();
    changed("UseMaskColor");
}

void KvButton::setRightToLeft(bool v)
{
    p_.RightToLeft = v;
    // As in afterLoad, the widget change runs with loading_ set, so changeEvent passes it through
    // without reporting it; the one report is the one below.
    loading_ = true;
    setLayoutDirection(v ? Qt::RightToLeft : Qt::LeftToRight);
    loading_ = false;
    setAndRedraw("RightToLeft");
}

void KvButton::setShowFocusRect(bool v)
{
    p_.ShowFocusRect = v;
    changed("ShowFocusRect");
}

void KvButton::setValue(bool v)
{
    // In push mode Value is not stored: the call only releases a pressed face and reports nothing.
    if (p_.Mode == ModePush) {
        f_.state = StateNormal;
        requestRedraw();
        return;
    }
    p_.Value = v;
    // Setting the value to true leaves the state to requestRedraw, which presses toggled looks.
    if (!v) f_.state = StateNormal;
    setAndRedraw("Value");
}

void KvButton::setColorScheme(int v)
{
    p_.ColorScheme = v;
    // The style defaults run after the scheme is stored, so the look's colours follow the new
    // scheme.
    ApplyStyleDefaults(p_);
    setAndRedraw("ColorScheme");
}

void KvButton::setDisplayAsDefault(bool v)
{
    // Kept in f_, not p_: it is neither saved in the bag nor reported.
    f_.displayAsDefault = v;
    requestRedraw();
}

// ---- drawing ----

void KvButton::Redraw()
{
    // Renders at once, unlike requestRedraw, which waits for the next paint.
    renderFace();
    update();
}

void KvButton::requestRedraw()
{
    // The pixels wait for the next paint (several requests paint once); the
    // pressed state of a toggled button is settled now, as painting would.
    if (p_.Mode != ModePush && p_.ButtonStyle != 0 && p_.ButtonStyle != 6 && p_.Value) f_.state = StateDown;
    faceDirty_ = true;
    update();
}

const QImage& KvButton::faceImage()
{
    // A resize changes size() without marking the face dirty, so a face whose size differs is
    // treated as stale.
    if (faceDirty_ || face_.size() != size()) renderFace();
    return face_;
}

void KvButton::renderFace()
{
    painter_.Redraw(face_, size());
    // Only a render whose look produced an outline changes the window shape; otherwise the
    // existing mask stays.
    if (auto region = painter_.takeRegion()) applyShape(*region);
    faceDirty_ = false;
}

void KvButton::applyShape(const QRegion& region)
{
    // The window keeps its shape until a look asks for another one. A rectangle
    // over the whole button needs no mask: clipping to one costs every repaint.
    const bool whole = region.rectCount() == 1 && region.boundingRect() == rect();
    if (whole) {
        if (!mask().isEmpty()) clearMask();
    } else if (region != mask()) {
        setMask(region);
    }
}

void KvButton::paintEvent(QPaintEvent*)
{
    // The same staleness test as faceImage, so several requests that arrive before one paint
    // render only once.
    if (faceDirty_ || face_.size() != size()) renderFace();
    QPainter(this).drawImage(0, 0, face_);
}

void KvButton::resizeEvent(QResizeEvent* e)
{
    const int min = MinimumSide();
    // A smaller size is enlarged in one step, for example 10 wide by 40 high becomes the minimum
    // by 40. That resize raises another resize event, which does the shaping work, so this pass
    // returns early.
    if (width() < min || height() < min) {
        resize(std::max(width(), min), std::max(height(), min));
        return;
    }
    QWidget::resizeEvent(e);
    applyShape(KvPainter::RegionFor(p_.ButtonStyle, width(), height()));
    requestRedraw();
}

// The preferred size is 1215 by 375 twips, converted to pixels.
QSize KvButton::sizeHint() const { return QSize(TwipsToPixels(1215), TwipsToPixels(375)); }

bool KvButton::IsThemed() const { return DesktopThemed(QGuiApplication::platformName(), style()->name()); }

// Maps the painter's state onto the style's options: every state but disabled is enabled, hot adds
// mouse-over, pressed adds sunken, and defaulted adds focus and the default-button feature.
// Without a widget it falls back to the application's palette and style.
void KvButton::DrawThemeBevel(QImage& image, const QRect& rc, int state, const QWidget* widget)
{
    QStyleOptionButton opt;
    if (widget)
        opt.initFrom(widget);
    else
        opt.palette = QApplication::palette();
    opt.rect = rc;
    opt.state = QStyle::State_Raised;
    if (state != ThemeDisabled) opt.state |= QStyle::State_Enabled;
    if (state == ThemeHot) opt.state |= QStyle::State_MouseOver;
    if (state == ThemePressed) opt.state |= QStyle::State_Sunken;
    if (state == ThemeDefaulted) {
        opt.state |= QStyle::State_HasFocus;
        opt.features |= QStyleOptionButton::DefaultButton;
    }
    QPainter painter(&image);
    // The clip keeps a style that draws beyond its rectangle from spilling over the rest of the
    // face image.
    painter.setClipRect(rc);
    (widget ? widget->style() : QApplication::style())->drawControl(QStyle::CE_PushButtonBevel, &opt, &painter, widget);
}

bool KvButton::drawThemePart(QImage& image, const QRect& rc, int state, QRegion& shape)
{
    DrawThemeBevel(image, rc, state, this);
    // A themed bevel fills its whole rectangle, so the outline handed back is that rectangle.
    shape = QRegion(rc);
    return true;
}

// ---- notifications ----

void KvButton::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Changes made by the control itself while loading are already in p_ and are not reported.
    if (loading_) return;
    if (e->type() == QEvent::EnabledChange) {
        p_.Enabled = isEnabled();
        // A disabled button drops any hot or pressed face.
        if (!p_.Enabled) f_.state = StateNormal;
        setAndRedraw("Enabled");
    } else if (e->type() == QEvent::FontChange) {
        p_.Font = font();
        setAndRedraw("Font");
    }
}

void KvButton::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The container shows no tooltip of its own over the control.
    if (!QWidget::toolTip().isEmpty()) QWidget::setToolTip(QString());
    // Hooks are bound to the window that held the button when they were attached; after a reparent
    // to another window they are attached again.
    if (window() != parentForm_) AttachHooks();
}

void KvButton::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    // While hidden, the widget's own tooltip is given the ToolTip text again; showEvent clears it
    // on the next show.
    if (QWidget::toolTip() != p_.ToolTip) QWidget::setToolTip(p_.ToolTip);
}

bool KvButton::event(QEvent* e)
{
    if (e->type() == QEvent::Shortcut) {
        const auto* se = static_cast<QShortcutEvent*>(e);
        // Only the shortcut grabbed in UpdateAccessKeys is handled here. The key is passed
        // upper-cased, or 0 when the caption now has none.
        if (se->shortcutId() == shortcutId_) {
            const QChar key = AccessKeyOf(p_.Caption);
            AccessKey(key.isNull() ? 0 : key.toUpper().unicode());
            return true;
        }
    }
    return QWidget::event(e);
}

void KvButton::UpdateAccessKeys()
{
    // At most one shortcut is held per button. With no access key the id stays 0, so a caption
    // whose key is 'o' grabs Alt+O and a caption without a key grabs nothing.
    if (shortcutId_ != 0) {
        releaseShortcut(shortcutId_);
        shortcutId_ = 0;
    }
    const QChar key = AccessKeyOf(p_.Caption);
    if (!key.isNull())
        shortcutId_ = grabShortcut(QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(key.toUpper().unicode()))));
}

void KvButton::AttachHooks()
{
    // Detaching first makes repeated calls from showEvent and afterLoad safe from double
    // registration.
    hooks_.SubclassDetachAll();
    parentForm_ = window();
    hooks_.SubclassAttach(this);
    (void)hooks_.AddMessages(this, QEvent::Leave, HookAfter);
    (void)hooks_.AddMessages(this, QEvent::ThemeChange, HookAfter);
    (void)hooks_.AddMessages(this, QEvent::StyleChange, HookAfter);
    // Palette changes are watched only under a themed style, where the bevel takes its colours
    // from the palette.
    if (IsThemed()) (void)hooks_.AddMessages(this, QEvent::PaletteChange, HookAfter);
    if (parentForm_ && parentForm_ != this) {
        hooks_.SubclassAttach(parentForm_);
        (void)hooks_.AddMessages(parentForm_, QEvent::WindowActivate, HookAfter);
        (void)hooks_.AddMessages(parentForm_, QEvent::WindowDeactivate, HookAfter);
        // The button starts out knowing whether its window is active, since no activation event
        // comes for the state the window is already in.
        f_.parentActive = parentForm_->isActiveWindow();
    }
}

void KvButton::Subclass_WndProc(HookCall& call)
{
    // Only the after-phase is handled, so the widget's own handling of each event has already run.
    if (call.before) return;
    const int type = call.event->type();
    if (call.window == this) {
        if (type == QEvent::Leave) {
            f_.mouseInside = false;
            if (f_.popupSet) {
                // The first Leave after a menu opens comes from the menu taking the pointer, not
                // from the user, so the button keeps its pressed face and the menu is marked
                // shown.
                if (f_.popupPending) {
                    f_.popupPending = false;
                    f_.popupShown = true;
                    return;
                }
                f_.popupShown = false;
            }
            // While Space holds the button down, moving the mouse away does not release it.
            if (f_.spaceDown) return;
            setState(StateNormal);
            Q_EMIT MouseLeave();
        } else {
            requestRedraw();  // theme, style or system colours changed
        }
        return;
    }
    if (type == QEvent::WindowActivate) {
        f_.parentActive = true;
        f_.state = StateNormal;
        requestRedraw();
    } else if (type == QEvent::WindowDeactivate) {
        // Losing activation cancels any mouse or Space press and focus, so no press survives into
        // another window.
        f_.mouseDown = f_.spaceDown = f_.hasFocus = f_.parentActive = false;
        f_.state = StateNormal;
        requestRedraw();
    }
}

void KvButton::setState(int s)
{
    // Repeated events with the same state do not cause repaints.
    if (f_.state != s) {
        f_.state = s;
        requestRedraw();
    }
}

bool KvButton::cursorOver() const
{
    const QPoint pos = mapFromGlobal(QCursor::pos());
    // Points outside a non-rectangular look's mask do not count as over the button.
    return rect().contains(pos) && (mask().isEmpty() || mask().contains(pos));
}

// ---- focus ----

void KvButton::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    f_.hasFocus = true;
    // Drawn at once: a keyboard user must see where Space and Enter will land,
    // not only after the next thing that happens to repaint the button.
    requestRedraw();
}

void KvButton::focusOutEvent(QFocusEvent* e)
{
    QWidget::focusOutEvent(e);
    f_.hasFocus = f_.mouseDown = f_.spaceDown = false;
    // The face goes back to hot only when the mouse is still over the button in an active window.
    f_.state = f_.parentActive && f_.mouseInside ? StateHot : StateNormal;
    requestRedraw();
    if (f_.displayAsDefault) requestRedraw();
}

// ---- mouse ----

void KvButton::mouseMoveEvent(QMouseEvent* e)
{
    if (p_.HandPointer) applyCursor();
    const QPoint pos = e->position().toPoint();
    // The same test as cursorOver, but using the event's position.
    f_.mouseInside = rect().contains(pos) && (mask().isEmpty() || mask().contains(pos));
    if (f_.mouseInside) {
        QPointer<KvButton> alive(this);
        // MouseEnter is emitted on every move inside, not only on entry; a handler may delete the
        // button, hence the guard.
        Q_EMIT MouseEnter();
        if (!alive) return;
    }
    if (f_.spaceDown) return;
    if (f_.mouseInside && !f_.mouseDown) {
        if (f_.state == StateHot) return;
        f_.state = StateHot;
        requestRedraw();
        // requestRedraw may have pressed a toggled button just above; the tooltip is shown only
        // when the face did not end up down.
        if (f_.state != StateDown) ShowToolTip();
        return;
    }
    // A press that drags outside shows normal, and the face goes down again on return.
    setState(f_.mouseInside ? StateDown : StateNormal);
}

void KvButton::mousePressEvent(QMouseEvent* e)
{
    if (p_.HandPointer) applyCursor();
    const QPointF pos = e->position();
    MouseDownHandling(ButtonNumber(e->button()), ShiftBits(e->modifiers()), float(pos.x()), float(pos.y()));
}

void KvButton::MouseDownHandling(int button, int shift, float x, float y)
{
    // Kept so that mouseDoubleClickEvent can replay this press.
    lastMouseButton_ = button;
    lastMouseShift_ = shift;
    lastMouseX_ = x;
    lastMouseY_ = y;
    // Right and middle presses do nothing more unless a menu is marked shown.
    if (button != 1 && !f_.popupShown) return;
    f_.hasFocus = true;
    f_.mouseDown = true;
    setFocus(Qt::MouseFocusReason);
    if (!f_.spaceDown) setState(StateDown);
    // With a menu attached the press opens the menu instead of emitting MouseDown, unless the menu
    // is already marked shown.
    if (!f_.popupSet)
        Q_EMIT MouseDown(button, shift, x, y);
    else if (!f_.popupShown)
        ShowDropDownMenu();
}

void KvButton::mouseReleaseEvent(QMouseEvent* e)
{
    if (p_.HandPointer) applyCursor();
    const int button = ButtonNumber(e->button());
    const int shift = ShiftBits(e->modifiers());
    const QPointF pos = e->position();
    // With a menu attached, a release only resets the face: no Click and no MouseUp.
    if (f_.popupSet) {
        f_.mouseDown = false;
        f_.popupShown = false;
        f_.state = StateNormal;
        requestRedraw();
        return;
    }
    QPointer<KvButton> alive(this);
    if (button == 1) {
        f_.mouseDown = false;
        // Strictly inside: a release on the left or top edge, or beyond the size, is no click.
        if (pos.x() > 0 && pos.x() < width() && pos.y() > 0 && pos.y() < height()) {
            if (p_.Mode == ModeToggle) {
                p_.Value = !p_.Value;
                requestRedraw();
            } else if (p_.Mode == ModeOption) {
                // Option mode clears the other option buttons in the same parent before this one
                // takes the value.
                ResetOptionGroup();
                p_.Value = true;
            }
            f_.state = StateNormal;
            requestRedraw();
            Q_EMIT Click();
            if (!alive) return;
        }
    }
    // Every release outside menu mode emits MouseUp, clicked or not, and for any button.
    Q_EMIT MouseUp(button, shift, float(pos.x()), float(pos.y()));
}

void KvButton::mouseDoubleClickEvent(QMouseEvent*)
{
    // The preceding press stored its button; a double click with any other button is ignored.
    if (lastMouseButton_ != 1) return;
    // The press of the double click already holds the mouse until its release.
    f_.state = StateDown;
    requestRedraw();
    QPointer<KvButton> alive(this);
    MouseDownHandling(lastMouseButton_, lastMouseShift_, lastMouseX_, lastMouseY_);
    if (!alive) return;
    if (!f_.popupSet)
        Q_EMIT DblClick();
    else if (!f_.popupShown)
        ShowDropDownMenu();
}

// ---- keyboard ----

void KvButton::keyPressEvent(QKeyEvent* e)
{
    const int code = KeyCode(e);
    const int shift = ShiftBits(e->modifiers());
    QPointer<KvButton> alive(this);
    // Escape and access keys that no shortcut took belong to the window.
    e->setAccepted(code == 13 || !IsFocusOrDialogKey(*e));
    if (code == 13) {
        // Enter clicks on the press, with no pressed face and no toggling.
        Q_EMIT Click();
        if (!alive) return;
    } else if (code == 32) {
        if (shift & 4) return;  // Alt+Space belongs to the window menu: no KeyDown either
        // A held Space repeats its press: only the first one presses the button.
        if (!e->isAutoRepeat()) {
            if (!f_.mouseDown) {
                f_.spaceDown = true;
                if (p_.Mode == ModeToggle) {
                    p_.Value = !p_.Value;
                } else if (p_.Mode == ModeOption) {
                    ResetOptionGroup();
                    p_.Value = true;
                }
                f_.state = StateDown;
                requestRedraw();
            } else {
                setState(f_.mouseInside ? StateDown : StateNormal);
            }
            // The grab makes the Space release come here even if the mouse moves onto another
            // widget.
            if (isVisible() && QWidget::mouseGrabber() != this) grabMouse();
        }
    } else if (code == 37 || code == 38) {
        focusNextPrevChild(false);
    } else if (code == 39 || code == 40) {
        focusNextPrevChild(true);
    } else if (f_.spaceDown) {
        f_.spaceDown = false;
        f_.state = StateNormal;
        if (QWidget::mouseGrabber() == this) releaseMouse();
        requestRedraw();
    }
    if (!alive) return;
    Q_EMIT KeyDown(code, shift);
    if (!alive) return;
    const QString text = e->text();
    // KeyPress carries only characters below 0x100; Alt+Space already returned above.
    if (!text.isEmpty() && text.at(0).unicode() < 0x100 && !(code == 32 && (shift & 4)))
        Q_EMIT KeyPress(text.at(0).unicode());
}

void KvButton::keyReleaseEvent(QKeyEvent* e)
{
    // Only a real Space release is handled; every other release goes on to the parent.
    if (KeyCode(e) != 32 || e->isAutoRepeat()) {
        e->ignore();
        return;
    }
    e->accept();
    const int shift = ShiftBits(e->modifiers());
    if (QWidget::mouseGrabber() == this) releaseMouse();
    QPointer<KvButton> alive(this);
    // When the mouse is also held down inside the button, the mouse release decides the click, so
    // Space only reports KeyUp.
    if (f_.mouseInside && f_.mouseDown) {
        setState(StateDown);
        Q_EMIT KeyUp(32, shift);
        if (!alive) return;
        f_.spaceDown = f_.mouseDown = false;
        return;
    }
    setState(f_.mouseInside ? StateHot : StateNormal);
    // A click needs Space pressed alone and not cancelled by another key in between.
    if (!f_.mouseDown && f_.spaceDown) {
        f_.spaceDown = false;  // settled before the host runs, which may close the window
        Q_EMIT Click();
        if (!alive) return;
    }
    Q_EMIT KeyUp(32, shift);
    if (!alive) return;
    f_.spaceDown = f_.mouseDown = false;
}

void KvButton::AccessKey(int keyAscii)
{
    if (!p_.Enabled || !isEnabled()) return;
    if (f_.spaceDown) {
        f_.spaceDown = false;
        f_.mouseDown = false;
    }
    // Enter and Escape click push buttons but leave toggle and option buttons unchanged.
    const bool enterOrEscape = keyAscii == 27 || keyAscii == 13;
    if (p_.Mode == ModeToggle) {
        if (enterOrEscape) return;
        p_.Value = !p_.Value;
        if (!p_.Value) f_.state = StateNormal;
        requestRedraw();
    } else if (p_.Mode == ModeOption) {
        if (enterOrEscape) return;
        ResetOptionGroup();
        p_.Value = true;
        requestRedraw();
    }
    // Painted now, not at the next paint, so the new face is on the screen before the Click
    // handler runs.
    repaint();
    Q_EMIT Click();
}

void KvButton::ResetOptionGroup()
{
    QWidget* container = parentWidget();
    if (!container) return;
    // The group is the direct KvButton children of the same parent that are in option mode.
    for (KvButton* other : container->findChildren<KvButton*>(Qt::FindDirectChildrenOnly))
        if (other != this && other->Mode() == ModeOption) other->setValue(false);
}

// ---- tooltip and drop-down ----

void KvButton::ShowToolTip()
{
    if (!p_.Enabled || f_.popupShown || f_.state == StateDown) return;
    // Each show builds a new tooltip window with the current look and deletes the old one.
    if (toolTip_) delete toolTip_.data();
    ToolTipLook look;
    look.text = p_.ToolTip;
    look.title = p_.TooltipTitle;
    look.icon = p_.ToolTipIcon;
    look.balloon = p_.ToolTipType == TipBalloon;
    look.rightToLeft = p_.RightToLeft;
    // A stored colour of 0 means the tooltip keeps its own default background.
    if (p_.TooltipBackColor != 0) {
        look.hasBackground = true;
        look.background = TranslateColor(p_.TooltipBackColor).toQRgb();
    }
    toolTip_ = new KvToolTip(look, this);
}

QWidget* KvButton::toolTipWindow() const { return toolTip_.data(); }

void KvButton::SetPopupMenu(QMenu* menu, int align, int flags, QAction* defaultItem)
{
    // A null menu is ignored, and any menu set earlier stays attached.
    if (!menu) return;
    dropDownMenu_ = menu;
    dropDownAlign_ = align;
    dropDownFlags_ = flags;
    dropDownDefault_ = defaultItem;
    f_.popupSet = true;
}

void KvButton::UnsetPopupMenu()
{
    dropDownMenu_ = nullptr;
    dropDownDefault_ = nullptr;
    f_.popupSet = false;
    f_.popupShown = false;
}

void KvButton::ShowDropDownMenu()
{
    f_.popupPending = true;
    const int W = width(), H = height();
    int x = 0, y = 0;
    // The alignment chooses the anchor corner and the flags: bit 8 moves the menu left by its
    // width and bit 32 moves it up by its height. On an 80×24 button, 7 puts the menu's top-left
    // at the button's bottom-right (80, 24); 4 sets flags to 40, so the menu's bottom-right meets
    // the button's top-left. Values outside 0 to 7 show nothing.
    switch (dropDownAlign_) {
    case 0:
        y = H;
        break;
    case 1:
        dropDownFlags_ = 32;
        break;
    case 2:
        dropDownFlags_ += 8;
        break;
    case 3:
        x = W;
        break;
    case 4:
        dropDownFlags_ = 40;
        break;
    case 5:
        dropDownFlags_ += 8;
        y = H;
        break;
    case 6:
        dropDownFlags_ = 32;
        x = W;
        break;
    case 7:
        x = W;
        y = H;
        break;
    default:
        f_.popupPending = false;
        return;
    }
    if (!dropDownMenu_) {
        f_.popupPending = false;
        return;
    }
    QMenu* menu = dropDownMenu_;
    if (dropDownDefault_) menu->setDefaultAction(dropDownDefault_);
    QPoint at = mapToGlobal(QPoint(x, y));
    const QSize size = menu->sizeHint();
    if (dropDownFlags_ & 8) at.rx() -= size.width();
    if (dropDownFlags_ & 32) at.ry() -= size.height();
    QPointer<KvButton> alive(this);
    // exec blocks until the menu closes, and the button may be deleted meanwhile by an action,
    // hence the guard.
    menu->exec(at);
    if (!alive) return;
    // When the pointer is over the button after the menu closes, the menu stays marked shown, so
    // the press that closed it does not open it again; the release clears the mark.
    if (cursorOver()) {
        f_.popupShown = true;
    } else {
        f_.mouseDown = f_.mouseInside = f_.spaceDown = false;
        f_.state = StateNormal;
        f_.popupShown = f_.popupPending = false;
        requestRedraw();
    }
}

// ---- methods ----

void KvButton::click()
{
    // Emits Click only: no state, value or option group changes, unlike a real click.
    if (isEnabled()) Q_EMIT Click();
}

// The address goes to the shell opener with no further arguments.
void KvButton::OpenWebsite(const QString& address) { Ui().OpenInShell(address, {}); }

void KvButton::About()
{
    Msg(QStringLiteral("KVButton v 1.02\n\nThe owner-drawn push button of Larkvane: fourteen looks, pictures, "
                       "its own tooltip and a drop-down menu."),
        MsgIcon::Information, QStringLiteral("About"), MsgButtons::Ok, this);
}

}  // namespace lv
