#pragma once

// The text outputs of a site study: CSV rows, one JSON object and a
// plain-text report for a person. The plot of the band is in study_svg.h.

#include "study/site_study.h"

#include <string>
#include <vector>

// "A,B,Product,Frequency,Protected,Offset", then one line per row; ASCII,
// CR LF after every line, as the window's CSV file.
std::string StudyCsv(const StudyRequest& request, const std::vector<StudyRow>& rows);

// Indented JSON: order, lower, upper, guard, carriers, protected, rows.
std::string StudyJson(const StudyRequest& request, const std::vector<StudyRow>& rows);

// What was asked, then the hits by protected channel (or the products by
// frequency when nothing is protected), and a closing count.
std::string StudyReport(const StudyRequest& request, const std::vector<StudyRow>& rows);
