#pragma once

// The entries of one calculation inside its frequency range, as the rows of
// the CSV file: harmonics of a, harmonics of b, then per harmonic of b each
// sum and its difference. The CSV file, the JSON output and the spectrum plot
// are all built from this one walk.

#include "calc/product_tables.h"

#include <string>
#include <vector>

enum class RowKind { HarmonicA, HarmonicB, Sum, Difference };

struct RangeRow {
    std::string label; // as in the CSV file, e.g. "2a", "1a + 2b"
    int kHz = 0;
    RowKind kind = RowKind::Sum;
    int m = 0; // harmonic of a taking part, 0 for a harmonic of b
    int n = 0; // harmonic of b taking part, 0 for a harmonic of a

    bool IsHarmonic() const { return kind == RowKind::HarmonicA || kind == RowKind::HarmonicB; }
};

// Rows of the calculation's tables, in CSV file order, each kept when its
// range Contains its frequency.
[[nodiscard]] std::vector<RangeRow> RangeRows(const Calculation& calculation);
