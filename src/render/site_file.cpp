/*
 * Reads and writes a site's stations and study settings as JSON. ReadSiteFile reads at most 16 MiB
 * and hands the text to ParseSiteFile, which checks every member's type and range. On failure it
 * throws SiteFileError naming the spot, such as carriers[2].kHz, and ReadSiteFile puts the quoted
 * file path in front. WriteSiteFile writes the same keys from a StudyRequest through TextOut, with
 * null for an unset max order, lower limit or upper limit.
 */
#include "render/site_file.h"

#include "base/sysutils/posix_file.h"

#include "render/wording.h"
#include "study/frequency_list.h"

#include <nlohmann/json.hpp>

#include <system_error>

namespace {

using Json = nlohmann::json;

// The size limit given to ReadSmallFile; the "larger than 16 MiB" message below states the same
// figure.
constexpr std::size_t MaxSiteFileBytes = std::size_t{16} * 1024 * 1024;

const char* TypeName(const Json& value)
{
    return value.type_name();
}

SiteFileError Bad(const std::string& where, const std::string& problem)
{
    return SiteFileError(where + ": " + problem);
}

// Only JSON integers pass: 5.0 is refused even though it equals 5. The number is read as long long
// before the range check, so 3000000000 is reported as out of range instead of being cut down by
// the cast to int.
int WholeIn(const Json& value, const std::string& where, int low, int high)
{
    if (!value.is_number_integer())
        throw Bad(where, std::string("is ") + TypeName(value) + ", not a whole number (" + std::to_string(low) +
                             " to " + std::to_string(high) + ")");
    const auto number = value.get<long long>();
    if (number < low || number > high)
        throw Bad(where, std::to_string(number) + " is out of range (" + std::to_string(low) + " to " +
                             std::to_string(high) + ")");
    return static_cast<int>(number);
}

std::vector<SiteStation> Stations(const Json& list, const std::string& key, int low, int high)
{
    if (!list.is_array())
        throw Bad(key, std::string("is ") + TypeName(list) + ", not a list");
    std::vector<SiteStation> stations;
    stations.reserve(list.size());
    for (std::size_t k = 0; k < list.size(); ++k) {
        const std::string where = key + "[" + std::to_string(k) + "]";
        const Json& entry = list[k];
        SiteStation station;
        // A bare number is shorthand for a station with that kHz and no name. A fractional number
        // still fails in WholeIn.
        if (entry.is_number()) {
            station.kHz = WholeIn(entry, where, low, high);
            stations.push_back(station);
            continue;
        }
        if (!entry.is_object())
            throw Bad(where, std::string("is ") + TypeName(entry) + ", not {\"kHz\": N, \"name\": \"...\"}");
        // Unknown keys are checked before kHz, so a misspelt "khz" is reported as an unknown key
        // rather than as a missing kHz.
        for (const auto& item : entry.items())
            if (item.key() != "kHz" && item.key() != "name")
                throw Bad(where + "." + item.key(), "unknown key; allowed: kHz, name");
        if (!entry.contains("kHz"))
            throw Bad(where, "has no kHz");
        station.kHz = WholeIn(entry["kHz"], where + ".kHz", low, high);
        // An absent name and a null name both leave the name empty.
        if (entry.contains("name") && !entry["name"].is_null()) {
            const Json& name = entry["name"];
            if (!name.is_string())
                throw Bad(where + ".name", std::string("is ") + TypeName(name) + ", not a string");
            station.name = name.get<std::string>();
            if (!IsStationName(station.name))
                throw Bad(where + ".name", QuotedText(station.name) + " is not " + StationNameAllowed);
        }
        stations.push_back(std::move(station));
    }
    return stations;
}

// Null leaves the flag unset. Anything other than true or false is refused.
std::optional<bool> Flag(const Json& value, const std::string& key)
{
    if (value.is_null())
        return std::nullopt;
    if (!value.is_boolean())
        throw Bad(key, std::string("is ") + TypeName(value) + ", not true or false");
    return value.get<bool>();
}

// Key and its value, indented one level.
void Member(std::string& out, const char* key)
{
    out += "    \"";
    out += key;
    out += "\": ";
}

void IntOrNull(std::string& out, bool present, int value)
{
    if (present)
        AppendInt(out, value);
    else
        out += "null";
}

// Writes one station object per line, indented eight spaces, and looks up each name by index in
// the carrier or protected list. The closing bracket gets no line break, so the caller adds the
// comma or newline that follows it.
void WriteStations(TextOut& out, const std::vector<int>& values, const StudyRequest& request, bool carriers)
{
    out.Add("[\n");
    for (std::size_t k = 0; k < values.size(); ++k) {
        std::string& line = out.Buffer();
        line += "        {\"kHz\": ";
        AppendInt(line, values[k]);
        line += ", \"name\": ";
        const std::string& name =
            carriers ? request.CarrierName(static_cast<int>(k)) : request.ProtectedName(static_cast<int>(k));
        // Names hold no character JSON would escape.
        line += name.empty() ? "null" : "\"" + name + "\"";
        // Only the last entry has no comma: with 3 values, k = 0 and 1 end in "}," and k = 2 ends
        // in "}".
        line += k + 1 < values.size() ? "},\n" : "}\n";
        out.Pass();
    }
    out.Add("    ]");
}

} // namespace

