#include "file_save.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// The XSI strerror_r fills the buffer and returns a status, the GNU one
// returns the text; these pick whichever the C library has.
[[maybe_unused]] const char* ChosenText(int status, const char* buffer)
{
    return status == 0 ? buffer : nullptr;
}
[[maybe_unused]] const char* ChosenText(const char* text, const char*)
{
    return text;
}

FileSaveResult Failure(const std::string& name, const std::string& what, int error)
{
    return {false, name + ": " + what + ": " + ErrorText(error)};
}

std::string DirectoryOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// A unique name beside `path`. The name's last part stays within the
// 255-byte limit of the file systems in use, however long the target's is.
std::string UniqueTempName(const std::string& path)
{
    constexpr std::size_t SuffixLength = 7; // ".XXXXXX"
    const std::size_t slash = path.rfind('/');
    const std::size_t baseStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t baseLength = std::min(path.size() - baseStart, std::size_t{NAME_MAX} - SuffixLength);
    unsigned char random[6] = {};
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        // Good enough: O_EXCL catches a name that is taken.
        const auto seed = static_cast<unsigned long>(std::time(nullptr)) ^ static_cast<unsigned long>(getpid());
        for (std::size_t i = 0; i < sizeof random; ++i)
            random[i] = static_cast<unsigned char>(seed >> (i * 5));
    }
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name = path.substr(0, baseStart + baseLength) + ".";
    for (const unsigned char r : random)
        name += Letters[r % (sizeof Letters - 1)];
    return name;
}

// Creates the temporary file with the mode asked for: the kernel applies the
// umask, which this program never changes (other threads create files too).
int CreateTemp(const ReplaceOptions& options, const std::string& path, std::string& temp)
{
    const mode_t mode = options.keepMode ? 0600 : options.createMode;
    if (!options.tempName.empty()) {
        temp = options.tempName;
        if (unlink(temp.c_str()) != 0 && errno != ENOENT)
            return -1;
        return open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = UniqueTempName(path);
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

enum class Step { Done, CreateTemp, Other };

// ReplaceFileAtomically, telling also at which step it failed.
FileSaveResult Replace(const std::string& path, const std::string& bytes, const ReplaceOptions& options, Step& failed,
                       int& error)
{
    IgnoreFileSizeSignal();
    const std::string& name = options.shownName.empty() ? path : options.shownName;
    // Made now: once the rename is done, nothing may fail and call it undone.
    const std::string dirPath = DirectoryOf(path);
    failed = Step::CreateTemp;
    std::string temp;
    const int fd = CreateTemp(options, path, temp);
    if (fd < 0) {
        error = errno;
        return Failure(name, "cannot create the file", error);
    }
    failed = Step::Other;

    const auto abandon = [&](const char* what) {
        const int error = errno;
        close(fd);
        unlink(temp.c_str());
        return Failure(name, what, error);
    };
    if (!WriteAll(fd, bytes))
        return abandon("cannot write the file");
    if (options.keepMode && *options.keepMode != 0600 && fchmod(fd, *options.keepMode) != 0)
        return abandon("cannot set the file's permissions");
    if (fsync(fd) != 0)
        return abandon("cannot flush the file to disk");
    if (close(fd) != 0) {
        const int error = errno;
        unlink(temp.c_str());
        return Failure(name, "cannot close the file", error);
    }
    if (rename(temp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        unlink(temp.c_str());
        return Failure(name, "cannot replace the file", error);
    }
    // Makes the rename itself last through a power cut.
    const int dir = open(dirPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    failed = Step::Done;
    return {true, {}};
}

} // namespace

std::string ErrorText(int error)
{
    char buffer[256] = "";
    const char* text = ChosenText(strerror_r(error, buffer, sizeof buffer), buffer);
    return text != nullptr && text[0] != '\0' ? text : "error " + std::to_string(error);
}

void IgnoreFileSizeSignal()
{
    struct sigaction current {};
    if (sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        std::signal(SIGXFSZ, SIG_IGN);
}

bool WriteAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string FinalTarget(const std::string& path)
{
    std::string target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return target;
        std::string link(PATH_MAX, '\0');
        const ssize_t length = readlink(target.c_str(), link.data(), link.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= link.size())
            return {};
        link.resize(static_cast<std::size_t>(length));
        // A relative link is taken from the folder the link is in.
        if (link.front() != '/')
            link.insert(0, DirectoryOf(target) + "/");
        target = std::move(link);
    }
    return {};
}

FileSaveResult ReplaceFileAtomically(const std::string& path, const std::string& bytes, const ReplaceOptions& options)
{
    Step failed = Step::Other;
    int error = 0;
    return Replace(path, bytes, options, failed, error);
}

FileSaveResult RewriteInPlace(const std::string& path, const std::string& bytes, const std::string& shownName)
{
    IgnoreFileSizeSignal();
    const std::string& name = shownName.empty() ? path : shownName;
    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return Failure(name, "cannot open the file", errno);
    const auto fail = [&](const char* what) {
        const int error = errno;
        close(fd);
        return Failure(name, what, error);
    };
    if (!WriteAll(fd, bytes))
        return fail("cannot write the file");
    if (fsync(fd) != 0)
        return fail("cannot flush the file to disk");
    if (close(fd) != 0)
        return Failure(name, "cannot close the file", errno);
    return {true, {}};
}

FileSaveResult SaveFileAtomically(const std::string& requestedPath, const std::string& bytes)
{
    if (requestedPath.empty())
        return {false, "no file name given"};

    // Saving through a symbolic link writes the file it points to; the link stays.
    const std::string path = FinalTarget(requestedPath);
    if (path.empty())
        return Failure(requestedPath, "cannot follow the link", ELOOP);
    ReplaceOptions options;
    options.shownName = requestedPath;

    struct stat existing {};
    if (stat(path.c_str(), &existing) != 0) {
        if (errno != ENOENT)
            return Failure(requestedPath, "cannot reach the file", errno);
        return ReplaceFileAtomically(path, bytes, options);
    }
    if (!S_ISREG(existing.st_mode))
        return {false, requestedPath + ": not a regular file"};
    // The mode bits count as well as access(): root may write anywhere,
    // yet a file marked read-only should still not be replaced.
    if (access(path.c_str(), W_OK) != 0 || (existing.st_mode & 0222) == 0)
        return Failure(requestedPath, "cannot replace the file", EACCES);
    // A new file from a rename would take this user as owner and leave the
    // other names of the file with the old content.
    if (existing.st_nlink > 1 || existing.st_uid != geteuid())
        return RewriteInPlace(path, bytes, requestedPath);

    options.keepMode = existing.st_mode & 07777;
    Step failed = Step::Other;
    int error = 0;
    FileSaveResult result = Replace(path, bytes, options, failed, error);
    // No temporary file can be made in a folder this user cannot write to,
    // yet the file itself may be writable: save it as a plain rewrite would.
    if (!result.ok && failed == Step::CreateTemp && (error == EACCES || error == EPERM))
        return RewriteInPlace(path, bytes, requestedPath);
    return result;
}

FileSave::FileSave(std::string path) : path_(std::move(path)) {}

FileSave::~FileSave() = default;

FileSaveResult FileSave::Open()
{
    return {true, {}};
}

bool FileSave::Write(const char* data, std::size_t size)
{
    pending_.append(data, size);
    return true;
}

FileSaveResult FileSave::Commit()
{
    if (committed_)
        return {false, path_ + ": already saved"};
    committed_ = true;
    return SaveFileAtomically(path_, pending_);
}
