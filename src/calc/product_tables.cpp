#include "product_tables.h"

#include "base/sysutils/sysutils.h"

#include <cstdlib>
#include <utility>

void ComputeProducts(ProductTables& t, int f1, int f2, int order)
{
    if (f1 < f2)
        std::swap(f1, f2);
    const int a = f1;
    const int b = f2;
    const int n = order;

    for (int i = 0; i < n; ++i) {
        t.HarmA[i] = a * (i + 1);
        t.HarmB[i] = b * (i + 1);
    }

    // Outer loop: harmonic i+1 of b; inner loop: harmonic e+1 of a.
    for (int i = 0; i < n; ++i) {
        for (int e = 0; e < n; ++e) {
            const int idx = e + n * i;
            t.Sums[idx] = t.HarmA[e] + t.HarmB[i];
            t.Diffs[idx] = std::abs(t.HarmA[e] - t.HarmB[i]);
            t.SumNames[idx] = IntToStr(e + 1) + "a + " + IntToStr(i + 1) + "b";
            t.DiffNames[idx] = IntToStr(e + 1) + "a - " + IntToStr(i + 1) + "b";
        }
    }

    // All sums first, then all differences, each in index order.
    const int m = n * n;
    for (int i = 0; i < m; ++i) {
        t.Merged[i] = t.Sums[i];
        t.MergedNames[i] = t.SumNames[i];
        t.Merged[m + i] = t.Diffs[i];
        t.MergedNames[m + i] = t.DiffNames[i];
    }

    // This exact exchange sort fixes the order of equal frequencies that the
    // report and its readers rely on; a different sort would reorder ties.
    const int count = 2 * m;
    for (int i = 0; i < count - 1; ++i) {
        for (int j = i; j < count; ++j) {
            if (t.Merged[j] < t.Merged[i]) {
                std::swap(t.Merged[i], t.Merged[j]);
                std::swap(t.MergedNames[i], t.MergedNames[j]);
            }
        }
    }
}

SortedStretch SortedWindow(const ProductTables& t, int order, const LimitRange& range)
{
    const int count = 2 * order * order;
    SortedStretch stretch;
    for (int k = 0; k < count; ++k) {
        if (t.Merged[k] < range.Lower)
            ++stretch.start;
        if (t.Merged[k] <= range.Upper)
            ++stretch.end;
    }
    return stretch;
}
