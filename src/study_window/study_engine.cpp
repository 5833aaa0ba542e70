// The study window's adapter over the study engine and the renderers.

#include "study_window/study_engine.h"

#include "render/study_output.h"
#include "render/study_svg.h"
#include "study/site_study.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>

namespace {

constexpr int MaxCarrierKHz = 30000;

struct ListBounds {
    int low;
    int high;
};

ListBounds BoundsOf(SiteList list)
{
    return list == SiteList::Carriers ? ListBounds{1, MaxCarrierKHz} : ListBounds{0, SiteMaxLimit};
}

std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

// Digits with an optional leading minus, as tavrix-cli reads a number.
bool ParseWhole(const std::string& text, int& value)
{
    if (text.empty() || text.size() > 10)
        return false;
    std::size_t start = text[0] == '-' ? 1 : 0;
    if (start == text.size())
        return false;
    long long v = 0;
    for (std::size_t k = start; k < text.size(); ++k) {
        if (!std::isdigit(static_cast<unsigned char>(text[k])))
            return false;
        v = v * 10 + (text[k] - '0');
    }
    v = start ? -v : v;
    if (v < -2147483647LL || v > 2147483647LL)
        return false;
    value = static_cast<int>(v);
    return true;
}

StudyRequest RequestOf(const Site& site)
{
    StudyRequest request;
    for (const SiteEntry& e : site.carriers)
        request.carriers.push_back(e.kHz);
    for (const SiteEntry& e : site.protectedChannels)
        request.protectedKHz.push_back(e.kHz);
    for (std::vector<int>* list : {&request.carriers, &request.protectedKHz}) {
        std::sort(list->begin(), list->end());
        list->erase(std::unique(list->begin(), list->end()), list->end());
    }
    request.order = site.order;
    request.guard = site.guard;
    request.range.Lower = site.lower;
    request.range.Upper = site.upper > 0 ? site.upper : NoUpperLimit;
    if (request.range.Lower > request.range.Upper)
        std::swap(request.range.Lower, request.range.Upper);
    return request;
}

// Entries ascending by kHz, each once, with its name where any row gave one.
std::vector<SiteEntry> Sorted(std::vector<SiteEntry> entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const SiteEntry& p, const SiteEntry& q) { return p.kHz < q.kHz; });
    std::vector<SiteEntry> once;
    for (SiteEntry& e : entries) {
        if (!once.empty() && once.back().kHz == e.kHz) {
            if (once.back().name.empty())
                once.back().name = std::move(e.name);
            continue;
        }
        once.push_back(std::move(e));
    }
    return once;
}

int RowOrderOf(const StudyRow& row)
{
    return row.m + row.n;
}

bool Kept(const Site& site, int order)
{
    if (site.maxOrder > 0 && order > site.maxOrder)
        return false;
    return !(site.oddOnly && order % 2 == 0);
}

} // namespace

bool Site::operator==(const Site& other) const
{
    return carriers == other.carriers && protectedChannels == other.protectedChannels && guard == other.guard &&
           order == other.order && maxOrder == other.maxOrder && oddOnly == other.oddOnly &&
           threeSignal == other.threeSignal && lower == other.lower && upper == other.upper;
}

std::string AllowedText(SiteList list)
{
    return list == SiteList::Carriers ? "1 to 30000 (kHz)" : "0 to 999999 (kHz)";
}

std::string CheckKHzText(SiteList list, const std::string& text, int& kHz)
{
    const ListBounds bounds = BoundsOf(list);
    int value = 0;
    if (!ParseWhole(text, value))
        return Quoted(text) + " is not a whole number";
    if (value < bounds.low || value > bounds.high)
        return Quoted(text) + " is out of range; allowed: " + AllowedText(list);
    kHz = value;
    return {};
}

std::string CheckNameText(const std::string& name)
{
    if (name.empty() || name.size() > 40)
        return Quoted(name) + " is not a name; allowed: 1 to 40 letters, digits and . _ - / + ( )";
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && std::string("._-/+()").find(c) == std::string::npos)
            return Quoted(name) + " is not a name; allowed: 1 to 40 letters, digits and . _ - / + ( )";
    }
    return {};
}

std::string ExpandRangeText(SiteList list, const std::string& text, std::vector<int>& values)
{
    const ListBounds bounds = BoundsOf(list);
    const std::size_t dash = text.find('-');
    const std::size_t slash = text.find('/', dash == std::string::npos ? 0 : dash);
    int from = 0;
    int to = 0;
    int step = 0;
    if (dash == std::string::npos || slash == std::string::npos || !ParseWhole(text.substr(0, dash), from) ||
        !ParseWhole(text.substr(dash + 1, slash - dash - 1), to) || !ParseWhole(text.substr(slash + 1), step))
        return Quoted(text) + " is not FROM-TO/STEP";
    if (from < bounds.low || from > bounds.high || to < bounds.low || to > bounds.high)
        return Quoted(text) + " is out of range; allowed: " + AllowedText(list);
    if (from > to)
        return Quoted(text) + " runs downwards (FROM > TO)";
    if (step < 1)
        return Quoted(text) + " has a step below 1";
    values.clear();
    for (long long v = from; v <= to; v += step)
        values.push_back(static_cast<int>(v));
    return {};
}

