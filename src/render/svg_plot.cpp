#include "render/svg_plot.h"
#include "render/wording.h"

#include "base/sysutils/sysutils.h"
#include "render/plot_frame.h"
#include "render/svg_writer.h"
#include "report/range_rows.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Canvas and plot area, all in pixels. The band between the legend and the
// plot top holds the labels of the tallest stems.
constexpr PlotFrame Frame{1200, 700, 80, 1200 - 40, 200, 700 - 80};
constexpr double LabelCeiling = 112; // labels stay below the legend
constexpr double LabelSize = 11;
constexpr double LineHeight = 13;
constexpr double MarkerRadius = 5;

const char* Colour(RowKind kind)
{
    switch (kind) {
    case RowKind::HarmonicA:
        return "#2ca02c";
    case RowKind::HarmonicB:
        return "#9467bd";
    case RowKind::Sum:
        return "#1f77b4";
    case RowKind::Difference:
        break;
    }
    return "#d62728";
}

// Everything at one frequency shares a stem position and one label.
struct Group {
    int kHz = 0;
    double x = 0;
    double top = 0;                    // y of the tallest stem's top
    int level = 0;                     // lowest order among the rows
    std::vector<const RangeRow*> rows; // tallest first
};

// The plot's own marks, for the harmonics and the products.
class PlotSvgWriter : public SvgWriter {
public:
    // Circle for products; triangle and diamond tell the two carriers' harmonics apart.
    void Marker(RowKind kind, double x, double y)
    {
        const char* colour = Colour(kind);
        const double r = MarkerRadius;
        if (kind == RowKind::HarmonicA) {
            Element("polygon",
                    {{"points", SvgNumber(x) + "," + SvgNumber(y - r) + " " + SvgNumber(x - r) + "," +
                                    SvgNumber(y + r * 0.8) + " " + SvgNumber(x + r) + "," + SvgNumber(y + r * 0.8)},
                     {"fill", colour}});
        } else if (kind == RowKind::HarmonicB) {
            Element("polygon", {{"points", SvgNumber(x) + "," + SvgNumber(y - r) + " " + SvgNumber(x + r) + "," +
                                               SvgNumber(y) + " " + SvgNumber(x) + "," + SvgNumber(y + r) + " " +
                                               SvgNumber(x - r) + "," + SvgNumber(y)},
                                {"fill", colour}});
        } else {
            Element("circle", {{"cx", SvgNumber(x)}, {"cy", SvgNumber(y)}, {"r", SvgNumber(2.8)}, {"fill", colour}});
        }
    }
};

// The frequency axis: the range, or where the upper limit is "none", up to
// the highest entry.
KHzAxis MakeAxis(const std::vector<RangeRow>& rows, const LimitRange& range)
{
    double lo = range.Lower;
    double hi = range.Upper;
    if (!range.HasUpper()) {
        hi = lo + 1000;
        if (!rows.empty())
            hi = std::max_element(rows.begin(), rows.end(), [](auto& p, auto& q) { return p.kHz < q.kHz; })->kHz;
    }
    return MakePlotAxis(Frame, lo, hi);
}

// A harmonic's order is m (or n), a product's m + n.
int Level(const RangeRow& row)
{
    return row.m + row.n;
}

// Lower orders are usually the stronger products, so they stand taller:
// order 1 reaches Frame.top, the highest order one step above the axis.
double StemTop(int level, int levels)
{
    return Frame.base - (Frame.base - Frame.top) * (levels + 1 - level) / levels;
}

std::vector<Group> MakeGroups(const std::vector<RangeRow>& rows, const KHzAxis& axis, int levels)
{
    std::vector<const RangeRow*> byFrequency;
    byFrequency.reserve(rows.size());
    for (const RangeRow& row : rows)
        byFrequency.push_back(&row);
    std::stable_sort(byFrequency.begin(), byFrequency.end(), [](const RangeRow* p, const RangeRow* q) {
        return p->kHz < q->kHz || (p->kHz == q->kHz && Level(*p) < Level(*q));
    });

    std::vector<Group> groups;
    for (const RangeRow* row : byFrequency) {
        if (groups.empty() || groups.back().kHz != row->kHz) {
            Group group;
            group.kHz = row->kHz;
            group.x = axis.X(row->kHz);
            group.level = Level(*row);
            group.top = StemTop(group.level, levels);
            groups.push_back(group);
        }
        groups.back().rows.push_back(row);
    }
    return groups;
}

