/*
 * Turns mouse events on two painted surfaces into the toolbar's hover state, redraws and signals.
 * Each SurfaceWindow shows one Surface's back buffer and forwards its mouse to the control, which
 * hit-tests, updates `model_.Button_Index` and raises the matching signal. Event hooks on the
 * surfaces, the control and its ancestors drive MouseEnter and MouseLeave, a short timer that
 * decides when a tooltip appears, and the hiding of the chevron popup. `picDraw_` names the
 * surface that DrawToolbar paints and the only one whose presses and clicks count. Property puts
 * and methods run through `call`, which stores a ToolbarError as ErrorNumber and ErrorDescription
 * instead of letting it escape.
 */
#include "toolbar/OvToolBar.h"

#include "toolbar/ToolbarEffects.h"
#include "toolbar/ToolbarLayout.h"
#include "toolbar/ToolbarToolTip.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>

#include <cmath>

namespace lv::toolbar {

namespace {

// The mouse buttons and keys as the control's events report them.
short ButtonBits(Qt::MouseButtons b)
{
    // Left is 1, right 2 and middle 4, so left and right held together give 3; other buttons are
    // dropped.
    return short((b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0));
}

short ShiftBits(Qt::KeyboardModifiers m)
{
    // Shift is 1, Control 2 and Alt 4, so Control+Shift gives 3; other modifiers are dropped.
    return short((m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0));
}

// The value a move over the popup carries in its Button argument.
constexpr int kPopupMove = 999;

}  // namespace

// --- Surfaces ---

SurfaceWindow::SurfaceWindow(OvToolBar* control, Surface* surface, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), control_(control), surface_(surface)
{
    // Hover needs move events while no button is held.
    setMouseTracking(true);
    // paintEvent fills every pixel it is asked for from the buffer, so Qt need not erase the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
}

void SurfaceWindow::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    // Copies only the damaged rectangle, to the same place; the buffer is kept at the window's
    // size by Layout and DrawToolbar.
    p.drawImage(e->rect().topLeft(), surface_->buffer, e->rect());
}

void SurfaceWindow::mouseMoveEvent(QMouseEvent* e)
{
    // A move over the popup carries kPopupMove in place of button bits; SurfaceMouseMove uses it
    // to choose the popup's hit test, and the MouseMove signal then reports it as Button.
    const short button = surface_->isChevron ? short(kPopupMove) : ButtonBits(e->buttons());
    control_->SurfaceMouseMove(this, button, ShiftBits(e->modifiers()), e->position().x(), e->position().y());
}

void SurfaceWindow::mousePressEvent(QMouseEvent* e)
{
    pressedHere_ = true;
    afterDoubleClick_ = false;
    control_->SurfaceMouseDown(this, ButtonBits(e->button()), ShiftBits(e->modifiers()), e->position().x(),
                               e->position().y());
}

void SurfaceWindow::mouseReleaseEvent(QMouseEvent* e)
{
    // SurfaceMouseUp raises MouseUp, whose handler may destroy this window, so the later click
    // needs a guard.
    QPointer<SurfaceWindow> self(this);
    // A click needs a press on this window that was not the second press of a double click, and a
    // release inside it: pressing, dragging out and releasing gives none.
    const bool click = pressedHere_ && !afterDoubleClick_ && rect().contains(e->position().toPoint());
    pressedHere_ = false;
    afterDoubleClick_ = false;
    control_->SurfaceMouseUp(this, ButtonBits(e->button()), ShiftBits(e->modifiers()), e->position().x(),
                             e->position().y());
    // The platform reports the click after the release.
    if (self && click) control_->SurfaceClick(this);
}

void SurfaceWindow::mouseDoubleClickEvent(QMouseEvent*)
{
    pressedHere_ = true;
    // The release that follows a double click must not also report a click.
    afterDoubleClick_ = true;
    control_->SurfaceDblClick(this);
}

// --- The control ---

