#include "extract/TextSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <sys/stat.h>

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
    else if (!stampNow(opened_))
        problem_ = QStringLiteral("%1 could not be read.").arg(path_);
}

bool TextSource::stampNow(Stamp& stamp) const
{
    struct stat st {};
    if (!reader_ || !reader_->status(st)) return false;
    stamp = Stamp{quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size), qint64(st.st_mtim.tv_sec),
                  qint64(st.st_mtim.tv_nsec)};
    return true;
}

std::optional<QString> TextSource::changedSinceOpened(const QString& path) const
{
    const QString changed = QStringLiteral(
                                "%1 changed while it was being converted (another program still writing it, or an "
                                "editor saving it). Nothing was converted: convert it again once it is complete.")
                                .arg(QDir::toNativeSeparators(path_));
    Stamp now;
    // Every write moves the time it was last written, an append the size
    // too; bytes read past the size it had when opened were written since.
    if (!isOpen() || !stampNow(now) || !(now == opened_) || reader_->position() != opened_.size) return changed;
    // The path may name another file by now: one saved whole in its place.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || quint64(st.st_dev) != opened_.device ||
        quint64(st.st_ino) != opened_.inode)
        return changed;
    return std::nullopt;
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
        if (line.startsWith("\xEF\xBB\xBF")) {
            line.remove(0, 3);
        } else if (line.startsWith("\xFF\xFE") || line.startsWith("\xFE\xFF")) {
            problem_ = QStringLiteral("%1 is not a plain text file.").arg(path_);
            return false;
        }
    }
    ++number_;
    if (std::memchr(line.constData(), 0, size_t(line.size()))) {
        problem_ = QStringLiteral("%1 is not a plain text file.").arg(path_);
        return false;
    }
    return true;
}

}  // namespace lv::extract
