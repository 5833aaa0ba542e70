#include "regedit_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Removes `prefix` from the front of `s` when it is there, in any case.
bool TakePrefix(std::string_view& s, std::string_view prefix)
{
    if (!EqualNoCase(s.substr(0, prefix.size()), prefix))
        return false;
    s.remove_prefix(prefix.size());
    return true;
}

bool IsHexDigits(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// Takes a quoted name or string off the front of `s`, undoing the \\ and \"
// escapes. Nothing when `s` does not start with a complete quoted text.
std::optional<std::string> TakeQuoted(std::string_view& s)
{
    if (s.empty() || s.front() != '"')
        return std::nullopt;
    std::string text;
    for (std::size_t i = 1; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            s.remove_prefix(i + 1);
            return text;
        }
        if (c == '\\' && i + 1 < s.size())
            c = s[++i];
        text += c;
    }
    return std::nullopt;
}

std::string Quoted(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '\\' || c == '"')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

// "01,ab,ff": bytes of two hex digits each, or no bytes at all.
bool IsHexBytes(std::string_view s)
{
    if (Trim(s).empty())
        return true;
    for (;;) {
        const std::size_t comma = s.find(',');
        const std::string_view byte = Trim(s.substr(0, comma));
        if (byte.size() != 2 || !IsHexDigits(byte))
            return false;
        if (comma == std::string_view::npos)
            return true;
        s.remove_prefix(comma + 1);
    }
}

// Checks the text after "=" and reads a dword. False for data of no known form.
bool ParseData(std::string_view data, std::optional<std::uint32_t>& dword)
{
    data = Trim(data);
    if (!data.empty() && data.front() == '"')
        return TakeQuoted(data) && data.empty();
    if (TakePrefix(data, "dword:")) {
        if (data.empty() || data.size() > 8 || !IsHexDigits(data))
            return false;
        dword = static_cast<std::uint32_t>(std::stoul(std::string(data), nullptr, 16));
        return true;
    }
    if (TakePrefix(data, "hex:"))
        return IsHexBytes(data);
    if (TakePrefix(data, "hex(")) {
        const std::size_t close = data.find("):");
        if (close == 0 || close == std::string_view::npos || !IsHexDigits(data.substr(0, close)))
            return false;
        return IsHexBytes(data.substr(close + 2));
    }
    return false;
}

// `line` is a whole value line, continuation lines joined: "name"=data or @=data.
bool ParseValue(std::string_view line, std::string& name, std::optional<std::uint32_t>& dword)
{
    if (line.front() == '@') {
        line.remove_prefix(1);
        name.clear(); // the key's default value
    } else {
        auto quoted = TakeQuoted(line);
        if (!quoted)
            return false;
        name = std::move(*quoted);
    }
    if (line.empty() || line.front() != '=')
        return false;
    return ParseData(line.substr(1), dword);
}

std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

} // namespace

RegeditFile RegeditFile::Fresh(const std::string& section)
{
    RegeditFile file;
    file.entries_ = {{Kind::Other, "REGEDIT4", {}, {}}, {}, {Kind::Section, "[" + section + "]", section, {}}};
    return file;
}

std::optional<RegeditFile> RegeditFile::Parse(std::string_view text)
{
    if (text.substr(0, ByteOrderMark.size()) == ByteOrderMark)
        text.remove_prefix(ByteOrderMark.size());
    const std::vector<std::string_view> lines = SplitLines(text);
    if (lines.empty())
        return std::nullopt;
    const std::string_view header = Trim(lines[0]);
    if (header != "REGEDIT4" && header != "Windows Registry Editor Version 5.00")
        return std::nullopt;

    RegeditFile file;
    file.entries_.push_back({Kind::Other, std::string(lines[0]), {}, {}});
    bool inSection = false;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        Entry entry;
        entry.text = lines[i];
        const std::string_view line = Trim(lines[i]);
        if (line.empty() || line.front() == ';') {
            // blank line or comment: kept as it is
        } else if (line.front() == '[') {
            if (line.size() < 3 || line.back() != ']')
                return std::nullopt;
            entry.kind = Kind::Section;
            entry.name = line.substr(1, line.size() - 2);
            inSection = true;
        } else if (inSection && (line.front() == '"' || line.front() == '@')) {
            // Long hex data runs on over lines that end in a backslash.
            std::string joined(line);
            while (joined.back() == '\\') {
                if (++i == lines.size())
                    return std::nullopt;
                joined.pop_back();
                joined += Trim(lines[i]);
                entry.text += '\n';
                entry.text += lines[i];
            }
            if (!ParseValue(joined, entry.name, entry.dword))
                return std::nullopt;
            entry.kind = Kind::Value;
        } else {
            return std::nullopt;
        }
        file.entries_.push_back(std::move(entry));
    }
    return file;
}

std::optional<std::size_t> RegeditFile::FindValue(const std::string& section, const std::string& name) const
{
    std::optional<std::size_t> found;
    bool inSection = false;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& entry = entries_[i];
        if (entry.kind == Kind::Section)
            inSection = EqualNoCase(entry.name, section);
        else if (inSection && entry.kind == Kind::Value && EqualNoCase(entry.name, name))
            found = i;
    }
    return found;
}

bool RegeditFile::HasValue(const std::string& section, const std::string& name) const
{
    return FindValue(section, name).has_value();
}

std::optional<std::uint32_t> RegeditFile::Dword(const std::string& section, const std::string& name) const
{
    const auto at = FindValue(section, name);
    return at ? entries_[*at].dword : std::nullopt;
}

void RegeditFile::SetDword(const std::string& section, const std::string& name, std::uint32_t value)
{
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(value));
    Entry entry{Kind::Value, (name.empty() ? "@" : Quoted(name)) + "=dword:" + hex, name, value};

    if (const auto at = FindValue(section, name)) {
        entries_[*at] = std::move(entry);
        return;
    }
    // After the last value of the section, ahead of any blank lines that
    // separate it from the next one.
    std::optional<std::size_t> last;
    bool inSection = false;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].kind == Kind::Section)
            inSection = EqualNoCase(entries_[i].name, section);
        if (inSection && entries_[i].kind != Kind::Other)
            last = i;
    }
    if (last) {
        entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(*last + 1), std::move(entry));
        return;
    }
    if (!Trim(entries_.back().text).empty())
        entries_.emplace_back();
    entries_.push_back({Kind::Section, "[" + section + "]", section, {}});
    entries_.push_back(std::move(entry));
}

std::string RegeditFile::Text() const
{
    std::string text;
    for (const Entry& entry : entries_)
        text += entry.text + '\n';
    return text;
}
