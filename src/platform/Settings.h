#pragma once
#include <QPageSize>
#include <QString>

namespace lv {

// Settings from larkvane.ini beside the program. A missing file, an unknown
// key or an empty value leaves the default in force.
namespace Settings {
QString DatabasePassword();
QString SupplierWebAddress();
QString SupplierPhone();
QString SupplierEmail();
// The printer and paper of the last print, offered first the next time; the
// paper is also the one an export uses. Empty printer: none chosen yet; an
// unknown paper reads as A4. Writing is best effort: a folder that cannot be
// written only means nothing is remembered.
QString LastPrinter();
void SetLastPrinter(const QString& printer);
QPageSize LastPaper();
void SetLastPaper(const QPageSize& paper);
// The folders a PDF was last exported to and a PIN file last chosen from,
// where their file dialogs open next: the home folder until one is chosen,
// and again once the one remembered is gone.
QString LastExportFolder();
void SetLastExportFolder(const QString& folder);
QString LastPinFolder();
void SetLastPinFolder(const QString& folder);
// The folder the bulk PIN extractor makes its dated extract folders in: an
// absolute path, by default "Larkvane Extracts" in the user's home folder.
QString ExtractFolder();
// The reading every accessor above shares: the value of `key`, or `fallback`.
// A new setting gets a line in the table in Settings.cpp and an accessor here;
// callers do not spell keys.
QString Value(const QString& key, const QString& fallback);
QString FilePath();
}  // namespace Settings

inline const char* const kDefaultDatabasePassword = "hQUOL#RTX847362";

}  // namespace lv
