#pragma once
// The files the program needs beside it that are not in the database: the
// load animation fc.avi and the tools folder of logos.
#include <QString>

namespace lv {

struct SupportFilesPresent {
    bool database = false;
    bool animation = false;
    bool tools = false;
    // The first-run copy is needed when the animation or the logos are missing.
    bool needFirstRun() const { return !animation || !tools; }
};

SupportFilesPresent CheckSupportFiles(const QString& programFolder);

enum class CopyOutcome {
    Copied,
    EmptySource,  // nothing typed or chosen
    SameFolder,   // the source is the program folder itself
    Failed,       // items missing or unreadable in the source, or a target not writable
};

// Copies source/fc.avi and source/tools (with all it holds) into the program
// folder, replacing files of the same name and keeping others. The source is
// checked whole before anything is written, so a source without both items,
// or with an unreadable one, copies nothing; each file lands under a
// temporary name first, so a failed copy never leaves a half-written file.
CopyOutcome CopySupportFiles(const QString& source, const QString& programFolder);

}  // namespace lv
