#include "platform/TextLines.h"

#include <QFile>
#include <cerrno>
#include <cstring>

namespace lv {

TextLineReader::TextLineReader(const QString& path)
{
    file_ = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file_) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
}

TextLineReader::~TextLineReader()
{
    if (file_) std::fclose(file_);
}

int TextLineReader::getByte()
{
    if (pushed_ >= 0) {
        const int b = pushed_;
        pushed_ = -1;
        return b;
    }
    if (!file_) return -1;
    // One reader, one thread: the stream's lock per byte is pure cost.
    const int c = getc_unlocked(file_);
    return c == EOF ? -1 : c;
}

void TextLineReader::ungetByte(int byte) { pushed_ = byte; }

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
