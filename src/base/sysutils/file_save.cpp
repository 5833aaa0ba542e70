#include "file_save.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileSaveResult Failure(const std::string& path, const std::string& what, int error)
{
    return {false, path + ": " + what + ": " + std::strerror(error)};
}

mode_t NewFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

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

FileSaveResult SaveFileAtomically(const std::string& requestedPath, const std::string& bytes)
{
    if (requestedPath.empty())
        return {false, "no file name given"};

    // Saving through a symbolic link replaces the file it points to, not the link.
    std::string path = requestedPath;
    mode_t mode = NewFileMode();
    struct stat existing {};
    if (stat(requestedPath.c_str(), &existing) == 0) {
        if (!S_ISREG(existing.st_mode))
            return {false, requestedPath + ": not a regular file"};
        // The mode bits count as well as access(): root may write anywhere,
        // yet a file marked read-only should still not be replaced.
        if (access(requestedPath.c_str(), W_OK) != 0 || (existing.st_mode & 0222) == 0)
            return Failure(requestedPath, "cannot replace the file", EACCES);
        char resolved[PATH_MAX];
        if (realpath(requestedPath.c_str(), resolved) != nullptr)
            path = resolved;
        mode = existing.st_mode & 07777;
    }

    return ReplaceFileAtomically(path, bytes, mode, requestedPath);
}

FileSaveResult ReplaceFileAtomically(const std::string& path, const std::string& bytes, mode_t mode,
                                     const std::string& shownName)
{
    const std::string& name = shownName.empty() ? path : shownName;
    std::string temp = path + ".XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return Failure(name, "cannot create the file", errno);

    const auto abandon = [&](const char* what) {
        const int error = errno;
        close(fd);
        unlink(temp.c_str());
        return Failure(name, what, error);
    };
    if (!WriteAll(fd, bytes))
        return abandon("cannot write the file");
    if (fchmod(fd, mode) != 0)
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
    const int dir = open(path.substr(0, path.rfind('/') + 1).append(".").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return {true, {}};
}
