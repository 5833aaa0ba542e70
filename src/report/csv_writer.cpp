#include "csv_writer.h"

#include "base/sysutils/sysutils.h"
#include "range_rows.h"

namespace {

// CR LF is part of the format, whatever the platform's text mode does.
constexpr const char* LineEnd = "\r\n";

} // namespace

std::string CsvText(const Calculation& calculation)
{
    std::string out = std::string("Description,Frequency") + LineEnd;
    for (const RangeRow& row : RangeRows(calculation))
        out += row.label + "," + IntToStr(row.kHz) + LineEnd;
    return out;
}

FileSaveResult WriteCsvFile(const std::string& path, const Calculation& calculation)
{
    return SaveFileAtomically(path, CsvText(calculation));
}