std::string SiteProblem(const Site& site)
{
    std::set<int> carriers;
    for (const SiteEntry& e : site.carriers)
        carriers.insert(e.kHz);
    if (carriers.size() < 2)
        return std::to_string(carriers.size()) + " carrier given; allowed: 2 to 1000 carriers";
    if (carriers.size() > static_cast<std::size_t>(MaxStudyCarriers))
        return std::to_string(carriers.size()) + " carriers; allowed: 2 to 1000 carriers";
    return {};
}

// Site files -----------------------------------------------------------------

namespace {

using Json = nlohmann::ordered_json;

std::vector<SiteEntry> ReadEntries(const Json& list, const char* key, SiteList kind)
{
    if (!list.is_array())
        throw std::runtime_error(std::string("\"") + key + "\": not a list");
    std::vector<SiteEntry> entries;
    for (const Json& item : list) {
        if (!item.is_object() || !item.contains("kHz") || !item["kHz"].is_number_integer())
            throw std::runtime_error(std::string("\"") + key + "\": an entry without a whole \"kHz\"");
        SiteEntry entry;
        const std::string text = std::to_string(item["kHz"].get<long long>());
        const std::string problem = CheckKHzText(kind, text, entry.kHz);
        if (!problem.empty())
            throw std::runtime_error(std::string("\"") + key + "\": " + problem);
        if (item.contains("name") && !item["name"].is_null()) {
            if (!item["name"].is_string())
                throw std::runtime_error(std::string("\"") + key + "\": \"name\" is not a text");
            entry.name = item["name"].get<std::string>();
            const std::string nameProblem = CheckNameText(entry.name);
            if (!nameProblem.empty())
                throw std::runtime_error(std::string("\"") + key + "\": " + nameProblem);
        }
        entries.push_back(entry);
    }
    return entries;
}

int ReadInt(const Json& value, const char* key, int low, int high, bool nullable)
{
    if (nullable && value.is_null())
        return 0;
    if (!value.is_number_integer() || value.get<long long>() < low || value.get<long long>() > high)
        throw std::runtime_error(std::string("\"") + key + "\": not a whole number from " + std::to_string(low) +
                                 " to " + std::to_string(high) + (nullable ? " or null" : ""));
    return static_cast<int>(value.get<long long>());
}

bool ReadBool(const Json& value, const char* key)
{
    if (!value.is_boolean())
        throw std::runtime_error(std::string("\"") + key + "\": not true or false");
    return value.get<bool>();
}

Json EntriesJson(const std::vector<SiteEntry>& entries)
{
    Json list = Json::array();
    for (const SiteEntry& e : entries) {
        Json item;
        item["kHz"] = e.kHz;
        item["name"] = e.name.empty() ? Json(nullptr) : Json(e.name);
        list.push_back(item);
    }
    return list;
}

} // namespace

SiteFileRead ParseSiteFile(const std::string& text)
{
    SiteFileRead read;
    try {
        const Json doc = Json::parse(text);
        if (!doc.is_object())
            throw std::runtime_error("not a site file (a JSON object)");
        Site site;
        site.lower = 0;
        site.upper = 0;
        for (const auto& [key, value] : doc.items()) {
            if (key == "carriers")
                site.carriers = ReadEntries(value, "carriers", SiteList::Carriers);
            else if (key == "protected")
                site.protectedChannels = ReadEntries(value, "protected", SiteList::Protected);
            else if (key == "guard")
                site.guard = ReadInt(value, "guard", 0, SiteMaxGuard, false);
            else if (key == "order")
                site.order = ReadInt(value, "order", SiteMinOrder, SiteMaxOrder, false);
            else if (key == "max_order")
                site.maxOrder = ReadInt(value, "max_order", 2, SiteMaxMaxOrder, true);
            else if (key == "odd_only")
                site.oddOnly = ReadBool(value, "odd_only");
            else if (key == "three_signal")
                site.threeSignal = ReadBool(value, "three_signal");
            else if (key == "lower")
                site.lower = ReadInt(value, "lower", 1, SiteMaxLimit, true);
            else if (key == "upper")
                site.upper = ReadInt(value, "upper", 1, SiteMaxLimit, true);
            else
                throw std::runtime_error("\"" + key + "\": unknown key");
        }
        if (!doc.contains("carriers"))
            throw std::runtime_error("\"carriers\": missing");
        const std::string problem = SiteProblem(site);
        if (!problem.empty())
            throw std::runtime_error("\"carriers\": " + problem);
        read.site = site;
    } catch (const std::exception& error) {
        read.error = error.what();
    }
    return read;
}

