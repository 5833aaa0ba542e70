#pragma once

// Words the outputs share: counts of things, and the limits of a range.

#include "calc/calculation_request.h"

#include <cstddef>
#include <string>

// "1 hit", "2 hits".
inline std::string Plural(std::size_t count, const char* noun)
{
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// "up to 1700 kHz", "from 530 kHz" or "530 to 1700 kHz"; empty when the range
// has no limits at all, which each output words in its own way.
inline std::string LimitsText(const LimitRange& range)
{
    const bool noLower = range.Lower == 0;
    const bool noUpper = range.Upper == NoUpperLimit;
    if (noLower && noUpper)
        return {};
    if (noLower)
        return "up to " + std::to_string(range.Upper) + " kHz";
    if (noUpper)
        return "from " + std::to_string(range.Lower) + " kHz";
    return std::to_string(range.Lower) + " to " + std::to_string(range.Upper) + " kHz";
}
