// The band of a site study as an SVG image.

#include "render/study_svg.h"
#include "render/plot_frame.h"
#include "render/svg_writer.h"
#include "render/wording.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace {

// Canvas and plot area, all in pixels; the carriers are marked below the axis.
constexpr PlotFrame Frame{1200, 720, 90, 1200 - 40, 170, 720 - 120};
constexpr double CarrierY = Frame.base + 40;
// More products than this in view would crowd and hide each other as stems;
// they are counted per slice of the band instead.
constexpr std::size_t MostStems = 1000;
// Up to this many hits, each hit stem names its product and stations.
constexpr std::size_t MostLabelledHits = 40;
// More channels than this in view are drawn as merged guard bands only.
constexpr std::size_t MostChannelLines = 400;
constexpr std::size_t MostCarrierMarks = 1000;
constexpr double SlicePx = 8; // about this wide a slice of the band, in pixels
constexpr const char* HitColour = "#d62728";
constexpr const char* GuardColour = "#fbd3d3";
constexpr const char* ChannelColour = "#e88e8e";
constexpr const char* CarrierColour = "#1a1a1a";

// Products by their order, darkest for the lowest, the ones an engineer
// looks at first: 2 and 3, 4 and 5, 6 and 7, 8 and above.
struct OrderClass {
    int highest;
    const char* colour;
    const char* text;
};
constexpr OrderClass OrderClasses[] = {{3, "#1f3b73", "Order 2-3"},
                                       {5, "#4f6fa8", "Order 4-5"},
                                       {7, "#8ea6cf", "Order 6-7"},
                                       {MaxProductOrder, "#c9d4e6", "Order 8+"}};

int ClassOf(int order)
{
    int k = 0;
    while (order > OrderClasses[k].highest)
        ++k;
    return k;
}

// The study's own mark: a carrier's triangle below the axis.
class StudySvgWriter : public SvgWriter {
public:
    void Carrier(double x, double y)
    {
        Element("polygon", {{"points", SvgNumber(x) + "," + SvgNumber(y - 6) + " " + SvgNumber(x - 4.5) + "," +
                                           SvgNumber(y + 3) + " " + SvgNumber(x + 4.5) + "," + SvgNumber(y + 3)},
                            {"fill", CarrierColour}});
    }
};

constexpr std::uint8_t NoOrder = 0xff;

// The study counted by frequency: per kHz the products there, those hitting
// a protected channel, and the lowest order of each; and the study's totals
// as the report counts them.
struct Census {
    std::vector<std::uint32_t> products;
    std::vector<std::uint32_t> hitProducts;
    std::vector<std::uint8_t> lowest;    // lowest order there, NoOrder when none
    std::vector<std::uint8_t> lowestHit; // lowest order of a hitting product there
    std::vector<bool> channelHit;        // by channel
    std::size_t productCount = 0;
    std::size_t hits = 0; // rows: a product near two channels is two hits
    int first = -1;       // kHz of the lowest and highest product
    int last = -1;
};

Census Count(const StudyRequest& request, const StudyControl& control)
{
    int highest = 0;
    VisitStudyProducts(
        request, [&](int kHz, int) { highest = std::max(highest, kHz); }, control);
    Census census;
    const auto size = static_cast<std::size_t>(highest) + 1;
    census.products.assign(size, 0);
    census.hitProducts.assign(size, 0);
    census.lowest.assign(size, NoOrder);
    census.lowestHit.assign(size, NoOrder);
    census.channelHit.assign(request.protectedKHz.size(), false);
    const ChannelFinder finder(request);
    VisitStudyProducts(
        request,
        [&](int kHz, int order) {
            const auto k = static_cast<std::size_t>(kHz);
            const auto o = static_cast<std::uint8_t>(order);
            ++census.productCount;
            ++census.products[k];
            census.lowest[k] = std::min(census.lowest[k], o);
            if (census.first < 0 || kHz < census.first)
                census.first = kHz;
            census.last = std::max(census.last, kHz);
            const auto [near, end] = finder.Near(kHz);
            if (near == end)
                return;
            ++census.hitProducts[k];
            census.lowestHit[k] = std::min(census.lowestHit[k], o);
            census.hits += static_cast<std::size_t>(end - near);
            for (int channel = near; channel < end; ++channel)
                census.channelHit[static_cast<std::size_t>(channel)] = true;
        },
        control);
    return census;
}

