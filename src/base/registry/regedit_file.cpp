#include "regedit_file.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <stdexcept>

namespace {

constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view Utf16LeByteOrderMark = "\xFF\xFE";
// No key line gives this name: it has a line break.
constexpr std::string_view UnknownKey = "\n";

// ASCII only: the C library's classification follows the locale.
char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (AsciiLower(c) >= 'a' && AsciiLower(c) <= 'f');
}

unsigned HexValue(char c)
{
    return c <= '9' ? static_cast<unsigned>(c - '0') : static_cast<unsigned>(AsciiLower(c) - 'a' + 10);
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Removes `prefix` from the front of `s` when it is there, in any case.
bool TakePrefix(std::string_view& s, std::string_view prefix)
{
    if (!EqualNamesNoCase(s.substr(0, prefix.size()), prefix))
        return false;
    s.remove_prefix(prefix.size());
    return true;
}

// 1 to 8 hex digits; nothing for anything else.
std::optional<std::uint32_t> HexNumber(std::string_view s)
{
    if (s.empty() || s.size() > 8 || !std::all_of(s.begin(), s.end(), IsHexDigit))
        return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : s)
        value = value << 4 | HexValue(c);
    return value;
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

// "0a,00,00,00": bytes of two hex digits each, or no bytes at all.
std::optional<std::vector<std::uint8_t>> HexBytes(std::string_view s)
{
    std::vector<std::uint8_t> bytes;
    if (Trim(s).empty())
        return bytes;
    for (;;) {
        const std::size_t comma = s.find(',');
        const std::string_view byte = Trim(s.substr(0, comma));
        if (byte.size() != 2 || !IsHexDigit(byte[0]) || !IsHexDigit(byte[1]))
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(HexValue(byte[0]) << 4 | HexValue(byte[1])));
        if (comma == std::string_view::npos)
            return bytes;
        s.remove_prefix(comma + 1);
    }
}

// The 32-bit integer that the text after "=" holds: dword:0000000a, or
// hex(4):0a,00,00,00 as the registry editor exports it (little-endian).
std::optional<std::uint32_t> ReadDword(std::string_view data)
{
    if (TakePrefix(data, "dword:"))
        return HexNumber(data);
    if (!TakePrefix(data, "hex("))
        return std::nullopt;
    const std::size_t close = data.find("):");
    if (close == std::string_view::npos || HexNumber(data.substr(0, close)) != 4u)
        return std::nullopt;
    const auto bytes = HexBytes(data.substr(close + 2));
    if (!bytes || bytes->size() != 4)
        return std::nullopt;
    return static_cast<std::uint32_t>((*bytes)[0]) | static_cast<std::uint32_t>((*bytes)[1]) << 8 |
           static_cast<std::uint32_t>((*bytes)[2]) << 16 | static_cast<std::uint32_t>((*bytes)[3]) << 24;
}

// Where the line that starts at `begin` ends: its '\n' or the end of text.
std::size_t LineEnd(std::string_view text, std::size_t begin)
{
    const std::size_t end = text.find('\n', begin);
    return end == std::string_view::npos ? text.size() : end;
}

// Takes a value's name ("quoted" or @) off the front of `s`.
bool SkipName(std::string_view& s)
{
    if (!s.empty() && s.front() == '@') {
        s.remove_prefix(1);
        return true;
    }
    std::string_view quoted = s;
    if (!TakeQuoted(quoted))
        return false;
    s = quoted;
    return true;
}

std::size_t TrailingBackslashes(std::string_view s)
{
    const std::size_t kept = s.find_last_not_of('\\');
    return s.size() - (kept == std::string_view::npos ? 0 : kept + 1);
}

