#pragma once

// The limits of a frequency range in words, as the outputs print them.

#include "calc/calculation_request.h"

#include <string>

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