// A limit that is given bounds its side. Where it is "none", the side reaches
// the carriers and the protected channels with their guard bands, or, with
// nothing protected, the products.
KHzAxis MakeAxis(const StudyRequest& request, const Census& census)
{
    std::vector<int> marks{request.carriers.front(), request.carriers.back()};
    if (request.HasProtected()) {
        marks.push_back(request.protectedKHz.front() - request.guard);
        marks.push_back(request.protectedKHz.back() + request.guard);
    } else if (census.first >= 0) {
        marks.push_back(census.first);
        marks.push_back(census.last);
    }
    const auto [lowest, highest] = std::minmax_element(marks.begin(), marks.end());
    const bool lowerGiven = request.range.HasLower();
    const bool upperGiven = request.range.HasUpper();
    double lo = lowerGiven ? request.range.Lower : std::max(0, *lowest);
    double hi = upperGiven ? request.range.Upper : *highest;
    // When the one limit given leaves the carriers and channels outside, the
    // products in the range decide the other end.
    if (hi < lo) {
        if (lowerGiven)
            hi = census.first < 0 ? lo : census.last;
        else
            lo = census.first < 0 ? hi : census.first;
    }
    return MakePlotAxis(Frame, lo, hi);
}

// One entry of the legend: how to draw its mark, and its words.
struct LegendEntry {
    enum Kind { Stem, Box, ChannelLine, CarrierMark } kind;
    const char* colour;
    std::string text;
};

void WriteLegend(StudySvgWriter& svg, const std::vector<LegendEntry>& entries)
{
    const double y = 112;
    double total = 0;
    for (const LegendEntry& entry : entries)
        total += 24 + TextWidth(entry.text, 13) + 30;
    double x = (Frame.width - total) / 2;
    for (const LegendEntry& entry : entries) {
        switch (entry.kind) {
        case LegendEntry::Stem:
            svg.Line(x + 8, y + 4, x + 8, y - 11, entry.colour, 3);
            break;
        case LegendEntry::Box:
            svg.Rect(x + 1, y - 11, 14, 15, entry.colour);
            break;
        case LegendEntry::ChannelLine:
            svg.Line(x + 8, y + 4, x + 8, y - 11, entry.colour, 1.5);
            break;
        case LegendEntry::CarrierMark:
            svg.Carrier(x + 8, y - 3);
            break;
        }
        svg.Text(x + 24, y, entry.text, 13, "start");
        x += 24 + TextWidth(entry.text, 13) + 30;
    }
}

// "455, 2000 and 3 more".
std::string SomeValues(const std::vector<int>& values, std::size_t total)
{
    std::string text;
    for (std::size_t k = 0; k < values.size(); ++k)
        text += (k == 0 ? "" : ", ") + std::to_string(values[k]);
    if (total > values.size())
        text += " and " + std::to_string(total - values.size()) + " more";
    return text;
}

// "Name" or the carrier's kHz, for the short labels over hit stems.
std::string Station(const StudyRequest& request, int index)
{
    const std::string& name = request.CarrierName(index);
    return name.empty() ? std::to_string(request.carriers[static_cast<std::size_t>(index)]) : name;
}

// The protected channels in view with their guard bands, behind everything.
// Bands closer than a pixel merge into one, so that a million channels stay
// a few hundred shapes; a band narrower than 2 px is drawn 2 px wide.
// Returns whether the channel lines were drawn too.
bool WriteChannels(StudySvgWriter& svg, const StudyRequest& request, const KHzAxis& axis, std::vector<int>& outside,
                   std::size_t& outsideCount)
{
    std::size_t inView = 0;
    double left = 0;
    double right = -1;
    const auto flush = [&]() {
        if (right >= left)
            svg.Rect(left, Frame.top, right - left, Frame.base - Frame.top, GuardColour);
    };
    for (const int channel : request.protectedKHz) {
        if (channel + request.guard < axis.fromKHz || channel - request.guard > axis.toKHz) {
            if (outside.size() < 8)
                outside.push_back(channel);
            ++outsideCount;
            continue;
        }
        ++inView;
        double l = std::max(Frame.left, axis.X(channel - request.guard));
        double r = std::min(Frame.right, axis.X(channel + request.guard));
        if (r - l < 2) {
            l = axis.X(channel) - 1;
            r = l + 2;
        }
        if (right >= left && l <= right + 1) {
            right = std::max(right, r);
            continue;
        }
        flush();
        left = l;
        right = r;
    }
    flush();
    const bool lines = inView <= MostChannelLines;
    if (lines)
        for (const int channel : request.protectedKHz)
            if (axis.Shows(channel))
                svg.Line(axis.X(channel), Frame.top, axis.X(channel), Frame.base, ChannelColour, 1);
    return inView > 0 && lines;
}

} // namespace

