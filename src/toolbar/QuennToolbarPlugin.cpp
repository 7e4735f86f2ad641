// The library's entry: the class factory that the host finds by the class
// identifier declared in the library's metadata (QuennToolbar.json).
#include "toolbar/OvToolBar.h"
#include "toolbar/OvToolBarInterface.h"

#include <QObject>

namespace lv::toolbar {

class QuennToolbarFactory : public QObject, public OvToolBarFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LV_OVTOOLBAR_FACTORY_IID FILE "QuennToolbar.json")
    Q_INTERFACES(lv::OvToolBarFactory)
public:
    QWidget* ReadOvToolBar(const OvPropertyBag& bag, QWidget* parent, bool userMode) override
    {
        auto* control = new OvToolBar(parent, userMode, parent ? parent->font() : QFont());
        try {
            control->ReadProperties(bag);
        } catch (const ToolbarError& e) {
            // A stored state that cannot be loaded makes no control.
            qWarning("QuennToolbar: the stored toolbar cannot be loaded: %s", qPrintable(e.description()));
            delete control;
            return nullptr;
        }
        return control;
    }

    QWidget* InitOvToolBar(QWidget* parent, bool userMode) override
    {
        auto* control = new OvToolBar(parent, userMode, parent ? parent->font() : QFont());
        control->InitProperties();
        return control;
    }
};

}  // namespace lv::toolbar

#include "QuennToolbarPlugin.moc"
