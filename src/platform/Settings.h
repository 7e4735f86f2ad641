#pragma once
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>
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
// changed meanwhile without it is read afresh, not written over. A file that
// cannot be read whole, a read-only file or a write that fails (a full disk)
// is left as it was, and only the log says the value was not remembered.
//
// Every value asked is written by one writer, in the order asked: the file
// only ever holds the values of the asks up to some point. The asker (a
// window) waits for its value about 200 ms at most, and not at all while
// values asked before still wait for a lock another program keeps: the value
// is read back as remembered from the moment it is asked and is written once
// the lock is free, however long that takes. A value its asker waited for in
// vain is kept for the next start (as KeepLaterWrites keeps it) before the
// asker goes on, and one asked while others wait moments after it is asked,
// so a kill from then on loses none. At the end of the program what still
// waits is written, or kept in the file's name with ".waiting" added
// (KeepLaterWrites), which the next program to read the settings writes.
//
// Values remembered while one lives (on the thread that made it) reach the
// file in one write, after every value asked before them, and the asker
// waits for them once, as it ends: what belongs together (a printer and its
// paper) is never found half written.
class WrittenTogether {
public:
    WrittenTogether();
    ~WrittenTogether();
    WrittenTogether(const WrittenTogether&) = delete;
    WrittenTogether& operator=(const WrittenTogether&) = delete;
};
// Returns true once every value asked so far is written (or refused, and
// logged), false when `atMost` passed first; the values still wait.
bool WaitForLaterWrites(std::chrono::milliseconds atMost = std::chrono::seconds(10));
// What waits to be written, for the operator: nothing when `keys` is empty.
struct WaitingWrites {
    QStringList keys;  // the settings waiting, in the order first asked
    QString file;      // the settings file
    QString lock;      // its lock, which another program keeps
    QString holder;    // that program as the system names it ("flock (process 4242)"), or empty
    QString kept;      // where KeepLaterWrites keeps them
};
WaitingWrites LaterWrites();
// Keeps every value still waiting in the kept file (the settings file's name
// with ".waiting" added), after what it holds already, and returns. The kept
// file is replaced whole, and read as the settings file is (so a hand edit
// of it counts, last line without an end and all); one that cannot be read
// as settings is left as it stands and nothing is added to it. The next
// program that reads the settings (the next start) writes them into the
// settings file, under its lock, and removes the kept file. They are read
// back as remembered meanwhile. Returns why they could not be kept, or
// nothing when they were (or nothing waits).
std::optional<QString> KeepLaterWrites();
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
