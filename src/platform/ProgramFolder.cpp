#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace lv {

namespace {
QString& overrideFolder()
{
    static QString folder;
    return folder;
}
}  // namespace

QString ProgramFolder()
{
    if (!overrideFolder().isEmpty()) return overrideFolder();
    if (QCoreApplication::instance()) return QDir::cleanPath(QCoreApplication::applicationDirPath());
    return QDir::cleanPath(QDir::currentPath());
}

void SetProgramFolder(const QString& folder) { overrideFolder() = QDir::cleanPath(folder); }

QString BesideProgram(const QString& name) { return ProgramFolder() + QLatin1Char('/') + name; }

}  // namespace lv
