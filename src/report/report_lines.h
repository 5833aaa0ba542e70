#pragma once

// The report of one calculation as styled lines, ready for any rich-text view
// or printer: a title, the frequency range, the harmonics, the products by
// harmonic and all products by frequency.

#include "calc/product_tables.h"

#include <string>
#include <vector>

enum class Alignment { Left, Center };

struct ReportLine {
    std::string text; // printable characters and tabs, never a line break
    int size = 12;    // points
    Alignment alignment = Alignment::Left;

    bool operator==(const ReportLine& other) const
    {
        return text == other.text && size == other.size && alignment == other.alignment;
    }
};

// Every line of the report uses this font over this base size, with seven
// tab stops ReportTabStepPt apart (75, 150, ... 525 points).
inline constexpr const char* ReportFontName = "Times New Roman";
inline constexpr int ReportBaseSizePt = 10;
inline constexpr int ReportTabCount = 7;
inline constexpr int ReportTabStepPt = 75;

// The report of a calculation, filtered by its range. a and b are read back
// from HarmA[0] and HarmB[0].
[[nodiscard]] std::vector<ReportLine> BuildReportLines(const Calculation& calculation);
