#pragma once

// Words the outputs share: counts of things, and the limits of a range.

#include "calc/calculation_request.h"

#include <cstddef>
#include <string>

// "1 hit", "2 hits".
[[nodiscard]] inline std::string Plural(std::size_t count, const char* noun)
{
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// "530 to 1700 kHz", "up to 1700 kHz", "from 530 kHz" or "no frequency
// limits".
[[nodiscard]] inline std::string LimitsText(const LimitRange& range)
{
    if (range.HasLower() && range.HasUpper())
        return std::to_string(range.Lower) + " to " + std::to_string(range.Upper) + " kHz";
    if (range.HasUpper())
        return "up to " + std::to_string(range.Upper) + " kHz";
    if (range.HasLower())
        return "from " + std::to_string(range.Lower) + " kHz";
    return "no frequency limits";
}
