#pragma once
// Controls hosted by class identifier. A control library beside the program
// registers itself by declaring its classes in its plugin metadata
// ("Classes": [{"ClassId": ..., "ProgId": ...}]); the registry reads that
// metadata without loading the library and loads it on demand.
#include <QString>

class QObject;

namespace lv {

// The file name the QuennToolbar library is built and shipped under.
inline const QString kQuennToolbarFile = QStringLiteral("libQuennToolbar.so");

// The library file (a name beside the program) that declares a class; empty
// when no library there does. Identifiers match without regard to case.
QString ClassPluginFile(const QString& classId);

// The library's root object, or nullptr when no library beside the program
// declares the class or the file is not a loadable plugin. The library stays
// loaded for the run.
QObject* CreateObjectByClassId(const QString& classId);

}  // namespace lv
