#pragma once
// OvToolBar: the toolbar control. A thin window over ToolbarModel (state and
// properties), RunLayout (geometry) and ToolbarPainter (pixels): it owns the
// two surfaces (the strip picMain and the chevron popup picChevron), follows
// the mouse over them, shows tooltips and raises the control's events.
#include "platform/EventHooks.h"
#include "toolbar/OvToolBarInterface.h"
#include "toolbar/ToolbarModel.h"
#include "toolbar/ToolbarPainter.h"
#include "toolbar/ToolbarToolTip.h"

#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QSet>
#include <QWidget>

#include <memory>

namespace lv::toolbar {

class OvToolBar;

// A surface's window: shows its back buffer and reports its mouse to the control.
class SurfaceWindow : public QWidget {
public:
    SurfaceWindow(OvToolBar* control, Surface* surface, QWidget* parent, Qt::WindowFlags flags);
    Surface* surface() const { return surface_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    OvToolBar* control_;
    Surface* surface_;
    bool pressedHere_ = false;
    bool afterDoubleClick_ = false;
};

class OvToolBar : public QWidget, public OvToolBarControl, private ToolbarHooks {
    Q_OBJECT
    Q_INTERFACES(lv::OvToolBarControl)
    Q_PROPERTY(int Appearance READ Appearance WRITE setAppearance)
    Q_PROPERTY(uint BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(int BorderStyle READ BorderStyle WRITE setBorderStyle)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabledProperty)
    Q_PROPERTY(QFont Font READ Font WRITE setFontProperty)
    Q_PROPERTY(uint ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(int ButtonsPerRow_Chev READ ButtonsPerRow_Chev WRITE setButtonsPerRow_Chev)
    Q_PROPERTY(bool ShowChevron READ ShowChevron WRITE setShowChevron)
    Q_PROPERTY(QImage ButtonIcon READ ButtonIcon WRITE setButtonIcon)
    Q_PROPERTY(int ButtonsHeight READ ButtonsHeight WRITE setButtonsHeight)
    Q_PROPERTY(int ButtonsPerRow READ ButtonsPerRow WRITE setButtonsPerRow)
    Q_PROPERTY(int ButtonsWidth READ ButtonsWidth WRITE setButtonsWidth)
    Q_PROPERTY(QString ButtonCaption READ ButtonCaption WRITE setButtonCaption)
    Q_PROPERTY(int Button_Type READ Button_Type WRITE setButton_Type)
    Q_PROPERTY(int ButtonsSeperatorWidth READ ButtonsSeperatorWidth WRITE setButtonsSeperatorWidth)
    Q_PROPERTY(QImage BackGround READ BackGround WRITE setBackGround)
    Q_PROPERTY(int Button_Count READ Button_Count WRITE setButton_Count)
    Q_PROPERTY(int Button_Index READ Button_Index WRITE setButton_Index)
    Q_PROPERTY(uint HoverColor READ HoverColor WRITE setHoverColor)
    Q_PROPERTY(QString ButtonToolTip READ ButtonToolTip WRITE setButtonToolTip)
    Q_PROPERTY(uint ToolTipBackCol READ ToolTipBackCol WRITE setToolTipBackCol)
    Q_PROPERTY(uint ToolTipForeCol READ ToolTipForeCol WRITE setToolTipForeCol)
    Q_PROPERTY(int TooTipStyle READ TooTipStyle WRITE setTooTipStyle)
    Q_PROPERTY(int ButtonToolTipIcon READ ButtonToolTipIcon WRITE setButtonToolTipIcon)
    Q_PROPERTY(int BackGradient READ BackGradient WRITE setBackGradient)
    Q_PROPERTY(uint BackGradientCol READ BackGradientCol WRITE setBackGradientCol)
    Q_PROPERTY(int ButtonsMode READ ButtonsMode WRITE setButtonsMode)
    Q_PROPERTY(bool ButtonEnabled READ ButtonEnabled WRITE setButtonEnabled)
    Q_PROPERTY(bool ButtonPressed READ ButtonPressed WRITE setButtonPressed)
    Q_PROPERTY(int ButtonIconAllignment READ ButtonIconAllignment WRITE setButtonIconAllignment)
    Q_PROPERTY(bool ShowSeperator READ ShowSeperator WRITE setShowSeperator)
    Q_PROPERTY(uint ButtonsBackColor READ ButtonsBackColor WRITE setButtonsBackColor)
    Q_PROPERTY(uint ButtonsGradientCol READ ButtonsGradientCol WRITE setButtonsGradientCol)
    Q_PROPERTY(int ButtonsGradient READ ButtonsGradient WRITE setButtonsGradient)
    Q_PROPERTY(int ButtonRemove READ actionValue WRITE setButtonRemove)
    Q_PROPERTY(int ButtonMoveTo READ actionValue WRITE setButtonMoveTo)
    Q_PROPERTY(int ButtonInsertTo READ actionValue WRITE setButtonInsertTo)
    // The error of the last property put or method call: 0 when it succeeded,
    // else the number (33 "Index out or range!!", 9, 6, 13) and its text.
    Q_PROPERTY(int ErrorNumber READ ErrorNumber)
    Q_PROPERTY(QString ErrorDescription READ ErrorDescription)

public:
    // A new control. runMode is the container's ambient user-mode flag,
    // ambientFont its font. Exactly one of InitProperties or ReadProperties
    // follows. At design time the surfaces take no mouse: Button_Index stays
    // on the button selected for editing and no event is raised.
    OvToolBar(QWidget* parent, bool runMode = true, const QFont& ambientFont = QFont());
    ~OvToolBar() override;

    // A new instance: every property at its new-instance value. No layout
    // pass (the container's first sizing runs it). In run mode the control is
    // then as a loaded one is: no button under the mouse (Button_Index -1),
    // the chevron popup made and the mouse followed, so buttons that overflow
    // are reachable.
    void InitProperties();
    // Loads the stored state; in run mode also creates the chevron popup and
    // starts following the mouse; then lays out and redraws. Throws
    // ToolbarError (9, 13, 6) when the bag cannot be loaded; the control then
    // keeps the state it had.
    void ReadProperties(const OvPropertyBag& bag);
    void WriteProperties(OvPropertyBag& bag) const override;

    ToolbarModel& model() { return model_; }
    const ToolbarModel& model() const { return model_; }
    QWidget* picMain() const { return picMain_; }
    QWidget* picChevron() const { return picChevron_; }
    const Surface& mainSurface() const { return main_; }
    const Surface& chevronSurface() const { return chevron_; }
    bool drawingOnChevron() const { return picDraw_ == &chevron_; }
    ToolTipWindow* toolTipWindow() const { return toolTip_; }
    // The mouse rests on a button and its tooltip is still to be decided.
    bool tipPending() const { return timerId_ != 0; }
    // Where the last redraw changed what the current surface shows.
    QRegion lastRepaint() const { return lastRepaint_; }

    // Getters and puts of the properties.
    int Appearance() const { return model_.Appearance; }
    uint BackColor() const { return model_.BackColor; }
    int BorderStyle() const { return model_.BorderStyle; }
    bool Enabled() const { return model_.Enabled; }
    QFont Font() const { return model_.Font; }
    uint ForeColor() const { return model_.ForeColor; }
    int ButtonsPerRow_Chev() const { return model_.ButtonsPerRow_Chev; }
    bool ShowChevron() const { return model_.ShowChevron; }
    QImage ButtonIcon() const;
    int ButtonsHeight() const { return model_.ButtonsHeight; }
    int ButtonsPerRow() const { return model_.ButtonsPerRow; }
    int ButtonsWidth() const { return model_.ButtonsWidth; }
    QString ButtonCaption() const { return model_.getButtonCaption(); }
    int Button_Type() const { return model_.getButton_Type(); }
    int ButtonsSeperatorWidth() const { return model_.ButtonsSeperatorWidth; }
    QImage BackGround() const { return model_.BackGround ? model_.BackGround->image : QImage(); }
    int Button_Count() const { return model_.Button_Count; }
    int Button_Index() const { return model_.Button_Index; }
    uint HoverColor() const { return model_.HoverColor; }
    QString ButtonToolTip() const { return model_.getButtonToolTip(); }
    uint ToolTipBackCol() const { return model_.ToolTipBackCol; }
    uint ToolTipForeCol() const { return model_.ToolTipForeCol; }
    int TooTipStyle() const { return model_.TooTipStyle; }
    int ButtonToolTipIcon() const { return model_.getButtonToolTipIcon(); }
    int BackGradient() const { return model_.BackGradient; }
    uint BackGradientCol() const { return model_.BackGradientCol; }
    int ButtonsMode() const { return model_.ButtonsMode; }
    bool ButtonEnabled() const { return model_.getButtonEnabled(); }
    bool ButtonPressed() const { return model_.getButtonPressed(); }
    int ButtonIconAllignment() const { return model_.getButtonIconAllignment(); }
    bool ShowSeperator() const { return model_.ShowSeperator; }
    uint ButtonsBackColor() const { return model_.ButtonsBackColor; }
    uint ButtonsGradientCol() const { return model_.ButtonsGradientCol; }
    int ButtonsGradient() const { return model_.ButtonsGradient; }
    int actionValue() const { return -1; }
    int ErrorNumber() const { return errorNumber_; }
    QString ErrorDescription() const { return errorDescription_; }

    void setAppearance(int v);
    void setBackColor(uint v);
    void setBorderStyle(int v);
    void setEnabledProperty(bool v);
    void setFontProperty(const QFont& v);
    void setForeColor(uint v);
    void setButtonsPerRow_Chev(int v);
    void setShowChevron(bool v);
    void setButtonIcon(const QImage& v);
    void setButtonsHeight(int v);
    void setButtonsPerRow(int v);
    void setButtonsWidth(int v);
    void setButtonCaption(const QString& v);
    void setButton_Type(int v);
    void setButtonsSeperatorWidth(int v);
    void setBackGround(const QImage& v);
    void setButton_Count(int v);
    void setButton_Index(int v);
    void setHoverColor(uint v);
    void setButtonToolTip(const QString& v);
    void setToolTipBackCol(uint v);
    void setToolTipForeCol(uint v);
    void setTooTipStyle(int v);
    void setButtonToolTipIcon(int v);
    void setBackGradient(int v);
    void setBackGradientCol(uint v);
    void setButtonsMode(int v);
    void setButtonEnabled(bool v);
    void setButtonPressed(bool v);
    void setButtonIconAllignment(int v);
    void setShowSeperator(bool v);
    void setButtonsBackColor(uint v);
    void setButtonsGradientCol(uint v);
    void setButtonsGradient(int v);
    void setButtonRemove(int v);
    void setButtonMoveTo(int v);
    void setButtonInsertTo(int v);

    Q_INVOKABLE QVariant GetButtonValue(int ButtonIndex, int PropertyID);
    Q_INVOKABLE void SetButtonValue(int ButtonIndex, int PropertyID, const QVariant& NewValue);
    Q_INVOKABLE void RemoveButton(int ButtonIndex);
    Q_INVOKABLE void InsertButtonTo(int ButtonIndex, int NewIndex);
    Q_INVOKABLE void MoveButtonTo(int ButtonIndex, int NewIndex);
    // The greyscale painter, for containers (OvToolBarControl).
    Q_INVOKABLE bool PaintGrayScale(QPainter* lHDC, const QImage& hPicture, int lLeft, int lTop, int lWidth = -1,
                                    int lHeight = -1) override;

    // The full redraw of the current surface.
    void DrawToolbar();

Q_SIGNALS:
    void MouseEnter();
    void MouseLeave();
    void Hover(int ButtonIndex);
    void Click(int ButtonIndex);
    void DblClick(int ButtonIndex);
    void MouseUp(int ButtonIndex, short Button, short Shift, float X, float Y);
    void MouseDown(int ButtonIndex, short Button, short Shift, float X, float Y);
    void MouseMove(int ButtonIndex, short Button, short Shift, float X, float Y);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    friend class SurfaceWindow;
    // ToolbarHooks
    void PropertyChanged(const QString& name) override;
    void Layout() override;
    void Redraw() override;

    template <typename F>
    void call(F&& f);
    void CreateChevronPopup();
    void StartMouseTracking();
    void zSubclass_Proc(HookCall& call);
    void SurfaceMouseMove(SurfaceWindow* s, int button, int shift, double x, double y);
    void SurfaceMouseDown(SurfaceWindow* s, int button, int shift, double x, double y);
    void SurfaceMouseUp(SurfaceWindow* s, int button, int shift, double x, double y);
    void SurfaceClick(SurfaceWindow* s);
    void SurfaceDblClick(SurfaceWindow* s);
    void ShowChevronPopup();
    void HideChevronPopup();
    void ShowButtonToolTip();
    void DestroyToolTip();
    void RequestMouseLeave(QObject* window);
    bool isCurrent(SurfaceWindow* s) const { return s && s->surface() == picDraw_; }
    // Redraws after the hovered or pressed item changed from `before`; only
    // the cells that changed are shown again when the background stayed.
    void RedrawItems(int before, int after);

    ToolbarModel model_;
    bool runMode_;
    QFont ambientFont_;
    Surface main_;
    Surface chevron_;
    Surface* picDraw_ = &main_;
    SurfaceWindow* picMain_ = nullptr;
    SurfaceWindow* picChevron_ = nullptr;
    std::unique_ptr<EventHooks> hooks_;
    QSet<QObject*> leaveRequested_;
    int lastMouseX_ = -1;
    int lastMouseY_ = -1;
    int timerTicks_ = 0;
    int timerId_ = 0;
    QPointer<ToolTipWindow> toolTip_;
    bool inLayout_ = false;
    int drawDepth_ = 0;
    QRegion pendingRegion_;
    bool partial_ = false;
    QRegion lastRepaint_;
    int errorNumber_ = 0;
    QString errorDescription_;
};

}  // namespace lv::toolbar
