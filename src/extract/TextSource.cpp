#include "extract/TextSource.h"

#include <QFileInfo>

namespace lv::extract {

TextSource::TextSource(const QString& path, Origin origin) : path_(path), origin_(origin)
{
    // Looked at before opening: a pipe or a device would block or never end.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        problem_ = QStringLiteral("%1 is not a file.").arg(path);
        return;
    }
    reader_ = std::make_unique<TextLineReader>(
        path, origin == Origin::Own ? TextLineReader::Marks::Ignored : TextLineReader::Marks::Read);
    if (reader_->fault() == TextLineReader::Fault::NotPlainText)
        problem_ = QStringLiteral("%1 is not a plain text file.").arg(path_);
    else if (!reader_->isOpen())
        problem_ = reader_->error();
}

bool TextSource::next(QByteArray& line)
{
    if (!problem_.isEmpty()) return false;
    if (!reader_->nextLine(line)) {
        if (reader_->fault() == TextLineReader::Fault::NotPlainText)
            problem_ = QStringLiteral("%1 is not a plain text file.").arg(path_);
        else if (reader_->readFailed())
            problem_ = QStringLiteral("%1 could not be read to its end.").arg(path_);
        return false;
    }
    if (number_ == 0 && origin_ == Origin::Outside) {
        // Marks of UTF-16 and UTF-32 text; a UTF-8 mark is only dropped.
        if (line.startsWith("\xEF\xBB\xBF"))
            line.remove(0, 3);
        else if (line.startsWith("\xFF\xFE") || line.startsWith("\xFE\xFF"))
            line = QByteArray(1, '\0');
    }
    ++number_;
    if (line.contains('\0')) {
        problem_ = QStringLiteral("%1 is not a plain text file.").arg(path_);
        return false;
    }
    return true;
}

}  // namespace lv::extract