std::string SiteFileText(const Site& site)
{
    Json doc;
    doc["carriers"] = EntriesJson(site.carriers);
    doc["protected"] = EntriesJson(site.protectedChannels);
    doc["guard"] = site.guard;
    doc["order"] = site.order;
    doc["max_order"] = site.maxOrder > 0 ? Json(site.maxOrder) : Json(nullptr);
    doc["odd_only"] = site.oddOnly;
    doc["three_signal"] = site.threeSignal;
    doc["lower"] = site.lower > 0 ? Json(site.lower) : Json(nullptr);
    doc["upper"] = site.upper > 0 ? Json(site.upper) : Json(nullptr);
    return doc.dump(2) + "\n";
}

// Studies --------------------------------------------------------------------

struct StudyResult::Data {
    Site site; // sorted
    StudyRequest request;
    std::vector<StudyRow> rows;
    std::vector<ChannelVerdict> channels;
};

std::size_t StudyResult::Size() const
{
    return data_ ? data_->rows.size() : 0;
}

StudyHit StudyResult::Row(std::size_t index) const
{
    const StudyRow& row = data_->rows[index];
    StudyHit hit;
    hit.kHz = row.kHz;
    hit.protectedKHz = row.HasProtected() ? row.protectedKHz : -1;
    hit.offset = row.HasProtected() ? row.Offset() : 0;
    hit.order = RowOrderOf(row);
    hit.a = row.a;
    hit.b = row.b;
    hit.label = StudyLabel(row);
    return hit;
}

int StudyResult::RowKHz(std::size_t index) const
{
    return data_->rows[index].kHz;
}

int StudyResult::RowProtected(std::size_t index) const
{
    const StudyRow& row = data_->rows[index];
    return row.HasProtected() ? row.protectedKHz : -1;
}

int StudyResult::RowOrder(std::size_t index) const
{
    return RowOrderOf(data_->rows[index]);
}

const Site& StudyResult::StudiedSite() const
{
    static const Site none;
    return data_ ? data_->site : none;
}

const std::vector<ChannelVerdict>& StudyResult::Channels() const
{
    static const std::vector<ChannelVerdict> none;
    return data_ ? data_->channels : none;
}

std::string StudyResult::RowsCsv(const std::vector<std::size_t>& indices) const
{
    std::vector<StudyRow> rows;
    rows.reserve(indices.size());
    for (const std::size_t k : indices)
        rows.push_back(data_->rows[k]);
    return StudyCsv(data_->request, rows);
}

std::optional<StudyResult> RunStudy(const Site& site, StudyControl& control)
{
    auto data = std::make_shared<StudyResult::Data>();
    data->site = site;
    data->site.carriers = Sorted(site.carriers);
    data->site.protectedChannels = Sorted(site.protectedChannels);
    data->request = RequestOf(site);
    if (control.cancel)
        return std::nullopt;
    std::vector<StudyRow> rows = ComputeStudy(data->request);
    if (control.cancel)
        return std::nullopt;
    rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const StudyRow& r) { return !Kept(site, RowOrderOf(r)); }),
               rows.end());
    data->rows = std::move(rows);

    // Verdicts: a channel is checked whole when its guard band lies inside
    // the range, not at all when none of it does.
    const LimitRange& range = data->request.range;
    std::size_t next = 0;
    for (const SiteEntry& channel : data->site.protectedChannels) {
        ChannelVerdict verdict;
        verdict.channel = channel;
        verdict.hitsByOrder.assign(2 * SiteMaxOrder + 2, 0);
        while (next < data->rows.size() && data->rows[next].protectedKHz < channel.kHz)
            ++next;
        for (; next < data->rows.size() && data->rows[next].protectedKHz == channel.kHz; ++next) {
            ++verdict.hits;
            ++verdict.hitsByOrder[static_cast<std::size_t>(RowOrderOf(data->rows[next]))];
        }
        const int low = channel.kHz - site.guard;
        const int high = channel.kHz + site.guard;
        verdict.checkedFrom = std::max(low, range.Lower);
        verdict.checkedTo = std::min(high, range.Upper);
        if (low >= range.Lower && high <= range.Upper)
            verdict.checked = ChannelChecked::All;
        else if (verdict.checkedFrom > verdict.checkedTo)
            verdict.checked = ChannelChecked::None;
        else
            verdict.checked = ChannelChecked::Part;
        data->channels.push_back(verdict);
    }
    control.permille = 1000;
    return StudyResult(std::move(data));
}

