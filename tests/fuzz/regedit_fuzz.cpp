// Arbitrary bytes as a settings file: whatever the reader makes of them, a
// change of some values written out and read back must give the new values
// and leave every other value as it was read. A crash or a lost value stops
// the fuzzer with the input saved (scripts/fuzz.sh).

#include "base/registry/regedit_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

const std::string Section = "HKEY_CURRENT_USER\\Software\\Quenlow\\Velkor";
const char* const Names[] = {"Main Left",   "Main Top",  "F1 Index", "F2 Index",   "Harmonic Order", "Lower Limit",
                             "Upper Limit", "Data Left", "Data Top", "Data Width", "Data Height"};

void Check(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "settings file fuzz: %s\n", what);
        std::abort();
    }
}

struct Change {
    std::string section;
    std::string name;
    std::uint32_t value;
};

bool Changed(const std::vector<Change>& changes, const RegeditFile::ValueName& value)
{
    for (const Change& change : changes)
        if (EqualNamesNoCase(change.section, value.section) && EqualNamesNoCase(change.name, value.name))
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::optional<RegeditFile> file = RegeditFile::Parse(bytes);
    if (!file)
        return 0; // no header: set aside as damaged, never read

    // The values as read, before any change.
    struct Read {
        RegeditFile::ValueName value;
        bool present;
        std::optional<std::uint32_t> dword;
    };
    std::vector<Read> before;
    for (const auto& value : file->Values())
        before.push_back({value, file->HasValue(value.section, value.name), file->Dword(value.section, value.name)});

    // The eleven values of the program, and a few that the file already
    // holds, wherever they are; names that TRegistry refuses, and values
    // of a key line that is not whole, are skipped.
    std::uint32_t seed = 2166136261u;
    for (const char c : bytes)
        seed = (seed ^ static_cast<unsigned char>(c)) * 16777619u;
    std::vector<Change> changes;
    for (const char* name : Names)
        changes.push_back({Section, name, seed++});
    for (std::size_t i = 0; i < before.size() && i < 4; ++i) {
        const auto& value = before[(seed + i) % before.size()].value;
        if ((value.section + value.name).find_first_of("\r\n") == std::string::npos)
            changes.push_back({value.section, value.name, seed++});
    }
    for (const Change& change : changes)
        file->SetDword(change.section, change.name, change.value);

    const std::string written = file->Text();
    const std::optional<RegeditFile> again = RegeditFile::Parse(written);
    Check(again.has_value(), "the written file has no header");
    for (const Change& change : changes) {
        Check(again->HasValue(change.section, change.name), "a written value is missing");
        // The last change of a name counts.
        std::uint32_t expected = change.value;
        for (const Change& later : changes)
            if (EqualNamesNoCase(later.section, change.section) && EqualNamesNoCase(later.name, change.name))
                expected = later.value;
        Check(again->Dword(change.section, change.name) == expected, "a written value reads back otherwise");
    }
    for (const Read& read : before) {
        if (Changed(changes, read.value))
            continue;
        Check(again->HasValue(read.value.section, read.value.name) == read.present, "a value came or went");
        Check(again->Dword(read.value.section, read.value.name) == read.dword, "a value changed");
    }
    // Writing what was read back changes nothing: every line stays.
    Check(again->Text() == written, "a second write differs from the first");
    return 0;
}
