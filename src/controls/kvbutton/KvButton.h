// KvButton: the owner-drawn push button of every window. It paints itself with
// one of fourteen looks (KvPainter), turns mouse and keyboard input into its
// events, shows a tooltip of its own and can open an attached drop-down menu.
#pragma once

#include "controls/kvbutton/KvModel.h"
#include "controls/kvbutton/KvPainter.h"
#include "platform/EventHooks.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <optional>

class QMenu;
class QAction;

namespace lv {

class KvToolTip;

// Whether the desktop draws push buttons in a theme of its own (style 13). On
// Linux: a real display (not the offscreen or minimal platform) whose widget
// style is not Qt's classic unthemed "Windows" look.
bool DesktopThemed(const QString& platformName, const QString& styleName);

// The cursor of a stored MousePointer number (1 to 15); nothing for 0 (the
// default pointer), 99 (the custom icon) and unknown numbers.
std::optional<Qt::CursorShape> PointerShape(int mousePointer);

class KvButton : public QWidget {
    Q_OBJECT
public:
    // A button as the program's windows place theirs: the caption, ButtonStyle 2,
    // BackColor 0x00E7EBEC and no caption effects (their stored properties).
    KvButton(const QString& caption, QWidget* parent = nullptr);
    explicit KvButton(QWidget* parent = nullptr);
    // An instance loaded from its window's stored properties (an empty bag gives
    // every property its read default).
    explicit KvButton(const kv::PropertyBag& stored, QWidget* parent = nullptr);
    ~KvButton() override;

    // A freshly placed instance (as a designer places one, named by the container).
    static KvButton* NewInstance(const QString& name, QWidget* parent);
    // Draws the desktop's push-button bevel of a theme state into `image`;
    // `widget` lends its palette and style (none: the application's).
    static void DrawThemeBevel(QImage& image, const QRect& rc, int state, const QWidget* widget = nullptr);

    // Persistence: the stored properties, written with their write defaults.
    kv::PropertyBag SaveProperties() const;
    // Takes stored properties as they are (no setter runs), then re-applies them.
    void LoadProperties(const kv::PropertyBag& stored);
    const kv::Properties& properties() const { return p_; }
    const kv::Flags& flags() const { return f_; }

    // Properties. Each setter stores, redraws and reports the change (PropertyChanged),
    // with the extra steps the control's rules give it.
    int BackColor() const { return static_cast<int>(p_.BackColor); }
    void setBackColor(std::uint32_t ole);
    int ButtonStyle() const { return p_.ButtonStyle; }
    void setButtonStyle(int style);
    QString Caption() const { return p_.Caption; }
    void setCaption(const QString& caption);
    int CaptionAlign() const { return p_.CaptionAlign; }
    void setCaptionAlign(int v);
    int DropDownSymbol() const { return p_.DropDownSymbol; }
    void setDropDownSymbol(int v);
    bool DropDownSeparator() const { return p_.DropDownSeparator; }
    void setDropDownSeparator(bool v);
    int DisabledPictureMode() const { return p_.DisabledPictureMode; }
    void setDisabledPictureMode(int v);
    // Enabled and Font are the widget's own (setEnabled, setFont); they redraw too.
    std::uint32_t ForeColor() const { return p_.ForeColor; }
    void setForeColor(std::uint32_t ole);
    std::uint32_t ForeColorHover() const { return p_.ForeColorHover; }
    void setForeColorHover(std::uint32_t ole);
    bool HandPointer() const { return p_.HandPointer; }
    void setHandPointer(bool v);
    quintptr hwnd() const { return reinterpret_cast<quintptr>(this); }
    std::uint32_t MaskColor() const { return p_.MaskColor; }
    void setMaskColor(std::uint32_t ole);
    int Mode() const { return p_.Mode; }
    void setMode(int v);
    const kv::Picture& MouseIcon() const { return p_.MouseIcon; }
    void setMouseIcon(const kv::Picture& pic);
    int MousePointer() const { return p_.MousePointer; }
    void setMousePointer(int v);
    const kv::Picture& PictureNormal() const { return p_.PictureNormal; }
    void setPictureNormal(const kv::Picture& pic);
    const kv::Picture& PictureHot() const { return p_.PictureHot; }
    void setPictureHot(const kv::Picture& pic);
    const kv::Picture& PictureDown() const { return p_.PictureDown; }
    void setPictureDown(const kv::Picture& pic);
    int PictureAlign() const { return p_.PictureAlign; }
    void setPictureAlign(int v);
    bool PictureShadow() const { return p_.PictureShadow; }
    void setPictureShadow(bool v);
    int PictureEffectOnOver() const { return p_.PictureEffectOnOver; }
    void setPictureEffectOnOver(int v);
    int PictureEffectOnDown() const { return p_.PictureEffectOnDown; }
    void setPictureEffectOnDown(int v);
    bool PicturePushOnHover() const { return p_.PicturePushOnHover; }
    void setPicturePushOnHover(bool v);
    int PictureOpacity() const { return p_.PictureOpacity; }
    void setPictureOpacity(int v);
    int PictureOpacityOnOver() const { return p_.PictureOpacityOnOver; }
    void setPictureOpacityOnOver(int v);
    bool RightToLeft() const { return p_.RightToLeft; }
    void setRightToLeft(bool v);
    int CaptionEffects() const { return p_.CaptionEffects; }
    void setCaptionEffects(int v);
    bool ShowFocusRect() const { return p_.ShowFocusRect; }
    void setShowFocusRect(bool v);
    bool UseMaskColor() const { return p_.UseMaskColor; }
    void setUseMaskColor(bool v);
    bool Value() const { return p_.Value; }
    void setValue(bool v);
    QString TooltipTitle() const { return p_.TooltipTitle; }
    void setTooltipTitle(const QString& v);
    QString ToolTip() const { return p_.ToolTip; }
    void setToolTipText(const QString& v);
    std::uint32_t TooltipBackColor() const { return p_.TooltipBackColor; }
    void setTooltipBackColor(std::uint32_t ole);
    int ToolTipIcon() const { return p_.ToolTipIcon; }
    void setToolTipIcon(int v);
    int ToolTipType() const { return p_.ToolTipType; }
    void setToolTipType(int v);
    int ColorScheme() const { return p_.ColorScheme; }
    void setColorScheme(int v);

