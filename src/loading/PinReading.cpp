#include "loading/PinReading.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace lv {

PinFile::PinFile(const QString& path) : reader_(path)
{
    // A folder opens like a file on this platform and then reads as empty.
    if (reader_.isOpen() && QFileInfo(path).isDir()) error_ = QString::fromLocal8Bit(std::strerror(EISDIR));
}

bool PinFile::AtEnd()
{
    if (!isOpen()) return true;
    if (itemPending_) return false;
    const int c = reader_.getByte();
    if (c < 0) return true;
    reader_.ungetByte(c);
    return false;
}

QString PinFile::ReadPinLine()
{
    QString line;
    if (isOpen()) reader_.nextLine(line);
    return line;
}

QString PinFile::ReadMtnItem()
{
    itemPending_ = false;
    QByteArray item;
    if (!isOpen()) return {};
    auto endsItem = [](int c) { return c < 0 || c == ',' || c == '\n' || c == '\r'; };

    int c = reader_.getByte();
    while (c == ' ' || c == '\t') {
        item.append(static_cast<char>(c));
        c = reader_.getByte();
    }
    if (c == '"') {
        item.clear();
        c = reader_.getByte();
        while (c >= 0 && c != '"' && c != '\n' && c != '\r') {
            item.append(static_cast<char>(c));
            c = reader_.getByte();
        }
        if (c == '"') {
            do c = reader_.getByte();
            while (!endsItem(c));
        }
    } else {
        while (!endsItem(c)) {
            item.append(static_cast<char>(c));
            c = reader_.getByte();
        }
    }
    if (c == ',') {
        itemPending_ = true;
    } else if (c == '\r') {
        const int n = reader_.getByte();
        if (n >= 0 && n != '\n') reader_.ungetByte(n);
    }
    return QString::fromLatin1(item);
}

}  // namespace lv
