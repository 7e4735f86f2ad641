// A file put in place whole: the old file or the new one, never a part, no
// temporary file left behind, and other writers' temporary files left alone.
#include "platform/DurableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lv;

namespace {

const TempName kName{QStringLiteral(".shop-"), QStringLiteral(".part")};

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

mode_t ModeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Everything in `folder` but the files the test names.
QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The file system takes `limit` bytes of a file and refuses the rest, as a
// full disk does, while the object lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        ::getrlimit(RLIMIT_FSIZE, &was_);
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = was_;
        small.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &was_);
        std::signal(SIGXFSZ, handler_);
    }

private:
    struct rlimit was_ {};
    void (*handler_)(int) = nullptr;
};

class DurableFileTest : public ::testing::Test {
protected:
    QString folder() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

// ---- Putting a file in place ----

enum class Put { Replace, Publish };

struct PutCase {
    const char* name;
    const char* before;  // the file at the target beforehand; nullptr: none
    Put put;
    bool diskFull;  // the disk refuses the bytes part of the way
    mode_t mode;    // asked for
    mode_t umask;   // in force as the file is made
    bool placed;
    bool existed;
};

void PrintTo(const PutCase& c, std::ostream* os) { *os << c.name; }

const PutCase kPutCases[] = {
    {"ANewFileTakesItsName", nullptr, Put::Replace, false, kPrivateMode, 022, true, false},
    {"ANewFileIsPublished", nullptr, Put::Publish, false, kPrivateMode, 022, true, false},
    {"AnExistingFileIsReplaced", "old\n", Put::Replace, false, kPrivateMode, 022, true, false},
    {"AnExistingFileIsNeverPublishedOver", "old\n", Put::Publish, false, kPrivateMode, 022, false, true},
    {"AFullDiskLeavesTheOldFile", "old\n", Put::Replace, true, kPrivateMode, 022, false, false},
    {"AFullDiskPublishesNothing", nullptr, Put::Publish, true, kPrivateMode, 022, false, false},
    {"APrivateFileIsTheOwnersWhateverTheUmask", nullptr, Put::Replace, false, kPrivateMode, 0, true, false},
    {"TheModeAskedForHoldsWhateverTheUmask", "old\n", Put::Replace, false, 0640, 077, true, false},
};

class DurableFilePut : public DurableFileTest, public ::testing::WithParamInterface<PutCase> {};

TEST_P(DurableFilePut, LeavesTheOldFileOrTheNewOneAndNoTemporary)
{
    const PutCase& c = GetParam();
    const QString target = file(QStringLiteral("pins.txt"));
    if (c.before) {
        WriteBytes(target, c.before);
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0644), 0);
    }
    const QByteArray bytes = QByteArray("1234567890123456\r\n").repeated(10);
    bool placed = false, existed = false;
    QString error;
    {
        const mode_t was = ::umask(c.umask);
        DurableFile out(folder(), kName, c.mode);
        ::umask(was);
        ASSERT_TRUE(out.isOpen()) << out.error().toStdString();
        EXPECT_TRUE(kName.matches(QFileInfo(out.tempPath()).fileName())) << out.tempPath().toStdString();
        EXPECT_EQ(QFileInfo(out.tempPath()).absolutePath(), QFileInfo(target).absolutePath());
        {
            std::unique_ptr<FileSizeLimit> full;
            if (c.diskFull) full = std::make_unique<FileSizeLimit>(40);
            out.write(bytes);
            placed = c.put == Put::Replace ? out.replace(target) : out.publish(target, existed);
        }
        error = out.error();
        EXPECT_EQ(out.tempPath().isEmpty(), placed);
    }
    EXPECT_EQ(placed, c.placed);
    EXPECT_EQ(existed, c.existed);
    // A name already taken is not a failure of the system's.
    EXPECT_EQ(error.isEmpty(), c.placed || c.existed) << error.toStdString();
    EXPECT_EQ(Entries(folder()), c.placed || c.before ? QStringList{QStringLiteral("pins.txt")} : QStringList{});
    if (c.placed) {
        EXPECT_EQ(ReadBytes(target), bytes);
        EXPECT_EQ(ModeOf(target), c.mode);
    } else if (c.before) {
        EXPECT_EQ(ReadBytes(target), QByteArray(c.before));
        EXPECT_EQ(ModeOf(target), 0644u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DurableFilePut, ::testing::ValuesIn(kPutCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Small writes wait in a buffer and large ones go straight to the file: both
// give the same bytes, in whatever pieces they come, across the buffer's size,
// whether written to the writer or to its device, and read back the same
// before the file takes its name.
TEST_F(DurableFileTest, WritesInPiecesOfAnySizeGiveTheSameFile)
{
    const qsizetype sizes[] = {1, 2, 4095, 4096, 65537, 262143, 262144, 262145, 3, 524288, 7, 1000000};
    QByteArray whole;
    const QString target = file(QStringLiteral("big.bin"));
    {
        DurableFile out(folder(), kName);
        int seed = 0;
        bool toDevice = false;
        for (const qsizetype size : sizes) {
            QByteArray piece(size, Qt::Uninitialized);
            for (char& ch : piece) ch = char(++seed * 131 % 251);
            if (toDevice)
                EXPECT_EQ(out.device().write(piece), size);
            else
                out.write(piece);
            toDevice = !toDevice;
            whole += piece;
        }
        EXPECT_EQ(out.size(), whole.size());
        QByteArray back;
        ASSERT_TRUE(out.readBack([&](QByteArrayView piece) { back += piece; })) << out.error().toStdString();
        EXPECT_EQ(back, whole);
        ASSERT_TRUE(out.replace(target)) << out.error().toStdString();
    }
    EXPECT_EQ(ReadBytes(target), whole);
}

// A disk that fills up shows through the device as a failed write, and the
// file is neither read back nor put in place.
TEST_F(DurableFileTest, TheDeviceTellsAFullDisk)
{
    const QString target = file(QStringLiteral("cards.pdf"));
    {
        const FileSizeLimit limit(4096);
        DurableFile out(folder(), kName);
        EXPECT_EQ(out.device().write(QByteArray(1 << 20, 'x')), -1);
        EXPECT_FALSE(out.device().errorString().isEmpty());
        EXPECT_FALSE(out.readBack([](QByteArrayView) {}));
        EXPECT_FALSE(out.replace(target));
    }
    EXPECT_TRUE(Entries(folder()).isEmpty());
}

// A folder that cannot be looked into gives no name and the system's reason,
// at once: no other name would fare better (an extract folder of another
// account once kept the search going for ever).
TEST_F(DurableFileTest, AFreshNameInAFolderThatCannotBeLookedIntoIsRefused)
{
    WriteBytes(file(QStringLiteral("plain")), "x");
    for (const QString& where : {file(QStringLiteral("plain")), file(QString(300, QLatin1Char('n')))}) {
        SCOPED_TRACE(where.toStdString());
        QString error;
        EXPECT_TRUE(kName.freshPath(where, error).isEmpty());
        EXPECT_FALSE(error.isEmpty());
    }
    QString error;
    const QString fresh = kName.freshPath(folder(), error);
    EXPECT_TRUE(kName.matches(QFileInfo(fresh).fileName())) << fresh.toStdString();
    EXPECT_TRUE(error.isEmpty());
}

// A temporary name written down before its file is made never takes over a
// file that stands there already, and the writer's failure removes nothing.
TEST_F(DurableFileTest, AWriterAtATakenNameLeavesThatFileAlone)
{
    const QString taken = file(QStringLiteral(".shop-Ab12Cd.part"));
    WriteBytes(taken, "someone's\n");
    {
        DurableFile out(taken, DurableFile::AtPath{});
        EXPECT_FALSE(out.isOpen());
        EXPECT_FALSE(out.error().isEmpty());
        out.write(QByteArray("ours\n"));
        bool existed = false;
        EXPECT_FALSE(out.publish(file(QStringLiteral("pins.txt")), existed));
    }
    EXPECT_EQ(ReadBytes(taken), QByteArray("someone's\n"));
    EXPECT_EQ(Entries(folder()), QStringList{QStringLiteral(".shop-Ab12Cd.part")});
}

// A file finished and kept outlives its writer under its temporary name;
// one neither kept nor put in place goes with the writer.
TEST_F(DurableFileTest, AWriterRemovesItsTemporaryFileUnlessItWasKept)
{
    QString kept, dropped;
    {
        DurableFile a(file(QStringLiteral(".shop-Kept01.part")), DurableFile::AtPath{});
        DurableFile b(folder(), kName);
        a.write(QByteArray("records\n"));
        b.write(QByteArray("records\n"));
        ASSERT_TRUE(a.finish()) << a.error().toStdString();
        ASSERT_TRUE(b.finish()) << b.error().toStdString();
        EXPECT_EQ(ModeOf(a.tempPath()), kPrivateMode);
        kept = a.tempPath();
        dropped = b.tempPath();
        a.keep();
    }
    EXPECT_EQ(ReadBytes(kept), QByteArray("records\n"));
    EXPECT_FALSE(QFileInfo::exists(dropped));
}

// ---- Leftovers ----

enum class Beside {
    Stale,         // a temporary file whose writer was stopped
    LiveWriter,    // another writer's, still being written
    LockedOpen,    // one another program holds locked
    OtherNames,    // files whose names only look alike
    Link,          // a link of that name to a file of the shop's
    OtherAccount,  // a stopped writer's, of another account
    Kept,          // a stopped writer's that the caller keeps
};

struct LeftoverCase {
    const char* name;
    Beside beside;
    LeftoverOwners owners;
    bool removed;
};

void PrintTo(const LeftoverCase& c, std::ostream* os) { *os << c.name; }

const LeftoverCase kLeftoverCases[] = {
    {"AStoppedWritersFileGoes", Beside::Stale, LeftoverOwners::Self, true},
    {"ALiveWritersFileStays", Beside::LiveWriter, LeftoverOwners::Anyone, false},
    {"AFileAnotherProgramHoldsStays", Beside::LockedOpen, LeftoverOwners::Anyone, false},
    {"FilesOfOtherNamesStay", Beside::OtherNames, LeftoverOwners::Anyone, false},
    {"ALinkOfThatNameAndItsFileStay", Beside::Link, LeftoverOwners::Anyone, false},
    {"AnotherAccountsFileStaysWhenOnlyOurOwnGo", Beside::OtherAccount, LeftoverOwners::Self, false},
    {"AnotherAccountsFileGoesWhenAnyMay", Beside::OtherAccount, LeftoverOwners::Anyone, true},
    {"AFileTheCallerKeepsStays", Beside::Kept, LeftoverOwners::Anyone, false},
};

class DurableFileLeftovers : public DurableFileTest, public ::testing::WithParamInterface<LeftoverCase> {};

TEST_P(DurableFileLeftovers, RemovesOnlyWhatAStoppedWriterLeft)
{
    const LeftoverCase& c = GetParam();
    const QString temp = file(QStringLiteral(".shop-Ab12Cd.part"));
    std::unique_ptr<DurableFile> live;
    int held = -1;
    switch (c.beside) {
    case Beside::Stale:
    case Beside::Kept:
        WriteBytes(temp, "half a fi");
        break;
    case Beside::LiveWriter:
        live = std::make_unique<DurableFile>(folder(), kName);
        live->write(QByteArray("being written\n"));
        break;
    case Beside::LockedOpen:
        WriteBytes(temp, "half a fi");
        held = ::open(QFile::encodeName(temp).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        break;
    case Beside::OtherNames:
        for (const char* name :
             {".shop-Ab12C.part", ".shop-Ab12Cde.part", ".shop-Ab-2Cd.part", ".shop-Ab12Cd.pdf", "shop-Ab12Cd.part"})
            WriteBytes(file(QString::fromLatin1(name)), "the shop's");
        break;
    case Beside::Link:
        WriteBytes(file(QStringLiteral("kept.txt")), "the shop's");
        ASSERT_TRUE(QFile::link(file(QStringLiteral("kept.txt")), temp));
        break;
    case Beside::OtherAccount:
        WriteBytes(temp, "half a fi");
        if (::chown(QFile::encodeName(temp).constData(), 65534, 65534) != 0)
            GTEST_SKIP() << "only the superuser can make a file of another account";
        break;
    }
    const QStringList before = Entries(folder());
    ASSERT_FALSE(before.isEmpty());

    QString error;
    const auto keep = [&](const QString& path) { return c.beside == Beside::Kept && path == temp; };
    EXPECT_TRUE(RemoveLeftovers(folder(), kName, error, c.owners, keep)) << error.toStdString();
    if (held >= 0) ::close(held);
    QStringList expected = before;
    if (c.removed) expected.removeOne(QFileInfo(temp).fileName());
    EXPECT_EQ(Entries(folder()), expected);
    if (c.beside == Beside::Link) {
        EXPECT_EQ(ReadBytes(file(QStringLiteral("kept.txt"))), QByteArray("the shop's"));
    }
    // The writer whose file stayed still puts it in place.
    if (live) {
        const QString target = file(QStringLiteral("pins.txt"));
        ASSERT_TRUE(live->replace(target)) << live->error().toStdString();
        EXPECT_EQ(ReadBytes(target), QByteArray("being written\n"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DurableFileLeftovers, ::testing::ValuesIn(kLeftoverCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
