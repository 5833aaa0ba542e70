#pragma once

// Saving a whole file. A regular file is saved all or nothing: the bytes go
// to a temporary file, are flushed to disk and only then take the place of
// the old text, so a failure at any step leaves an existing file exactly as
// it was. Anything else (a pipe, a terminal, /dev/stdout, a FIFO, a file
// reached through /proc/PID/fd or /dev/fd) is written to directly, as any
// tool writes there.

#include "base/sysutils/posix_file.h"

#include <cstddef>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

struct [[nodiscard]] FileSaveResult {
    bool ok = false;
    std::string error; // why the save failed, for the user; empty on success
};

struct FileSaveOptions {
    mode_t createMode = 0666; // a new file's mode; the kernel takes the umask away
    bool regularOnly = false; // refuse a target that is not a regular file
};

// A file written piece by piece and saved when Commit succeeds:
// - through a symbolic link, also a dangling one, the file it points to is
//   written and the link stays;
// - a read-only existing file is refused rather than replaced behind the
//   user's back;
// - a new file gets options.createMode less the umask, a replaced one keeps
//   its own mode and group;
// - a regular file of one name and this user's own is replaced by a
//   temporary file beside it, renamed over it at Commit;
// - a file with more than one hard link or of another owner, and a writable
//   file in a folder this user cannot write to, keep their inode: the text
//   goes to a temporary file (beside the target, else in $TMPDIR), and at
//   Commit the room for it is reserved in the target before the target is
//   overwritten, so a full disk or a file-size limit fails first;
// - a target that is not a regular file, or that is reached through
//   /proc/PID/fd or /dev/fd, is written to directly: never truncated nor
//   replaced; one of this process's own descriptors (/dev/stdout) is used
//   as it is, at its offset, appending when it appends. What was written
//   there stays written, also when the save then fails.
// Destroyed without a successful Commit, it leaves a regular target as it
// was. Temporary files that a killed save left beside the target, of the
// target's name and this user's, are removed when the next one opens.
class FileSave {
public:
    explicit FileSave(std::string path, FileSaveOptions options = {});
    ~FileSave();
    FileSave(const FileSave&) = delete;
    FileSave& operator=(const FileSave&) = delete;

    // Checks that the target can be written before any text is made.
    FileSaveResult Open();
    // False once any write has failed; Commit then says why.
    bool Write(const char* data, std::size_t size);
    bool Write(const std::string& bytes) { return Write(bytes.data(), bytes.size()); }
    FileSaveResult Commit();

private:
    enum class Way { Closed, Replace, InPlace, Direct };

    FileSaveResult Failure(const char* what, int error);
    FileSaveResult OpenRegular(const struct stat& existing);
    FileSaveResult CommitInPlace();
    void Discard();

    std::string path_; // as asked, for messages
    FileSaveOptions options_;
    std::string target_; // the file written: the end of the link chain
    Way way_ = Way::Closed;
    Fd fd_;                          // where Write goes: a temporary file, or the target
    Fd targetFd_;                    // the target, when it is overwritten in place
    std::string temp_;               // the temporary file renamed over the target
    std::optional<mode_t> keepMode_; // the mode of the file replaced
    int writeError_ = 0;             // errno of the first failed write
    bool committed_ = false;
};

// Saves `bytes` as FileSave does.
FileSaveResult SaveFileAtomically(const std::string& path, const std::string& bytes);

// Creates a temporary file beside `path`, named "<name>.XXXXXX", locked
// (flock) for as long as it is open so that no other save takes it for a
// stale one. No descriptor, with errno set, when it cannot.
Fd CreateTempBeside(const std::string& path, mode_t mode, std::string& temp);