OvToolBar::OvToolBar(QWidget* parent, bool runMode, const QFont& ambientFont)
    : QWidget(parent), model_(this), runMode_(runMode), ambientFont_(ambientFont)
{
    // The model needs both values before InitProperties or ReadProperties runs.
    model_.runMode = runMode;
    model_.Font = ambientFont;
    picMain_ = new SurfaceWindow(this, &main_, this, {});
    picMain_->setObjectName(QStringLiteral("picMain"));
    // The strip covers the whole control; Layout sets this geometry again after each size change.
    picMain_->setGeometry(rect());
}

OvToolBar::~OvToolBar()
{
    // The hooks go first, so no stub calls into a half-destroyed control.
    hooks_.reset();
    DestroyToolTip();
    // The model must not call Layout or Redraw on a control being destroyed.
    model_.setHooks(nullptr);
    // The popup is top-level with no parent, so Qt does not delete it with the control; picMain_
    // goes with the control as its child.
    delete picChevron_;
}

template <typename F>
void OvToolBar::call(F&& f)
{
    // The error state is cleared first, so ErrorNumber reads 0 after any call that does not throw.
    errorNumber_ = 0;
    errorDescription_.clear();
    try {
        f();
    } catch (const ToolbarError& e) {
        // Changes f made before throwing stay; exceptions other than ToolbarError pass on to the
        // caller.
        errorNumber_ = e.number();
        errorDescription_ = e.description();
    }
}

void OvToolBar::InitProperties()
{
    model_.InitProperties(ambientFont_);
    // At design time no popup is made and the mouse is not followed.
    if (!runMode_) return;
    model_.Button_Index = -1;
    CreateChevronPopup();
    StartMouseTracking();
}

void OvToolBar::ReadProperties(const OvPropertyBag& bag)
{
    model_.ReadProperties(bag, ambientFont_);
    // If the model throws, nothing below runs. StartMouseTracking returns at design time by
    // itself, and the layout comes last so it sees the loaded values.
    if (runMode_) CreateChevronPopup();
    StartMouseTracking();
    Layout();
}

void OvToolBar::WriteProperties(OvPropertyBag& bag) const { model_.WriteProperties(bag, ambientFont_); }

