#include "platform/ClassRegistry.h"

#include "platform/ProgramFolder.h"

#include <QFileInfo>
#include <QMap>
#include <QPluginLoader>

namespace lv {

namespace {

QMap<QString, QString>& table()
{
    static QMap<QString, QString> t{{kOvToolBarClassId.toUpper(), QStringLiteral("libQuennToolbar.so")}};
    return t;
}

}  // namespace

QString ClassPluginFile(const QString& classId) { return table().value(classId.toUpper()); }

void RegisterClassPlugin(const QString& classId, const QString& fileName) { table()[classId.toUpper()] = fileName; }

QObject* CreateObjectByClassId(const QString& classId)
{
    const QString file = ClassPluginFile(classId);
    if (file.isEmpty()) return nullptr;
    const QString path = BesideProgram(file);
    if (!QFileInfo::exists(path)) return nullptr;
    QPluginLoader loader(path);
    return loader.instance();
}

}  // namespace lv
