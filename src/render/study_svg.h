#pragma once

// The plot of a site study's band as an SVG image.

#include "study/site_study.h"

#include <string>

// The band: protected channels with their guard band, products as stems
// (or, where they would crowd, as counts per slice of the band), hits in
// their own colour, carriers marked. UTF-8.
std::string StudySvg(const StudyRequest& request);
