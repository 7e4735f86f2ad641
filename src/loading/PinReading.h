#pragma once
// Reading the units of a PIN file: whole lines, or for the MTN networks items
// that end at a comma or at the line end. Lines end at LF, CRLF or CR.
#include "platform/TextLines.h"

#include <QByteArrayView>
#include <QString>
#include <stdexcept>

namespace lv {

inline const QString kNotPlainTextPinFile = QStringLiteral("This file is not a plain text PIN file.");

// A PIN file that could not be read whole: not plain text, or a read error.
// description() is what the operator reads.
class PinFileError : public std::runtime_error {
public:
    explicit PinFileError(const QString& description) : std::runtime_error(description.toStdString()) {}
    QString description() const { return QString::fromStdString(what()); }
};

class PinFile {
public:
    // Opens the path exactly as given; only a regular file opens (see
    // TextLineReader, which reads it `blockSize` bytes at a time). See
    // isOpen() and error().
    explicit PinFile(const QString& path, size_t blockSize = TextLineReader::kBlockSize);

    // False when the file did not open, and once reading it failed.
    bool isOpen() const { return reader_.isOpen(); }
    // Why the file could not be opened or read: the system's description
    // (a pipe or device reads as a missing file), or kNotPlainTextPinFile.
    QString error() const;
    // Throws PinFileError when the reading stopped short of the end of the
    // file; a load calls it at the end so that part of a file is never taken
    // for the whole.
    void ThrowIfFailed() const;

    // True when no further unit can be read; tested before each read. Also
    // true once reading has failed.
    bool AtEnd();
    // The next line without its end ("AIRTEL", "ETISALAT", "GLO", "VISAFONE").
    QString ReadPinLine();
    // The same into `line`, whose storage is kept from line to line.
    void ReadPinLine(QString& line);
    // The same as bytes, each byte one Latin-1 character.
    void ReadPinLine(QByteArray& line);
    // The next item of an "MTN" or "MTNN" file. An item ends at a comma or at
    // the line end; one that begins with a double quote runs to the next
    // double quote (commas included), and what follows the closing quote up
    // to the comma or line end is passed over. A line end always ends an item.
    QString ReadMtnItem();
    // The same into `item`, whose storage is kept from item to item.
    void ReadMtnItem(QString& item);
    // The same as the bytes read, each byte one Latin-1 character, valid until
    // the next read: straight into the block read when the item and its line
    // end lie there whole (the usual case), into the kept item otherwise.
    QByteArrayView ReadMtnItemView();

    // The file's size when it was opened, in bytes.
    qint64 size() const { return reader_.size(); }
    // Bytes of the file read so far, in this reading.
    qint64 position() const { return reader_.position(); }
    // True when the item read last ended its line (not at a comma).
    bool ItemEndedLine() const { return !itemPending_; }

    // A load reads the file more than once: it says how often first, then
    // Rewind() starts each further reading at the file's start. Rewind
    // returns false when the file can no longer be read (see error()).
    void ExpectReadings(int readings) { expectedReadings_ = readings; }
    bool Rewind();
    // 1 for the first reading, 2 for the second...
    int reading() const { return reading_; }
    // The share of all the expected readings done, in thousandths.
    int permilleRead() const;

private:
    // The item read byte by byte into item_.
    const QByteArray& ReadMtnItemBytes();

    TextLineReader reader_;
    int reading_ = 1;
    int expectedReadings_ = 1;
    // A comma was read: one more item follows, even at the end of the file.
    bool itemPending_ = false;
    QByteArray item_;  // the item being read, its storage kept from item to item
};

}  // namespace lv
