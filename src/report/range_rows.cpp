#include "range_rows.h"

#include "calc/labels.h"

std::vector<RangeRow> RangeRows(const Calculation& calculation)
{
    const ProductTables& t = calculation.tables;
    const int order = calculation.order;
    const LimitRange& range = calculation.range;
    std::vector<RangeRow> rows;
    const auto add = [&](const std::string& label, int kHz, RowKind kind, int m, int n) {
        if (range.Contains(kHz))
            rows.push_back({label, kHz, kind, m, n});
    };
    // The labels come from the tables where they exist, so they cannot drift
    // from the report's; harmonics have no stored label.
    for (int m = 1; m <= order; ++m)
        add(HarmonicLabel(m, 'a'), t.HarmA[m - 1], RowKind::HarmonicA, m, 0);
    for (int n = 1; n <= order; ++n)
        add(HarmonicLabel(n, 'b'), t.HarmB[n - 1], RowKind::HarmonicB, 0, n);
    for (int n = 1; n <= order; ++n) {
        for (int m = 1; m <= order; ++m) {
            const int idx = ProductIndex(m, n, order);
            add(t.SumNames[idx], t.Sums[idx], RowKind::Sum, m, n);
            add(t.DiffNames[idx], t.Diffs[idx], RowKind::Difference, m, n);
        }
    }
    return rows;
}
