/*
 * Finds the plugin library beside the program that declares a class identifier, and loads it.
 * ClassPluginFile reads the plugin metadata of each .so file in name order, with the shipped
 * toolbar file first, and compares identifiers without regard to case. CreateObjectByClassId loads
 * the first match through QPluginLoader and returns its root instance.
 */
#include "platform/ClassRegistry.h"

#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>

namespace lv {

namespace {

bool Declares(const QString& path, const QString& classId)
{
    // metaData reads the embedded metadata without loading the library. A file that is not a
    // plugin gives empty metadata and so declares nothing.
    const QJsonObject meta = QPluginLoader(path).metaData().value(QStringLiteral("MetaData")).toObject();
    for (const QJsonValue c : meta.value(QStringLiteral("Classes")).toArray())
        if (c.toObject().value(QStringLiteral("ClassId")).toString().compare(classId, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

}  // namespace

QString ClassPluginFile(const QString& classId)
{
    const QDir folder(ProgramFolder());
    // The shipped name first, so the usual case reads one file's metadata.
    QStringList names = folder.entryList({QStringLiteral("*.so")}, QDir::Files, QDir::Name);
    if (names.removeOne(kQuennToolbarFile)) names.prepend(kQuennToolbarFile);
    for (const QString& name : names) {
        const QFileInfo info(folder.filePath(name));
        if (info.isFile() && Declares(info.filePath(), classId)) return name;
    }
    return {};
}

QObject* CreateObjectByClassId(const QString& classId)
{
    const QString file = ClassPluginFile(classId);
    if (file.isEmpty()) return nullptr;
    QPluginLoader loader(BesideProgram(file));
    return loader.instance();
}

}  // namespace lv
