#pragma once
// Buffered reading of a text file line by line. A line ends at LF, CRLF or CR;
// a last line without an end is still a line.
#include <QByteArray>
#include <QString>
#include <cstdio>

namespace lv {

class TextLineReader {
public:
    explicit TextLineReader(const QString& path);
    ~TextLineReader();
    TextLineReader(const TextLineReader&) = delete;
    TextLineReader& operator=(const TextLineReader&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    // The system's description of why the file could not be opened.
    const QString& error() const { return error_; }
    // True once reading the file failed (not merely reached its end).
    bool readFailed() const { return file_ && std::ferror(file_); }

    // The next line without its end, as bytes; false at the end of the file.
    bool nextLine(QByteArray& line);
    // The same, decoded as Latin-1 so every byte stays one character.
    bool nextLine(QString& line);
    // The next byte, or -1 at the end of the file (for readers that cut items
    // at other characters too).
    int getByte();
    void ungetByte(int byte);

private:
    std::FILE* file_ = nullptr;
    QString error_;
    int pushed_ = -1;
};

}  // namespace lv