void OvToolBar::CreateChevronPopup()
{
    // Both InitProperties and ReadProperties call this; the popup is made once.
    if (picChevron_) return;
    chevron_.isChevron = true;
    // A borderless tool window of its own, floating over the screen, hidden
    // until the chevron button opens it.
    picChevron_ =
        new SurfaceWindow(this, &chevron_, nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    picChevron_->setObjectName(QStringLiteral("picChevron"));
    picChevron_->setAttribute(Qt::WA_ShowWithoutActivating);
    picChevron_->hide();
}

void OvToolBar::StartMouseTracking()
{
    // A non-null hooks_ means the hooks are installed, so this runs once, and only in run mode.
    if (!runMode_ || hooks_) return;
    // Every hooked event, whatever its window, lands in zSubclass_Proc.
    hooks_ = std::make_unique<EventHooks>([this](HookCall& c) { zSubclass_Proc(c); });
    if (picChevron_) {
        hooks_->SubclassAttach(picChevron_);
        hooks_->AddMessages(picChevron_, QEvent::MouseMove, HookAfter);
        hooks_->AddMessages(picChevron_, QEvent::Leave, HookAfter);
    }
    hooks_->SubclassAttach(picMain_);
    hooks_->AddMessages(picMain_, QEvent::MouseMove, HookAfter);
    hooks_->AddMessages(picMain_, QEvent::Leave, HookAfter);
    hooks_->AddMessages(picMain_, QEvent::FocusOut, HookAfter);
    hooks_->SubclassAttach(this);
    // Timer events on the control count down the tooltip delay started by mouse moves.
    hooks_->AddMessages(this, QEvent::Timer, HookAfter);
    // The container: the control's parent and every widget above it up to
    // the window, each once, so the popup never stays behind when the control
    // moves on the screen (the parent may be the window itself).
    for (QWidget* c = parentWidget(); c; c = c->isWindow() ? nullptr : c->parentWidget()) {
        hooks_->SubclassAttach(c);
        hooks_->AddMessages(c, QEvent::Resize, HookAfter);
        hooks_->AddMessages(c, QEvent::Move, HookAfter);
    }
}

void OvToolBar::zSubclass_Proc(HookCall& c)
{
    const QEvent::Type type = c.event->type();
    QObject* w = c.window;
    if (w == this) {
        if (type != QEvent::Timer) return;
        // The fifth timer event after the last move ends the countdown: the timer stops and, if
        // the mouse is still inside, the hovered button's tooltip is shown.
        if (++timerTicks_ == 5) {
            if (timerId_) killTimer(timerId_);
            timerId_ = 0;
            if (model_.MouseInside) ShowButtonToolTip();
        }
        return;
    }
    const bool surface = w == picMain_ || (picChevron_ && w == picChevron_);
    if (!surface) {
        // An ancestor that moved or resized hides the popup, since its position was computed from
        // the control's place on screen.
        if (type == QEvent::Move || type == QEvent::Resize) HideChevronPopup();
        return;
    }
    if (type == QEvent::FocusOut) {
        // Focus that goes to the popup itself does not close it.
        if (w == picMain_ && !(picChevron_ && QApplication::activeWindow() == picChevron_)) HideChevronPopup();
    } else if (type == QEvent::MouseMove) {
        const QPoint at = static_cast<QMouseEvent*>(c.event)->position().toPoint();
        // Masking to 16 bits makes -1 read as 65535; a move event at the same point as the last
        // one changes nothing, so the countdown is not restarted.
        const int x = at.x() & 0xFFFF;  // the low and high words, both unsigned
        const int y = at.y() & 0xFFFF;
        if (x == lastMouseX_ && y == lastMouseY_) return;
        lastMouseX_ = x;
        lastMouseY_ = y;
        if (timerId_) killTimer(timerId_);
        // Each real move restarts the countdown, so a tooltip comes only once the mouse rests.
        timerId_ = startTimer(1);
        timerTicks_ = 0;
        // The first move inside asks this surface for its leave, and MouseEnter is raised once.
        if (!model_.MouseInside) {
            model_.MouseInside = true;
            RequestMouseLeave(w);
            Q_EMIT MouseEnter();
        }
        DestroyToolTip();
    } else if (type == QEvent::Leave) {
        // Only a surface that asked to be told reports the mouse leaving.
        if (!leaveRequested_.remove(w)) return;
        // Leaving clears hover and press and redraws everything, so no highlight remains.
        model_.MouseInside = false;
        model_.ButtonIsDown = false;
        model_.Button_Index = -1;
        DestroyToolTip();
        DrawToolbar();
        Q_EMIT MouseLeave();
    }
}

// Each surface in this set reports its next Leave once; the entry is removed when that leave
// arrives.
void OvToolBar::RequestMouseLeave(QObject* window) { leaveRequested_.insert(window); }

void OvToolBar::SurfaceMouseMove(SurfaceWindow* s, int button, int shift, double xf, double yf)
{
    // At design time Button_Index is the designer's selection, not the mouse's.
    if (!runMode_) return;
    // The old index is kept so its cell can be redrawn without the highlight.
    const int before = model_.Button_Index;
    const int x = RoundEven(xf);
    const int y = RoundEven(yf);
    try {
        int item = -1;
        bool chevronButton = false;
        // The popup's hit test gives a 1-based slot into ChevronItems, so slot 2 maps to
        // ChevronItems[1]; a slot out of range throws Subscript, which is caught below and leaves
        // Button_Index as it was.
        if (button == kPopupMove) {
            picDraw_ = &chevron_;
            const int slot = HitTest(model_, x, y, true);
            if (slot < 1 || slot > model_.ChevronItems.size()) throw ToolbarError::Subscript();
            item = model_.ChevronItems.at(slot - 1);
        } else {
            picDraw_ = &main_;
            // The chevron button sits in the rightmost kChevronReserve pixels of the bottom row,
            // ButtonsHeight high, and is shown only when some items overflow; it stands as item 0.
            if (!model_.ChevronItems.isEmpty() && xf > width() - kChevronReserve &&
                yf > height() - model_.ButtonsHeight) {
                item = 0;
                chevronButton = true;
            } else {
                item = HitTest(model_, x, y, false);
            }
        }
        if (!chevronButton) {
            // Checked before the division below; the throw leaves Button_Index unchanged.
            if (model_.ButtonsWidth == 0) throw ToolbarError::DivisionByZero();
            // With ButtonsWidth 30 and ButtonsPerRow 4, xf 125 gives floor(4.16) = 4, which is not
            // below 4, so the point is off the buttons.
            const bool off = int(std::floor(xf / model_.ButtonsWidth)) >= model_.ButtonsPerRow || item < 1 ||
                             item > model_.Button_Count;
            // Disabled items, items that are not TYP_Button, and strip items that live in the
            // popup are not hovered.
            if (off || !model_.button(item).Enabled || model_.button(item).Type != TYP_Button ||
                (picDraw_ == &main_ && model_.button(item).InChevron))
                item = -1;
        }
        // Only a change redraws the old and new cells; Hover is raised for a real button, never
        // for the chevron button (0).
        if (item != model_.Button_Index) {
            model_.Button_Index = item;
            RedrawItems(before, item);
            if (model_.Button_Index >= 1) {
                // Moving onto a strip button closes an open popup.
                if (picDraw_ == &main_ && !model_.button(item).InChevron && picChevron_ && picChevron_->isVisible())
                    HideChevronPopup();
                Q_EMIT Hover(model_.Button_Index);
            }
        }
    } catch (const ToolbarError&) {
        // A popup point without a button, or a row length of 0: nothing changes.
    }
    Q_UNUSED(s);
    // MouseMove is raised on every move over a button, even the same one, and after a caught error
    // with the index kept.
    if (model_.Button_Index >= 1)
        Q_EMIT MouseMove(model_.Button_Index, short(button), short(shift), float(xf), float(yf));
}

void OvToolBar::SurfaceMouseDown(SurfaceWindow* s, int button, int shift, double x, double y)
{
    // Only the surface being drawn reacts, and a press off every button (-1) is ignored; the
    // chevron button (0) is drawn pressed but raises no event.
    if (!runMode_ || !isCurrent(s) || model_.Button_Index == -1) return;
    model_.ButtonIsDown = true;
    RedrawItems(model_.Button_Index, model_.Button_Index);
    if (model_.Button_Index >= 1)
        Q_EMIT MouseDown(model_.Button_Index, short(button), short(shift), float(x), float(y));
}

void OvToolBar::SurfaceMouseUp(SurfaceWindow* s, int button, int shift, double x, double y)
{
    if (!runMode_ || !isCurrent(s)) return;
    // Cleared before the -1 check, so a release off every button still ends the pressed state.
    model_.ButtonIsDown = false;
    if (model_.Button_Index == -1) return;
    RedrawItems(model_.Button_Index, model_.Button_Index);
    if (model_.Button_Index >= 1) Q_EMIT MouseUp(model_.Button_Index, short(button), short(shift), float(x), float(y));
}

void OvToolBar::SurfaceClick(SurfaceWindow* s)
{
    if (!runMode_ || !isCurrent(s)) return;
    if (model_.Button_Index >= 1) Q_EMIT Click(model_.Button_Index);
}

void OvToolBar::SurfaceDblClick(SurfaceWindow* s)
{
    if (!runMode_ || !isCurrent(s)) return;
    // The double click shows the pressed state with a full redraw.
    model_.ButtonIsDown = true;
    DrawToolbar();
    if (model_.Button_Index >= 1) Q_EMIT DblClick(model_.Button_Index);
}

void OvToolBar::ShowChevronPopup()
{
    if (!picChevron_) return;
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    const QSize size = model_.ChevronSize;
    // Right edges line up, one pixel below the control: a control at screen (100,50), 300 by 30,
    // with a 120 by 80 popup puts it at (280,81).
    picChevron_->setGeometry(origin.x() + width() - size.width(), origin.y() + height() + 1, size.width(),
                             size.height());
    // From here the popup is the surface drawn and the only one taking presses, until a move over
    // the strip sets picDraw_ back.
    picDraw_ = &chevron_;
    DrawToolbar();
    picChevron_->show();
    picChevron_->raise();
}

void OvToolBar::HideChevronPopup()
{
    if (picChevron_ && picChevron_->isVisible()) picChevron_->hide();
}

void OvToolBar::ShowButtonToolTip()
{
    DestroyToolTip();
    // No valid hovered button, or an empty tooltip text, shows nothing.
    if (model_.Button_Index < 1 || model_.Button_Index > model_.Button_Count) return;
    const ButtonInfo& b = model_.button(model_.Button_Index);
    if (b.ToolTip.isEmpty()) return;
    ToolTipContent c;
    // Every style other than Tip_Normal is shown as a balloon.
    c.style = model_.TooTipStyle == Tip_Normal ? Tip_Normal : Tip_Balloon;
    c.icon = b.ToolTipIcon;
    c.title = b.Caption;
    c.text = b.ToolTip;
    c.back = TranslateOleColor(model_.ToolTipBackCol);
    c.fore = TranslateOleColor(model_.ToolTipForeCol);
    c.font = model_.Font;
    // The tip belongs to the surface being drawn.
    QWidget* owner = picDraw_ == &chevron_ && picChevron_ ? static_cast<QWidget*>(picChevron_) : picMain_;
    toolTip_ = new ToolTipWindow(c, owner);
    // The tip appears by the platform's own rules: after its usual delay, at
    // the mouse, and goes again after a while.
    QPointer<ToolTipWindow> tip = toolTip_;
    const int delay = QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay);
    // The tip is the timers' context, so a tip deleted early (by a move or by leaving) cancels
    // both.
    QTimer::singleShot(delay, tip, [tip] {
        if (tip) tip->showAt(QCursor::pos() + QPoint(0, 20));
    });
    // The tip hides ten seconds after it appeared.
    QTimer::singleShot(delay + 10000, tip, [tip] {
        if (tip) tip->hide();
    });
}