void WriteStudySvg(const StudyRequest& request, TextOut& out, const StudyControl& control, KHzAxis* axisUsed)
{
    const Census census = Count(request, control);
    const KHzAxis axis = MakeAxis(request, census);
    if (axisUsed)
        *axisUsed = axis;
    const auto firstShown = static_cast<std::size_t>(std::max(0.0, std::ceil(axis.fromKHz)));
    const std::size_t endShown = std::min(census.products.size(), static_cast<std::size_t>(std::floor(axis.toKHz)) + 1);
    std::size_t shown = 0;
    std::size_t shownHits = 0;
    int highestShownOrder = 3;
    for (std::size_t k = firstShown; k < endShown; ++k) {
        shown += census.products[k];
        shownHits += census.hitProducts[k];
        if (census.products[k] > 0)
            highestShownOrder = std::max<int>(highestShownOrder, census.lowest[k]);
    }
    const bool slices = shown > MostStems;
    const bool labelHits = !slices && request.HasProtected() && census.hits > 0 && census.hits <= MostLabelledHits;

    StudySvgWriter svg;
    std::string title =
        "Site study: " + Plural(request.carriers.size(), "carrier") + ", order " + std::to_string(request.order);
    if (request.maxOrder != NoMaxOrder)
        title += ", products up to order " + std::to_string(request.maxOrder);
    if (request.oddOnly)
        title += ", odd orders only";
    if (request.threeSignal)
        title += ", three-signal";
    std::string subtitle = RangeText(request.range) + ", ";
    // It opens the line.
    subtitle.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(subtitle.front())));
    // The report's count: a product near two channels is two hits.
    if (request.HasProtected()) {
        const auto hitChannels =
            static_cast<std::size_t>(std::count(census.channelHit.begin(), census.channelHit.end(), true));
        subtitle += "guard band " + std::to_string(request.guard) + " kHz: " + Plural(census.hits, "hit") + " on " +
                    std::to_string(hitChannels) + " of " + Plural(request.protectedKHz.size(), "protected channel");
    } else {
        subtitle += "nothing protected: " + Plural(census.productCount, "product");
    }
    StartPlot(svg, Frame, title + ", " + subtitle);
    svg.Text(Frame.width / 2, 36, title, 20, "middle", "#111111", "bold");
    svg.Text(Frame.width / 2, 62, subtitle, 14, "middle");

    std::vector<int> outsideChannels;
    std::size_t outsideChannelCount = 0;
    const bool channelLines = WriteChannels(svg, request, axis, outsideChannels, outsideChannelCount);
    const bool guardsDrawn = request.protectedKHz.size() > outsideChannelCount;

    WriteFrequencyTicks(svg, axis, false);
    svg.Text((Frame.left + Frame.right) / 2, Frame.base + 80, "Frequency (kHz)", 13, "middle");

    std::vector<LegendEntry> legend;
    std::string note;
    bool classDrawn[std::size(OrderClasses)] = {};
    if (shown == 0) {
        svg.Text((Frame.left + Frame.right) / 2, (Frame.top + Frame.base) / 2, "No products in this range", 16,
                 "middle", "#888888");
    } else if (slices) {
        // Counts per slice of the band, coloured by the lowest order there;
        // the hits over them in red.
        const double sliceKHz = NiceStep((axis.toKHz - axis.fromKHz) * SlicePx / (Frame.right - Frame.left));
        const double first = std::floor(axis.fromKHz / sliceKHz) * sliceKHz;
        const auto count = static_cast<std::size_t>(std::ceil((axis.toKHz - first) / sliceKHz)) + 1;
        std::vector<std::size_t> all(count, 0);
        std::vector<std::size_t> hit(count, 0);
        std::vector<int> lowest(count, MaxProductOrder);
        for (std::size_t k = firstShown; k < endShown; ++k) {
            if (census.products[k] == 0)
                continue;
            const auto slice = static_cast<std::size_t>((static_cast<double>(k) - first) / sliceKHz);
            all[slice] += census.products[k];
            hit[slice] += census.hitProducts[k];
            lowest[slice] = std::min<int>(lowest[slice], census.lowest[k]);
        }
        const std::size_t most = *std::max_element(all.begin(), all.end());
        const double countStep = NiceStep(static_cast<double>(most) / 5.0);
        const double scale = (Frame.base - Frame.top) / (std::ceil(static_cast<double>(most) / countStep) * countStep);
        for (int tick = 0; tick * countStep * scale <= Frame.base - Frame.top + 0.5; ++tick) {
            const double value = tick * countStep;
            const double y = Frame.base - value * scale;
            svg.Line(Frame.left, y, Frame.right, y, "#e4e4e4", 1);
            svg.Text(Frame.left - 8, y + 4, std::to_string(static_cast<long long>(value)), 11, "end");
        }
        for (std::size_t k = 0; k < count; ++k) {
            if (all[k] == 0)
                continue;
            const double left = std::max(Frame.left, axis.X(first + static_cast<double>(k) * sliceKHz));
            const double right = std::min(Frame.right, axis.X(first + static_cast<double>(k + 1) * sliceKHz));
            const double width = std::max(1.0, right - left - 0.6);
            const double height = static_cast<double>(all[k]) * scale;
            const int cls = ClassOf(lowest[k]);
            classDrawn[cls] = true;
            svg.Rect(left, Frame.base - height, width, height, OrderClasses[cls].colour);
            // The hits as a narrower bar in front, so that the slice's order
            // colour stays in sight beside them.
            if (hit[k] > 0) {
                const double h = std::max(1.5, static_cast<double>(hit[k]) * scale);
                svg.Rect(left + width * 0.4, Frame.base - h, width * 0.6, h, HitColour);
            }
        }
        char axisName[64];
        std::snprintf(axisName, sizeof axisName, "Products per %g kHz", sliceKHz);
        svg.Rotated(Frame.left - 52, (Frame.top + Frame.base) / 2, axisName, 13, "middle");
        for (std::size_t cls = 0; cls < std::size(OrderClasses); ++cls)
            if (classDrawn[cls])
                legend.push_back({LegendEntry::Box, OrderClasses[cls].colour,
                                  std::string(OrderClasses[cls].text) + (cls == 0 ? " (lowest in slice)" : "")});
        if (shownHits > 0)
            legend.push_back({LegendEntry::Box, HitColour, "Of them hitting a protected channel"});
        note = "Too many products for one stem each: bars count the products in each slice of the band.";
    } else {
        // One stem per frequency, as tall as its lowest order, coloured by
        // it; red when any product there hits a protected channel. With hit
        // labels the stems keep to the lower part, leaving room above.
        const int levels = highestShownOrder - 1; // orders 2 .. highest
        const double room = labelHits ? 0.55 : 1.0;
        const auto top = [&](int level) {
            return Frame.base - (Frame.base - Frame.top) * room * (highestShownOrder + 1 - level) / levels;
        };
        const int labelStep = levels > 12 ? 3 : 1;
        for (int level = 2; level <= highestShownOrder; level += labelStep) {
            svg.Line(Frame.left, top(level), Frame.right, top(level), "#e4e4e4", 1);
            svg.Text(Frame.left - 8, top(level) + 4, std::to_string(level), 11, "end");
        }
        svg.Rotated(Frame.left - 44, Frame.base - (Frame.base - Frame.top) * room / 2, "Order", 13, "middle");
        bool hitDrawn = false;
        // Hits last, so that they stay on top.
        for (const bool drawHits : {false, true}) {
            for (std::size_t k = firstShown; k < endShown; ++k) {
                if (census.products[k] == 0 || (census.hitProducts[k] > 0) != drawHits)
                    continue;
                const double x = axis.X(static_cast<double>(k));
                if (drawHits) {
                    hitDrawn = true;
                    svg.Line(x, Frame.base, x, top(census.lowestHit[k]), HitColour, 2.5);
                } else {
                    const int cls = ClassOf(census.lowest[k]);
                    classDrawn[cls] = true;
                    svg.Line(x, Frame.base, x, top(census.lowest[k]), OrderClasses[cls].colour, 1.5);
                }
            }
        }
        for (std::size_t cls = 0; cls < std::size(OrderClasses); ++cls)
            if (classDrawn[cls])
                legend.push_back({LegendEntry::Stem, OrderClasses[cls].colour,
                                  std::string(OrderClasses[cls].text) + (cls == 0 ? " (height: order)" : "")});
        if (hitDrawn)
            legend.push_back({LegendEntry::Stem, HitColour, "Hitting a protected channel"});

        if (labelHits) {
            // Each hit stem names its lowest-order product and its stations,
            // upwards from the stem's top.
            const std::vector<StudyRow> rows = ComputeStudy(request, RowOrder::ByOrder);
            std::vector<const StudyRow*> best(endShown, nullptr);
            std::vector<std::size_t> others(endShown, 0);
            for (const StudyRow& row : rows) {
                const auto k = static_cast<std::size_t>(row.kHz);
                if (k < firstShown || k >= endShown)
                    continue;
                if (best[k] == nullptr || row.Order() < best[k]->Order())
                    best[k] = &row;
            }
            for (std::size_t k = firstShown; k < endShown; ++k)
                others[k] = census.hitProducts[k] > 0 ? census.hitProducts[k] - 1 : 0;
            for (std::size_t k = firstShown; k < endShown; ++k) {
                if (best[k] == nullptr)
                    continue;
                const StudyRow& row = *best[k];
                std::string text = std::to_string(row.kHz) + ": " + StudyLabel(row) + " (" + Station(request, row.a);
                if (!row.IsHarmonic())
                    text += ", " + Station(request, row.b);
                if (row.IsThreeSignal())
                    text += ", " + Station(request, row.c);
                text += ")";
                if (others[k] > 0)
                    text += " +" + std::to_string(others[k]);
                svg.Rotated(axis.X(static_cast<double>(k)) + 3.5, top(row.Order()) - 4, text, 10, "start", HitColour);
            }
        } else {
            // The frequency over each hit, where it overlaps no other such label.
            std::vector<Box> taken;
            for (std::size_t k = firstShown; k < endShown && taken.size() < MostStems; ++k) {
                if (census.hitProducts[k] == 0)
                    continue;
                const std::string text = std::to_string(k);
                const double x = axis.X(static_cast<double>(k));
                const double half = TextWidth(text, 11) / 2;
                const double y = top(census.lowestHit[k]) - 6;
                const Box box{x - half, y - 11, x + half, y + 2};
                const bool clear = std::none_of(taken.begin(), taken.end(),
                                                [&](const Box& other) { return box.Overlaps(other, 3, 0); });
                if (!clear)
                    continue;
                taken.push_back(box);
                // A white halo keeps the label readable over the stems behind it.
                svg.Element("text",
                            {{"x", SvgNumber(x)},
                             {"y", SvgNumber(y)},
                             {"font-size", SvgNumber(11)},
                             {"text-anchor", "middle"},
                             {"fill", HitColour},
                             {"stroke", "#ffffff"},
                             {"stroke-width", SvgNumber(3)},
                             {"paint-order", "stroke"}},
                            text);
            }
        }
    }
    if (channelLines)
        legend.push_back({LegendEntry::ChannelLine, ChannelColour, "Protected channel"});
    if (guardsDrawn)
        legend.push_back(
            {LegendEntry::Box, GuardColour, channelLines ? "Guard band" : "Protected channels and guard bands"});
    svg.Line(Frame.left, Frame.base, Frame.right, Frame.base, SvgTextColour, 1.5);
    svg.Line(Frame.left, Frame.top - 10, Frame.left, Frame.base, SvgTextColour, 1.5);

    // Carriers under the axis, with their frequencies while they fit; past a
    // thousand, marks closer than a pixel would only pile up.
    svg.Text(Frame.left - 8, CarrierY + 4, "Carriers", 11, "end");
    const bool carrierLabels = request.carriers.size() <= 12;
    double lastX = -10;
    bool carrierDrawn = false;
    for (std::size_t k = 0; k < request.carriers.size(); ++k) {
        const int carrier = request.carriers[k];
        if (!axis.Shows(carrier))
            continue;
        const double x = axis.X(carrier);
        if (request.carriers.size() > MostCarrierMarks && x - lastX < 1)
            continue;
        lastX = x;
        carrierDrawn = true;
        svg.Carrier(x, CarrierY);
        if (carrierLabels) {
            const std::string& name = request.CarrierName(static_cast<int>(k));
            svg.Text(x, CarrierY + 17, std::to_string(carrier), 11, "middle", CarrierColour);
            if (!name.empty())
                svg.Text(x, CarrierY + 30, name, 10, "middle", CarrierColour);
        }
    }
    if (carrierDrawn)
        legend.push_back({LegendEntry::CarrierMark, CarrierColour, "Carrier"});
    WriteLegend(svg, legend);

    const std::size_t outside = census.productCount - shown;
    if (outside > 0)
        note += (note.empty() ? "" : " ") + Plural(outside, "product") + (outside == 1 ? " lies" : " lie") +
                " outside the plotted band.";
    if (outsideChannelCount > 0)
        note += (note.empty() ? "" : " ") + std::string("Protected channels outside the plotted band: ") +
                SomeValues(outsideChannels, outsideChannelCount) + " kHz.";
    if (!note.empty())
        svg.Text(Frame.left, Frame.height - 12, note, 11, "start", "#777777");
    out.Add(svg.xml().Finish());
}