struct Label {
    Box box{};
    const char* anchor = "middle";
    double textX = 0;                                       // where the anchor puts the lines
    bool shortened = false;                                 // lists one entry and how many more
    std::vector<std::pair<std::string, const char*>> lines; // text, colour
};

// Greedy placement, lowest orders first: a label goes above its stem, else
// beside its top, in full or shortened, and only where it overlaps no other
// label, stem or marker. Returns the labels placed.
std::vector<Label> PlaceLabels(const std::vector<Group>& groups)
{
    std::vector<const Group*> queue;
    queue.reserve(groups.size());
    for (const Group& group : groups)
        queue.push_back(&group);
    std::stable_sort(queue.begin(), queue.end(), [](const Group* p, const Group* q) { return p->level < q->level; });

    std::vector<Label> placed;
    const auto fits = [&](const Box& box, const Group& own) {
        if (box.left < Frame.left || box.right > Frame.right || box.top < LabelCeiling || box.bottom > Frame.base - 2)
            return false;
        for (const Label& label : placed)
            if (box.Overlaps(label.box, 2, 2))
                return false;
        for (const Group& other : groups)
            if (&other != &own && other.x > box.left - MarkerRadius && other.x < box.right + MarkerRadius &&
                other.top - MarkerRadius < box.bottom)
                return false;
        return true;
    };

    for (const Group* group : queue) {
        Label full;
        for (const RangeRow* row : group->rows)
            full.lines.emplace_back(row->label, Colour(row->kind));
        full.lines.emplace_back(IntToStr(group->kHz), SvgTextColour);

        Label shortened;
        shortened.shortened = true;
        const RangeRow& first = *group->rows.front();
        const std::size_t others = group->rows.size() - 1;
        shortened.lines.emplace_back(first.label + (others > 0 ? " (+" + std::to_string(others) + ")" : ""),
                                     Colour(first.kind));
        shortened.lines.emplace_back(IntToStr(group->kHz), SvgTextColour);

        const auto tryPlace = [&](Label label) {
            double width = 0;
            for (const auto& line : label.lines)
                width = std::max(width, TextWidth(line.first, LabelSize));
            const double height = LineHeight * static_cast<double>(label.lines.size());
            const double x = group->x;
            const double gap = MarkerRadius + 3;
            const double above = group->top - gap;
            const double beside = group->top - LineHeight + 3;
            const struct {
                Box box;
                const char* anchor;
                double textX;
            } candidates[] = {
                {{x - width / 2, above - height, x + width / 2, above}, "middle", x},
                {{x + gap, beside, x + gap + width, beside + height}, "start", x + gap},
                {{x - gap - width, beside, x - gap, beside + height}, "end", x - gap},
            };
            for (const auto& [box, anchor, textX] : candidates) {
                if (fits(box, *group)) {
                    label.box = box;
                    label.anchor = anchor;
                    label.textX = textX;
                    placed.push_back(std::move(label));
                    return true;
                }
            }
            return false;
        };
        if (!tryPlace(full) && group->rows.size() > 1)
            tryPlace(shortened);
    }
    return placed;
}

void WriteLegend(PlotSvgWriter& svg)
{
    const std::pair<RowKind, const char*> entries[] = {
        {RowKind::Sum, "Sum (m\u00b7a + n\u00b7b)"},
        {RowKind::Difference, "Difference (|m\u00b7a \u2212 n\u00b7b|)"},
        {RowKind::HarmonicA, "Harmonic of a (m\u00b7a)"},
        {RowKind::HarmonicB, "Harmonic of b (n\u00b7b)"},
    };
    constexpr double swatch = 22;
    constexpr double spacing = 36;
    constexpr double size = 13;
    double total = 0;
    for (const auto& [kind, text] : entries)
        total += swatch + TextWidth(text, size) + spacing;
    total -= spacing;

    double x = (Frame.width - total) / 2;
    constexpr double y = 90;
    for (const auto& [kind, text] : entries) {
        const double stemX = x + 8;
        svg.Line(stemX, y + 5, stemX, y - 9, Colour(kind),
                 kind == RowKind::Sum || kind == RowKind::Difference ? 1.5 : 2.5);
        svg.Marker(kind, stemX, y - 9);
        svg.Text(x + swatch, y, text, size, "start");
        x += swatch + TextWidth(text, size) + spacing;
    }
}

} // namespace

