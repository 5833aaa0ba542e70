#pragma once

// The POSIX file basics that saving a file and reading one share: a
// descriptor that closes itself, the folder and the link target of a path,
// writes that carry on after interruptions, and a bounded whole-file read.

#include <cstddef>
#include <string>

// An open file descriptor, closed when it goes out of scope.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept;
    Fd& operator=(Fd&& other) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { Close(); }

    explicit operator bool() const { return fd_ >= 0; }
    int Get() const { return fd_; }
    // A failed close can mean lost data on some file systems, so writers
    // check it. Closing a closed one succeeds and leaves errno alone.
    bool Close();

private:
    int fd_ = -1;
};

// The folder a path names its file in: all before the last '/', "/" for a
// file at the root, "." for a bare name. A trailing '/' is not taken away:
// "a/b/" gives "a/b".
std::string DirectoryOf(const std::string& path);

// What the symbolic link `link` points to, a relative text taken from the
// link's own folder. Empty when the link cannot be read.
std::string LinkTarget(const std::string& link);

// The file a write of `path` changes: the end of its chain of symbolic
// links, which need not exist. Empty when the chain is too long to follow.
std::string FinalTarget(const std::string& path);

// Writes every byte to an open file, carrying on after interrupted writes.
bool WriteAll(int fd, const char* data, std::size_t size);
inline bool WriteAll(int fd, const std::string& bytes)
{
    return WriteAll(fd, bytes.data(), bytes.size());
}

// The system's text for an errno value; safe to call from any thread.
std::string ErrorText(int error);

// A file-size limit (RLIMIT_FSIZE) kills the process with SIGXFSZ unless the
// signal is ignored; ignored, the write fails with EFBIG and is reported like
// any other failed write. Called before each save; leaves a handler that
// someone installed alone.
void IgnoreFileSizeSignal();

// Reading a small file whole: a site, a list of channels, a settings file.
// A file above the limit (or an endless one, /dev/zero) is a mistake, not a
// file to read to its end.
struct SmallFileText {
    std::string text;
    int error = 0;       // errno when the file could not be read; 0 otherwise
    bool tooBig = false; // more than the limit: text holds only a part
};

enum class FileKinds {
    Any,         // a pipe or a FIFO is read to its end, as any tool reads one
    RegularOnly, // anything else in the file's place is refused (EINVAL), not waited for
};

SmallFileText ReadSmallFile(const std::string& path, std::size_t maxBytes, FileKinds kinds = FileKinds::Any);
