#pragma once

// The CSV file of a calculation: "Description,Frequency", then the harmonics
// of a, the harmonics of b and, per harmonic of b, each sum and difference,
// every row inside the frequency range. ASCII, CR LF after every line.

#include "base/sysutils/file_save.h"
#include "calc/product_tables.h"

#include <string>

// The whole file's bytes, reading the tables with the calculation's order.
[[nodiscard]] std::string CsvText(const Calculation& calculation);

// Writes the file all or nothing; an existing file stays as it was on failure.
FileSaveResult WriteCsvFile(const std::string& path, const Calculation& calculation);
