#pragma once

// The text outputs of a site study, written as they are made: CSV rows, one
// JSON object and a plain-text report for a person. The plot of the band is
// in study_svg.h, the site file in site_file.h.

#include "render/text_out.h"
#include "study/site_study.h"

#include <vector>

// "A,B,Product,Frequency,Protected,Offset,C,Order,A Name,B Name,C Name,
// Protected Name", then one line per row; ASCII, CR LF after every line, as
// the window's CSV file. Rows in RowOrder::ByFrequency.
void WriteStudyCsv(const StudyRequest& request, const std::vector<StudyRow>& rows, TextOut& out);

// Indented JSON: the request, the verdict of every protected channel and the
// rows (RowOrder::ByFrequency), null for an empty field.
void WriteStudyJson(const StudyRequest& request, const std::vector<StudyRow>& rows, TextOut& out);

// The order of the rows the report takes: each channel's hits ranked by
// order, or, with nothing protected, the products by frequency.
[[nodiscard]] RowOrder ReportRowOrder(const StudyRequest& request);

// What was asked, then each protected channel's verdict and its hits ranked
// by order (or the products by frequency when nothing is protected), and a
// closing count.
void WriteStudyReport(const StudyRequest& request, const std::vector<StudyRow>& rows, TextOut& out);

// "checked all", "part", "none" as the JSON and the site file word them.
[[nodiscard]] const char* CheckedWord(Checked checked);
