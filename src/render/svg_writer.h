#pragma once

// A thin layer over the XML writer for the plots, so that each shape is one
// readable call. Coordinates and sizes are pixels.

#include "render/xml_writer.h"

#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>

// The face and colour of the plots' text.
constexpr const char* SvgFont = "Liberation Sans, Arial, Helvetica, sans-serif";
constexpr const char* SvgTextColour = "#333333";

// Coordinates and sizes with one decimal, which is finer than a pixel.
inline std::string SvgNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

class SvgWriter {
public:
    XmlWriter& xml() { return xml_; }

    void Element(const char* name, std::initializer_list<std::pair<const char*, std::string>> attributes,
                 const std::string& text = {})
    {
        xml_.Start(name);
        for (const auto& [key, value] : attributes)
            xml_.Attribute(key, value);
        if (!text.empty())
            xml_.Text(text);
        xml_.End();
    }

    void Line(double x1, double y1, double x2, double y2, const char* colour, double width, const char* dash = "")
    {
        xml_.Start("line");
        xml_.Attribute("x1", SvgNumber(x1));
        xml_.Attribute("y1", SvgNumber(y1));
        xml_.Attribute("x2", SvgNumber(x2));
        xml_.Attribute("y2", SvgNumber(y2));
        xml_.Attribute("stroke", colour);
        xml_.Attribute("stroke-width", SvgNumber(width));
        if (*dash != '\0')
            xml_.Attribute("stroke-dasharray", dash);
        xml_.End();
    }

    void Rect(double x, double y, double w, double h, const char* colour)
    {
        Element("rect", {{"x", SvgNumber(x)},
                         {"y", SvgNumber(y)},
                         {"width", SvgNumber(w)},
                         {"height", SvgNumber(h)},
                         {"fill", colour}});
    }

    // anchor: "start", "middle" or "end"
    void Text(double x, double y, const std::string& text, double size, const char* anchor,
              const char* colour = SvgTextColour, const char* weight = "normal")
    {
        Element("text",
                {{"x", SvgNumber(x)},
                 {"y", SvgNumber(y)},
                 {"font-size", SvgNumber(size)},
                 {"text-anchor", anchor},
                 {"fill", colour},
                 {"font-weight", weight}},
                text);
    }

    // Text turned to read upwards, anchored at x, y.
    void Rotated(double x, double y, const std::string& text, double size, const char* anchor,
                 const char* colour = SvgTextColour)
    {
        Element("text",
                {{"transform", "translate(" + SvgNumber(x) + "," + SvgNumber(y) + ") rotate(-90)"},
                 {"font-size", SvgNumber(size)},
                 {"text-anchor", anchor},
                 {"fill", colour}},
                text);
    }

private:
    XmlWriter xml_;
};
