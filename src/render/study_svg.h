#pragma once

// The plot of a site study's band as an SVG image.

#include "render/text_out.h"
#include "study/site_study.h"

// Where the picture puts the band: its size in its own units, the box of the
// plot, and the kHz at the box's left and right edges. The picture is drawn
// with this mapping, and a window that shows it marks and picks frequencies
// with the same one.
struct StudyPlotAxis {
    double width = 0;
    double height = 0;
    double left = 0;  // x of the plot's left edge
    double right = 1; // x of its right edge
    double top = 0;   // y of the plot's top
    double base = 0;  // y of the frequency axis
    double fromKHz = 0;
    double toKHz = 1;

    double X(double kHz) const { return left + (kHz - fromKHz) / (toKHz - fromKHz) * (right - left); }
    double KHz(double x) const { return fromKHz + (x - left) / (right - left) * (toKHz - fromKHz); }
    bool Shows(double kHz) const { return kHz >= fromKHz && kHz <= toKHz; }
};

// The band: protected channels with their guard band, products as stems
// (or, where they would crowd, as counts per slice of the band coloured by
// the lowest order they hold), hits in their own colour, carriers marked.
// Made by counting the products, never holding them, and at most some
// 20,000 elements whatever the study. UTF-8.
// With axis, also the mapping the picture was drawn with.
void WriteStudySvg(const StudyRequest& request, TextOut& out, const StudyControl& control = {},
                   StudyPlotAxis* axis = nullptr);
