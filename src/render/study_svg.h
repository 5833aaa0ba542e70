#pragma once

// The plot of a site study's band as an SVG image.

#include "render/plot_frame.h"
#include "render/text_out.h"
#include "study/site_study.h"

// The band: protected channels with their guard band, products as stems
// (or, where they would crowd, as counts per slice of the band coloured by
// the lowest order they hold), hits in their own colour, carriers marked.
// Made by counting the products, never holding them, and at most some
// 20,000 elements whatever the study. UTF-8.
// With axis, also the mapping the picture was drawn with.
void WriteStudySvg(const StudyRequest& request, TextOut& out, const StudyControl& control = {},
                   KHzAxis* axis = nullptr);
