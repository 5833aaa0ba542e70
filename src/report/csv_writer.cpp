#include "csv_writer.h"

#include "base/sysutils/sysutils.h"

namespace {

// CR LF is part of the format, whatever the platform's text mode does.
constexpr const char* LineEnd = "\r\n";

void AddRow(std::string& out, const LimitRange& range, const std::string& label, int kHz)
{
    if (range.Contains(kHz))
        out += label + "," + IntToStr(kHz) + LineEnd;
}

} // namespace

std::string CsvText(const ProductTables& t, int order, const LimitRange& range)
{
    std::string out = std::string("Description,Frequency") + LineEnd;
    for (int m = 1; m <= order; ++m)
        AddRow(out, range, IntToStr(m) + "a", t.HarmA[m - 1]);
    for (int n = 1; n <= order; ++n)
        AddRow(out, range, IntToStr(n) + "b", t.HarmB[n - 1]);
    for (int n = 1; n <= order; ++n) {
        for (int m = 1; m <= order; ++m) {
            const int idx = (m - 1) + order * (n - 1);
            AddRow(out, range, t.SumNames[idx], t.Sums[idx]);
            AddRow(out, range, t.DiffNames[idx], t.Diffs[idx]);
        }
    }
    return out;
}

FileSaveResult WriteCsvFile(const std::string& path, const ProductTables& tables, int order, const LimitRange& range)
{
    return SaveFileAtomically(path, CsvText(tables, order, range));
}
