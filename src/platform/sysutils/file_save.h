#pragma once

// Saving a whole file all or nothing: the bytes go to a temporary file beside
// the target, are flushed to disk and then renamed over it. A failure at any
// step leaves an existing file exactly as it was.

#include <string>

struct FileSaveResult {
    bool ok = false;
    std::string error; // why the save failed, for the user; empty on success
};

// A read-only existing file is refused rather than replaced behind the
// user's back. A new file gets the usual permissions (0666 less the umask);
// a replaced file keeps its own.
FileSaveResult SaveFileAtomically(const std::string& path, const std::string& bytes);