void AppendUtf8(std::string& out, std::uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// UTF-16LE units to UTF-8. A surrogate without its partner is carried over
// as a three-byte sequence of its own, so that writing the text back gives
// the very same units.
std::string Utf16LeToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() / 2);
    const auto unit = [&bytes](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[2 * i])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[2 * i + 1])) << 8;
    };
    const std::size_t units = bytes.size() / 2;
    for (std::size_t i = 0; i < units; ++i) {
        const std::uint32_t u = unit(i);
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) < 0xE000) {
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
            ++i;
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

void AppendUtf16Le(std::string& out, std::uint32_t code)
{
    const auto unit = [&out](std::uint32_t u) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    };
    if (code < 0x10000) {
        unit(code);
    } else {
        unit(0xD800 + ((code - 0x10000) >> 10));
        unit(0xDC00 + ((code - 0x10000) & 0x3FF));
    }
}

// The inverse of Utf16LeToUtf8. Text it did not make cannot reach here but
// for ASCII lines added since; a stray byte is written as its own unit.
std::string Utf8ToUtf16Le(std::string_view text)
{
    std::string out;
    out.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = [&text](std::size_t at) {
            return static_cast<std::uint32_t>(static_cast<unsigned char>(text[at]));
        };
        const std::uint32_t lead = byte(i);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        bool whole = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; whole && k < length; ++k)
            whole = (byte(i + k) & 0xC0) == 0x80;
        if (!whole) {
            AppendUtf16Le(out, lead);
            ++i;
            continue;
        }
        std::uint32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        for (std::size_t k = 1; k < length; ++k)
            code = code << 6 | (byte(i + k) & 0x3F);
        AppendUtf16Le(out, code);
        i += length;
    }
    return out;
}

bool IsHeader(std::string_view line)
{
    line = Trim(line);
    return line == "REGEDIT4" || line == "Windows Registry Editor Version 5.00";
}

} // namespace

bool EqualNamesNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

RegeditFile RegeditFile::Fresh(const std::string& section)
{
    return *Parse("REGEDIT4\n\n[" + section + "]\n");
}

std::optional<RegeditFile> RegeditFile::Parse(std::string_view bytes)
{
    RegeditFile file;
    if (bytes.substr(0, Utf16LeByteOrderMark.size()) == Utf16LeByteOrderMark) {
        bytes.remove_prefix(Utf16LeByteOrderMark.size());
        file.encoding_ = Encoding::Utf16Le;
        if (bytes.size() % 2 != 0)
            file.oddByte_ = bytes.back();
        file.text_ = Utf16LeToUtf8(bytes);
    } else {
        if (bytes.substr(0, Utf8ByteOrderMark.size()) == Utf8ByteOrderMark) {
            bytes.remove_prefix(Utf8ByteOrderMark.size());
            file.prefix_ = Utf8ByteOrderMark;
        }
        file.text_ = bytes;
    }
    if (file.text_.size() >= UINT32_MAX)
        throw std::length_error("a registry file of 4 GiB or more");
    const std::string_view text = file.text_;
    std::size_t end = LineEnd(text, 0);
    if (text.empty() || !IsHeader(text.substr(0, end)))
        return std::nullopt;
    if (end > 0 && text[end - 1] == '\r')
        file.lineEnd_ = "\r\n";

    file.entries_.push_back({0, static_cast<std::uint32_t>(end), Kind::Other});
    bool inSection = false;
    for (std::size_t begin = end + 1; begin < text.size(); begin = end + 1) {
        end = LineEnd(text, begin);
        std::string_view line = Trim(text.substr(begin, end - begin));
        Kind kind = Kind::Other;
        if (!line.empty() && line.front() == '[') {
            kind = Kind::Section;
            inSection = true;
        } else if (inSection && SkipName(line) && !(line = Trim(line)).empty() && line.front() == '=') {
            kind = Kind::Value;
            std::string_view data = Trim(line.substr(1));
            // Long hex data runs on over lines that end in a backslash; each
            // line joined takes one backslash off.
            std::size_t open = TakePrefix(data, "hex") ? TrailingBackslashes(data) : 0;
            while (open > 0 && end + 1 < text.size()) {
                const std::size_t next = LineEnd(text, end + 1);
                const std::string_view joined = Trim(text.substr(end + 1, next - end - 1));
                const std::size_t trailing = TrailingBackslashes(joined);
                open = trailing == joined.size() ? open - 1 + trailing : trailing;
                end = next;
            }
        }
        Entry& last = file.entries_.back();
        if (kind == Kind::Other && last.kind == Kind::Other)
            last.length = static_cast<std::uint32_t>(end - last.begin);
        else
            file.entries_.push_back({static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end - begin), kind});
    }
    return file;
}