std::string ExportText(const Site& site, ExportFormat format)
{
    const StudyRequest request = RequestOf(site);
    switch (format) {
    case ExportFormat::Csv:
        return StudyCsv(request, ComputeStudy(request));
    case ExportFormat::Json:
        return StudyJson(request, ComputeStudy(request));
    case ExportFormat::Svg:
        return StudySvg(request);
    case ExportFormat::Report:
        break;
    }
    return StudyReport(request, ComputeStudy(request));
}

std::string PlotSvg(const Site& site, int fromKHz, int toKHz)
{
    StudyRequest request = RequestOf(site);
    if (fromKHz < toKHz) {
        request.range.Lower = std::max(request.range.Lower, fromKHz);
        request.range.Upper = std::min(request.range.Upper, toKHz);
        if (request.range.Lower >= request.range.Upper)
            request.range.Upper = request.range.Lower + 1;
    }
    return StudySvg(request);
}

namespace {

// The number in attribute="..." of the element that starts at from.
double Attribute(const std::string& svg, std::size_t from, const char* name)
{
    const std::string key = std::string(" ") + name + "=\"";
    const std::size_t at = svg.find(key, from);
    const std::size_t end = svg.find('>', from);
    if (at == std::string::npos || at > end)
        return -1;
    return std::strtod(svg.c_str() + at + key.size(), nullptr);
}

} // namespace

// The plot's ticks are labelled with their frequency under the axis, in
// 12-unit text; the first and the last give the axis. The renderer does not
// hand out its geometry, so it is read back from the picture it drew: by
// plain search, as a picture may be megabytes.
PlotAxis ReadPlotAxis(const std::string& svg)
{
    PlotAxis axis;
    const std::size_t root = svg.find("<svg");
    if (root == std::string::npos)
        return axis;
    axis.width = Attribute(svg, root, "width");
    axis.height = Attribute(svg, root, "height");
    const std::string tickText = "font-size=\"12.0\" text-anchor=\"middle\"";
    std::vector<std::pair<double, double>> ticks;
    for (std::size_t at = svg.find(tickText); at != std::string::npos; at = svg.find(tickText, at + 1)) {
        const std::size_t element = svg.rfind("<text", at);
        const std::size_t close = svg.find('>', at);
        const std::size_t endText = svg.find('<', close);
        if (element == std::string::npos || close == std::string::npos || endText == std::string::npos)
            break;
        const std::string label = svg.substr(close + 1, endText - close - 1);
        int kHz = 0;
        if (ParseWhole(label, kHz))
            ticks.emplace_back(Attribute(svg, element, "x"), kHz);
    }
    if (ticks.size() >= 2 && ticks.back().second != ticks.front().second) {
        axis.x0 = ticks.front().first;
        axis.kHz0 = ticks.front().second;
        axis.scale = (ticks.back().first - ticks.front().first) / (ticks.back().second - ticks.front().second);
    }
    // The axis line runs across the plot at the ticks' foot.
    const std::string axisLine = "stroke=\"#333333\" stroke-width=\"1.5\"";
    for (std::size_t at = svg.find(axisLine); at != std::string::npos; at = svg.find(axisLine, at + 1)) {
        const std::size_t element = svg.rfind("<line", at);
        if (element != std::string::npos && Attribute(svg, element, "y1") == Attribute(svg, element, "y2")) {
            axis.plotLeft = Attribute(svg, element, "x1");
            axis.plotRight = Attribute(svg, element, "x2");
            break;
        }
    }
    return axis;
}

std::vector<std::string> ProductsBetween(const Site& site, int fromKHz, int toKHz, std::size_t most)
{
    StudyRequest request = RequestOf(site);
    request.protectedKHz.clear();
    request.range.Lower = std::max(request.range.Lower, fromKHz);
    request.range.Upper = std::min(request.range.Upper, toKHz);
    std::vector<std::string> lines;
    if (request.range.Lower > request.range.Upper)
        return lines;
    const std::vector<SiteEntry> carriers = Sorted(site.carriers);
    const auto station = [&](int index) {
        const SiteEntry& e = carriers[static_cast<std::size_t>(index)];
        return std::to_string(e.kHz) + (e.name.empty() ? "" : " (" + e.name + ")");
    };
    for (const StudyRow& row : ComputeStudy(request)) {
        if (!Kept(site, RowOrderOf(row)))
            continue;
        if (lines.size() == most) {
            lines.push_back("...");
            break;
        }
        std::string line = StudyLabel(row) + " at " + std::to_string(row.kHz) + " kHz: a " + station(row.a);
        if (!row.IsHarmonic())
            line += ", b " + station(row.b);
        lines.push_back(line);
    }
    return lines;
}
