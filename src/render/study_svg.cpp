// The band of a site study as an SVG image.

#include "render/study_svg.h"
#include "render/svg_writer.h"
#include "render/wording.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Canvas and plot area, all in pixels.
constexpr double Width = 1200;
constexpr double Height = 720;
constexpr double PlotLeft = 90;
constexpr double PlotRight = Width - 40;
constexpr double PlotTop = 170;
constexpr double BaseY = Height - 120; // the frequency axis
constexpr double CarrierY = BaseY + 40;
// More products than this in view would crowd and hide each other as stems;
// they are counted per slice of the band instead.
constexpr std::size_t MostStems = 1000;
constexpr double SlicePx = 8; // about this wide a slice of the band, in pixels
constexpr const char* ProductColour = "#8896ab";
constexpr const char* HitColour = "#d62728";
constexpr const char* GuardColour = "#fbd3d3";
constexpr const char* ChannelColour = "#e88e8e";
constexpr const char* CarrierColour = "#1a1a1a";

// Rounded-up advance widths of the sans faces named in SvgFont, in em.
double TextWidth(const std::string& text, double size)
{
    return 0.55 * size * static_cast<double>(text.size());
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

// Every product of the study inside the range, whether it hits a protected
// channel, and its order (m + n, a harmonic's m).
struct Product {
    int kHz = 0;
    int level = 0;
    bool hit = false;
};

std::vector<Product> Products(const StudyRequest& request)
{
    StudyRequest all = request;
    all.protectedKHz.clear();
    std::vector<Product> products;
    for (const StudyRow& row : ComputeStudy(all)) {
        const auto near =
            std::lower_bound(request.protectedKHz.begin(), request.protectedKHz.end(), row.kHz - request.guard);
        const bool hit = near != request.protectedKHz.end() && *near <= row.kHz + request.guard;
        products.push_back({row.kHz, row.m + row.n, hit});
    }
    return products; // ascending by frequency
}

struct Axis {
    double from = 0; // kHz at PlotLeft
    double to = 1;   // kHz at PlotRight

    double X(double kHz) const { return PlotLeft + (kHz - from) / (to - from) * (PlotRight - PlotLeft); }
    bool Shows(double kHz) const { return kHz >= from && kHz <= to; }
};

// A limit that is given bounds its side. Where it is "none", the side reaches
// the carriers and the protected channels with their guard bands, or, with
// nothing protected, the products.
Axis MakeAxis(const StudyRequest& request, const std::vector<Product>& products)
{
    std::vector<int> marks = request.carriers;
    if (request.HasProtected()) {
        marks.push_back(request.protectedKHz.front() - request.guard);
        marks.push_back(request.protectedKHz.back() + request.guard);
    } else if (!products.empty()) {
        marks.push_back(products.front().kHz);
        marks.push_back(products.back().kHz);
    }
    const auto [lowest, highest] = std::minmax_element(marks.begin(), marks.end());
    const bool lowerGiven = request.range.Lower > 0;
    const bool upperGiven = request.range.Upper != NoUpperLimit;
    double lo = lowerGiven ? request.range.Lower : std::max(0, *lowest);
    double hi = upperGiven ? request.range.Upper : *highest;
    // When the one limit given leaves the carriers and channels outside, the
    // products in the range decide the other end.
    if (hi < lo) {
        if (lowerGiven)
            hi = products.empty() ? lo : products.back().kHz;
        else
            lo = products.empty() ? hi : products.front().kHz;
    }
    if (hi - lo < 10) {
        lo = std::max(0.0, (lo + hi) / 2 - 5);
        hi = lo + 10;
    }
    const double pad = (hi - lo) * 0.03;
    return {lo - pad, hi + pad};
}

// 1, 2 or 5 times a power of ten, at least raw and at least 1.
double NiceStep(double raw)
{
    const double power = std::pow(10.0, std::floor(std::log10(std::max(raw, 1.0))));
    for (const double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * power >= raw)
            return std::max(1.0, factor * power);
    return std::max(1.0, 10 * power);
}

std::string RangeText(const LimitRange& range)
{
    const std::string limits = LimitsText(range);
    return limits.empty() ? "No frequency limits" : "Range " + limits;
}

void WriteLegend(StudySvgWriter& svg, bool slices)
{
    const std::string productText = slices ? "Products per slice" : "Product (height: order)";
    const std::string hitText = slices ? "Of them hitting a protected channel" : "Product hitting a protected channel";
    const double y = 112;
    const double sizes[] = {TextWidth(productText, 13), TextWidth(hitText, 13), TextWidth("Protected channel", 13),
                            TextWidth("Guard band", 13), TextWidth("Carrier", 13)};
    double total = 0;
    for (const double w : sizes)
        total += 24 + w + 30;
    double x = (Width - total) / 2;

    svg.Line(x + 8, y + 4, x + 8, y - 11, ProductColour, 3);
    svg.Text(x + 24, y, productText, 13, "start");
    x += 24 + sizes[0] + 30;
    svg.Line(x + 8, y + 4, x + 8, y - 11, HitColour, 3);
    svg.Text(x + 24, y, hitText, 13, "start");
    x += 24 + sizes[1] + 30;
    svg.Line(x + 8, y + 4, x + 8, y - 11, ChannelColour, 1.5);
    svg.Text(x + 24, y, "Protected channel", 13, "start");
    x += 24 + sizes[2] + 30;
    svg.Rect(x + 1, y - 11, 14, 15, GuardColour);
    svg.Text(x + 24, y, "Guard band", 13, "start");
    x += 24 + sizes[3] + 30;
    svg.Carrier(x + 8, y - 3);
    svg.Text(x + 24, y, "Carrier", 13, "start");
}

} // namespace

