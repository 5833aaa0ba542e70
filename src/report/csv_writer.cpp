#include "csv_writer.h"

#include "base/sysutils/sysutils.h"
#include "range_rows.h"

namespace {

// CR LF is part of the format, whatever the platform's text mode does.
constexpr const char* LineEnd = "\r\n";

} // namespace

std::string CsvText(const ProductTables& t, int order, const LimitRange& range)
{
    std::string out = std::string("Description,Frequency") + LineEnd;
    for (const RangeRow& row : RangeRows(t, order, range))
        out += row.label + "," + IntToStr(row.kHz) + LineEnd;
    return out;
}

FileSaveResult WriteCsvFile(const std::string& path, const ProductTables& tables, int order, const LimitRange& range)
{
    return SaveFileAtomically(path, CsvText(tables, order, range));
}
