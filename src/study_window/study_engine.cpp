// The study window's adapter over the study engine and the renderers.

#include "study_window/study_engine.h"

#include "render/site_file.h"
#include "render/study_output.h"
#include "render/study_svg.h"
#include "study/frequency_list.h"
#include "study/site_study.h"

#include <algorithm>
#include <map>
#include <new>
#include <set>

namespace {

struct ListBounds {
    int low;
    int high;
};

// Carriers are bounded by MinCarrierKHz and MaxCarrierKHz; protected channels by 0 and
// MaxProtectedKHz.
ListBounds BoundsOf(SiteList list)
{
    return list == SiteList::Carriers ? ListBounds{MinCarrierKHz, MaxCarrierKHz} : ListBounds{0, MaxProtectedKHz};
}

// Entries ascending by kHz, each once, with its name where any row gave one.
std::vector<SiteEntry> Sorted(std::vector<SiteEntry> entries)
{
    // A stable sort keeps rows with the same kHz in list order, so the first name given wins
    // below. For (7100,""), (7000,"X"), (7100,"A"), (7100,"B") the result is 7000 "X", 7100 "A".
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

// The names of a sorted list, or none at all when nobody is named: the
// request tavrix-cli makes for the same stations.
void SplitEntries(const std::vector<SiteEntry>& entries, std::vector<int>& kHz, std::vector<std::string>& names)
{
    bool named = false;
    for (const SiteEntry& e : entries) {
        kHz.push_back(e.kHz);
        names.push_back(e.name);
        named = named || !e.name.empty();
    }
    // So names is either empty or one per kHz, in the same order.
    if (!named)
        names.clear();
}

StudyRequest RequestOf(const Site& site)
{
    StudyRequest request;
    // Sorting first gives the request ascending lists with each value once, whatever order the
    // table had.
    SplitEntries(Sorted(site.carriers), request.carriers, request.carrierNames);
    SplitEntries(Sorted(site.protectedChannels), request.protectedKHz, request.protectedNames);
    request.order = site.order;
    request.guard = site.guard;
    // A maxOrder of zero or less stands for no maximum.
    request.maxOrder = site.maxOrder > 0 ? site.maxOrder : NoMaxOrder;
    request.oddOnly = site.oddOnly;
    request.threeSignal = site.threeSignal;
    // As tavrix-cli reads --lower and --upper: limits in reverse are exchanged.
    request.range.Lower = site.lower;
    // An upper of 0 means no upper limit. With lower 500 and upper 200 the range becomes 200 to
    // 500.
    request.range.Upper = site.upper > 0 ? site.upper : NoUpperLimit;
    if (request.range.Lower > request.range.Upper)
        std::swap(request.range.Lower, request.range.Upper);
    return request;
}

std::string ListProblem(SiteList list, const std::string& text, std::vector<int>& values)
{
    const ListBounds bounds = BoundsOf(list);
    // Cleared first, so values holds only what this text yields.
    values.clear();
    try {
        // ReadListItem calls back once for each value; any name it reads is ignored here.
        ReadListItem(text, bounds.low, bounds.high, [&](int kHz, const std::string&) { values.push_back(kHz); });
    } catch (const ListItemError& error) {
        // Cleared again so a failing text leaves no partial values behind.
        values.clear();
        return std::string(error.what()) + "; allowed: " + AllowedText(list);
    }
    return {};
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

// A cell holds one value; its name has a cell of its own, and a range is
// added with "Add range".
std::string CheckKHzText(SiteList list, const std::string& text, int& kHz)
{
    // A text with '=' is refused before it is parsed, and the message points to the name cell.
    if (text.find('=') != std::string::npos)
        return QuotedText(text) + " is not a number; the name goes in its own cell";
    std::vector<int> values;
    std::string problem = ListProblem(list, text, values);
    if (!problem.empty())
        return problem;
    // Anything other than exactly one value is refused, so a range is never taken as a single
    // cell.
    if (values.size() != 1)
        return QuotedText(text) + " is a range; add it with Add range";
    kHz = values.front();
    return {};
}

std::string CheckNameText(const std::string& name)
{
    if (IsStationName(name))
        return {};
    return QuotedText(name) + " is not a name; allowed: " + StationNameAllowed;
}

std::string ExpandRangeText(SiteList list, const std::string& text, std::vector<int>& values)
{
    // A text without '-' is refused before it is parsed, so "7000" fails here while "7000-7100/50"
    // goes on to ListProblem.
    if (text.find('-') == std::string::npos)
        return QuotedText(text) + " is not FROM-TO/STEP";
    return ListProblem(list, text, values);
}

std::string SiteProblem(const Site& site)
{
    // Counted through a set, so two rows of 7100 count as one carrier and give "1 carrier given".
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

std::vector<SiteEntry> EntriesOf(const std::vector<SiteStation>& stations)
{
    std::vector<SiteEntry> entries;
    entries.reserve(stations.size());
    for (const SiteStation& s : stations)
        entries.push_back({s.kHz, s.name});
    return entries;
}

// What tavrix-cli refuses in a site file beyond its format: a carrier
// twice, a channel under two names.
std::string RepeatProblem(const Site& site)
{
    // insert returns false in second for a value already seen; the first repeat found is reported.
    std::set<int> carriers;
    for (const SiteEntry& e : site.carriers)
        if (!carriers.insert(e.kHz).second)
            return "carriers: " + std::to_string(e.kHz) + " kHz is given twice";
    std::map<int, std::string> names;
    for (const SiteEntry& e : site.protectedChannels) {
        // Unnamed channels are skipped, and the same name given twice is accepted.
        if (e.name.empty())
            continue;
        const auto [at, added] = names.emplace(e.kHz, e.name);
        if (!added && at->second != e.name)
            return "protected: " + std::to_string(e.kHz) + " kHz is named " + QuotedText(at->second) + " and " +
                   QuotedText(e.name);
    }
    // The repeat checks come first; the carrier count is checked only when they pass.
    return SiteProblem(site);
}

} // namespace

SiteFileRead ReadSiteText(const std::string& text)
{
    SiteFileRead read;
    try {
        const SiteFile file = ParseSiteFile(text);
        Site site;
        site.carriers = EntriesOf(file.carriers);
        site.protectedChannels = EntriesOf(file.protectedChannels);
        // tavrix-cli's defaults for what the file leaves out.
        site.guard = file.guard.value_or(0);
        site.order = file.order.value_or(3);
        site.maxOrder = file.maxOrder.value_or(NoMaxOrder);
        site.oddOnly = file.oddOnly.value_or(false);
        site.threeSignal = file.threeSignal.value_or(false);
        site.lower = file.lower.value_or(0);
        const int upper = file.upper.value_or(NoUpperLimit);
        // No upper limit is stored as 0 in Site, the form RequestOf turns back into NoUpperLimit.
        site.upper = upper == NoUpperLimit ? 0 : upper;
        read.error = RepeatProblem(site);
        // The site is filled in only when the file passes every check; otherwise only the error is
        // set.
        if (read.error.empty())
            read.site = std::move(site);
    } catch (const SiteFileError& error) {
        read.error = error.what();
    }
    return read;
}

std::string SiteFileText(const Site& site)
{
    std::string text;
    TextOut out(AppendTo(text));
    // The file is written from the request, so its lists come out sorted, each value once, with
    // the limits in order.
    WriteSiteFile(RequestOf(site), out);
    out.Flush();
    return text;
}

// Studies --------------------------------------------------------------------

struct StudyResult::Data {
    Site site; // carriers and channels ascending, each once
    StudyRequest request;
    std::vector<StudyRow> rows;
    std::vector<SiteVerdict> channels;
};

std::size_t StudyResult::Size() const
{
    // Only Size checks data_; the other row accessors need a result that holds a study.
    return data_ ? data_->rows.size() : 0;
}

StudyHit StudyResult::Row(std::size_t index) const
{
    const StudyRow& row = data_->rows[index];
    StudyHit hit;
    hit.kHz = row.kHz;
    hit.protectedKHz = RowProtected(index);
    // For example 7105 kHz against channel 7100 gives an offset of 5; a row with no channel gives
    // 0.
    hit.offset = row.HasProtected() ? row.kHz - hit.protectedKHz : 0;
    hit.order = row.Order();
    hit.a = row.a;
    hit.b = row.b;
    hit.c = row.c;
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
    // Gives -1 when the row has no protected channel.
    return row.HasProtected() ? data_->request.protectedKHz[static_cast<std::size_t>(row.channel)] : -1;
}

int StudyResult::RowOrderAt(std::size_t index) const
{
    return data_->rows[index].Order();
}

int StudyResult::RowCarrierKHz(std::size_t index, int which) const
{
    const StudyRow& row = data_->rows[index];
    const int carrier = which == 0 ? row.a : which == 1 ? row.b : row.c;
    // A negative carrier index, meaning no carrier in that place, gives 0 kHz.
    return carrier < 0 ? 0 : data_->request.carriers[static_cast<std::size_t>(carrier)];
}

std::vector<int> StudyResult::ProductRanks() const
{
    if (!data_)
        return {};
    // A label depends only on the multipliers, the signs and how many
    // carriers there are: a few hundred kinds at most, even for millions of
    // rows.
    const auto kind = [](const StudyRow& row) {
        // The multipliers go in 4-bit fields at bits 0, 4 and 8, and the four flags go in bits 12
        // to 15, so each kind is an index below 1 << 16.
        return static_cast<std::size_t>(row.M() | row.N() << 4 | row.K() << 8 | (row.MinusB() ? 1 << 12 : 0) |
                                        (row.MinusC() ? 1 << 13 : 0) | (row.IsHarmonic() ? 1 << 14 : 0) |
                                        (row.IsThreeSignal() ? 1 << 15 : 0));
    };
    constexpr std::size_t Kinds = 1 << 16;
    std::vector<int> rankOfKind(Kinds, -1);
    std::vector<std::pair<std::string, std::size_t>> labels;
    for (const StudyRow& row : data_->rows) {
        // The label is built only for the first row of each kind.
        int& seen = rankOfKind[kind(row)];
        if (seen < 0) {
            seen = 0;
            labels.emplace_back(StudyLabel(row), kind(row));
        }
    }
    // Labels are ranked by their text, with the kind breaking ties, so each kind gets its own
    // rank.
    std::sort(labels.begin(), labels.end());
    for (std::size_t r = 0; r < labels.size(); ++r)
        rankOfKind[labels[r].second] = static_cast<int>(r);
    std::vector<int> ranks;
    ranks.reserve(data_->rows.size());
    for (const StudyRow& row : data_->rows)
        ranks.push_back(rankOfKind[kind(row)]);
    return ranks;
}

const Site& StudyResult::StudiedSite() const
{
    // A static empty Site lets a result without data still return a valid reference.
    static const Site none;
    return data_ ? data_->site : none;
}

const std::vector<SiteVerdict>& StudyResult::Channels() const
{
    static const std::vector<SiteVerdict> none;
    return data_ ? data_->channels : none;
}

std::string StudyResult::RowsCsv(const std::vector<std::size_t>& indices) const
{
    std::vector<StudyRow> rows;
    rows.reserve(indices.size());
    // Each index must lie below Size().
    for (const std::size_t k : indices)
        rows.push_back(data_->rows[k]);
    std::string text;
    TextOut out(AppendTo(text));
    WriteStudyCsv(data_->request, rows, out);
    out.Flush();
    return text;
}

namespace {

CheckedPart PartOf(Checked checked)
{
    switch (checked) {
    case Checked::Part:
        return CheckedPart::Part;
    case Checked::None:
        return CheckedPart::None;
    case Checked::All:
        break;
    }
    // Checked::All ends here.
    return CheckedPart::All;
}

} // namespace

std::optional<StudyResult> RunStudy(const Site& site, RunControl& control)
{
    auto data = std::make_shared<StudyResult::Data>();
    try {
        data->site = site;
        // The stored site is sorted the way RequestOf sorts, so the channel index of each verdict
        // points into protectedChannels below.
        data->site.carriers = Sorted(site.carriers);
        data->site.protectedChannels = Sorted(site.protectedChannels);
        data->request = RequestOf(site);
        StudyControl engine;
        // The engine's fraction done is kept as per mille: 0.25 becomes 250.
        engine.progress = [&control](double done) { control.permille = static_cast<int>(done * 1000); };
        // The engine reads the caller's cancel flag and throws StudyCancelled when it is set.
        engine.cancel = &control.cancel;
        data->rows = ComputeStudy(data->request, RowOrder::ByFrequency, engine);
        for (const ChannelVerdict& v : ChannelVerdicts(data->request, data->rows)) {
            SiteVerdict verdict;
            verdict.channel = data->site.protectedChannels[static_cast<std::size_t>(v.channel)];
            verdict.hits = static_cast<int>(v.hits);
            verdict.hitsByOrder.assign(v.hitsByOrder.begin(), v.hitsByOrder.end());
            verdict.checked = PartOf(v.checked);
            verdict.checkedFrom = v.checkedFrom;
            verdict.checkedTo = v.checkedTo;
            data->channels.push_back(std::move(verdict));
        }
    } catch (const StudyCancelled&) {
        // A cancelled study leaves failure unset, so the caller can tell it apart from running out
        // of memory.
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        control.failure = "the study needs more memory than there is";
        return std::nullopt;
    }
    // Set only after success, so 1000 marks a finished study.
    control.permille = 1000;
    return StudyResult(std::move(data));
}

bool WriteExport(const Site& site, ExportFormat format, const ExportSink& sink)
{
    const StudyRequest request = RequestOf(site);
    TextOut out(sink);
    switch (format) {
    case ExportFormat::Csv:
        // Each export runs the study again. SVG needs only the request, and the report uses the
        // row order that ReportRowOrder picks.
        WriteStudyCsv(request, ComputeStudy(request, RowOrder::ByFrequency), out);
        break;
    case ExportFormat::Json:
        WriteStudyJson(request, ComputeStudy(request, RowOrder::ByFrequency), out);
        break;
    case ExportFormat::Svg:
        WriteStudySvg(request, out);
        break;
    case ExportFormat::Report:
        WriteStudyReport(request, ComputeStudy(request, ReportRowOrder(request)), out);
        break;
    }
    return out.Flush();
}

std::string ExportText(const Site& site, ExportFormat format)
{
    std::string text;
    // What WriteExport returns is not used; the text holds whatever was written.
    WriteExport(site, format, AppendTo(text));
    return text;
}

PlotPicture MakePlot(const Site& site, int fromKHz, int toKHz, const std::atomic<bool>* cancel)
{
    StudyRequest request = RequestOf(site);
    // The zoom span is clipped to the site's limits. With limits 200 to 500 and a zoom of 600 to
    // 700, Lower becomes 600 and Upper 500, so Upper is moved to 601.
    if (fromKHz < toKHz) {
        request.range.Lower = std::max(request.range.Lower, fromKHz);
        request.range.Upper = std::min(request.range.Upper, toKHz);
        if (request.range.Lower >= request.range.Upper)
            request.range.Upper = request.range.Lower + 1;
    }
    PlotPicture picture;
    KHzAxis axis;
    TextOut out(AppendTo(picture.svg));
    StudyControl control;
    control.cancel = cancel;
    try {
        WriteStudySvg(request, out, control, &axis);
        out.Flush();
    } catch (const StudyCancelled&) {
        // A cancelled picture comes back empty, with no SVG text.
        return {};
    }
    picture.axis = {axis.width, axis.height, axis.left, axis.right, axis.top, axis.base, axis.fromKHz, axis.toKHz};
    return picture;
}

std::vector<std::string> ProductsBetween(const Site& site, int fromKHz, int toKHz, std::size_t most)
{
    StudyRequest request = RequestOf(site);
    // The channels are removed from the request, so they play no part in the study these lines are
    // taken from.
    request.protectedKHz.clear();
    request.protectedNames.clear();
    request.range.Lower = std::max(request.range.Lower, fromKHz);
    request.range.Upper = std::min(request.range.Upper, toKHz);
    std::vector<std::string> lines;
    // A span outside the site's limits gives no lines.
    if (request.range.Lower > request.range.Upper)
        return lines;
    const auto station = [&](int index) {
        const std::string& name = request.CarrierName(index);
        const std::string kHz = std::to_string(request.carriers[static_cast<std::size_t>(index)]);
        // For example "7100 (Relay)", or just "7100" when the carrier has no name.
        return name.empty() ? kHz : kHz + " (" + name + ")";
    };
    for (const StudyRow& row : ComputeStudy(request)) {
        // After most lines a single "..." is added and the loop stops. A study with exactly most
        // rows ends with no "...".
        if (lines.size() == most) {
            lines.emplace_back("...");
            break;
        }
        std::string line = StudyLabel(row) + " at " + std::to_string(row.kHz) + " kHz (order " +
                           std::to_string(row.Order()) + "): a " + station(row.a);
        // A harmonic names only carrier a; a three-signal product adds c.
        if (!row.IsHarmonic())
            line += ", b " + station(row.b);
        if (row.IsThreeSignal())
            line += ", c " + station(row.c);
        lines.push_back(line);
    }
    return lines;
}
