#pragma once
#include <QPageSize>
#include <QString>
#include <stdexcept>

namespace lv {

// The settings file cannot be read as a whole: the text names the file and
// what is wrong. The database key is never guessed from a broken file.
class SettingsError : public std::runtime_error {
public:
    explicit SettingsError(const QString& description) : std::runtime_error(description.toStdString()) {}
    QString description() const { return QString::fromStdString(what()); }
};

// Settings from larkvane.ini beside the program: lines (ending at LF, CRLF or
// CR) of `key=value` (the value taken as it stands, blanks at its ends
// dropped, one pair of enclosing double quotes removed; a value written
// `@Escaped("...")` reads with the escapes \\ \" \t \n \r \uXXXX), `[section]`
// lines, blank lines and comments starting with ";" or "#". The program's
// settings are those before the first section and in `[General]` or `[]`; of
// a key given twice the last counts; letter case in a key does not count
// (case folding). A missing file or key, an unknown key or an empty value
// leaves the default in force.
namespace Settings {
// Throws SettingsError when the file exists but cannot be read as a whole
// (unreadable, not UTF-8 text, a line that is none of the above, an escape
// it does not know).
void Check();
// A DatabasePassword present in the file is always the one used: a file that
// cannot be read whole, or an empty DatabasePassword, throws SettingsError
// rather than fall back to the published default key.
QString DatabasePassword();
// The others fall back to their defaults, also when the file is broken.
QString SupplierWebAddress();
QString SupplierPhone();
QString SupplierEmail();
// The printer and paper of the last print, offered first the next time; the
// paper is also the one an export uses. Empty printer: none chosen yet; an
// unknown paper reads as A4.
//
// Remembering (the Set functions) reads back equal whatever the value: the
// line of the key the reader takes is rewritten, or one added to General,
// every other line kept as it was, and the file is replaced whole (a
// temporary file beside it, synced, renamed; its mode kept, owner-only when
// new). Reading, editing and writing happen under one lock, an OS lock on
// the file's name with ".lock" added, so that two programs remembering at
// once lose nothing, nor does a hand edit made under that lock; a file
// changed meanwhile without it is read afresh, not written over. It is best
// effort: a file that cannot be read whole, a read-only file or a write that
// fails (a full disk) leaves the file as it was, and only the log says the
// value was not remembered. The caller (a window) waits for the lock about
// 200 ms at most: while another program keeps it longer, the value is read
// back as remembered and written on a thread of its own once the lock is
// free (up to ten minutes; ending the program waits ten seconds more at
// most), or logged as not remembered.
// Returns once every value waiting for the lock was written or given up.
void WaitForLaterWrites();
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
// The folder the extractor keeps its stock, its record and its note in, as the
// shop wrote it (blanks at its ends dropped); empty when none was chosen. It
// may be relative or missing: the extractor refuses such a place rather than
// start a second stock somewhere else.
QString StockFolder();
// The stock file by which the extractor knows where its stock is: its
// record (aPins.extracted) once it has one, else aPins.txt, as a full path;
// empty before it had a stock. Written by the extractor alone, never by hand
// (a shop removes the line to give up the stock it names).
QString StockKeptAt();
// Remembers it at once, under the settings lock (waiting for it as a window
// does); false, with why, when it was not written.
[[nodiscard]] bool SetStockKeptAt(const QString& file, QString& why);
// The reading every accessor above shares: the value of `key`, or `fallback`.
// A new setting gets a line in the table in Settings.cpp and an accessor here;
// callers do not spell keys.
QString Value(const QString& key, const QString& fallback);
QString FilePath();
}  // namespace Settings

inline const char* const kDefaultDatabasePassword = "hQUOL#RTX847362";

}  // namespace lv
