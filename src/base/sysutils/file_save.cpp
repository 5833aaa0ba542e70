#include "base/sysutils/file_save.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/statfs.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr long ProcFileSystem = 0x9fa0;     // PROC_SUPER_MAGIC
constexpr std::size_t TempSuffixLength = 7; // ".XXXXXX"
constexpr char TempLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// The part of the target's name a temporary file starts with: within the
// 255-byte limit of the file systems in use, however long the name is.
std::string TempPrefix(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t baseStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t baseLength = std::min(path.size() - baseStart, std::size_t{NAME_MAX} - TempSuffixLength);
    return path.substr(0, baseStart + baseLength) + ".";
}

std::string UniqueTempName(const std::string& path)
{
    unsigned char random[TempSuffixLength - 1] = {};
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        // Good enough: O_EXCL catches a name that is taken.
        const auto seed = static_cast<unsigned long>(std::time(nullptr)) ^ static_cast<unsigned long>(getpid());
        for (std::size_t i = 0; i < sizeof random; ++i)
            random[i] = static_cast<unsigned char>(seed >> (i * 5));
    }
    std::string name = TempPrefix(path);
    for (const unsigned char r : random)
        name += TempLetters[r % (sizeof TempLetters - 1)];
    return name;
}

bool IsTempOf(const std::string& name, const std::string& prefix)
{
    return name.size() == prefix.size() + TempSuffixLength - 1 && name.compare(0, prefix.size(), prefix) == 0 &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return std::strchr(TempLetters, c) != nullptr && c != '\0'; });
}

// A save killed before its rename leaves its temporary file. One nobody holds
// locked, of this user's and of the target's name, is left over: removed.
void RemoveStaleTemps(const std::string& path)
{
    const std::string dirPath = DirectoryOf(path);
    const std::string prefix = TempPrefix(path).substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    DIR* dir = opendir(dirPath.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = readdir(dir)) {
        if (!IsTempOf(entry->d_name, prefix))
            continue;
        const std::string name = dirPath + "/" + entry->d_name;
        const Fd fd(open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!fd)
            continue;
        struct stat opened {};
        struct stat named {};
        if (fstat(fd.Get(), &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == geteuid() &&
            flock(fd.Get(), LOCK_EX | LOCK_NB) == 0 && lstat(name.c_str(), &named) == 0 &&
            named.st_ino == opened.st_ino && named.st_dev == opened.st_dev)
            unlink(name.c_str());
    }
    closedir(dir);
}

// The own descriptor a link in /proc/self/fd (or /dev/fd) stands for, or -1.
int OwnDescriptor(const std::string& link)
{
    const std::size_t slash = link.rfind('/');
    const std::string number = link.substr(slash + 1);
    if (number.empty() || number.size() > 9 ||
        !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    struct stat dir {};
    struct stat own {};
    if (stat(DirectoryOf(link).c_str(), &dir) != 0 || stat("/proc/self/fd", &own) != 0 || dir.st_ino != own.st_ino ||
        dir.st_dev != own.st_dev)
        return -1;
    return std::atoi(number.c_str());
}

struct Resolved {
    std::string target;   // empty: the chain of links is too long
    bool viaProc = false; // the last link is one of /proc's, which name no path
    int ownFd = -1;       // the descriptor of this process it stands for
};

// Follows the chain of symbolic links up to a link of /proc, whose text is
// no path to write to ("pipe:[1234]", or a file another may be appending to).
Resolved Resolve(const std::string& path)
{
    Resolved resolved{path};
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(resolved.target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return resolved;
        struct statfs fs {};
        if (statfs(DirectoryOf(resolved.target).c_str(), &fs) == 0 && fs.f_type == ProcFileSystem) {
            resolved.viaProc = true;
            resolved.ownFd = OwnDescriptor(resolved.target);
            return resolved;
        }
        resolved.target = LinkTarget(resolved.target);
        if (resolved.target.empty())
            return {};
    }
    return {};
}

// A temporary file no one else sees, for text that is copied elsewhere.
Fd CreateScratch(const std::string& beside)
{
    std::string temp;
    Fd fd = CreateTempBeside(beside, 0600, temp);
    if (!fd) {
        const char* tmp = std::getenv("TMPDIR");
        const std::string dir = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
        fd = CreateTempBeside(dir + "/tavrix-save", 0600, temp);
    }
    if (fd)
        unlink(temp.c_str());
    return fd;
}

} // namespace

Fd CreateTempBeside(const std::string& path, mode_t mode, std::string& temp)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = UniqueTempName(path);
        Fd fd(open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (!fd) {
            if (errno == EEXIST)
                continue;
            return fd;
        }
        // Between the open and the lock another save may have taken the new
        // file for a stale one and removed it: then it has no name left.
        struct stat st {};
        if (flock(fd.Get(), LOCK_EX | LOCK_NB) == 0 && fstat(fd.Get(), &st) == 0 && st.st_nlink > 0)
            return fd;
    }
    errno = EEXIST;
    return Fd();
}

