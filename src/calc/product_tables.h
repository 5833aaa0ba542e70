#pragma once

// The harmonics of two carriers and every sum and difference of one harmonic
// of each, with their labels and one list sorted by frequency.
//
// a is always the higher carrier, b the lower. Sums and differences are laid
// out row by row, one row per harmonic of b: index (m-1) + N*(n-1) holds
// m*a +/- n*b, so the row length is the order N of the calculation.

#include "calculation_request.h"

#include <array>
#include <cstddef>
#include <string>

// Where the product of harmonic m of a and harmonic n of b (both from 1)
// sits in Sums, Diffs and their labels for a calculation of this order.
[[nodiscard]] constexpr int ProductIndex(int m, int n, int order)
{
    return (m - 1) + order * (n - 1);
}

// Room for the products of one kind at MaxOrder: 7 harmonics of a times 7 of b.
constexpr std::size_t MaxProducts = static_cast<std::size_t>(MaxOrder) * MaxOrder;

struct ProductTables {
    std::array<int, MaxOrder> HarmA{};         // kHz, m*a at m-1
    std::array<int, MaxOrder> HarmB{};         // kHz, n*b at n-1
    std::array<int, MaxProducts> Sums{};       // kHz
    std::array<int, MaxProducts> Diffs{};      // kHz, |m*a - n*b|
    std::array<int, 2 * MaxProducts> Merged{}; // kHz, ascending
    std::array<std::string, MaxProducts> SumNames;
    std::array<std::string, MaxProducts> DiffNames;
    std::array<std::string, 2 * MaxProducts> MergedNames;
};

// Overwrites the entries of order N (2..MaxOrder) and nothing beyond them, so
// a lower order leaves a higher order's later entries in place. f1 != f2.
void ComputeProducts(ProductTables& tables, int f1, int f2, int order);

// Entries start..end-1 of Merged are the products inside the range.
struct SortedStretch {
    int start = 0;
    int end = 0;
};

[[nodiscard]] SortedStretch SortedWindow(const ProductTables& tables, int order, const LimitRange& range);

// One calculation as its outputs read it: tables filled by ComputeProducts
// for this order, and the range that filters them. The tables are borrowed,
// not copied; they hold a few hundred strings.
struct Calculation {
    const ProductTables& tables;
    int order = 0;
    LimitRange range;
};
