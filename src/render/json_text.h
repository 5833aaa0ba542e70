#pragma once

// JSON text laid out for reading: one member or element per line, indented
// four spaces a level, "key": value, empty containers opened and closed on
// lines of their own. Scalars and strings are written by nlohmann-json.

#include <string>

#include <nlohmann/json.hpp>

namespace json_text_detail {

template <class Json> void Append(std::string& out, const Json& value, std::size_t depth)
{
    if (!value.is_object() && !value.is_array()) {
        out += value.dump();
        return;
    }
    const bool object = value.is_object();
    out += object ? "{\n" : "[\n";
    std::size_t left = value.size();
    for (auto it = value.begin(); it != value.end(); ++it) {
        out.append(4 * (depth + 1), ' ');
        if (object)
            out += Json(it.key()).dump() + ": ";
        Append(out, *it, depth + 1);
        out += --left > 0 ? ",\n" : "\n";
    }
    out.append(4 * depth, ' ');
    out += object ? '}' : ']';
}

} // namespace json_text_detail

// The whole text of one JSON value, ending with a line break. Works for
// nlohmann::json (members by name) and nlohmann::ordered_json (as inserted).
template <class Json> std::string IndentedJson(const Json& value)
{
    std::string out;
    json_text_detail::Append(out, value, 0);
    return out + "\n";
}
