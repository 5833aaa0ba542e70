// Saving a user's file where a temporary file and a rename cannot simply
// replace it: links, folders the user cannot write to, long names, files
// with other names or another owner. Some cases need a user whom folder
// permissions stop; when the tests run as root, those run in a child
// process that has become the user "nobody".

#include "base/sysutils/file_save.h"
#include "base/sysutils/posix_file.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <iostream>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
int umaskCalls = 0;
} // namespace

// Every umask call of this program passes here: a save must make none, as
// other threads may create files meanwhile.
extern "C" mode_t umask(mode_t mask) noexcept
{
    ++umaskCalls;
    return static_cast<mode_t>(syscall(SYS_umask, mask));
}

namespace {

constexpr uid_t Nobody = 65534;
const std::string Bytes = "Description,Frequency\r\n1a,1500\r\n";

struct stat StatOf(const fs::path& path)
{
    struct stat st {};
    stat(path.c_str(), &st);
    return st;
}

std::size_t EntriesIn(const fs::path& dir)
{
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// Runs `body` as a user whom permissions stop: this user, or "nobody" when
// this is root. The body's result, or 99 when the child could not start.
int AsUnprivilegedUser(const std::function<int()>& body)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0))
            _exit(99);
        _exit(body());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return 98;
    return WEXITSTATUS(status);
}

// Runs `body` in a child process as this user; its result, or 98.
int InChildProcess(const std::function<int()>& body)
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return 98;
    return WEXITSTATUS(status);
}

// Files the unprivileged user must reach: all of dir, and dir itself.
void HandOver(const fs::path& dir)
{
    fs::permissions(dir, fs::perms(0755));
    if (geteuid() != 0)
        return;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        (void)!lchown(entry.path().c_str(), Nobody, Nobody);
}

TEST(SaveFile, DanglingLinkGetsItsTargetAndStaysALink)
{
    TempDir dir;
    struct Case {
        const char* what;
        const char* link; // the link's text
        fs::path target;  // what it points to, below dir
    };
    const Case cases[] = {
        {"relative", "data/target.csv", "data/target.csv"},
        {"absolute", nullptr, "data/absolute.csv"},
    };
    fs::create_directories(dir / "data");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path link = dir / (std::string(c.what) + ".csv");
        fs::create_symlink(c.link ? fs::path(c.link) : dir.path() / c.target, link);
        const FileSaveResult saved = SaveFileAtomically(link.string(), Bytes);
        ASSERT_TRUE(saved.ok) << saved.error;
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(ReadFile(dir.path() / c.target), Bytes);
    }
    EXPECT_EQ(EntriesIn(dir / "data"), 2u) << "no temporary file is left";
}

TEST(SaveFile, WritableFileInAFolderTheUserCannotWriteIsRewrittenInPlace)
{
    TempDir dir;
    const fs::path folder = dir / "locked";
    const fs::path file = folder / "out.csv";
    WriteFile(file, std::string(5000, 'x'));
    const ino_t inode = StatOf(file).st_ino;
    HandOver(dir.path());
    fs::permissions(file, fs::perms(0644));
    fs::permissions(folder, fs::perms(0555));

    const int status = AsUnprivilegedUser([&] {
        if (access(folder.c_str(), W_OK) == 0)
            return 2; // the folder must stop this user
        const FileSaveResult saved = SaveFileAtomically(file.string(), Bytes);
        if (!saved.ok)
            return 3;
        // A failure part-way is still reported.
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{10, 10};
        setrlimit(RLIMIT_FSIZE, &limit);
        return SaveFileAtomically(file.string(), Bytes).ok ? 4 : 0;
    });
    EXPECT_EQ(status, 0) << "2: folder writable, 3: save failed, 4: failure not reported";
    EXPECT_EQ(StatOf(file).st_ino, inode);
    EXPECT_EQ(EntriesIn(folder), 1u);
    fs::permissions(folder, fs::perms(0755));
}

TEST(SaveFile, NamesUpTo255BytesFitTheirTemporaryFile)
{
    TempDir dir;
    for (const std::size_t length : {200u, 248u, 249u, 250u, 254u, 255u}) {
        SCOPED_TRACE(length);
        const fs::path file = dir / (std::string(length - 4, 'n') + ".csv");
        for (const bool exists : {false, true}) {
            const FileSaveResult saved = SaveFileAtomically(file.string(), Bytes + std::to_string(exists));
            ASSERT_TRUE(saved.ok) << saved.error;
            EXPECT_EQ(ReadFile(file), Bytes + std::to_string(exists));
        }
        fs::remove(file);
        EXPECT_EQ(EntriesIn(dir.path()), 0u);
    }
}

