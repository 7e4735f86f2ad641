#include "platform/TextLines.h"

#include "platform/SystemText.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lv {

namespace {
constexpr size_t kUnknown = size_t(-1);
}  // namespace

TextLineReader::TextLineReader(const QString& path, Marks marks, size_t blockSize)
    : marks_(marks), block_(std::max<size_t>(blockSize, 1))
{
    open(path);
    if (fd_ >= 0 && marks == Marks::Read) skipByteOrderMark();
}

bool TextLineReader::rewind()
{
    if (!isOpen()) return false;
    if (::lseek(fd_, 0, SEEK_SET) != 0) {
        stop(Fault::ReadError, errno ? errno : EIO);
        return false;
    }
    pushed_ = -1;
    pos_ = usable_ = end_ = 0;
    lineFeed_ = kUnknown;
    blocksRead_ = 0;
    if (marks_ == Marks::Read) skipByteOrderMark();
    return isOpen();
}

TextLineReader::~TextLineReader()
{
    if (fd_ >= 0) ::close(fd_);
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
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        stop(Fault::CannotOpen, err);
        return;
    }
    if (S_ISDIR(st.st_mode) || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // Anything but a plain file is, for a reader of text files, not there.
        if (S_ISDIR(st.st_mode))
            stop(Fault::CannotOpen, EISDIR);
        else
            stop(Fault::NotRegular, ENOENT);
        return;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
    size_ = static_cast<qint64>(st.st_size);
    buffer_ = std::make_unique<char[]>(block_);
}

void TextLineReader::skipByteOrderMark()
{
    // The file's first bytes, whatever the size of a block.
    unsigned char head[3];
    ssize_t n;
    do n = ::pread(fd_, head, sizeof head, 0);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        stop(Fault::ReadError, errno ? errno : EIO);
        return;
    }
    if (n == 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) {
        if (::lseek(fd_, 3, SEEK_SET) != 3) {
            stop(Fault::ReadError, errno ? errno : EIO);
            return;
        }
        blocksRead_ = 3;
        return;
    }
    // FF FE starts UTF-16 LE and UTF-32 LE; FE FF is UTF-16 BE (UTF-32 BE
    // starts with NUL bytes, caught as they are read).
    if (n >= 2 && ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF)))
        stop(Fault::NotPlainText);
}

void TextLineReader::stop(Fault fault, int err)
{
    if (fault_ != Fault::None) return;
    fault_ = fault;
    error_ = err ? SystemText(err) : QStringLiteral("The file is not plain text.");
    pushed_ = -1;
    pos_ = usable_ = end_ = 0;
}

bool TextLineReader::refill()
{
    if (!isOpen()) return false;
    if (usable_ < end_) {
        // The block's bytes stop at a NUL: not a text file.
        stop(Fault::NotPlainText);
        return false;
    }
    ssize_t n;
    do n = ::read(fd_, buffer_.get(), block_);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        // Never take a failed read for the end of the file.
        stop(Fault::ReadError, errno ? errno : EIO);
        return false;
    }
    pos_ = 0;
    end_ = static_cast<size_t>(n);
    blocksRead_ += n;
    const void* nul = std::memchr(buffer_.get(), 0, end_);
    usable_ = nul ? static_cast<size_t>(static_cast<const char*>(nul) - buffer_.get()) : end_;
    lineFeed_ = kUnknown;
    return n > 0;
}

int TextLineReader::getByteSlow()
{
    if (pushed_ >= 0) {
        const int b = pushed_;
        pushed_ = -1;
        return b;
    }
    while (pos_ == usable_)
        if (!refill()) return -1;
    return static_cast<unsigned char>(buffer_[pos_++]);
}

bool TextLineReader::status(struct stat& st) const { return fd_ >= 0 && ::fstat(fd_, &st) == 0; }

qint64 TextLineReader::position() const
{
    if (fd_ < 0) return 0;
    return blocksRead_ - static_cast<qint64>(end_ - pos_) - (pushed_ >= 0 ? 1 : 0);
}

int TextLineReader::appendUntil(QByteArray& out, std::string_view stops)
{
    // A table answers per byte in one look-up, whatever the number of stops.
    std::array<bool, 256> stop{};
    for (char s : stops) stop[static_cast<unsigned char>(s)] = true;
    auto isStop = [&stop](char c) { return stop[static_cast<unsigned char>(c)]; };
    if (pushed_ >= 0) {
        const int c = pushed_;
        pushed_ = -1;
        if (isStop(static_cast<char>(c))) return c;
        out.append(static_cast<char>(c));
    }
    for (;;) {
        while (pos_ == usable_)
            if (!refill()) return -1;
        const char* from = buffer_.get() + pos_;
        const char* end = buffer_.get() + usable_;
        const char* at = from;
        while (at < end && !isStop(*at)) ++at;
        out.append(from, at - from);
        pos_ = static_cast<size_t>(at - buffer_.get());
        if (at < end) {
            ++pos_;
            return static_cast<unsigned char>(*at);
        }
    }
}

bool TextLineReader::nextLine(QByteArray& line)
{
    line.resize(0);  // keeps the storage for the next line
    if (pushed_ >= 0) {
        const int c = pushed_;
        pushed_ = -1;
        if (c == '\n') return true;
        if (c == '\r') {
            skipLineFeed();
            return true;
        }
        line.append(static_cast<char>(c));
    } else {
        while (pos_ == usable_)
            if (!refill()) return false;
    }
    for (;;) {
        bool more = true;
        while (more && pos_ == usable_) more = refill();
        if (!more) break;
        char* block = buffer_.get();
        // One search for LF serves every line before it; CR is looked for
        // only up to there.
        if (lineFeed_ == kUnknown || lineFeed_ < pos_) {
            const void* lf = std::memchr(block + pos_, '\n', usable_ - pos_);
            lineFeed_ = lf ? static_cast<size_t>(static_cast<const char*>(lf) - block) : usable_;
        }
        const void* cr = std::memchr(block + pos_, '\r', lineFeed_ - pos_);
        const size_t at = cr ? static_cast<size_t>(static_cast<const char*>(cr) - block) : lineFeed_;
        line.append(block + pos_, static_cast<qsizetype>(at - pos_));
        if (at == usable_) {
            // The line goes on in the next block.
            pos_ = usable_;
            continue;
        }
        pos_ = at + 1;
        if (block[at] == '\r') skipLineFeed();
        return true;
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
    if (!nextLine(lineBytes_)) return false;
    line = QLatin1StringView(lineBytes_);
    return true;
}

}  // namespace lv
