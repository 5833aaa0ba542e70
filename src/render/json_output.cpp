/*
 * Builds the calculation's JSON object for scripts. The range rows are split by IsHarmonic into
 * two arrays, the merged table is cut to the stretch that SortedWindow gives for the order and
 * range, and each report line becomes its text, size and alignment. IndentedJson then lays out the
 * root, so members come out in name order rather than as listed.
 */
#include "render/json_output.h"

#include "render/json_text.h"
#include "report/range_rows.h"
#include "report/report_lines.h"

#include <nlohmann/json.hpp>

namespace {

nlohmann::json Entry(const std::string& label, int kHz)
{
    return {{"label", label}, {"kHz", kHz}};
}

} // namespace

std::string JsonText(const Calculation& calculation)
{
    const ProductTables& t = calculation.tables;
    const int order = calculation.order;
    const LimitRange& range = calculation.range;
    auto harmonics = nlohmann::json::array();
    auto products = nlohmann::json::array();
    // Each row goes to exactly one of the two arrays, keeping the order RangeRows returns.
    for (const RangeRow& row : RangeRows(calculation))
        (row.IsHarmonic() ? harmonics : products).push_back(Entry(row.label, row.kHz));

    auto sorted = nlohmann::json::array();
    const SortedStretch stretch = SortedWindow(t, order, range);
    // The stretch is half-open: entries start to end - 1 are written.
    for (int k = stretch.start; k < stretch.end; ++k)
        sorted.push_back(Entry(t.MergedNames[k], t.Merged[k]));

    auto report = nlohmann::json::array();
    for (const ReportLine& line : BuildReportLines(calculation))
        report.push_back({{"text", line.text},
                          {"size", line.size},
                          {"align", line.alignment == Alignment::Center ? "center" : "left"}});

    // nlohmann::json keeps members sorted by name.
    const nlohmann::json root{{"a", t.HarmA[0]},      {"b", t.HarmB[0]},      {"order", order},
                              {"lower", range.Lower}, {"upper", range.Upper}, {"harmonics", harmonics},
                              {"products", products}, {"sorted", sorted},     {"report", report}};
    return IndentedJson(root);
}
