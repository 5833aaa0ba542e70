#pragma once

// The frame both plots draw in: the canvas and the box of the plot, the kHz
// axis along its base with its ticks, the width of a text, and the words for
// the frequency range.

#include "calc/calculation_request.h"
#include "render/svg_writer.h"

#include <string>

// The canvas and, inside it, the box of the plot, in pixels.
struct PlotFrame {
    double width = 0;
    double height = 0;
    double left = 0;  // x of the plot's left edge
    double right = 1; // x of its right edge
    double top = 0;   // y of the plot's top
    double base = 0;  // y of the frequency axis
};

// Where a plot puts the band: its frame and the kHz at the box's left and
// right edges. A plot is drawn with this mapping, and a window that shows
// it marks and picks frequencies with the same one.
struct KHzAxis : PlotFrame {
    double fromKHz = 0;
    double toKHz = 1;

    double X(double kHz) const { return left + (kHz - fromKHz) / (toKHz - fromKHz) * (right - left); }
    double KHz(double x) const { return fromKHz + (x - left) / (right - left) * (toKHz - fromKHz); }
    bool Shows(double kHz) const { return kHz >= fromKHz && kHz <= toKHz; }
};

// The axis from lowKHz to highKHz, at least 10 kHz wide and never below
// 0 kHz, with 3% more at both ends so that edge stems clear the frame.
[[nodiscard]] KHzAxis MakePlotAxis(const PlotFrame& frame, double lowKHz, double highKHz);

// 1, 2 or 5 times a power of ten, at least raw and at least 1.
[[nodiscard]] double NiceStep(double raw);

// A rectangle of the canvas, for keeping labels apart.
struct Box {
    double left, top, right, bottom;

    // Closer than gapX side by side or gapY one above the other.
    bool Overlaps(const Box& other, double gapX, double gapY) const
    {
        return left < other.right + gapX && other.left < right + gapX && top < other.bottom + gapY &&
               other.top < bottom + gapY;
    }
};

// The width of text at size pixels in the faces of SvgFont: no font
// metrics without a GUI, so rounded-up advance widths per character, which
// never fall short.
[[nodiscard]] double TextWidth(const std::string& text, double size);

// "range 530 to 1700 kHz", "range up to 1700 kHz", "range from 530 kHz" or
// "no frequency limits".
[[nodiscard]] std::string RangeText(const LimitRange& range);

// Opens the <svg> element of a picture of the frame's canvas, with its
// title and a white background.
void StartPlot(SvgWriter& svg, const PlotFrame& frame, const std::string& title);

// About ten ticks along the frequency axis, labelled in kHz; with grid, a
// faint line up through the plot at each.
void WriteFrequencyTicks(SvgWriter& svg, const KHzAxis& axis, bool grid);
