#include "platform/TextLines.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lv {

namespace {
QString systemText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }
}  // namespace

TextLineReader::TextLineReader(const QString& path)
{
    open(path);
    if (file_) skipByteOrderMark();
}

TextLineReader::~TextLineReader()
{
    if (file_) std::fclose(file_);
}

void TextLineReader::open(const QString& path)
{
    // Non-blocking, so that opening a named pipe returns at once and fstat can
    // tell it from a file; a regular file reads the same either way.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        stop(Fault::CannotOpen, errno);
        return;
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        stop(Fault::CannotOpen, err);
        return;
    }
    if (S_ISDIR(st.st_mode) || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // Anything but a plain file is, for a reader of text files, not there.
        if (S_ISDIR(st.st_mode)) stop(Fault::CannotOpen, EISDIR);
        else stop(Fault::NotRegular, ENOENT);
        return;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file_ = ::fdopen(fd, "rb");
    if (!file_) {
        const int err = errno;
        ::close(fd);
        stop(Fault::CannotOpen, err);
        return;
    }
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
}

void TextLineReader::skipByteOrderMark()
{
    unsigned char head[3] = {};
    const size_t n = std::fread(head, 1, sizeof head, file_);
    if (std::ferror(file_)) {
        stop(Fault::ReadError, errno);
        return;
    }
    if (n == 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) return;
    // FF FE starts UTF-16 LE and UTF-32 LE; FE FF is UTF-16 BE (UTF-32 BE
    // starts with NUL bytes, caught as they are read).
    if (n >= 2 && ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF))) {
        stop(Fault::NotPlainText);
        return;
    }
    if (std::fseek(file_, 0, SEEK_SET) != 0) stop(Fault::ReadError, errno);
}

void TextLineReader::stop(Fault fault, int err)
{
    if (fault_ != Fault::None) return;
    fault_ = fault;
    error_ = err ? systemText(err) : QStringLiteral("The file is not plain text.");
    pushed_ = -1;
}

int TextLineReader::getByte()
{
    if (pushed_ >= 0) {
        const int b = pushed_;
        pushed_ = -1;
        return b;
    }
    if (!isOpen()) return -1;
    // One reader, one thread: the stream's lock per byte is pure cost.
    const int c = getc_unlocked(file_);
    if (c == EOF) {
        // EOF also stands for a failed read: never take that for the end.
        if (std::ferror(file_)) stop(Fault::ReadError, errno ? errno : EIO);
        return -1;
    }
    if (c == 0) {
        stop(Fault::NotPlainText);
        return -1;
    }
    return c;
}

void TextLineReader::ungetByte(int byte) { pushed_ = byte; }

qint64 TextLineReader::position() const
{
    if (!file_) return 0;
    const long at = std::ftell(file_);
    return at < 0 ? 0 : at - (pushed_ >= 0 ? 1 : 0);
}

bool TextLineReader::nextLine(QByteArray& line)
{
    line.clear();
    int c = getByte();
    if (c < 0) return false;
    while (c >= 0) {
        if (c == '\n') return true;
        if (c == '\r') {
            const int n = getByte();
            if (n >= 0 && n != '\n') ungetByte(n);
            return true;
        }
        line.append(static_cast<char>(c));
        c = getByte();
    }
    // A line cut short by a fault is not a line of the file.
    if (fault_ != Fault::None) {
        line.clear();
        return false;
    }
    return true;
}

bool TextLineReader::nextLine(QString& line)
{
    QByteArray bytes;
    if (!nextLine(bytes)) return false;
    line = QString::fromLatin1(bytes);
    return true;
}

}  // namespace lv