std::string_view RegeditFile::TextOf(const Entry& entry) const
{
    return std::string_view(text_).substr(entry.begin, entry.length);
}

// "[-KEY]" deletes a key on import: a section of a name no key has. A key
// line that is not whole starts a section of a key unknown, so that its
// values are never taken for another key's.
std::string_view RegeditFile::SectionName(const Entry& section) const
{
    const std::string_view line = Trim(TextOf(section));
    return line.size() >= 3 && line.back() == ']' ? line.substr(1, line.size() - 2) : UnknownKey;
}

bool RegeditFile::IsNamed(const Entry& value, std::string_view name) const
{
    std::string_view line = Trim(TextOf(value).substr(0, LineEnd(TextOf(value), 0)));
    if (line.front() == '@')
        return name.empty();
    // The quoted name compared as it is unescaped, without a copy.
    std::size_t at = 0;
    for (std::size_t i = 1; i < line.size(); ++i) {
        char c = line[i];
        if (c == '"')
            return at == name.size();
        if (c == '\\' && i + 1 < line.size())
            c = line[++i];
        if (at == name.size() || AsciiLower(c) != AsciiLower(name[at]))
            return false;
        ++at;
    }
    return false;
}

std::string RegeditFile::NameOf(const Entry& value) const
{
    std::string_view line = Trim(TextOf(value));
    return line.front() == '@' ? std::string() : TakeQuoted(line).value_or(std::string());
}

// The text after "=", its continuation lines joined.
std::string RegeditFile::ValueData(const Entry& value) const
{
    const std::string_view text = TextOf(value);
    std::size_t end = LineEnd(text, 0);
    std::string_view line = Trim(text.substr(0, end));
    SkipName(line);
    line = Trim(line);
    std::string data(Trim(line.substr(1)));
    while (end < text.size()) {
        const std::size_t next = LineEnd(text, end + 1);
        data.pop_back(); // the backslash that joined the line
        data += Trim(text.substr(end + 1, next - end - 1));
        end = next;
    }
    return data;
}

std::size_t RegeditFile::OpenJoins(const Entry& entry) const
{
    if (entry.kind != Kind::Value)
        return 0;
    const std::string data = ValueData(entry);
    std::string_view kind = data;
    return TakePrefix(kind, "hex") ? TrailingBackslashes(data) : 0;
}

RegeditFile::Entry RegeditFile::Added(Kind kind, std::string_view text)
{
    if (text_.size() + text.size() >= UINT32_MAX)
        throw std::length_error("a registry file of 4 GiB or more");
    const Entry entry{static_cast<std::uint32_t>(text_.size()), static_cast<std::uint32_t>(text.size()), kind};
    text_ += text;
    return entry;
}

std::optional<std::size_t> RegeditFile::FindValue(const std::string& section, const std::string& name) const
{
    std::optional<std::size_t> found;
    bool inSection = false;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& entry = entries_[i];
        if (entry.kind == Kind::Section)
            inSection = EqualNamesNoCase(SectionName(entry), section);
        else if (inSection && entry.kind == Kind::Value && IsNamed(entry, name))
            found = i;
    }
    return found;
}

bool RegeditFile::HasValue(const std::string& section, const std::string& name) const
{
    const auto at = FindValue(section, name);
    return at && ValueData(entries_[*at]) != "-"; // "name"=- is a deletion
}

