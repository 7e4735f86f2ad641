#pragma once
#include <QString>

namespace lv {

// The folder that holds the running program; its database, settings and
// support files live beside it. Tests point it at a folder of their own.
QString ProgramFolder();
void SetProgramFolder(const QString& folder);
// A file or folder beside the program.
QString BesideProgram(const QString& name);

}  // namespace lv
