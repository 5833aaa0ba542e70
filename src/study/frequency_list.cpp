/*
 * Helpers for reading list items: quoting text for one-line messages, checking station names by
 * character and length, and parsing a whole number through StrToInt without letting its error
 * escape.
 */
#include "frequency_list.h"

#include "base/sysutils/sysutils.h"

#include <cstdio>
#include <string_view>

std::string QuotedText(const std::string& text)
{
    std::string out = "'";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes below 0x20 and DEL become \xNN, e.g. a tab becomes \x09; bytes from 0x80 up pass
        // unchanged.
        if (u < 0x20 || u == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "'";
}

bool IsStationName(const std::string& name)
{
    if (name.empty() || name.size() > 40)
        return false;
    for (const char c : name) {
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit && std::string_view("._-/+()").find(c) == std::string_view::npos)
            return false;
    }
    return true;
}

bool ParseWhole(const std::string& text, int& value)
{
    try {
        value = StrToInt(text);
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}
