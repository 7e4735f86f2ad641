#include "app/SupportFiles.h"

#include "platform/DurableFile.h"

#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace lv {

namespace fs = std::filesystem;

namespace {

fs::path toPath(const QString& s) { return fs::path(s.toStdString()); }

bool readable(const fs::path& p) { return ::access(p.c_str(), R_OK) == 0; }

struct PlannedCopy {
    fs::path from;
    fs::path to;
};

// Every file to copy, or false when an item is missing or cannot be read.
bool planCopies(const fs::path& source, const fs::path& target, std::vector<PlannedCopy>& plan,
                std::vector<fs::path>& folders)
{
    std::error_code ec;
    const fs::path avi = source / "fc.avi";
    if (!fs::is_regular_file(avi, ec) || !readable(avi)) return false;
    plan.push_back({avi, target / "fc.avi"});

    const fs::path tools = source / "tools";
    if (!fs::is_directory(tools, ec) || !readable(tools)) return false;
    folders.push_back(target / "tools");
    fs::recursive_directory_iterator it(tools, ec), end;
    if (ec) return false;
    for (; it != end; it.increment(ec)) {
        if (ec) return false;
        const fs::path rel = fs::relative(it->path(), tools, ec);
        if (ec) return false;
        if (it->is_directory(ec)) {
            if (!readable(it->path())) return false;
            folders.push_back(target / "tools" / rel);
        } else if (it->is_regular_file(ec)) {
            if (!readable(it->path())) return false;
            plan.push_back({it->path(), target / "tools" / rel});
        }
    }
    return !ec;
}

// Whole or not at all, and on the disk once copied: a kill or a full disk
// leaves the file that stood there, or the copy.
bool copyOne(const PlannedCopy& c)
{
    const QFileInfo target(QString::fromStdString(c.to.string()));
    const QString folder = target.absolutePath();
    const TempName name{QLatin1Char('.') + target.fileName() + QLatin1Char('.'), QStringLiteral(".copying")};
    QString ignored;
    (void)RemoveLeftovers(folder, name, ignored);  // of a copy that was stopped
    QFile from(QString::fromStdString(c.from.string()));
    if (!from.open(QIODevice::ReadOnly)) return false;
    // The source's mode, as a plain copy keeps it.
    std::error_code ec;
    const fs::perms perms = fs::status(c.from, ec).permissions();
    const mode_t mode = (ec ? 0644 : static_cast<mode_t>(perms) & 0777) | S_IRUSR | S_IWUSR;
    DurableFile copy(folder, name, mode);
    if (!copy.isOpen()) return false;
    std::vector<char> buffer(64 * 1024);
    qint64 n = 0;
    while ((n = from.read(buffer.data(), qint64(buffer.size()))) > 0) copy.write(buffer.data(), n);
    return n == 0 && copy.replace(target.filePath());
}

}  // namespace

SupportFilesPresent CheckSupportFiles(const QString& programFolder)
{
    const fs::path p = toPath(programFolder);
    std::error_code ec;
    SupportFilesPresent s;
    s.database = fs::is_regular_file(p / "Velmar.accdb", ec);
    s.animation = fs::is_regular_file(p / "fc.avi", ec);
    s.tools = fs::is_directory(p / "tools", ec);
    return s;
}

CopyOutcome CopySupportFiles(const QString& source, const QString& programFolder)
{
    if (source.isEmpty()) return CopyOutcome::EmptySource;
    const fs::path from = toPath(source);
    const fs::path to = toPath(programFolder);
    std::error_code ec;
    // The same folder however it is spelt (links, "..", a trailing slash).
    if (fs::equivalent(from, to, ec) && !ec) return CopyOutcome::SameFolder;

    std::vector<PlannedCopy> plan;
    std::vector<fs::path> folders;
    if (!planCopies(from, to, plan, folders)) return CopyOutcome::Failed;
    for (const fs::path& f : folders) {
        fs::create_directories(f, ec);
        if (ec || !fs::is_directory(f, ec)) return CopyOutcome::Failed;
    }
    for (const PlannedCopy& c : plan)
        if (!copyOne(c)) return CopyOutcome::Failed;
    return CopyOutcome::Copied;
}

}  // namespace lv
