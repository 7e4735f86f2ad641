#pragma once
// Buffered reading of a text file line by line. A line ends at LF, CRLF or CR;
// a last line without an end is still a line.
//
// Only regular files are opened: a named pipe would block for ever and a
// device never ends. A UTF-8 byte-order mark at the start is not part of the
// first line. A file that is not plain 8-bit text (a UTF-16 or UTF-32 mark, a
// NUL byte anywhere) and a read error stop the reading: the reader then reports
// the end of the file and fault() says why, so no caller takes half a file
// for a whole one. A program reading back a file it wrote itself asks for the
// first bytes to be taken as they stand: there they are data, not a mark.
#include <QByteArray>
#include <QString>
#include <memory>
#include <array>
#include <string_view>

struct stat;

namespace lv {

class TextLineReader {
public:
    enum class Fault {
        None,
        CannotOpen,    // missing, unreadable, a folder: error() has the system's text
        NotRegular,    // a pipe, device or socket: error() reads as for a missing file
        NotPlainText,  // UTF-16/32 mark or NUL bytes
        ReadError,     // the system failed a read: error() has its text
    };

    // Whether the first bytes are looked at for a byte-order mark.
    enum class Marks { Read, Ignored };
    // The file is read `blockSize` bytes at a time (at least one).
    static constexpr size_t kBlockSize = size_t(1) << 16;
    explicit TextLineReader(const QString& path, Marks marks = Marks::Read, size_t blockSize = kBlockSize);
    ~TextLineReader();
    TextLineReader(const TextLineReader&) = delete;
    TextLineReader& operator=(const TextLineReader&) = delete;

    // True while the file opened and nothing has gone wrong reading it.
    bool isOpen() const { return fd_ >= 0 && fault_ == Fault::None; }
    Fault fault() const { return fault_; }
    // The system's description of what failed; for NotPlainText a plain
    // sentence.
    const QString& error() const { return error_; }
    // True once reading the file stopped short of its end: a read error, or
    // bytes that show it is not plain text (see fault()).
    bool readFailed() const { return fault_ == Fault::ReadError || fault_ == Fault::NotPlainText; }

    // The next line without its end, as bytes; false at the end of the file
    // (or at a fault).
    bool nextLine(QByteArray& line);
    // The same, decoded as Latin-1 so every byte stays one character, into
    // the storage `line` already has when it is large enough.
    bool nextLine(QString& line);
    // The next byte, or -1 at the end of the file or at a fault (for readers
    // that cut items at other characters too).
    int getByte()
    {
        if (pushed_ < 0 && pos_ < usable_) return static_cast<unsigned char>(buffer_[pos_++]);
        return getByteSlow();
    }
    // After a CR: the LF that follows it, if any, is read too (CRLF is one
    // line end). It may read the next block: a view (viewUntil) of this one
    // is no longer valid after it, unless peekByte() found the byte first.
    void skipLineFeed()
    {
        const int n = getByte();
        if (n >= 0 && n != '\n') ungetByte(n);
    }
    void ungetByte(int byte)
    {
        // The byte just read from the block is read again from there, so the
        // block can still be viewed (viewUntil).
        if (pushed_ < 0 && pos_ > 0 && byte >= 0 && static_cast<unsigned char>(buffer_[pos_ - 1]) == byte) {
            --pos_;
            return;
        }
        pushed_ = byte;
    }
    // Appends the bytes before the next one of `stops` to `out` and returns
    // that byte, read; -1 at the end of the file or at a fault. The same as
    // getByte() byte by byte, without the call per byte.
    int appendUntil(QByteArray& out, std::string_view stops);
    // The next byte without reading it, when it lies in the bytes read already
    // and nothing was pushed back; -2 otherwise.
    int peekByte() const { return pushed_ < 0 && pos_ < usable_ ? static_cast<unsigned char>(buffer_[pos_]) : -2; }
    // When nothing was pushed back and the next of `stops` (a table by byte)
    // lies in the bytes read already: `view` gets the bytes before it (valid
    // until a read goes past the bytes read already) and that byte is read
    // and returned. Otherwise nothing is read and -2 is returned.
    int viewUntil(const std::array<bool, 256>& stops, std::string_view& view)
    {
        if (pushed_ >= 0) return -2;
        const char* from = buffer_.get() + pos_;
        const char* end = buffer_.get() + usable_;
        for (const char* at = from; at < end; ++at) {
            if (!stops[static_cast<unsigned char>(*at)]) continue;
            view = std::string_view(from, static_cast<size_t>(at - from));
            pos_ = static_cast<size_t>(at - buffer_.get()) + 1;
            return static_cast<unsigned char>(*at);
        }
        return -2;
    }
    // How far into the file the reading is, in bytes; 0 when it is not open.
    qint64 position() const;
    // The file's size when it was opened, in bytes.
    qint64 size() const { return size_; }
    // The open file as it stands now (fstat of the file read, whatever its
    // path names meanwhile); false when it is not open or cannot be looked at.
    bool status(struct stat& st) const;
    // Reads the file again from its start (a byte-order mark passed over as
    // at the first reading); false, with fault() set, when it cannot be.
    bool rewind();

private:
    void open(const QString& path);
    void skipByteOrderMark();
    void stop(Fault fault, int err = 0);
    int getByteSlow();
    // Reads the next block (whose usable part may be empty when it starts
    // with a NUL: the next call then stops); false at the end of the file or
    // at a fault.
    bool refill();

    int fd_ = -1;
    qint64 size_ = 0;
    Marks marks_ = Marks::Read;
    Fault fault_ = Fault::None;
    QString error_;
    int pushed_ = -1;
    // Read in blocks; the bytes before pos_ are taken. A NUL byte ends what
    // is usable: reaching it stops the reading, the bytes before it are
    // still read, as they would be one at a time.
    std::unique_ptr<char[]> buffer_;
    size_t block_ = kBlockSize;
    size_t pos_ = 0;
    size_t usable_ = 0;  // up to the first NUL of the block, or its end
    size_t end_ = 0;
    size_t lineFeed_ = 0;    // the next LF at or after pos_ in the block, or usable_
    qint64 blocksRead_ = 0;  // bytes of the file read into blocks so far
    QByteArray lineBytes_;   // the line being read as text, its storage kept
};

}  // namespace lv
