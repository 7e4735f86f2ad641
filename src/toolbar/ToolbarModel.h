#pragma once
// The toolbar's state record and everything its properties, methods and
// stored state do to it. No widgets: the control forwards to this class and
// answers its three requests (notify, layout, redraw).
#include "toolbar/OvToolBarInterface.h"
#include "toolbar/ToolbarTypes.h"

#include <QFont>
#include <QList>
#include <QSize>
#include <QVariant>

#include <vector>

namespace lv::toolbar {

// What a put asks of the control around the model.
class ToolbarHooks {
public:
    virtual ~ToolbarHooks() = default;
    // The container refreshes its property display and marks its state changed.
    virtual void PropertyChanged(const QString&) {}
    // The Resize handler: lays every cell out again, then redraws.
    virtual void Layout() {}
    // DrawToolbar: a full redraw of the current surface.
    virtual void Redraw() {}
};

class ToolbarModel {
public:
    explicit ToolbarModel(ToolbarHooks* hooks = nullptr) : hooks_(hooks) {}
    void setHooks(ToolbarHooks* hooks) { hooks_ = hooks; }

    // Run mode (the container's ambient user-mode flag) against design time.
    bool runMode = true;

    // --- The state record. Persisted fields, named as their properties. ---
    qint16 Appearance = 0;
    OleColor BackColor = 0x8000000F;
    qint16 BorderStyle = 0;
    bool Enabled = true;
    QFont Font;
    OleColor ForeColor = 0;
    qint32 Button_Count = 1;
    qint32 Button_Index = 1;
    PictureRef BackGround;
    qint32 ButtonsWidth = 32;
    qint32 ButtonsHeight = 32;
    qint32 ButtonsPerRow = 3;
    OleColor HoverColor = 0x8000000F;
    qint32 TooTipStyle = 2;
    OleColor ToolTipBackCol = 0xE6FDFD;
    OleColor ToolTipForeCol = 0;
    qint32 BackGradient = 0;
    OleColor BackGradientCol = 0xFFFFFF;
    qint32 ButtonsMode = 3;
    qint32 ButtonsSeperatorWidth = 10;
    bool ShowSeperator = true;
    OleColor ButtonsBackColor = 0x8000000F;
    OleColor ButtonsGradientCol = 0xFFFFFF;
    qint32 ButtonsGradient = 0;
    qint32 ButtonsPerRow_Chev = 3;
    bool ShowChevron = false;
    std::vector<ButtonInfo> Buttons{ButtonInfo{}};  // button i is Buttons[i - 1]

    // --- Working fields. ---
    // Captions are drawn as UTF-16 text; Qt's text always is, so the
    // platform test that decides it has nothing to tell apart here.
    bool UnicodeText = true;
    bool BackgroundCached = false;
    bool ButtonIsDown = false;
    bool MouseInside = false;
    QList<int> ChevronItems;  // popup slot k holds button ChevronItems[k - 1]
    QSize ChevronSize;        // the popup's inner size, pixels

    // Button i (1..Button_Count); throws error 9 outside.
    ButtonInfo& button(int i);
    const ButtonInfo& button(int i) const;

    // --- Control-level puts (each stores, notifies, and lays out or redraws). ---
    void putAppearance(qint32 v);  // error 6 outside 16 bits
    void putBackColor(OleColor v);
    void putBorderStyle(qint32 v);  // error 6 outside 16 bits
    void putEnabled(bool v);
    void putFont(const QFont& v);
    void putForeColor(OleColor v);
    void putButtonsPerRow_Chev(qint32 v);
    void putShowChevron(bool v);
    void putButtonsHeight(qint32 v);
    void putButtonsPerRow(qint32 v);
    void putButtonsWidth(qint32 v);
    void putButtonsSeperatorWidth(qint32 v);
    void putBackGround(PictureRef v);
    void putButton_Count(qint32 n);
    void putButton_Index(qint32 n);  // error 33 outside 1..Button_Count
    void putHoverColor(OleColor v);
    void putToolTipBackCol(OleColor v);
    void putToolTipForeCol(OleColor v);
    void putTooTipStyle(qint32 v);
    void putBackGradient(qint32 v);
    void putBackGradientCol(OleColor v);
    void putButtonsMode(qint32 m);
    void putShowSeperator(bool v);
    void putButtonsBackColor(OleColor v);
    void putButtonsGradientCol(OleColor v);
    void putButtonsGradient(qint32 v);

    // --- Per-button properties of button Button_Index. Below 1 a get gives
    // the empty value and a put does nothing. ---
    PictureRef getButtonIcon() const;
    QString getButtonCaption() const;
    qint32 getButton_Type() const;
    QString getButtonToolTip() const;
    qint32 getButtonToolTipIcon() const;
    bool getButtonEnabled() const;
    bool getButtonPressed() const;
    qint32 getButtonIconAllignment() const;
    void putButtonIcon(PictureRef v);
    void putButtonCaption(const QString& v);
    void putButton_Type(qint32 v);
    void putButtonToolTip(const QString& v);
    void putButtonToolTipIcon(qint32 v);
    void putButtonEnabled(bool v);
    void putButtonPressed(bool v);
    void putButtonIconAllignment(qint32 v);

    // --- Action properties (a get always reads -1). ---
    void putButtonRemove(qint32 option);  // Yes! (1) removes the selected button
    void putButtonMoveTo(qint32 n);
    void putButtonInsertTo(qint32 n);

    // --- Methods. ---
    // One field of a button as a variant; an unknown property gives an empty
    // variant; error 9 for a button outside 1..Button_Count.
    QVariant GetButtonValue(qint32 buttonIndex, qint32 propertyId) const;
    // Converts and stores one field, then redraws (no notify, no layout).
    // Errors 9, 13, 6 leave everything as it was.
    void SetButtonValue(qint32 buttonIndex, qint32 propertyId, const QVariant& newValue);
    void RemoveButton(qint32 buttonIndex);                     // error 33; the last button stays
    void InsertButtonTo(qint32 buttonIndex, qint32 newIndex);  // error 33
    void MoveButtonTo(qint32 buttonIndex, qint32 newIndex);    // error 33

    // Overwrites the look's fields for modes 0..6; other values change nothing.
    void ApplyButtonsModePreset(qint32 m);

    // --- Stored state. ---
    // A new instance: the defaults, one button captioned "B".
    void InitProperties(const QFont& ambientFont);
    // Every key with its default (a value equal to its default is not stored).
    void WriteProperties(OvPropertyBag& bag, const QFont& ambientFont) const;
    // Reads every key (absent keys keep their defaults) and sets Button_Index
    // to -1 in run mode, 1 at design time. Throws error 9 for a Button_Count
    // below 1 and 13 or 6 for a value that does not fit its field; the model
    // is then left unchanged.
    void ReadProperties(const OvPropertyBag& bag, const QFont& ambientFont);

private:
    void changed(const char* name, int what);
    bool hasButton() const { return Button_Index >= 1 && Button_Index <= Button_Count; }
    void checkRange(qint32 i) const;

    ToolbarHooks* hooks_ = nullptr;
};

// The conversions a caller's value goes through (Empty counts as 0, "", False
// or no picture). Throw error 13 for a value of the wrong kind, 6 for one
// that does not fit.
qint32 ToLong(const QVariant& v);
qint16 ToInteger(const QVariant& v);
OleColor ToColour(const QVariant& v);
bool ToBoolean(const QVariant& v);
QString ToText(const QVariant& v);
PictureRef ToPicture(const QVariant& v);
QVariant FromPicture(const PictureRef& p);

}  // namespace lv::toolbar
