#include "loading/PinReading.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace lv {

PinFile::PinFile(const QString& path, size_t blockSize) : reader_(path, TextLineReader::Marks::Read, blockSize) {}

QString PinFile::error() const
{
    switch (reader_.fault()) {
    case TextLineReader::Fault::None:
        return {};
    case TextLineReader::Fault::NotPlainText:
        return kNotPlainTextPinFile;
    case TextLineReader::Fault::ReadError:
        return QStringLiteral("The file could not be read to its end: nothing of it was stored.\r\n\r\n") +
               reader_.error();
    default:
        return reader_.error();
    }
}

void PinFile::ThrowIfFailed() const
{
    if (reader_.fault() != TextLineReader::Fault::None) throw PinFileError(error());
}

bool PinFile::Rewind()
{
    if (!reader_.rewind()) return false;
    itemPending_ = false;
    ++reading_;
    return true;
}

int PinFile::permilleRead() const
{
    const qint64 size = reader_.size();
    const int readings = std::max(expectedReadings_, reading_);
    if (size <= 0) return 0;
    const qint64 done = (reading_ - 1) * size + std::min(position(), size);
    return static_cast<int>(done * 1000 / (qint64(readings) * size));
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
    ReadPinLine(line);
    return line;
}

void PinFile::ReadPinLine(QString& line)
{
    if (!isOpen() || !reader_.nextLine(line)) line.resize(0);
}

void PinFile::ReadPinLine(QByteArray& line)
{
    if (!isOpen() || !reader_.nextLine(line)) line.resize(0);
}

QString PinFile::ReadMtnItem()
{
    QString item;
    ReadMtnItem(item);
    return item;
}

void PinFile::ReadMtnItem(QString& out)
{
    // Widened in place: a load reads every record into one string.
    // Latin-1, into the storage `out` already has when it is large enough.
    out = QLatin1StringView(ReadMtnItemView());
}

QByteArrayView PinFile::ReadMtnItemView()
{
    static constexpr std::array<bool, 256> kItemEnds = [] {
        std::array<bool, 256> t{};
        for (const unsigned char c : {',', '\n', '\r'}) t[c] = true;
        return t;
    }();
    // An item that starts plainly (not with a blank, a quote or its end) and
    // ends in the bytes read already is viewed where it lies; any other is
    // read byte by byte from where it starts.
    const int first = isOpen() ? reader_.peekByte() : -1;
    if (first >= 0 && !kItemEnds[static_cast<size_t>(first)] && first != ' ' && first != '\t' && first != '"') {
        std::string_view view;
        const int c = reader_.viewUntil(kItemEnds, view);
        if (c >= 0) {
            itemPending_ = c == ',';
            if (c == '\r') {
                // A CR that ends the block: looking for its LF reads the next
                // block into the bytes viewed, so the item is kept first.
                if (reader_.peekByte() < 0) {
                    item_.resize(0);
                    item_.append(view.data(), static_cast<qsizetype>(view.size()));
                    view = std::string_view(item_.constData(), static_cast<size_t>(item_.size()));
                }
                reader_.skipLineFeed();
            }
            return QByteArrayView(view.data(), static_cast<qsizetype>(view.size()));
        }
    }
    return ReadMtnItemBytes();
}

const QByteArray& PinFile::ReadMtnItemBytes()
{
    itemPending_ = false;
    QByteArray& item = item_;
    item.resize(0);
    if (!isOpen()) return item;

    int c = reader_.getByte();
    while (c == ' ' || c == '\t') {
        item.append(static_cast<char>(c));
        c = reader_.getByte();
    }
    if (c == '"') {
        item.resize(0);
        c = reader_.appendUntil(item, "\"\n\r");
        if (c == '"') {
            QByteArray passedOver;
            c = reader_.appendUntil(passedOver, ",\n\r");
        }
    } else if (c >= 0 && c != ',' && c != '\n' && c != '\r') {
        item.append(static_cast<char>(c));
        c = reader_.appendUntil(item, ",\n\r");
    }
    if (c == ',')
        itemPending_ = true;
    else if (c == '\r')
        reader_.skipLineFeed();
    return item;
}

}  // namespace lv
