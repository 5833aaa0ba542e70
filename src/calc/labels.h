#pragma once

// The labels of harmonics and products, one digit per harmonic number:
// harmonic 2 of a is "2a"; 2*a + 1*b is "2a + 1b" and |2*a - 1*b| is
// "2a - 1b". Every table, report, file and study writes them from here.

#include "calculation_request.h"

#include <cstddef>
#include <string>

static_assert(MaxOrder <= 9, "labels hold each harmonic number as one digit");

// "2a", "3b": harmonic m of the carrier named by its letter.
[[nodiscard]] inline std::string HarmonicLabel(int m, char carrier)
{
    return {static_cast<char>('0' + m), carrier};
}

// A product's label is always this long.
constexpr std::size_t ProductLabelLength = 7;

// "2a + 1b" or "2a - 1b" (sign '+' or '-') into text[0] to text[6]: the
// tables write many labels in place without building strings.
inline void WriteProductLabel(char* text, int m, char sign, int n)
{
    const char label[ProductLabelLength] = {static_cast<char>('0' + m), 'a', ' ', sign, ' ',
                                            static_cast<char>('0' + n), 'b'};
    for (std::size_t k = 0; k < ProductLabelLength; ++k)
        text[k] = label[k];
}
