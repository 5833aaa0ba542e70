// The calculation, the report lines and the CSV text at the highest order,
// where the tables are fullest and the exchange sort does the most work.

#include "report/csv_writer.h"
#include "report/report_lines.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int F1 = 1000; // kHz
constexpr int F2 = 1510; // kHz; few ties, so most products stay in the sorted list
constexpr int Order = MaxOrder;

// The window of the medium-wave band, so the filter drops entries as well.
const LimitRange BandWindow{530, 1700};
const LimitRange NoLimits{0, NoUpperLimit};

void BM_ComputeProducts(benchmark::State& state)
{
    ProductTables tables;
    for (auto _ : state) {
        ComputeProducts(tables, F1, F2, Order);
        benchmark::DoNotOptimize(tables.Merged.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ComputeProducts);

void BM_BuildReportLines(benchmark::State& state, LimitRange range)
{
    ProductTables tables;
    ComputeProducts(tables, F1, F2, Order);
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildReportLines({tables, Order, range}));
}
BENCHMARK_CAPTURE(BM_BuildReportLines, no_limits, NoLimits);
BENCHMARK_CAPTURE(BM_BuildReportLines, band_window, BandWindow);

void BM_CsvText(benchmark::State& state, LimitRange range)
{
    ProductTables tables;
    ComputeProducts(tables, F1, F2, Order);
    for (auto _ : state)
        benchmark::DoNotOptimize(CsvText({tables, Order, range}));
}
BENCHMARK_CAPTURE(BM_CsvText, no_limits, NoLimits);
BENCHMARK_CAPTURE(BM_CsvText, band_window, BandWindow);

} // namespace