void OvToolBar::DestroyToolTip()
{
    // The QPointer is already null when the tip was destroyed elsewhere, so nothing is deleted
    // twice.
    if (toolTip_) delete toolTip_.data();
    toolTip_ = nullptr;
}

// --- Layout and drawing ---

void OvToolBar::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Layout's own resize fires this event again; inLayout_ stops that from running Layout a
    // second time.
    if (!inLayout_) Layout();
}

void OvToolBar::Layout()
{
    const LayoutOutcome out = RunLayout(model_, width());
    // The control takes a new height only when the layout asks for one that differs from the
    // present height.
    if (out.heightSet && out.height != height()) {
        inLayout_ = true;
        resize(width(), out.height);
        inLayout_ = false;
    }
    picMain_->setGeometry(0, 0, width(), height());
    // Back buffers follow their windows' sizes, so paintEvent never reads past them.
    main_.resize(size());
    if (picChevron_ && model_.ChevronSize.isValid()) {
        picChevron_->resize(model_.ChevronSize);
        chevron_.resize(model_.ChevronSize);
    }
    DrawToolbar();
}

void OvToolBar::Redraw() { DrawToolbar(); }

void OvToolBar::PropertyChanged(const QString&) {}

void OvToolBar::DrawToolbar()
{
    Surface& s = *picDraw_;
    QWidget* window = picDraw_ == &chevron_ ? static_cast<QWidget*>(picChevron_) : picMain_;
    if (&s == &main_)
        s.resize(size());
    else
        s.resize(model_.ChevronSize);
    // A partial repaint needs a RedrawItems request and a cached background; the flag is cleared
    // so the next call repaints fully.
    const bool partial = partial_ && model_.BackgroundCached;
    const QRegion region = pendingRegion_;
    partial_ = false;
    // The whole surface is painted even for a partial repaint; only the window's update is limited
    // to the region.
    ToolbarPainter painter(model_, size(), [this] { ShowChevronPopup(); });
    painter.DrawToolbar(s);
    // Tests read this through lastRepaint().
    lastRepaint_ = partial ? region : QRegion(s.buffer.rect());
    if (window) {
        if (partial)
            window->update(region);
        else
            window->update();
    }
}

