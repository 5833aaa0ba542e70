#include "render/study_output.h"
#include "render/wording.h"

#include "render/json_text.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdio>

namespace {

void AppendInt(std::string& out, int value)
{
    char digits[16];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, end.ptr);
}

// A list of kHz values wrapped to lines of at most width characters, the
// first going on after column characters already on its line, each further
// one starting with indent.
std::string WrappedList(const std::vector<int>& values, std::size_t column, const std::string& indent,
                        std::size_t width)
{
    std::string out;
    std::size_t lineLength = column;
    for (std::size_t k = 0; k < values.size(); ++k) {
        std::string item = std::to_string(values[k]) + (k + 1 < values.size() ? "," : "");
        if (k > 0 && lineLength + 1 + item.size() > width) {
            out += "\n" + indent;
            lineLength = indent.size();
        } else if (k > 0) {
            out += ' ';
            ++lineLength;
        }
        out += item;
        lineLength += item.size();
    }
    return out;
}

std::string RangeLine(const LimitRange& range)
{
    const std::string limits = LimitsText(range);
    return limits.empty() ? "no frequency limits" : limits;
}

// The columns of the product tables, in characters: "  Frequency  Offset
// Product   Carrier a  Carrier b", Offset only with protected channels.
std::string TableHeader(bool withOffset)
{
    return std::string("   Frequency") + (withOffset ? "  Offset" : "") + "  Product   Carrier a   Carrier b\n";
}

std::string TableLine(const StudyRequest& request, const StudyRow& row)
{
    char line[128];
    int length = std::snprintf(line, sizeof line, "  %6d kHz", row.kHz);
    if (row.HasProtected()) {
        char offset[16];
        std::snprintf(offset, sizeof offset, row.Offset() == 0 ? "%d" : "%+d", row.Offset());
        length += std::snprintf(line + length, sizeof line - length, "  %6s", offset);
    }
    length += std::snprintf(line + length, sizeof line - length, "  %-7s  %6d kHz", StudyLabel(row).c_str(),
                            request.carriers[row.a]);
    if (!row.IsHarmonic())
        std::snprintf(line + length, sizeof line - length, "  %6d kHz", request.carriers[row.b]);
    return std::string(line) + "\n";
}

} // namespace

std::string StudyCsv(const StudyRequest& request, const std::vector<StudyRow>& rows)
{
    std::string out = "A,B,Product,Frequency,Protected,Offset\r\n";
    out.reserve(out.size() + rows.size() * 32);
    for (const StudyRow& row : rows) {
        AppendInt(out, request.carriers[row.a]);
        out += ',';
        if (!row.IsHarmonic())
            AppendInt(out, request.carriers[row.b]);
        out += ',';
        AppendInt(out, row.m);
        out += 'a';
        if (!row.IsHarmonic()) {
            out += row.sum ? " + " : " - ";
            AppendInt(out, row.n);
            out += 'b';
        }
        out += ',';
        AppendInt(out, row.kHz);
        out += ',';
        if (row.HasProtected()) {
            AppendInt(out, row.protectedKHz);
            out += ',';
            AppendInt(out, row.Offset());
        } else {
            out += ',';
        }
        out += "\r\n";
    }
    return out;
}

std::string StudyJson(const StudyRequest& request, const std::vector<StudyRow>& rows)
{
    using Json = nlohmann::ordered_json;
    Json list = Json::array();
    for (const StudyRow& row : rows) {
        Json entry;
        entry["a"] = request.carriers[row.a];
        entry["b"] = row.IsHarmonic() ? Json() : Json(request.carriers[row.b]);
        entry["label"] = StudyLabel(row);
        entry["kHz"] = row.kHz;
        entry["protected"] = row.HasProtected() ? Json(row.protectedKHz) : Json();
        entry["offset"] = row.HasProtected() ? Json(row.Offset()) : Json();
        list.push_back(std::move(entry));
    }
    Json root;
    root["order"] = request.order;
    root["lower"] = request.range.Lower;
    root["upper"] = request.range.Upper;
    root["guard"] = request.guard;
    root["carriers"] = request.carriers;
    root["protected"] = request.HasProtected() ? Json(request.protectedKHz) : Json();
    root["rows"] = std::move(list);
    return IndentedJson(root);
}

std::string StudyReport(const StudyRequest& request, const std::vector<StudyRow>& rows)
{
    std::string out = "Site Study\n\n";
    const std::string indent(13, ' '); // under the values of the lines above
    const std::string carriers = "Carriers:    " + Plural(request.carriers.size(), "carrier") + ", kHz: ";
    out += carriers + WrappedList(request.carriers, carriers.size(), indent, 78) + "\n";
    out += "Order:       " + std::to_string(request.order) + "\n";
    out += "Range:       " + RangeLine(request.range) + "\n";

    if (!request.HasProtected()) {
        std::size_t harmonics = 0;
        for (const StudyRow& row : rows)
            harmonics += row.IsHarmonic() ? 1 : 0;
        out += "Protected:   none\n\nProducts by frequency\n\n";
        out += TableHeader(false);
        for (const StudyRow& row : rows)
            out += TableLine(request, row);
        out += "\n" + Plural(rows.size(), "product") + " in the range: " + Plural(harmonics, "harmonic") + ", " +
               std::to_string(rows.size() - harmonics) + " sums and differences.\n";
        return out;
    }

    out += "Guard band:  " +
           (request.guard == 0 ? std::string("0 kHz (exact hits only)")
                               : std::to_string(request.guard) + " kHz either side") +
           "\n";
    const std::string channels = "Protected:   " + Plural(request.protectedKHz.size(), "channel") + ", kHz: ";
    out += channels + WrappedList(request.protectedKHz, channels.size(), indent, 78) + "\n\n";

    // Rows come grouped by protected channel already.
    std::vector<std::pair<int, std::size_t>> hitChannels; // kHz, number of hits
    for (const StudyRow& row : rows) {
        if (hitChannels.empty() || hitChannels.back().first != row.protectedKHz)
            hitChannels.emplace_back(row.protectedKHz, 0);
        ++hitChannels.back().second;
    }
    std::vector<int> clean;
    std::size_t next = 0;
    for (const int channel : request.protectedKHz) {
        if (next < hitChannels.size() && hitChannels[next].first == channel)
            ++next;
        else
            clean.push_back(channel);
    }

    if (!hitChannels.empty()) {
        out += "Hits per protected channel\n\n";
        for (const auto& [channel, hits] : hitChannels) {
            char line[64];
            std::snprintf(line, sizeof line, "  %7d kHz  %s\n", channel, Plural(hits, "hit").c_str());
            out += line;
        }
        out += "\n";
    }
    out += "Channels without hits: " + (clean.empty() ? std::string("none") : WrappedList(clean, 23, "  ", 78)) + "\n";

    std::size_t start = 0;
    for (const auto& [channel, hits] : hitChannels) {
        out += "\nProtected " + std::to_string(channel) + " kHz: " + Plural(hits, "hit") + "\n";
        out += TableHeader(true);
        for (std::size_t k = start; k < start + hits; ++k)
            out += TableLine(request, rows[k]);
        start += hits;
    }
    out += "\n" + Plural(rows.size(), "hit") + " on " + std::to_string(hitChannels.size()) + " of " +
           Plural(request.protectedKHz.size(), "protected channel") + ".\n";
    return out;
}
