#pragma once

// Reading a small input file whole: a site, a list of channels. A file above
// the limit (or an endless one, /dev/zero) is a mistake, not a file to read
// to its end.

#include <cstddef>
#include <string>

struct SmallFileText {
    std::string text;
    int error = 0;       // errno when the file could not be read; 0 otherwise
    bool tooBig = false; // more than the limit: text holds only a part
};

SmallFileText ReadSmallFile(const std::string& path, std::size_t maxBytes);
