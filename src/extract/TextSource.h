#pragma once
// Reading a text file line by line, with the checks every file from outside
// gets: only regular files, no UTF-16/32 text, no NUL bytes, a UTF-8
// byte-order mark is not part of the first line. The extractor's own files
// are read back as written: their first bytes are never taken for a mark.
#include "platform/TextLines.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

namespace lv::extract {

class TextSource {
public:
    // A bulk file comes from outside; the stock and the record are the
    // extractor's own.
    enum class Origin { Outside, Own };
    explicit TextSource(const QString& path, Origin origin = Origin::Outside);

    // False when the file is missing, not a regular file or unreadable;
    // problem() then says why.
    bool isOpen() const { return problem_.isEmpty(); }
    // The next line without its end, as bytes; false at the end, on a read
    // failure or at a line that shows the file is not text (see problem()).
    bool next(QByteArray& line);
    // Why reading stopped early; empty after a clean end.
    const QString& problem() const { return problem_; }
    // Lines returned so far.
    qint64 lineNumber() const { return number_; }
    // Whether `path` now names the very file opened, holding exactly the
    // bytes read from it: read to its end, never written since it was opened
    // (nothing appended, nothing saved over it in place), and not replaced by
    // another file (an editor saving whole). Nothing when it is; why not, in
    // words for the operator, when it is not.
    std::optional<QString> changedSinceOpened(const QString& path) const;

private:
    // What the open file was when it was opened.
    struct Stamp {
        quint64 device = 0, inode = 0;
        qint64 size = 0, modifiedSeconds = 0, modifiedNanoseconds = 0;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };
    bool stampNow(Stamp& stamp) const;

    std::unique_ptr<TextLineReader> reader_;
    QString path_;
    QString problem_;
    qint64 number_ = 0;
    Origin origin_;
    Stamp opened_;
};

}  // namespace lv::extract