std::string StudySvg(const StudyRequest& request)
{
    const std::vector<Product> products = Products(request);
    const Axis axis = MakeAxis(request, products);
    std::vector<Product> shown;
    for (const Product& product : products)
        if (axis.Shows(product.kHz))
            shown.push_back(product);
    const bool slices = shown.size() > MostStems;
    const auto hits = static_cast<std::size_t>(
        std::count_if(products.begin(), products.end(), [](const Product& p) { return p.hit; }));

    StudySvgWriter svg;
    XmlWriter& xml = svg.xml();
    xml.Start("svg");
    xml.Attribute("xmlns", "http://www.w3.org/2000/svg");
    xml.Attribute("width", SvgNumber(Width));
    xml.Attribute("height", SvgNumber(Height));
    xml.Attribute("viewBox", "0 0 " + SvgNumber(Width) + " " + SvgNumber(Height));
    xml.Attribute("font-family", SvgFont);

    const std::string title =
        "Site study: " + Plural(request.carriers.size(), "carrier") + ", order " + std::to_string(request.order);
    std::string subtitle = RangeText(request.range) + ", ";
    if (request.HasProtected())
        subtitle += Plural(request.protectedKHz.size(), "protected channel") + ", guard band " +
                    std::to_string(request.guard) + " kHz: " + Plural(products.size(), "product") + ", " +
                    std::to_string(hits) + " hitting a protected channel";
    else
        subtitle += "nothing protected: " + Plural(products.size(), "product");
    svg.Element("title", {}, title + ", " + subtitle);
    svg.Rect(0, 0, Width, Height, "#ffffff");
    svg.Text(Width / 2, 36, title, 20, "middle", "#111111", "bold");
    svg.Text(Width / 2, 62, subtitle, 14, "middle");
    WriteLegend(svg, slices);

    // Protected channels with their guard bands, behind everything; a band
    // narrower than 2 px is drawn 2 px wide so that it stays visible.
    for (const int channel : request.protectedKHz) {
        if (channel + request.guard < axis.from || channel - request.guard > axis.to)
            continue;
        double left = std::max(PlotLeft, axis.X(channel - request.guard));
        double right = std::min(PlotRight, axis.X(channel + request.guard));
        if (right - left < 2) {
            left = axis.X(channel) - 1;
            right = left + 2;
        }
        svg.Rect(left, PlotTop, right - left, BaseY - PlotTop, GuardColour);
    }
    for (const int channel : request.protectedKHz)
        if (axis.Shows(channel))
            svg.Line(axis.X(channel), PlotTop, axis.X(channel), BaseY, ChannelColour, 1);

    // Frequency axis with about ten ticks.
    const double step = NiceStep((axis.to - axis.from) / 10);
    const double firstTick = std::ceil(std::max(axis.from, 0.0) / step) * step;
    for (int tick = 0; firstTick + tick * step <= axis.to; ++tick) {
        const double kHz = firstTick + tick * step;
        const double x = axis.X(kHz);
        svg.Line(x, BaseY, x, BaseY + 6, SvgTextColour, 1);
        svg.Text(x, BaseY + 20, std::to_string(static_cast<int>(kHz)), 12, "middle");
    }
    svg.Text((PlotLeft + PlotRight) / 2, BaseY + 80, "Frequency (kHz)", 13, "middle");

    std::string note;
    if (shown.empty()) {
        svg.Text((PlotLeft + PlotRight) / 2, (PlotTop + BaseY) / 2, "No products in this range", 16, "middle",
                 "#888888");
    } else if (slices) {
        // Counts per slice of the band: all products in grey, hits over them in red.
        const double sliceKHz = NiceStep((axis.to - axis.from) * SlicePx / (PlotRight - PlotLeft));
        const double first = std::floor(axis.from / sliceKHz) * sliceKHz;
        const auto count = static_cast<std::size_t>(std::ceil((axis.to - first) / sliceKHz)) + 1;
        std::vector<int> all(count, 0);
        std::vector<int> hit(count, 0);
        for (const Product& product : shown) {
            const auto slice = static_cast<std::size_t>((product.kHz - first) / sliceKHz);
            ++all[slice];
            hit[slice] += product.hit ? 1 : 0;
        }
        const int most = *std::max_element(all.begin(), all.end());
        const double countStep = NiceStep(most / 5.0);
        const double scale = (BaseY - PlotTop) / (std::ceil(most / countStep) * countStep);
        for (int tick = 0; tick * countStep * scale <= BaseY - PlotTop + 0.5; ++tick) {
            const double value = tick * countStep;
            const double y = BaseY - value * scale;
            svg.Line(PlotLeft, y, PlotRight, y, "#e4e4e4", 1);
            svg.Text(PlotLeft - 8, y + 4, std::to_string(static_cast<int>(value)), 11, "end");
        }
        for (std::size_t k = 0; k < count; ++k) {
            if (all[k] == 0)
                continue;
            const double left = std::max(PlotLeft, axis.X(first + static_cast<double>(k) * sliceKHz));
            const double right = std::min(PlotRight, axis.X(first + static_cast<double>(k + 1) * sliceKHz));
            const double width = std::max(1.0, right - left - 0.6);
            svg.Rect(left, BaseY - all[k] * scale, width, all[k] * scale, ProductColour);
            if (hit[k] > 0)
                svg.Rect(left, BaseY - std::max(1.5, hit[k] * scale), width, std::max(1.5, hit[k] * scale), HitColour);
        }
        char axisName[64];
        std::snprintf(axisName, sizeof axisName, "Products per %g kHz", sliceKHz);
        svg.Element("text",
                    {{"transform", "translate(" + SvgNumber(PlotLeft - 52) + "," + SvgNumber((PlotTop + BaseY) / 2) +
                                       ") rotate(-90)"},
                     {"font-size", SvgNumber(13)},
                     {"text-anchor", "middle"},
                     {"fill", SvgTextColour}},
                    axisName);
        note = "Too many products for one stem each: bars count the products in each slice of the band.";
    } else {
        // One stem per frequency, as tall as its lowest order; red when any
        // product there hits a protected channel.
        const int levels = 2 * request.order - 1; // orders 2 .. 2N
        const auto top = [&](int level) {
            return BaseY - (BaseY - PlotTop) * (2 * request.order + 1 - level) / levels;
        };
        for (int level = 2; level <= 2 * request.order; ++level) {
            svg.Line(PlotLeft, top(level), PlotRight, top(level), "#e4e4e4", 1);
            svg.Text(PlotLeft - 8, top(level) + 4, std::to_string(level), 11, "end");
        }
        svg.Element("text",
                    {{"transform", "translate(" + SvgNumber(PlotLeft - 44) + "," + SvgNumber((PlotTop + BaseY) / 2) +
                                       ") rotate(-90)"},
                     {"font-size", SvgNumber(13)},
                     {"text-anchor", "middle"},
                     {"fill", SvgTextColour}},
                    "Order (m + n)");
        struct Stem {
            int kHz;
            int level;
            bool hit;
        };
        std::vector<Stem> stems;
        for (const Product& product : shown) {
            if (stems.empty() || stems.back().kHz != product.kHz)
                stems.push_back({product.kHz, product.level, product.hit});
            stems.back().level = std::min(stems.back().level, product.level);
            stems.back().hit = stems.back().hit || product.hit;
        }
        // Hits last, so that they stay on top.
        for (const bool drawHits : {false, true})
            for (const Stem& stem : stems)
                if (stem.hit == drawHits)
                    svg.Line(axis.X(stem.kHz), BaseY, axis.X(stem.kHz), top(stem.level),
                             stem.hit ? HitColour : ProductColour, stem.hit ? 2.5 : 1.5);
        // The frequency over each hit, where it overlaps no other such label.
        struct Box {
            double left, top, right, bottom;
        };
        std::vector<Box> taken;
        for (const Stem& stem : stems) {
            if (!stem.hit)
                continue;
            const std::string text = std::to_string(stem.kHz);
            const double x = axis.X(stem.kHz);
            const double half = TextWidth(text, 11) / 2;
            const double y = top(stem.level) - 6;
            const Box box{x - half, y - 11, x + half, y + 2};
            const bool clear = std::none_of(taken.begin(), taken.end(), [&](const Box& other) {
                return box.left < other.right + 3 && other.left < box.right + 3 && box.top < other.bottom &&
                       other.top < box.bottom;
            });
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
    svg.Line(PlotLeft, BaseY, PlotRight, BaseY, SvgTextColour, 1.5);
    svg.Line(PlotLeft, PlotTop - 10, PlotLeft, BaseY, SvgTextColour, 1.5);

    // Carriers under the axis, with their frequencies while they fit.
    svg.Text(PlotLeft - 8, CarrierY + 4, "Carriers", 11, "end");
    const bool carrierLabels = request.carriers.size() <= 12;
    for (const int carrier : request.carriers) {
        if (!axis.Shows(carrier))
            continue;
        svg.Carrier(axis.X(carrier), CarrierY);
        if (carrierLabels)
            svg.Text(axis.X(carrier), CarrierY + 17, std::to_string(carrier), 11, "middle", CarrierColour);
    }

    const auto outside = products.size() - shown.size();
    if (outside > 0)
        note += (note.empty() ? "" : " ") + Plural(outside, "product") + (outside == 1 ? " lies" : " lie") +
                " outside the plotted band.";
    if (!note.empty())
        svg.Text(PlotLeft, Height - 12, note, 11, "start", "#777777");
    return xml.Finish();
}
