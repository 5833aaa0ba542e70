#pragma once

// A spectrum plot of one calculation as an SVG image: the frequency range on
// a kHz axis, one stem per harmonic and product, its height showing its order.

#include "calc/product_tables.h"

#include <string>

// The whole SVG document, UTF-8.
[[nodiscard]] std::string SpectrumSvg(const Calculation& calculation);