void OvToolBar::RedrawItems(int before, int after)
{
    // This painter is used only to find cell rectangles.
    const ToolbarPainter cells(model_, size());
    QRegion region;
    for (const int n : {before, after}) {
        // Indices below 0 or beyond Button_Count, such as -1 for no button, add nothing; 0, the
        // chevron button, is kept.
        if (n < 0 || n > model_.Button_Count) continue;
        const bool inPopup = n >= 1 && model_.button(n).InChevron;
        // A cell of the other surface is skipped; with before 3 and after 5, both on the strip,
        // the region is the union of their two grown cells.
        if (inPopup != (picDraw_ == &chevron_) && n != 0) continue;
        region += cells.CellRect(n).adjusted(-1, -1, 1, 1);
    }
    pendingRegion_ = region;
    partial_ = true;
    DrawToolbar();
}

// --- Properties ---

QImage OvToolBar::ButtonIcon() const
{
    const PictureRef p = model_.getButtonIcon();
    // A missing picture reads as a null image.
    return p ? p->image : QImage();
}

void OvToolBar::setAppearance(int v)
{
    // Every put below goes through call, so a rejected value shows up in ErrorNumber instead of
    // throwing.
    call([&] { model_.putAppearance(v); });
}
void OvToolBar::setBackColor(uint v)
{
    call([&] { model_.putBackColor(v); });
}
void OvToolBar::setBorderStyle(int v)
{
    call([&] { model_.putBorderStyle(v); });
}
void OvToolBar::setEnabledProperty(bool v)
{
    call([&] { model_.putEnabled(v); });
}
void OvToolBar::setFontProperty(const QFont& v)
{
    call([&] { model_.putFont(v); });
}
void OvToolBar::setForeColor(uint v)
{
    call([&] { model_.putForeColor(v); });
}
void OvToolBar::setButtonsPerRow_Chev(int v)
{
    call([&] { model_.putButtonsPerRow_Chev(v); });
}
void OvToolBar::setShowChevron(bool v)
{
    call([&] { model_.putShowChevron(v); });
}
void OvToolBar::setButtonIcon(const QImage& v)
{
    // A null image clears the icon.
    call([&] { model_.putButtonIcon(v.isNull() ? nullptr : MakePicture(v)); });
}
void OvToolBar::setButtonsHeight(int v)
{
    call([&] { model_.putButtonsHeight(v); });
}
void OvToolBar::setButtonsPerRow(int v)
{
    call([&] { model_.putButtonsPerRow(v); });
}
void OvToolBar::setButtonsWidth(int v)
{
    call([&] { model_.putButtonsWidth(v); });
}
void OvToolBar::setButtonCaption(const QString& v)
{
    call([&] { model_.putButtonCaption(v); });
}
void OvToolBar::setButton_Type(int v)
{
    call([&] { model_.putButton_Type(v); });
}
void OvToolBar::setButtonsSeperatorWidth(int v)
{
    call([&] { model_.putButtonsSeperatorWidth(v); });
}
void OvToolBar::setBackGround(const QImage& v)
{
    call([&] { model_.putBackGround(v.isNull() ? nullptr : MakePicture(v)); });
}
void OvToolBar::setButton_Count(int v)
{
    call([&] { model_.putButton_Count(v); });
}
void OvToolBar::setButton_Index(int v)
{
    call([&] { model_.putButton_Index(v); });
}
void OvToolBar::setHoverColor(uint v)
{
    call([&] { model_.putHoverColor(v); });
}
void OvToolBar::setButtonToolTip(const QString& v)
{
    call([&] { model_.putButtonToolTip(v); });
}
void OvToolBar::setToolTipBackCol(uint v)
{
    call([&] { model_.putToolTipBackCol(v); });
}
void OvToolBar::setToolTipForeCol(uint v)
{
    call([&] { model_.putToolTipForeCol(v); });
}
void OvToolBar::setTooTipStyle(int v)
{
    call([&] { model_.putTooTipStyle(v); });
}
void OvToolBar::setButtonToolTipIcon(int v)
{
    call([&] { model_.putButtonToolTipIcon(v); });
}
void OvToolBar::setBackGradient(int v)
{
    call([&] { model_.putBackGradient(v); });
}
void OvToolBar::setBackGradientCol(uint v)
{
    call([&] { model_.putBackGradientCol(v); });
}
void OvToolBar::setButtonsMode(int v)
{
    call([&] { model_.putButtonsMode(v); });
}
void OvToolBar::setButtonEnabled(bool v)
{
    call([&] { model_.putButtonEnabled(v); });
}
void OvToolBar::setButtonPressed(bool v)
{
    call([&] { model_.putButtonPressed(v); });
}
void OvToolBar::setButtonIconAllignment(int v)
{
    call([&] { model_.putButtonIconAllignment(v); });
}
void OvToolBar::setShowSeperator(bool v)
{
    call([&] { model_.putShowSeperator(v); });
}
void OvToolBar::setButtonsBackColor(uint v)
{
    call([&] { model_.putButtonsBackColor(v); });
}
void OvToolBar::setButtonsGradientCol(uint v)
{
    call([&] { model_.putButtonsGradientCol(v); });
}
void OvToolBar::setButtonsGradient(int v)
{
    call([&] { model_.putButtonsGradient(v); });
}
void OvToolBar::setButtonRemove(int v)
{
    call([&] { model_.putButtonRemove(v); });
}
void OvToolBar::setButtonMoveTo(int v)
{
    call([&] { model_.putButtonMoveTo(v); });
}
void OvToolBar::setButtonInsertTo(int v)
{
    call([&] { model_.putButtonInsertTo(v); });
}

