/*
 * Turns one calculation's product tables into an indented JSON document: the window's rows split
 * into harmonics and products, the sorted stretch of merged values within the range, and the
 * report lines with size and alignment, all under the first entries of HarmA and HarmB, the order
 * and the limits.
 */
#include "json_output.h"

#include "report/report_lines.h"
#include "window_rows.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace {

QJsonObject Entry(const std::string& label, int kHz)
{
    return {{"label", QString::fromStdString(label)}, {"kHz", kHz}};
}

} // namespace

std::string JsonText(const ProductTables& t, int order, const LimitRange& range)
{
    QJsonArray harmonics;
    QJsonArray products;
    // Each row goes to one array or the other by IsHarmonic, keeping the order WindowRows gives.
    for (const WindowRow& row : WindowRows(t, order, range))
        (row.IsHarmonic() ? harmonics : products).append(Entry(row.label, row.kHz));

    QJsonArray sorted;
    // The stretch is the half-open span start to end of indices into Merged and MergedNames.
    const SortedStretch stretch = SortedWindow(t, order, range);
    for (int k = stretch.start; k < stretch.end; ++k)
        sorted.append(Entry(t.MergedNames[k], t.Merged[k]));

    QJsonArray report;
    for (const ReportLine& line : BuildReportLines(t, order, range))
        report.append(QJsonObject{{"text", QString::fromStdString(line.text)},
                                  {"size", line.size},
                                  {"align", line.alignment == Alignment::Center ? "center" : "left"}});

    const QJsonObject root{{"a", t.HarmA[0]},      {"b", t.HarmB[0]},      {"order", order},
                           {"lower", range.Lower}, {"upper", range.Upper}, {"harmonics", harmonics},
                           {"products", products}, {"sorted", sorted},     {"report", report}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented).toStdString();
}