SiteFile ParseSiteFile(const std::string& text)
{
    Json root;
    try {
        root = Json::parse(text);
    } catch (const Json::parse_error& error) {
        // "[json.exception.parse_error.101] parse error at line 1, ..." without its tag.
        std::string what = error.what();
        // The message is cut after the first "] ", which drops the bracketed tag. A message
        // without one is kept whole.
        const std::size_t tag = what.find("] ");
        throw SiteFileError(tag == std::string::npos ? what : what.substr(tag + 2));
    }
    if (!root.is_object())
        throw SiteFileError(std::string("the file holds ") + TypeName(root) + ", not an object {\"carriers\": ...}");

    SiteFile site;
    // Every key is checked, and any key not listed below is refused rather than ignored. For every
    // key except carriers, null means unset. A null carriers value fails in Stations as not a
    // list.
    for (const auto& item : root.items()) {
        const std::string& key = item.key();
        const Json& value = item.value();
        if (key == "carriers")
            site.carriers = Stations(value, key, MinCarrierKHz, MaxCarrierKHz);
        else if (key == "protected")
            site.protectedChannels =
                value.is_null() ? std::vector<SiteStation>{} : Stations(value, key, 0, MaxProtectedKHz);
        else if (key == "guard")
            site.guard = value.is_null() ? std::nullopt : std::optional<int>(WholeIn(value, key, 0, MaxGuardKHz));
        else if (key == "order")
            site.order = value.is_null() ? std::nullopt : std::optional<int>(WholeIn(value, key, 2, MaxOrder));
        else if (key == "max_order")
            site.maxOrder = value.is_null() ? NoMaxOrder : WholeIn(value, key, 2, MaxProductOrder);
        else if (key == "odd_only")
            site.oddOnly = Flag(value, key);
        else if (key == "three_signal")
            site.threeSignal = Flag(value, key);
        else if (key == "lower")
            site.lower = value.is_null() ? 0 : WholeIn(value, key, 1, NoUpperLimit - 1);
        else if (key == "upper")
            site.upper = value.is_null() ? NoUpperLimit : WholeIn(value, key, 1, NoUpperLimit - 1);
        else
            throw Bad(key, "unknown key; allowed: carriers, protected, guard, order, max_order, odd_only, "
                           "three_signal, lower, upper");
    }
    // This check runs after the loop, so a file with no carriers key, which leaves the list empty,
    // fails here as well.
    if (site.carriers.size() < 2)
        throw Bad("carriers", Plural(site.carriers.size(), "carrier") + "; a site needs at least 2");
    return site;
}

SiteFile ReadSiteFile(const std::string& path)
{
    const SmallFileText read = ReadSmallFile(path, MaxSiteFileBytes);
    if (read.error != 0)
        throw SiteFileError(QuotedText(path) + ": " + std::error_code(read.error, std::generic_category()).message());
    if (read.tooBig)
        throw SiteFileError(QuotedText(path) + ": larger than 16 MiB");
    try {
        return ParseSiteFile(read.text);
    } catch (const SiteFileError& bad) {
        throw SiteFileError(QuotedText(path) + ": " + bad.what());
    }
}

// Keys are written in the order the parser lists them. Guard and order are always written as
// numbers.
void WriteSiteFile(const StudyRequest& request, TextOut& out)
{
    out.Add("{\n");
    Member(out.Buffer(), "carriers");
    WriteStations(out, request.carriers, request, true);
    out.Add(",\n");
    Member(out.Buffer(), "protected");
    WriteStations(out, request.protectedKHz, request, false);
    std::string& text = out.Buffer();
    text += ",\n";
    Member(text, "guard");
    AppendInt(text, request.guard);
    text += ",\n";
    Member(text, "order");
    AppendInt(text, request.order);
    text += ",\n";
    Member(text, "max_order");
    IntOrNull(text, request.maxOrder != NoMaxOrder, request.maxOrder);
    text += ",\n";
    Member(text, "odd_only");
    // Both flag texts carry their own ",\n", so no separate separator follows them.
    text += request.oddOnly ? "true,\n" : "false,\n";
    Member(text, "three_signal");
    text += request.threeSignal ? "true,\n" : "false,\n";
    Member(text, "lower");
    IntOrNull(text, request.range.HasLower(), request.range.Lower);
    text += ",\n";
    Member(text, "upper");
    IntOrNull(text, request.range.HasUpper(), request.range.Upper);
    text += "\n}\n";
    out.Pass();
}