FileSave::FileSave(std::string path, FileSaveOptions options) : path_(std::move(path)), options_(options) {}

FileSave::~FileSave()
{
    // Also after a Commit that threw part-way: nothing of it may stay.
    Discard();
}

void FileSave::Discard()
{
    fd_.Close();
    targetFd_.Close();
    if (!temp_.empty())
        unlink(temp_.c_str());
    temp_.clear();
    way_ = Way::Closed;
}

FileSaveResult FileSave::Failure(const char* what, int error)
{
    Discard();
    return {false, path_ + ": " + what + ": " + ErrorText(error)};
}

FileSaveResult FileSave::Open()
{
    if (path_.empty())
        return {false, "no file name given"};
    if (way_ != Way::Closed || committed_)
        return {false, path_ + ": already open"};
    IgnoreFileSizeSignal();

    const Resolved resolved = Resolve(path_);
    if (resolved.target.empty())
        return Failure("cannot follow the link", ELOOP);
    target_ = resolved.target;
    struct stat existing {};
    const bool exists = stat(target_.c_str(), &existing) == 0;
    if (!exists && (errno != ENOENT || resolved.viaProc))
        return Failure("cannot reach the file", errno);

    if (exists && (resolved.viaProc || !S_ISREG(existing.st_mode))) {
        if (options_.regularOnly)
            return {false, path_ + ": not a regular file"};
        way_ = Way::Direct;
        // This process's own descriptor is written as the shell set it up:
        // at its offset, appending when it appends, and never truncated.
        const int ownFlags = resolved.ownFd >= 0 ? fcntl(resolved.ownFd, F_GETFL) : -1;
        if (ownFlags >= 0 && (ownFlags & O_ACCMODE) != O_RDONLY) {
            fd_ = Fd(fcntl(resolved.ownFd, F_DUPFD_CLOEXEC, 0));
        } else {
            // Someone else's file: added to, as they may be appending to it.
            const int append = S_ISREG(existing.st_mode) ? O_APPEND : 0;
            fd_ = Fd(open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | append));
        }
        if (!fd_)
            return Failure("cannot open the file", errno);
        return {true, {}};
    }
    if (!exists) {
        RemoveStaleTemps(target_);
        fd_ = CreateTempBeside(target_, options_.createMode, temp_);
        if (!fd_)
            return Failure("cannot create the file", errno);
        way_ = Way::Replace;
        return {true, {}};
    }
    return OpenRegular(existing);
}

