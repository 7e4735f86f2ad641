#pragma once
// Files that hold PINs in clear: readable by their owner only (0600), written
// under a temporary name in their final folder and published whole.
#include <QByteArray>
#include <QString>
#include <cstdio>

namespace lv::extract {

// A new owner-only file under a temporary name in `folder`. Nothing it writes
// is seen under a real name until publish() or replace(); a writer destroyed
// before either removes its temporary file.
class PrivateFileWriter {
public:
    explicit PrivateFileWriter(const QString& folder);
    ~PrivateFileWriter();
    PrivateFileWriter(const PrivateFileWriter&) = delete;
    PrivateFileWriter& operator=(const PrivateFileWriter&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    // The system's description of the first failure; empty while all went well.
    const QString& error() const { return error_; }
    bool failed() const { return !error_.isEmpty(); }
    // The size written so far.
    qint64 size() const { return size_; }

    // Buffered writes; a failure is kept and shows in error().
    void write(const char* data, qsizetype length);
    void write(const QByteArray& bytes) { write(bytes.constData(), bytes.size()); }
    // Copies a whole file in; a file that is not there adds nothing.
    void appendFile(const QString& path);

    // Flushes and syncs to disk, then puts the file at `path`, replacing what
    // stood there. False (with error()) leaves `path` as it was.
    [[nodiscard]] bool replace(const QString& path);
    // The same, but never over an existing file: `existed` tells that case
    // apart from other failures, and `path` stays as it was.
    [[nodiscard]] bool publish(const QString& path, bool& existed);

private:
    bool finish();
    void fail(int err);

    std::FILE* file_ = nullptr;
    QString temp_;
    QString error_;
    qint64 size_ = 0;
};

// Moves `from` to `to` only when nothing stands at `to` (`existed` then true).
// False with the system's description in `error`.
[[nodiscard]] bool RenameNoReplace(const QString& from, const QString& to, bool& existed, QString& error);

// True when a file can be created in `folder` (it exists and is writable).
bool FolderWritable(const QString& folder);

// Creates `folder` and its parents, owner-only for the ones it makes.
[[nodiscard]] bool MakeFolder(const QString& folder, QString& error);

}  // namespace lv::extract