std::string SpectrumSvg(const Calculation& calculation)
{
    const ProductTables& t = calculation.tables;
    const int order = calculation.order;
    const LimitRange& range = calculation.range;
    const std::vector<RangeRow> rows = RangeRows(calculation);
    const KHzAxis axis = MakeAxis(rows, range);
    const int levels = 2 * order; // product orders run from 2 to 2N, harmonics from 1 to N
    const std::vector<Group> groups = MakeGroups(rows, axis, levels);

    PlotSvgWriter svg;
    const std::string title =
        "Harmonics and products of " + IntToStr(t.HarmA[0]) + " kHz (a) and " + IntToStr(t.HarmB[0]) + " kHz (b)";
    const std::size_t products =
        std::count_if(rows.begin(), rows.end(), [](const RangeRow& row) { return !row.IsHarmonic(); });
    const std::string subtitle = "Order " + IntToStr(order) + ", " + RangeText(range) + ": " +
                                 Plural(products, "product") + ", " + Plural(rows.size() - products, "harmonic");
    StartPlot(svg, Frame, title + ", order " + IntToStr(order) + ", " + RangeText(range));
    svg.Text(Frame.width / 2, 36, title, 20, "middle", "#111111", "bold");
    svg.Text(Frame.width / 2, 60, subtitle, 14, "middle");
    WriteLegend(svg);

    // Outside the range where a limit cuts the axis: shaded.
    const auto shade = [&](double fromX, double toX) {
        if (toX > fromX)
            svg.Rect(fromX, Frame.top, toX - fromX, Frame.base - Frame.top, "#eeeeee");
    };
    if (range.HasLower())
        shade(Frame.left, std::min(Frame.right, axis.X(range.Lower)));
    if (range.HasUpper())
        shade(std::max(Frame.left, axis.X(range.Upper)), Frame.right);

    // Order grid: one dashed line per level, order 1 at the top.
    for (int level = 1; level <= levels; ++level) {
        const double y = StemTop(level, levels);
        svg.Line(Frame.left, y, Frame.right, y, "#dddddd", 1, "3,3");
        svg.Text(Frame.left - 8, y + 4, IntToStr(level), 11, "end");
    }
    svg.Rotated(Frame.left - 40, (Frame.top + Frame.base) / 2, "Order (m + n)", 13, "middle");

    // Frequency axis with ticks and labels in kHz.
    WriteFrequencyTicks(svg, axis, true);
    svg.Line(Frame.left, Frame.base, Frame.right, Frame.base, SvgTextColour, 1.5);
    svg.Line(Frame.left, Frame.top - 20, Frame.left, Frame.base, SvgTextColour, 1.5);
    svg.Text((Frame.left + Frame.right) / 2, Frame.base + 44, "Frequency (kHz)", 13, "middle");

    if (groups.empty()) {
        const std::string empty = "No harmonics or products in this range";
        const double width = TextWidth(empty, 16) + 24;
        const double middle = (Frame.left + Frame.right) / 2;
        const double y = (Frame.top + Frame.base) / 2;
        svg.Element("rect", {{"x", SvgNumber(middle - width / 2)},
                             {"y", SvgNumber(y - 20)},
                             {"width", SvgNumber(width)},
                             {"height", SvgNumber(30)},
                             {"fill", "#ffffff"}});
        svg.Text(middle, y, empty, 16, "middle", "#888888");
    }

    // Stems, tallest first at each frequency so a shorter one stays visible on
    // top of it; the markers go over all stems.
    for (const Group& group : groups)
        for (const RangeRow* row : group.rows)
            svg.Line(group.x, Frame.base, group.x, StemTop(Level(*row), levels), Colour(row->kind),
                     row->IsHarmonic() ? 2.5 : 1.5);
    for (const Group& group : groups)
        for (const RangeRow* row : group.rows)
            svg.Marker(row->kind, group.x, StemTop(Level(*row), levels));

    const std::vector<Label> labels = PlaceLabels(groups);
    for (const Label& label : labels) {
        double y = label.box.top;
        for (const auto& [text, colour] : label.lines) {
            y += LineHeight;
            svg.Text(label.textX, y - 3, text, LabelSize, label.anchor, colour);
        }
    }
    std::string note;
    if (labels.size() < groups.size())
        note = "Labels left out at " + std::to_string(groups.size() - labels.size()) + " of " +
               Plural(groups.size(), "stem position") + ", where they would overlap. ";
    if (std::any_of(labels.begin(), labels.end(), [](const Label& label) { return label.shortened; }))
        note += "(+N): N more entries at the same frequency.";
    if (!note.empty())
        svg.Text(Frame.left, Frame.height - 12, note, 11, "start", "#777777");

    return svg.xml().Finish();
}
