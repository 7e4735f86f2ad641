#pragma once
// What the main window expects of the QuennToolbar plugin. No metaobject is
// shared across the plugin boundary: the host finds the factory through
// qobject_cast on the interface id, connects the control's Click(int) signal
// by its signature and reads Button_Index as a property (late binding).
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QtPlugin>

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

// Implemented by the plugin's root object.
class OvToolBarFactory {
public:
    virtual ~OvToolBarFactory() = default;
    // A toolbar on `parent`, loaded from the bag in run mode (Button_Index -1
    // until the mouse is over a button). The widget has the signal
    // `void Click(int index)`, raised for an enabled, non-separator button
    // (index 1 or more), and the int property `Button_Index`, which during
    // Click equals the index.
    virtual QWidget* CreateOvToolBar(const OvPropertyBag& bag, QWidget* parent) = 0;
};

}  // namespace lv

#define LV_OVTOOLBAR_FACTORY_IID "org.larkvane.QuennToolbar.OvToolBarFactory/1.0"
Q_DECLARE_INTERFACE(lv::OvToolBarFactory, LV_OVTOOLBAR_FACTORY_IID)
