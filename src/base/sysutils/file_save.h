#pragma once

// Saving a whole file. Where a temporary file and a rename can serve, the
// save is all or nothing: the bytes go to a temporary file beside the target,
// are flushed to disk and then renamed over it, so a failure at any step
// leaves an existing file exactly as it was. Where they cannot (see
// SaveFileAtomically) the file is rewritten in place and failures are still
// reported.

#include <optional>
#include <string>
#include <sys/types.h>

struct FileSaveResult {
    bool ok = false;
    std::string error; // why the save failed, for the user; empty on success
};

// Saves a user's file, such as a CSV export:
// - through a symbolic link, also a dangling one, the file it points to is
//   written and the link stays;
// - a read-only existing file is refused rather than replaced behind the
//   user's back;
// - a new file gets the usual permissions (0666 less the umask), a replaced
//   one keeps its own;
// - a file with more than one hard link or of another owner, and a writable
//   file in a folder this user cannot write to, are rewritten in place, so
//   that the links and the owner stay.
FileSaveResult SaveFileAtomically(const std::string& path, const std::string& bytes);

// The file a write of `path` changes: the end of its chain of symbolic
// links, which need not exist. Empty when the chain is too long to follow.
std::string FinalTarget(const std::string& path);

struct ReplaceOptions {
    mode_t createMode = 0666;       // a new file's mode; the kernel takes the umask away
    std::optional<mode_t> keepMode; // the mode of the file being replaced
    std::string tempName;           // a fixed temporary name, removed first when a killed
                                    // writer left it; empty: a fresh unique name
    std::string shownName;          // the name in messages; empty: path
};

// The temporary file and rename step on its own; `path` must be the final
// target (no symbolic link). No check of an existing file is made here.
FileSaveResult ReplaceFileAtomically(const std::string& path, const std::string& bytes,
                                     const ReplaceOptions& options = {});

// Truncates the existing file, writes, flushes and syncs it.
FileSaveResult RewriteInPlace(const std::string& path, const std::string& bytes, const std::string& shownName = {});

// Writes every byte to an open file, carrying on after interrupted writes.
bool WriteAll(int fd, const std::string& bytes);

// The system's text for an errno value; safe to call from any thread.
std::string ErrorText(int error);

// A file-size limit (RLIMIT_FSIZE) kills the process with SIGXFSZ unless the
// signal is ignored; ignored, the write fails with EFBIG and is reported like
// any other failed write. Called before each write; leaves a handler that
// someone installed alone.
void IgnoreFileSizeSignal();

// A file written piece by piece, for outputs too large to hold as one text,
// and saved with the rules of SaveFileAtomically when Commit succeeds.
// Destroyed without a successful Commit, it leaves the target as it was.
class FileSave {
public:
    explicit FileSave(std::string path);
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
    std::string path_;
    std::string pending_; // the text so far
    bool committed_ = false;
};
