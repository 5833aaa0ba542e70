#pragma once

// The registry's export text (REGEDIT4) held as a list of entries, each a
// range of the original text, so that a file can be changed one value at a
// time and written back with everything else as it was. An entry is a few
// bytes and a run of lines of no meaning (blank, comments) is one entry, so
// a file costs little more memory than its own size, however short its lines.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Compares two names ignoring the case of the ASCII letters only, as the
// registry does, whatever the C library's locale says about other bytes.
bool EqualNamesNoCase(std::string_view a, std::string_view b);

class RegeditFile {
public:
    // A file with the REGEDIT4 header and one empty section.
    static RegeditFile Fresh(const std::string& section);

    // Accepts the REGEDIT4 and the "Windows Registry Editor Version 5.00"
    // header, in bytes as they are (a UTF-8 byte order mark allowed) or in
    // UTF-16LE with its byte order mark, as the registry editor exports.
    // Returns nothing only for a file without such a header. Every other line
    // is kept: a value whose data cannot be read stays a value of an unknown
    // type, and a line of no known form is kept as it is, in its place.
    // Throws std::length_error for a text of 4 GiB or more.
    static std::optional<RegeditFile> Parse(std::string_view bytes);

    // Section and value names compare without regard to ASCII case, as on
    // Windows. When a name occurs more than once the last one counts, as an
    // import would leave it; a deletion ("name"=-) counts as no value.
    bool HasValue(const std::string& section, const std::string& name) const;
    // The value's 32-bit integer (dword:, or hex(4): of four bytes), or
    // nothing when it is of another type or cannot be read.
    std::optional<std::uint32_t> Dword(const std::string& section, const std::string& name) const;

    struct ValueName {
        std::string section;
        std::string name;
    };
    // Every value line's section and name, in the order of the file.
    std::vector<ValueName> Values() const;

    // Replaces the value in its place, whatever its type was; a new value goes
    // after the section's last value, a new section at the end of the file.
    // Always written as dword:.
    void SetDword(const std::string& section, const std::string& name, std::uint32_t value);

    // The file in the encoding it was read in; lines kept byte for byte, new
    // lines ended as the header line was.
    std::string Text() const;
    // The same text in pieces, for writing it out without a copy of it all;
    // stops at the first piece `write` refuses and returns false then.
    bool WriteTo(const std::function<bool(std::string_view)>& write) const;

private:
    enum class Kind : std::uint8_t { Other, Section, Value }; // Other: header, blank, comment or unknown lines
    enum class Encoding { Bytes, Utf16Le };

    // A range of text_, without its last line's end: one line, a value with
    // its continuation lines, or a run of Other lines.
    struct Entry {
        std::uint32_t begin = 0;
        std::uint32_t length = 0;
        Kind kind = Kind::Other;
    };

    std::string_view TextOf(const Entry& entry) const;
    std::string_view SectionName(const Entry& section) const;
    bool IsNamed(const Entry& value, std::string_view name) const;
    std::string NameOf(const Entry& value) const;
    std::string ValueData(const Entry& value) const;
    // Hex data that ran into the end of the file still ending in
    // backslashes would join this many following lines.
    std::size_t OpenJoins(const Entry& entry) const;
    Entry Added(Kind kind, std::string_view text);

    // Index of the last value of that name in a section of that name.
    std::optional<std::size_t> FindValue(const std::string& section, const std::string& name) const;

    std::string text_; // decoded from UTF-16 when it was read so
    std::vector<Entry> entries_;
    Encoding encoding_ = Encoding::Bytes;
    std::string prefix_;         // a UTF-8 byte order mark, written back when read
    std::string lineEnd_ = "\n"; // for new lines: CR LF when the header had it
    std::string oddByte_;        // a last byte of UTF-16 text that makes no unit
};
