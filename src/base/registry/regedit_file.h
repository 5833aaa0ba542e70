#pragma once

// The registry's export text (REGEDIT4) held as a list of entries, each with
// its original text, so that a file can be changed one value at a time and
// written back with everything else as it was.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class RegeditFile {
public:
    // A file with the REGEDIT4 header and one empty section.
    static RegeditFile Fresh(const std::string& section);

    // Accepts the REGEDIT4 and the "Windows Registry Editor Version 5.00"
    // header, CR LF line ends and a UTF-8 byte order mark. Returns nothing for
    // a file that does not follow the format: a line of unknown form, a value
    // outside a section, bad hex, an unterminated name or string.
    static std::optional<RegeditFile> Parse(std::string_view text);

    // Section and value names compare without regard to ASCII case, as on
    // Windows. When a name occurs more than once the last one counts, as an
    // import would leave it.
    bool HasValue(const std::string& section, const std::string& name) const;
    // The value's 32-bit integer, or nothing when it is of another type.
    std::optional<std::uint32_t> Dword(const std::string& section, const std::string& name) const;

    // Replaces the value in its place, whatever its type was; a new value goes
    // after the section's last value, a new section at the end of the file.
    void SetDword(const std::string& section, const std::string& name, std::uint32_t value);

    // LF line ends, no byte order mark.
    std::string Text() const;

private:
    enum class Kind { Other, Section, Value }; // Other: header, blank or comment line

    struct Entry {
        Kind kind = Kind::Other;
        std::string text;                   // as read, continuation lines joined by "\n"
        std::string name;                   // section name or value name, unescaped
        std::optional<std::uint32_t> dword; // set only for a dword value
    };

    // Index of the last value of that name in a section of that name.
    std::optional<std::size_t> FindValue(const std::string& section, const std::string& name) const;

    std::vector<Entry> entries_;
};
