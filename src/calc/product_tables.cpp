#include "product_tables.h"

#include "labels.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int MaxMerged = 2 * MaxOrder * MaxOrder;

// Every label is seven characters, short enough to live inside the string
// itself, so they are written in place without a call into the string
// library.
void CopyLabel(std::string& label, const char* text)
{
    if (label.size() != ProductLabelLength)
        label.resize(ProductLabelLength);
    std::memcpy(label.data(), text, ProductLabelLength);
}

void SetLabel(std::string& label, int m, char sign, int n)
{
    if (label.size() != ProductLabelLength)
        label.resize(ProductLabelLength);
    WriteProductLabel(label.data(), m, sign, n);
}

// A merged entry as one number: the frequency in the high bits, the merged
// position it started from in the low ones.
constexpr int PositionBits = 8;
constexpr std::int64_t PositionMask = (1 << PositionBits) - 1;
static_assert(MaxMerged <= PositionMask + 1, "every merged position fits below the frequency");

std::int64_t Entry(int kHz, int position)
{
    return static_cast<std::int64_t>(kHz) * (PositionMask + 1) + position;
}

// One step of the exchange sort: held is the entry at place i, x the entry
// at a later place j. They change places when x's frequency is strictly
// lower; equal frequencies stay where they are.
inline void Exchange(std::int64_t& held, std::int64_t& x)
{
    // x's frequency is below held's when x is below held with its position
    // bits cleared.
    const bool lower = x < (held & ~PositionMask);
    const std::int64_t h = held;
    held = lower ? x : held;
    x = lower ? h : x;
}

// The exchange sort that fixes the order of equal frequencies the report and
// its readers rely on: for each place i in turn, every later entry j whose
// frequency is below the one now at i changes places with it. A different
// sort would reorder ties, so this is the procedure itself, only faster:
// Passes runs that many consecutive passes i at once. Pass i + 1 looks at
// place j only after pass i has, so each entry j meets the entries held for
// places i, i + 1, ... in turn, exactly as the passes one after another
// would; the passes just overlap in time instead of waiting for each other.
template <int Passes> void ExchangePasses(std::int64_t* entry, int i, int count)
{
    std::int64_t held[Passes];
    for (int p = 0; p < Passes; ++p) {
        // Place i + p first meets the passes before it, then holds for its own.
        std::int64_t x = entry[i + p];
        for (int q = 0; q < p; ++q)
            Exchange(held[q], x);
        held[p] = x;
    }
    for (int j = i + Passes; j < count; ++j) {
        std::int64_t x = entry[j];
        for (int q = 0; q < Passes; ++q)
            Exchange(held[q], x);
        entry[j] = x;
    }
    for (int p = 0; p < Passes; ++p)
        entry[i + p] = held[p];
}

void ExchangeSort(std::int64_t* entry, int count)
{
    constexpr int Block = 8;
    int i = 0;
    for (; i + Block <= count; i += Block)
        ExchangePasses<Block>(entry, i, count);
    for (; i < count - 1; ++i)
        ExchangePasses<1>(entry, i, count);
}

} // namespace

void ComputeProducts(ProductTables& t, int f1, int f2, int order)
{
    const int a = f1 < f2 ? f2 : f1;
    const int b = f1 < f2 ? f1 : f2;

    for (int i = 0; i < order; ++i) {
        t.HarmA[i] = a * (i + 1);
        t.HarmB[i] = b * (i + 1);
    }

    // One row per harmonic n of b, harmonic m of a along it.
    for (int n = 1; n <= order; ++n) {
        for (int m = 1; m <= order; ++m) {
            const int idx = ProductIndex(m, n, order);
            t.Sums[idx] = t.HarmA[m - 1] + t.HarmB[n - 1];
            t.Diffs[idx] = std::abs(t.HarmA[m - 1] - t.HarmB[n - 1]);
            SetLabel(t.SumNames[idx], m, '+', n);
            SetLabel(t.DiffNames[idx], m, '-', n);
        }
    }

    // The merged list holds all sums first, then all differences, each in
    // index order. Each entry is sorted as one number: its frequency above
    // the merged position it came from, so the labels follow once, at the
    // end, instead of travelling along with every exchange.
    const int products = order * order; // of each kind
    const int count = 2 * products;
    std::int64_t entry[MaxMerged];
    for (int i = 0; i < products; ++i) {
        entry[i] = Entry(t.Sums[i], i);
        entry[products + i] = Entry(t.Diffs[i], products + i);
    }
    ExchangeSort(entry, count);

    for (int k = 0; k < count; ++k) {
        const int from = static_cast<int>(entry[k] & PositionMask);
        t.Merged[k] = static_cast<int>(entry[k] >> PositionBits);
        const std::string& label = from < products ? t.SumNames[from] : t.DiffNames[from - products];
        CopyLabel(t.MergedNames[k], label.data());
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
