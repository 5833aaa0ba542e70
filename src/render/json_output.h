#pragma once

// The calculation as one JSON object, for scripts: the request, the rows of
// the CSV file split into harmonics and products, the sorted list inside the
// range and the report's styled lines.

#include "calc/product_tables.h"

#include <string>

// Indented UTF-8 JSON text ending with a line break.
[[nodiscard]] std::string JsonText(const Calculation& calculation);