std::optional<std::uint32_t> RegeditFile::Dword(const std::string& section, const std::string& name) const
{
    const auto at = FindValue(section, name);
    return at ? ReadDword(ValueData(entries_[*at])) : std::nullopt;
}

std::vector<RegeditFile::ValueName> RegeditFile::Values() const
{
    std::vector<ValueName> values;
    const Entry* section = nullptr;
    for (const Entry& entry : entries_) {
        if (entry.kind == Kind::Section)
            section = &entry;
        else if (entry.kind == Kind::Value && section != nullptr)
            values.push_back({std::string(SectionName(*section)), NameOf(entry)});
    }
    return values;
}

void RegeditFile::SetDword(const std::string& section, const std::string& name, std::uint32_t value)
{
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(value));
    const std::string cr = lineEnd_ == "\r\n" ? "\r" : "";
    const Entry entry = Added(Kind::Value, (name.empty() ? "@" : Quoted(name)) + "=dword:" + hex + cr);

    if (const auto at = FindValue(section, name)) {
        entries_[*at] = entry;
        return;
    }
    // After the last value of the section, ahead of any blank lines that
    // separate it from the next one.
    std::optional<std::size_t> last;
    bool inSection = false;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].kind == Kind::Section)
            inSection = EqualNamesNoCase(SectionName(entries_[i]), section);
        if (inSection && entries_[i].kind != Kind::Other)
            last = i;
    }
    if (last) {
        auto at = entries_.begin() + static_cast<std::ptrdiff_t>(*last + 1);
        // Hex data left open at the end of the file would swallow the lines
        // written after it; each blank line joined takes one backslash off.
        for (std::size_t blanks = OpenJoins(entries_[*last]); blanks > 0; --blanks) {
            const Entry blank = Added(Kind::Other, cr);
            at = entries_.insert(at, blank) + 1;
        }
        entries_.insert(at, entry);
        return;
    }
    std::size_t blanks = OpenJoins(entries_.back());
    const std::string_view lastText = TextOf(entries_.back());
    const std::size_t lastLine = lastText.rfind('\n');
    if (blanks == 0 && !Trim(lastText.substr(lastLine == std::string_view::npos ? 0 : lastLine + 1)).empty())
        blanks = 1; // a blank line between sections, as the editor writes
    for (; blanks > 0; --blanks)
        entries_.push_back(Added(Kind::Other, cr));
    entries_.push_back(Added(Kind::Section, "[" + section + "]" + cr));
    entries_.push_back(entry);
}

bool RegeditFile::WriteTo(const std::function<bool(std::string_view)>& write) const
{
    // Pieces of some size: one call for each line would cost more than the
    // writing itself in a file of short lines.
    constexpr std::size_t PieceSize = 65536;
    std::string piece;
    const auto flush = [&]() {
        const bool written = write(encoding_ == Encoding::Bytes ? piece : Utf8ToUtf16Le(piece));
        piece.clear();
        return written;
    };
    if (encoding_ == Encoding::Utf16Le) {
        if (!write(Utf16LeByteOrderMark))
            return false;
    }
    piece = prefix_;
    for (const Entry& entry : entries_) {
        const std::string_view text = TextOf(entry);
        // A long run is passed on in pieces, each of whole lines, so that
        // no character is cut in two on its way to UTF-16.
        for (std::size_t at = 0; at <= text.size();) {
            std::size_t end = text.size();
            if (end - at > PieceSize) {
                const std::size_t cut = text.rfind('\n', at + PieceSize);
                end = cut != std::string_view::npos && cut > at ? cut : end;
            }
            piece += text.substr(at, end - at);
            piece += '\n';
            at = end + 1;
            if (piece.size() >= PieceSize && !flush())
                return false;
        }
    }
    if (!piece.empty() && !flush())
        return false;
    return oddByte_.empty() || write(oddByte_);
}

std::string RegeditFile::Text() const
{
    std::string text;
    WriteTo([&text](std::string_view piece) {
        text += piece;
        return true;
    });
    return text;
}