FileSaveResult FileSave::OpenRegular(const struct stat& existing)
{
    // The mode bits count as well as access(): root may write anywhere,
    // yet a file marked read-only should still not be replaced.
    if (access(target_.c_str(), W_OK) != 0 || (existing.st_mode & 0222) == 0)
        return Failure("cannot replace the file", EACCES);
    RemoveStaleTemps(target_);
    // A new file from a rename would take this user as owner and leave the
    // other names of the file with the old content.
    bool inPlace = existing.st_nlink > 1 || existing.st_uid != geteuid();
    if (!inPlace) {
        fd_ = CreateTempBeside(target_, 0600, temp_);
        // No temporary file can be made in a folder this user cannot write
        // to, yet the file itself may be writable: it is overwritten then.
        if (!fd_ && errno != EACCES && errno != EPERM)
            return Failure("cannot create the file", errno);
        struct stat made {};
        inPlace = !fd_ || fstat(fd_.Get(), &made) != 0 ||
                  (made.st_gid != existing.st_gid && fchown(fd_.Get(), static_cast<uid_t>(-1), existing.st_gid) != 0);
        keepMode_ = existing.st_mode & 07777;
    }
    if (!inPlace) {
        way_ = Way::Replace;
        return {true, {}};
    }
    // The temporary file made for a rename still serves as a scratch file.
    if (!temp_.empty())
        unlink(temp_.c_str());
    temp_.clear();
    way_ = Way::InPlace;
    targetFd_ = Fd(open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (!targetFd_)
        return Failure("cannot open the file", errno);
    if (fstat(targetFd_.Get(), &opened) != 0 || !S_ISREG(opened.st_mode))
        return Failure("cannot open the file", EINVAL);
    if (!fd_)
        fd_ = CreateScratch(target_);
    if (!fd_)
        return Failure("cannot create a temporary file", errno);
    return {true, {}};
}

bool FileSave::Write(const char* data, std::size_t size)
{
    if (writeError_ != 0)
        return false;
    if (!fd_) {
        writeError_ = EBADF;
        return false;
    }
    if (WriteAll(fd_.Get(), data, size))
        return true;
    writeError_ = errno;
    return false;
}

FileSaveResult FileSave::Commit()
{
    if (committed_ || way_ == Way::Closed)
        return {false, path_ + ": not open"};
    committed_ = true;
    if (writeError_ != 0)
        return Failure("cannot write the file", writeError_);

    switch (way_) {
    case Way::Direct:
        way_ = Way::Closed;
        if (!fd_.Close())
            return Failure("cannot write the file", errno);
        return {true, {}};
    case Way::InPlace:
        return CommitInPlace();
    case Way::Replace:
    case Way::Closed:
        break;
    }
    if (keepMode_ && *keepMode_ != 0600 && fchmod(fd_.Get(), *keepMode_) != 0)
        return Failure("cannot set the file's permissions", errno);
    if (fsync(fd_.Get()) != 0)
        return Failure("cannot flush the file to disk", errno);
    // Made now: once the rename is done, nothing may fail and call it undone.
    const std::string dirPath = DirectoryOf(target_);
    // The file stays open, and so locked, until its rename is done.
    if (rename(temp_.c_str(), target_.c_str()) != 0)
        return Failure("cannot replace the file", errno);
    temp_.clear();
    Discard();
    // Makes the rename itself last through a power cut.
    const Fd dir(open(dirPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir)
        fsync(dir.Get());
    return {true, {}};
}

FileSaveResult FileSave::CommitInPlace()
{
    struct stat scratch {};
    struct stat old {};
    if (fstat(fd_.Get(), &scratch) != 0 || fstat(targetFd_.Get(), &old) != 0)
        return Failure("cannot write the file", errno);
    // All the room the new text needs is taken before the first old byte
    // is overwritten: a full disk or a size limit stops the save here.
    if (scratch.st_size > 0) {
        const int error = posix_fallocate(targetFd_.Get(), 0, scratch.st_size);
        if (error != 0) {
            struct stat now {};
            if (fstat(targetFd_.Get(), &now) == 0 && now.st_size != old.st_size)
                (void)!ftruncate(targetFd_.Get(), old.st_size);
            return Failure("cannot write the file", error);
        }
    }
    char buffer[65536];
    off_t offset = 0;
    while (offset < scratch.st_size) {
        const ssize_t n = pread(fd_.Get(), buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Failure("cannot write the file", n < 0 ? errno : EIO);
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = pwrite(targetFd_.Get(), buffer + done, static_cast<std::size_t>(n - done), offset + done);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return Failure("cannot write the file", w < 0 ? errno : EIO);
            done += w;
        }
        offset += n;
    }
    if (ftruncate(targetFd_.Get(), scratch.st_size) != 0)
        return Failure("cannot write the file", errno);
    if (fsync(targetFd_.Get()) != 0)
        return Failure("cannot flush the file to disk", errno);
    Fd target = std::move(targetFd_);
    Discard();
    if (!target.Close())
        return Failure("cannot close the file", errno);
    return {true, {}};
}

FileSaveResult SaveFileAtomically(const std::string& path, const std::string& bytes)
{
    FileSave save(path);
    FileSaveResult opened = save.Open();
    if (!opened.ok)
        return opened;
    save.Write(bytes);
    return save.Commit();
}
