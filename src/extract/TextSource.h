#pragma once
// Reading a text file from outside line by line, with the checks every such
// file gets: only regular files, no UTF-16/32 text, no NUL bytes, a UTF-8
// byte-order mark is not part of the first line.
#include "platform/TextLines.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace lv::extract {

class TextSource {
public:
    explicit TextSource(const QString& path);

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

private:
    std::unique_ptr<TextLineReader> reader_;
    QString path_;
    QString problem_;
    qint64 number_ = 0;
};

}  // namespace lv::extract