TEST(SaveFile, FileWithOtherNamesOrAnotherOwnerKeepsThemAll)
{
    struct Case {
        const char* what;
        bool needsRoot; // only root can give a file to another owner
        std::function<void(const fs::path& file)> make;
    };
    const Case cases[] = {
        {"hard link", false, [](const fs::path& file) { fs::create_hard_link(file, file.string() + ".other"); }},
        {"another owner", true, [](const fs::path& file) { ASSERT_EQ(chown(file.c_str(), Nobody, Nobody), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && geteuid() != 0)
            continue;
        TempDir dir;
        const fs::path file = dir / "shared.csv";
        WriteFile(file, "old\r\n");
        c.make(file);
        const struct stat before = StatOf(file);

        const FileSaveResult saved = SaveFileAtomically(file.string(), Bytes);
        ASSERT_TRUE(saved.ok) << saved.error;
        const struct stat after = StatOf(file);
        EXPECT_EQ(ReadFile(file), Bytes);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_nlink, before.st_nlink);
        if (before.st_nlink > 1) {
            EXPECT_EQ(ReadFile(file.string() + ".other"), Bytes);
        }
    }
}

TEST(SaveFile, NewFileTakesTheUmaskWithoutChangingIt)
{
    TempDir dir;
    const mode_t old = umask(027);
    umaskCalls = 0;
    const FileSaveResult saved = SaveFileAtomically((dir / "new.csv").string(), Bytes);
    const int calls = umaskCalls;
    umask(old);
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(StatOf(dir / "new.csv").st_mode & 0777, 0640u);
}

// A save that is refused before any text is written says so, naming the
// file, and leaves an existing file and its folder as they were.
TEST(SaveFile, RefusedSaveNamesTheFileAndLeavesItAsItWas)
{
    TempDir dir;
    const fs::path readOnly = dir / "locked.csv";
    WriteFile(readOnly, "keep me\r\n");
    fs::permissions(readOnly, fs::perms::owner_read);
    const struct {
        const char* what;
        std::string path;
        const char* named; // in the error
    } cases[] = {
        {"no name", "", "no file name given"},
        {"missing folder", (dir / "absent" / "out.csv").string(), "out.csv"},
        {"read-only file", readOnly.string(), "locked.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FileSaveResult saved = SaveFileAtomically(c.path, Bytes);
        EXPECT_FALSE(saved.ok);
        EXPECT_NE(saved.error.find(c.named), std::string::npos) << saved.error;
    }
    EXPECT_EQ(ReadFile(readOnly), "keep me\r\n");
    EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

// A full disk or a file-size limit stops the save before the first old byte
// is overwritten, whether a temporary file is to be renamed over the file or
// the file itself is overwritten: every name keeps the old text.
TEST(SaveFile, SaveThatCannotFinishLeavesEveryNameAsItWas)
{
    const bool root = geteuid() == 0;
    struct Place {
        const char* what;
        bool needsRoot;
        bool unprivileged; // saved by a user whom the folder's permissions stop
    };
    const Place places[] = {
        {"one name", false, false},
        {"hard link", false, false},
        {"another owner", true, false},
        {"read-only folder", false, true},
    };
    enum class Limit { FileSize, FullDisk };
    const std::string old(3000, 'o');
    const std::string bytes(40000, 'n');
    for (const Limit limit : {Limit::FileSize, Limit::FullDisk}) {
        // A small file system of its own, which only root can mount.
        TempDir dir;
        fs::permissions(dir.path(), fs::perms(0755));
        const bool mounted = limit == Limit::FullDisk && root &&
                             mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=256k,mode=0755") == 0;
        if (limit == Limit::FullDisk && !mounted) {
            std::cout << "full disk cases skipped: mounting a small tmpfs needs root\n";
            continue;
        }
        for (const Place& place : places) {
            SCOPED_TRACE(std::string(place.what) + (limit == Limit::FullDisk ? ", full disk" : ", size limit"));
            if (place.needsRoot && !root) {
                std::cout << place.what << " skipped: only root can give a file to another owner\n";
                continue;
            }
            const fs::path folder = dir / place.what;
            const fs::path file = folder / "h1.svg";
            WriteFile(file, old);
            if (std::string(place.what) == "hard link")
                fs::create_hard_link(file, folder / "h2.svg");
            if (place.needsRoot) {
                ASSERT_EQ(chown(file.c_str(), Nobody, Nobody), 0);
            }
            if (place.unprivileged) {
                HandOver(folder);
                fs::permissions(folder, fs::perms(0555));
            }
            const ino_t inode = StatOf(file).st_ino;
            const std::size_t entries = EntriesIn(folder);
            fs::path filler = dir / "filler";
            if (limit == Limit::FullDisk) {
                std::ofstream out(filler, std::ios::binary);
                const std::string block(4096, 'f');
                while (out.write(block.data(), static_cast<std::streamsize>(block.size())))
                    ;
            }
            const auto save = [&] {
                if (limit == Limit::FileSize) {
                    const rlimit size{10000, 10000};
                    setrlimit(RLIMIT_FSIZE, &size);
                }
                return SaveFileAtomically(file.string(), bytes).ok ? 1 : 0;
            };
            // In a child, whose limit goes with it.
            const int status = place.unprivileged ? AsUnprivilegedUser(save) : InChildProcess(save);
            EXPECT_EQ(status, 0) << "1: the save succeeded";
            EXPECT_EQ(ReadFile(file), old);
            EXPECT_EQ(StatOf(file).st_ino, inode);
            if (fs::exists(folder / "h2.svg")) {
                EXPECT_EQ(ReadFile(folder / "h2.svg"), old);
            }
            EXPECT_EQ(EntriesIn(folder), entries) << "no temporary file is left";
            fs::permissions(folder, fs::perms(0755));
            fs::remove(filler);
        }
        if (mounted)
            umount2(dir.path().c_str(), MNT_DETACH);
    }
}

// A pipe, a FIFO, and standard output set up by a shell with > or >> (also
// reached as /dev/fd/N or /proc/self/fd/N) are written as they are: never
// replaced or truncated, and written at the shell's offset or appended to.
TEST(SaveFile, TargetsThatAreNotRegularFilesAreWrittenToDirectly)
{
    TempDir dir;
    const fs::path log = dir / "log.txt";
    struct Case {
        const char* what;
        int flags;           // how the descriptor is opened on log.txt
        const char* path;    // %d: its number
        std::string written; // log.txt afterwards, "head\n" written before and "tail\n" after
    };
    const Case cases[] = {
        {">> and /dev/fd/N", O_WRONLY | O_APPEND, "/dev/fd/%d", "earlier\nhead\n" + Bytes + "tail\n"},
        {"> and /proc/self/fd/N", O_WRONLY | O_TRUNC, "/proc/self/fd/%d", "head\n" + Bytes + "tail\n"},
        {">> and /dev/stdout", O_WRONLY | O_APPEND, "/dev/stdout", "earlier\nhead\n" + Bytes + "tail\n"},
        {"> and /dev/stdout", O_WRONLY | O_TRUNC, "/dev/stdout", "head\n" + Bytes + "tail\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(log, "earlier\n");
        const ino_t inode = StatOf(log).st_ino;
        const int status = InChildProcess([&] {
            const int fd = open(log.c_str(), c.flags);
            if (fd < 0 || dup2(fd, 1) != 1 || !WriteAll(fd, "head\n"))
                return 2;
            char path[64];
            std::snprintf(path, sizeof path, c.path, fd);
            if (!SaveFileAtomically(path, Bytes).ok)
                return 1;
            return WriteAll(fd, "tail\n") ? 0 : 2;
        });
        EXPECT_EQ(status, 0) << "1: the save failed";
        EXPECT_EQ(ReadFile(log), c.written);
        EXPECT_EQ(StatOf(log).st_ino, inode);
    }
    EXPECT_EQ(EntriesIn(dir.path()), 1u) << "no temporary file is left";

    // A pipe and a FIFO, read by a child as the save writes.
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "FIFO" : "pipe");
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        const pid_t reader = fork();
        if (reader == 0) {
            const int in = named ? open(fifo.c_str(), O_RDONLY) : ends[0];
            char buffer[4096];
            std::string read;
            close(ends[1]);
            for (ssize_t n; (n = ::read(in, buffer, sizeof buffer)) > 0;)
                read.append(buffer, static_cast<std::size_t>(n));
            _exit(read == Bytes ? 0 : 1);
        }
        close(ends[0]);
        const std::string path = named ? fifo.string() : "/proc/self/fd/" + std::to_string(ends[1]);
        const FileSaveResult saved = SaveFileAtomically(path, Bytes);
        close(ends[1]);
        int status = 0;
        ASSERT_EQ(waitpid(reader, &status, 0), reader);
        EXPECT_TRUE(saved.ok) << saved.error;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reader got other bytes";
        EXPECT_TRUE(fs::is_fifo(fifo));
    }
}

// A save killed before its rename leaves its temporary file; the next save
// of that name in that folder removes it, and only what is surely such a
// leftover: of its pattern and name, and not in use by a save under way.
TEST(SaveFile, TemporaryFilesOfAKilledSaveGoWithTheNextSave)
{
    TempDir dir;
    const fs::path file = dir / "out.csv";
    const std::string stale[] = {"out.csv.Ab12Cd", "out.csv.zzzzzz"};
    const std::string kept[] = {"out.csv.bak", "out.csv.Ab12C", "out.csv.Ab12Cde", "other.csv.Ab12Cd",
                                "out.csv.in-use"};
    for (const std::string& name : stale)
        WriteFile(dir / name, "partial");
    for (const std::string& name : kept)
        WriteFile(dir / name, "keep");
    // One of the pattern that a save under way holds locked.
    WriteFile(dir / "out.csv.Live99", "being written");
    const int live = open((dir / "out.csv.Live99").c_str(), O_RDONLY);
    ASSERT_EQ(flock(live, LOCK_EX), 0);

    for (const bool exists : {false, true}) {
        SCOPED_TRACE(exists ? "replaced" : "new");
        const FileSaveResult saved = SaveFileAtomically(file.string(), Bytes);
        ASSERT_TRUE(saved.ok) << saved.error;
        for (const std::string& name : stale)
            EXPECT_FALSE(fs::exists(dir / name)) << name;
        for (const std::string& name : kept)
            EXPECT_EQ(ReadFile(dir / name), "keep") << name;
        EXPECT_EQ(ReadFile(dir / "out.csv.Live99"), "being written");
        for (const std::string& name : stale)
            WriteFile(dir / name, "partial");
    }
    close(live);
}

} // namespace