QVariant OvToolBar::GetButtonValue(int ButtonIndex, int PropertyID)
{
    QVariant v;
    // On error v stays an invalid QVariant and ErrorNumber tells why.
    call([&] { v = model_.GetButtonValue(ButtonIndex, PropertyID); });
    return v;
}

void OvToolBar::SetButtonValue(int ButtonIndex, int PropertyID, const QVariant& NewValue)
{
    call([&] { model_.SetButtonValue(ButtonIndex, PropertyID, NewValue); });
}

void OvToolBar::RemoveButton(int ButtonIndex)
{
    call([&] { model_.RemoveButton(ButtonIndex); });
}
void OvToolBar::InsertButtonTo(int ButtonIndex, int NewIndex)
{
    call([&] { model_.InsertButtonTo(ButtonIndex, NewIndex); });
}
void OvToolBar::MoveButtonTo(int ButtonIndex, int NewIndex)
{
    call([&] { model_.MoveButtonTo(ButtonIndex, NewIndex); });
}

bool OvToolBar::PaintGrayScale(QPainter* lHDC, const QImage& hPicture, int lLeft, int lTop, int lWidth, int lHeight)
{
    // A null painter, or one not painting, draws nothing and returns false.
    if (!lHDC || !lHDC->isActive()) return false;
    return toolbar::PaintGrayScale(*lHDC, MakePicture(hPicture), lLeft, lTop, lWidth, lHeight);
}

}  // namespace lv::toolbar
