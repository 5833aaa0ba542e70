// Saving a user's file where a temporary file and a rename cannot simply
// replace it: links, folders the user cannot write to, long names, files
// with other names or another owner. Some cases need a user whom folder
// permissions stop; when the tests run as root, those run in a child
// process that has become the user "nobody".

#include "base/sysutils/file_save.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <grp.h>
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

} // namespace
