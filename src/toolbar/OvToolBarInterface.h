#pragma once
// What a container (the main window, or any other) expects of the QuennToolbar
// plugin. No metaobject is shared across the plugin boundary: the host finds
// the factory through qobject_cast on the interface id, reaches a control's
// saving the same way (OvToolBarControl), connects the control's signals by
// their signatures and reads and puts its properties and calls its methods by
// name (late binding).
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QtPlugin>

class QImage;
class QPainter;
class QWidget;

namespace lv {

// The stored properties of a hosted control, as its container keeps them.
// Keys match without regard to case; an absent key keeps the control's default.
// Colours are 32-bit OLE colour values (uint), the font a QFont, pictures QImage.
class OvPropertyBag {
public:
    void write(const QString& key, const QVariant& value)
    {
        for (auto& e : entries_)
            if (e.first.compare(key, Qt::CaseInsensitive) == 0) {
                e.second = value;
                return;
            }
        entries_.append({key, value});
    }
    // A value equal to its default is not stored (and drops a stored one).
    void write(const QString& key, const QVariant& value, const QVariant& fallback)
    {
        if (value == fallback) {
            const int i = indexOf(key);
            if (i >= 0) entries_.removeAt(i);
            return;
        }
        write(key, value);
    }
    bool contains(const QString& key) const { return indexOf(key) >= 0; }
    QVariant read(const QString& key, const QVariant& fallback = {}) const
    {
        const int i = indexOf(key);
        return i < 0 ? fallback : entries_.at(i).second;
    }
    const QList<QPair<QString, QVariant>>& entries() const { return entries_; }

private:
    int indexOf(const QString& key) const
    {
        for (int i = 0; i < entries_.size(); ++i)
            if (entries_.at(i).first.compare(key, Qt::CaseInsensitive) == 0) return i;
        return -1;
    }
    QList<QPair<QString, QVariant>> entries_;
};

// Implemented by the plugin's root object. The ambient user mode is the
// container's: run mode (true) follows the mouse and raises events, design
// time (false) shows the buttons' numbers and keeps Button_Index on the button
// selected for editing. The ambient font is the parent's.
class OvToolBarFactory {
public:
    virtual ~OvToolBarFactory() = default;
    // A toolbar on `parent` loaded from the bag (ReadProperties). In run mode
    // Button_Index is -1 until the mouse is over a button, at design time 1.
    // Null when the bag cannot be loaded (a Button_Count below 1, a value that
    // does not fit its property); the reason goes to the log.
    virtual QWidget* ReadOvToolBar(const OvPropertyBag& bag, QWidget* parent, bool userMode) = 0;
    // A new toolbar on `parent` with no stored state (InitProperties): one
    // button captioned "B" and every property at its new-instance value. It is
    // laid out when the container first sizes or shows it.
    virtual QWidget* InitOvToolBar(QWidget* parent, bool userMode) = 0;

    // The program's toolbar: run mode, from its stored bag. The widget has the
    // signal `void Click(int index)`, raised for an enabled, non-separator
    // button (index 1 or more), and the int property `Button_Index`, which
    // during Click equals the index.
    QWidget* CreateOvToolBar(const OvPropertyBag& bag, QWidget* parent) { return ReadOvToolBar(bag, parent, true); }
};

// Implemented by every control the factory makes; a container reaches it with
// qobject_cast<lv::OvToolBarControl*>(control).
class OvToolBarControl {
public:
    virtual ~OvToolBarControl() = default;
    // Saves the control (WriteProperties), as a container does whenever it
    // saves: every key with its default, where a value equal to its default is
    // not stored and drops a stored one. ReadOvToolBar on the bag gives a
    // control with the same properties (Button_Index aside, which a load sets
    // from the mode). Keys of buttons beyond Button_Count are left as they are;
    // a load ignores them.
    virtual void WriteProperties(OvPropertyBag& bag) const = 0;
    // Paints a grey copy of `hPicture` (each pixel the mean of its three
    // channels) at (lLeft, lTop) through `lHDC`, stretched to lWidth x lHeight
    // (-1: the picture's own size). A picture with an alpha channel is an icon
    // whose transparent parts keep what is below. False when nothing could be
    // painted (no active painter, no image, a size of 0, a stretch too large
    // for memory). Also callable by name.
    virtual bool PaintGrayScale(QPainter* lHDC, const QImage& hPicture, int lLeft, int lTop, int lWidth = -1,
                                int lHeight = -1) = 0;
};

}  // namespace lv

// A library built against another form of these interfaces has another id and
// is not taken.
#define LV_OVTOOLBAR_FACTORY_IID "org.larkvane.QuennToolbar.OvToolBarFactory/1.1"
Q_DECLARE_INTERFACE(lv::OvToolBarFactory, LV_OVTOOLBAR_FACTORY_IID)
#define LV_OVTOOLBAR_CONTROL_IID "org.larkvane.QuennToolbar.OvToolBarControl/1.0"
Q_DECLARE_INTERFACE(lv::OvToolBarControl, LV_OVTOOLBAR_CONTROL_IID)
