/*
 * Supplies the pieces both SVG plots share: the padded kHz axis, the tick spacing, an estimated
 * text width, the range wording and the opening of the svg element. StartPlot leaves the svg
 * element open for the drawing that follows, and WriteFrequencyTicks places its ticks through the
 * same KHzAxis mapping that MakePlotAxis returns.
 */
#include "render/plot_frame.h"

#include "render/wording.h"

#include <algorithm>
#include <cmath>

KHzAxis MakePlotAxis(const PlotFrame& frame, double lowKHz, double highKHz)
{
    // A range of a few kHz still gets a readable 10 kHz wide axis.
    if (highKHz - lowKHz < 10) {
        // A narrow range is centred in a 10 kHz window: 100 to 104 kHz centres on 102 and becomes
        // 97 to 107. For 2 to 4 kHz the window would start at -2, so it is clamped to 0 to 10.
        lowKHz = std::max(0.0, (lowKHz + highKHz) / 2 - 5);
        highKHz = lowKHz + 10;
    }
    // The 3% pad goes on each side, so a 0 to 10 kHz axis becomes -0.3 to 10.3.
    const double pad = (highKHz - lowKHz) * 0.03;
    return {frame, lowKHz - pad, highKHz + pad};
}

double NiceStep(double raw)
{
    // Example: raw 37 gives power 10; 10 and 20 fall short, so 50 is returned. Any raw below 1 is
    // treated as 1, which returns 1.
    const double power = std::pow(10.0, std::floor(std::log10(std::max(raw, 1.0))));
    for (const double factor : {1.0, 2.0, 5.0})
        if (factor * power >= raw)
            return factor * power;
    return 10 * power;
}

double TextWidth(const std::string& text, double size)
{
    double em = 0;
    for (const char c : text) {
        if (c == ' ' || c == '|' || c == '.' || c == 'i' || c == 'l')
            em += 0.28;
        else if (c == '-' || c == '(' || c == ')' || c == 'f' || c == 't' || c == 'r')
            em += 0.36;
        else if (c == 'm' || c == 'M' || c == 'W' || c == 'w')
            em += 0.86;
        else if (c >= 'A' && c <= 'Z')
            em += 0.74;
        else
            em += 0.58; // digits, most lower case letters, '+', and each byte of a UTF-8 character
    }
    return em * size;
}

std::string RangeText(const LimitRange& range)
{
    return range.HasLower() || range.HasUpper() ? "range " + LimitsText(range) : LimitsText(range);
}

void StartPlot(SvgWriter& svg, const PlotFrame& frame, const std::string& title)
{
    XmlWriter& xml = svg.xml();
    xml.Start("svg");
    xml.Attribute("xmlns", "http://www.w3.org/2000/svg");
    xml.Attribute("width", SvgNumber(frame.width));
    xml.Attribute("height", SvgNumber(frame.height));
    xml.Attribute("viewBox", "0 0 " + SvgNumber(frame.width) + " " + SvgNumber(frame.height));
    xml.Attribute("font-family", SvgFont);
    svg.Element("title", {}, title);
    svg.Rect(0, 0, frame.width, frame.height, "#ffffff");
}

void WriteFrequencyTicks(SvgWriter& svg, const KHzAxis& axis, bool grid)
{
    const double step = NiceStep((axis.toKHz - axis.fromKHz) / 10);
    // The first tick is the first multiple of step at or after the axis start, but never below 0
    // kHz, so the padding left of 0 gets no tick.
    const double firstTick = std::ceil(std::max(axis.fromKHz, 0.0) / step) * step;
    for (int tick = 0; firstTick + tick * step <= axis.toKHz; ++tick) {
        const double kHz = firstTick + tick * step;
        const double x = axis.X(kHz);
        if (grid)
            svg.Line(x, axis.top, x, axis.base, "#f0f0f0", 1);
        svg.Line(x, axis.base, x, axis.base + 6, SvgTextColour, 1);
        svg.Text(x, axis.base + 20, std::to_string(static_cast<int>(kHz)), 12, "middle");
    }
}
