// A stand-in for the QuennToolbar library: a plain widget with the control's
// Click signal and Button_Index property that keeps the bag it was given.
#include "toolbar/OvToolBarInterface.h"

#include <QObject>
#include <QWidget>

class FakeOvToolBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Button_Index READ buttonIndex)
public:
    FakeOvToolBar(const lv::OvPropertyBag& bag, QWidget* parent) : QWidget(parent)
    {
        for (const auto& [key, value] : bag.entries()) setProperty(("bag_" + key.toLower()).toLatin1().constData(), value);
        setProperty("bag_size", int(bag.entries().size()));
    }
    int buttonIndex() const { return index_; }

public Q_SLOTS:
    // What the mouse does: the button under it, then Click for a real button.
    void hoverAndClick(int hovered, int clicked)
    {
        index_ = hovered;
        Q_EMIT Click(clicked);
    }

Q_SIGNALS:
    void Click(int index);

private:
    int index_ = -1;
};

class FakeToolBarFactory : public QObject, public lv::OvToolBarFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LV_OVTOOLBAR_FACTORY_IID)
    Q_INTERFACES(lv::OvToolBarFactory)
public:
    QWidget* CreateOvToolBar(const lv::OvPropertyBag& bag, QWidget* parent) override
    {
        return new FakeOvToolBar(bag, parent);
    }
};

#include "FakeToolBarPlugin.moc"
