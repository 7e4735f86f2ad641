#pragma once
#include <QString>

namespace lv {

// The folder that holds the running program and its support files (the
// toolbar library, the logos, the animation, the manual, larkvane-newdb).
// Tests point it at a folder of their own.
QString ProgramFolder();
void SetProgramFolder(const QString& folder);
// A file or folder beside the program.
QString BesideProgram(const QString& name);

// The folder of the shop's own files: the database, larkvane.ini, the print
// jobs' documents and the extractor's stock. It is the program's folder,
// unless the install named another in the file `shop-folder` there (a shared
// install, whose program folder only the administrator may change): its first
// line, a full path. A `shop-folder` that cannot be read or names no full path
// gives the path of that file itself, so nothing opens and every message names
// it, rather than the shop's files being looked for in a second place.
QString ShopFolder();
// Sets the shop's folder whatever the program folder says (larkvane-newdb --folder);
// SetProgramFolder forgets it.
void SetShopFolder(const QString& folder);
// A file of the shop's folder.
QString InShopFolder(const QString& name);

}  // namespace lv