    // The container shows the control as its default button.
    void setDisplayAsDefault(bool v);

    // Drop-down menu: a left press opens `menu` placed by `align` (0-7) with the
    // menu-tracking `flags` (8 right-aligns, 32 bottom-aligns); nothing for no menu.
    void SetPopupMenu(QMenu* menu, int align, int flags = 0, QAction* defaultItem = nullptr);
    void UnsetPopupMenu();

    void OpenWebsite(const QString& address);
    void About();

    // A click made by the program (as a window's code or a test presses the
    // button): raises Click when the button is enabled, as a mouse click would.
    void click();

    // Repaints the whole face now from the current properties, flags and state.
    void Redraw();
    // The face as the next paint shows it.
    const QImage& faceImage();
    // The tooltip window of the last entry into the hot look (none before).
    QWidget* toolTipWindow() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    // Raised by a mouse click, Enter, Space pressed and released, or the access key.
    void Click();
    void DblClick();
    void MouseEnter();
    void MouseLeave();
    void MouseMove(int button, int shift, float x, float y);
    void MouseUp(int button, int shift, float x, float y);
    void MouseDown(int button, int shift, float x, float y);
    void KeyDown(int keyCode, int shift);
    void KeyUp(int keyCode, int shift);
    void KeyPress(int keyAscii);
    // A property changed through its setter (the name is the property's).
    void PropertyChanged(const QString& name);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    void init();
    void afterLoad();
    void changed(const char* name);
    void setAndRedraw(const char* name);
    void setState(int s);  // set the state, redraw on change
    void renderFace();
    void requestRedraw();
    void applyShape(const QRegion& region);
    void UpdateAccessKeys();
    void AttachHooks();
    void Subclass_WndProc(HookCall& call);
    void MouseDownHandling(int button, int shift, float x, float y);
    void AccessKey(int keyAscii);
    void ResetOptionGroup();
    void ShowToolTip();
    void ShowDropDownMenu();
    bool cursorOver() const;
    void applyCursor();
    bool IsThemed() const;
    bool drawThemePart(QImage& image, const QRect& rc, int state, QRegion& shape);

    kv::Properties p_;
    kv::Flags f_;
    kv::KvPainter painter_{p_, f_};
    QImage face_;
    bool faceDirty_ = true;
    EventHooks hooks_{[this](HookCall& c) { Subclass_WndProc(c); }};
    QPointer<QWidget> parentForm_;
    int shortcutId_ = 0;
    int lastMouseButton_ = 0;
    int lastMouseShift_ = 0;
    float lastMouseX_ = 0, lastMouseY_ = 0;
    QPointer<KvToolTip> toolTip_;
    QPointer<QMenu> dropDownMenu_;
    int dropDownAlign_ = 0;
    int dropDownFlags_ = 0;
    QPointer<QAction> dropDownDefault_;
    bool loading_ = false;
};

}  // namespace lv
