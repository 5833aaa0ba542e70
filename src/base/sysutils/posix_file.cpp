/*
 * Shared POSIX helpers for saving and reading files. Fd owns one descriptor and hands it over on a
 * move. DirectoryOf and LinkTarget split and resolve paths, and FinalTarget uses them to walk a
 * chain of symbolic links. WriteAll and ErrorText serve writers. ReadSmallFile checks a file's
 * kind and size through fstat before reading it whole under a byte limit.
 */
#include "base/sysutils/posix_file.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// The XSI strerror_r fills the buffer and returns a status, the GNU one
// returns the text; these pick whichever the C library has.
[[maybe_unused]] const char* ChosenText(int status, const char* buffer)
{
    // Chosen when strerror_r returns an int: status 0 means the buffer was filled, and any other
    // status gives null, so ErrorText falls back to the number.
    return status == 0 ? buffer : nullptr;
}
// Chosen when strerror_r returns a pointer; that text need not lie in the buffer, so the buffer
// argument is not used.
[[maybe_unused]] const char* ChosenText(const char* text, const char*)
{
    return text;
}

} // namespace

// The moved-from Fd is left at -1, so its destructor closes nothing and the descriptor is closed
// only once.
Fd::Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Fd& Fd::operator=(Fd&& other) noexcept
{
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

bool Fd::Close()
{
    // The member is set to -1 before close runs, so even a failed close leaves the Fd closed and a
    // second Close returns true.
    return fd_ < 0 || close(std::exchange(fd_, -1)) == 0;
}

std::string DirectoryOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    // Examples: "a/b.txt" gives "a", "/x" gives "/", and "x" gives ".".
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string LinkTarget(const std::string& link)
{
    std::string target(PATH_MAX, '\0');
    const ssize_t length = readlink(link.c_str(), target.data(), target.size());
    // readlink adds no terminating null, and a length equal to the buffer size may be a cut-off
    // target, so that case and an error both give empty.
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size())
        return {};
    target.resize(static_cast<std::size_t>(length));
    // A relative target is joined to the link's folder: link "a/b" pointing to "c" gives "a/c",
    // and link "b" gives "./c".
    if (target.front() != '/')
        target.insert(0, DirectoryOf(link) + "/");
    return target;
}

std::string FinalTarget(const std::string& path)
{
    std::string target = path;
    for (int hops = 0; hops < 40 && !target.empty(); ++hops) {
        struct stat st {};
        // A name that lstat cannot reach, such as the missing end of a dangling link, is returned
        // as the file to create.
        if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return target;
        target = LinkTarget(target);
    }
    return {};
}

bool WriteAll(int fd, const char* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string ErrorText(int error)
{
    // Starting empty means a buffer the call left untouched falls back to "error N".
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

SmallFileText ReadSmallFile(const std::string& path, std::size_t maxBytes, FileKinds kinds)
{
    SmallFileText read;
    // O_NONBLOCK: a FIFO put in a settings file's place opens at once rather
    // than waiting for a writer, and is then refused.
    const int nonBlock = kinds == FileKinds::RegularOnly ? O_NONBLOCK : 0;
    const Fd fd(open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | nonBlock));
    if (!fd) {
        read.error = errno;
        return read;
    }
    struct stat st {};
    if (fstat(fd.Get(), &st) != 0) {
        read.error = errno;
        return read;
    }
    if (kinds == FileKinds::RegularOnly && !S_ISREG(st.st_mode)) {
        read.error = EINVAL;
        return read;
    }
    if (S_ISREG(st.st_mode)) {
        // A regular file's size from fstat decides before any read: with a limit of 100, a
        // 150-byte file is reported too big with empty text.
        read.tooBig = static_cast<std::uint64_t>(st.st_size) > maxBytes;
        if (read.tooBig)
            return read;
        read.text.reserve(static_cast<std::size_t>(st.st_size));
    }
    char buffer[65536];
    // A file that grows while it is read is stopped at the limit too.
    while (!read.tooBig) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n > 0) {
            read.text.append(buffer, static_cast<std::size_t>(n));
            // The text can pass the limit by up to one 64 KiB buffer before the loop stops.
            read.tooBig = read.text.size() > maxBytes;
        } else if (errno != EINTR) {
            read.error = errno;
            break;
        }
    }
    return read;
}
