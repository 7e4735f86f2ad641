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
    QWidget* CreateOvToolBar(const OvPropertyBag& bag, QWidget* parent) override
    {
        auto* control = new OvToolBar(parent, true, parent ? parent->font() : QFont());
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
};

}  // namespace lv::toolbar

#include "QuennToolbarPlugin.moc"
