#pragma once

// Saving a whole file all or nothing: the bytes go to a temporary file beside
// the target, are flushed to disk and then renamed over it. A failure at any
// step leaves an existing file exactly as it was.

#include <string>
#include <sys/types.h>

struct FileSaveResult {
    bool ok = false;
    std::string error; // why the save failed, for the user; empty on success
};

// A read-only existing file is refused rather than replaced behind the
// user's back. A new file gets the usual permissions (0666 less the umask);
// a replaced file keeps its own.
FileSaveResult SaveFileAtomically(const std::string& path, const std::string& bytes);

// The step both rely on: the bytes go to a temporary file beside path with
// this mode, are flushed and renamed over path. Errors name shownName, or
// path when it is empty. No check of an existing file is made here.
FileSaveResult ReplaceFileAtomically(const std::string& path, const std::string& bytes, mode_t mode,
                                     const std::string& shownName = {});

// Writes every byte to an open file, carrying on after interrupted writes.
bool WriteAll(int fd, const std::string& bytes);
