#pragma once

// The current user's registry hive, kept as REGEDIT4 text files under the XDG
// config directory: the key Software\Maker\Program is the file
// ${XDG_CONFIG_HOME:-$HOME/.config}/Maker/Program.reg. Only the operations the
// windows use are here.

#include "base/sysutils/sysutils.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A key's file above this size is neither read nor written: its values read
// as missing and a write fails, the file left as it is. Settings take a few
// hundred bytes; a file of many megabytes is none the program wrote.
inline constexpr std::size_t MaxKeyFileSize = std::size_t{16} << 20;

enum class HKEY { HKEY_CURRENT_USER };
inline constexpr HKEY HKEY_CURRENT_USER = HKEY::HKEY_CURRENT_USER;

class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

// No file is held open between calls: each read goes to the disk afresh and
// each write is complete when it returns, so there is nothing to release.
// Reads never wait: writers rename a complete file into place. Writers of a
// key take turns through a lock, and a write that cannot have it within 2
// seconds fails. Out of memory, a read or write fails like any other.
class TRegistry {
public:
    HKEY RootKey = HKEY_CURRENT_USER; // the only hive there is

    // Opens `key` (for example "Software\\Maker\\Program") below the root; with
    // `canCreate` a missing key is created, directories 0700 and file 0600.
    // A key file that is a symbolic link is used through the link.
    // False when the key cannot be opened or created; no key is open then.
    bool OpenKey(const std::string& key, bool canCreate);

    // The value as a signed 32-bit integer. Raises ERegistryException with
    // "Failed to get data for '<name>'" when there is no such value, no open
    // key, or the file cannot be read or has no registry header, and with
    // "Invalid data type for '<name>'" when the value is not a 32-bit integer.
    int ReadInteger(const std::string& name);

    // Several values from one reading of the file, in the order of `names`;
    // raises as ReadInteger would for the first one that cannot be read.
    std::vector<int> ReadIntegers(const std::vector<std::string>& names);

    // Creates or replaces the value as a dword, whatever its type was. Other
    // values, also those written meanwhile by another process, are kept.
    // Raises ERegistryException with "Failed to set data for '<name>'". The
    // file keeps its other lines, its encoding and its mode; a symbolic link
    // stays and its target is written; a read-only file is not replaced.
    void WriteInteger(const std::string& name, int value);

    // Several values in one locked read-modify-write of the file: all are
    // written or none. A failure names the first value.
    void WriteIntegers(const std::vector<std::pair<std::string, int>>& values);

private:
    struct Key {
        std::string file;    // absolute path of the key's .reg file
        std::string section; // "HKEY_CURRENT_USER\\Software\\Maker\\Program"
    };
    std::optional<Key> key_;
};
