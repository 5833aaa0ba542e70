/*
 * Reads a file whole through stdio, stopping once the text passes maxBytes, and reports errno when
 * the file cannot be opened or read.
 */
#include "base/sysutils/small_file.h"

#include <cerrno>
#include <cstdio>

SmallFileText ReadSmallFile(const std::string& path, std::size_t maxBytes)
{
    SmallFileText read;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        read.error = errno;
        return read;
    }
    char buffer[65536];
    std::size_t got = 0;
    while (!read.tooBig && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        read.text.append(buffer, got);
        read.tooBig = read.text.size() > maxBytes;
    }
    // A stream error with errno unset is reported as EIO, so error stays nonzero.
    if (std::ferror(file) != 0)
        read.error = errno != 0 ? errno : EIO;
    std::fclose(file);
    return read;
}
