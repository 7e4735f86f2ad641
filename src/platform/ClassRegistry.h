#pragma once
// Controls hosted by class identifier: the identifier names a plugin file
// beside the program, loaded on demand.
#include <QString>

class QObject;

namespace lv {

// The toolbar control of the QuennToolbar library.
inline const QString kOvToolBarClassId = QStringLiteral("{747EBBE8-4738-4AF5-A9C3-AB7D4FE035A4}");

// The plugin file (a name beside the program) that implements a class;
// empty when the class is unknown. Identifiers match without regard to case.
QString ClassPluginFile(const QString& classId);
// Points a class at another plugin file (tests, or a differently named build).
void RegisterClassPlugin(const QString& classId, const QString& fileName);

// The plugin's root object, or nullptr when the class is unknown or its file
// is absent or not a plugin. The plugin stays loaded for the run.
QObject* CreateObjectByClassId(const QString& classId);

}  // namespace lv
