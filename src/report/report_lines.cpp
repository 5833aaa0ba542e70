/*
 * Turns a calculation into the report as a list of lines, each with its point size and alignment.
 * ReportWriter holds the current size and alignment and splits each added text at its line breaks,
 * so a trailing "\n" yields an extra empty line. BuildReportLines sets size and alignment before
 * each block, then adds the title, the range, the harmonics, the products by harmonic of b and the
 * products by frequency.
 */
#include "report_lines.h"

#include "base/sysutils/sysutils.h"
#include "calc/labels.h"

namespace {

// Collects added texts the way a rich-text view takes them: each "\n" ends
// the current line and starts another with the same size and alignment.
class ReportWriter {
public:
    void SetSize(int points) { size_ = points; }
    void SetAlignment(Alignment alignment) { alignment_ = alignment; }

    void Add(const std::string& text)
    {
        std::size_t from = 0;
        for (;;) {
            const std::size_t newline = text.find('\n', from);
            // With no further newline, newline - from wraps to a huge count, so substr takes the
            // rest; "x\n" thus gives "x" then "", and "" gives one empty line.
            lines_.push_back({text.substr(from, newline - from), size_, alignment_});
            if (newline == std::string::npos)
                return;
            from = newline + 1;
        }
    }

    std::vector<ReportLine> Take() { return std::move(lines_); }

private:
    std::vector<ReportLine> lines_;
    int size_ = ReportBaseSizePt;
    Alignment alignment_ = Alignment::Left;
};

std::string Ordinal(int order)
{
    const char* suffix = order == 2 ? "nd" : order == 3 ? "rd" : "th";
    return IntToStr(order) + suffix;
}

std::string RangeLine(const LimitRange& range)
{
    if (range.HasLower() && range.HasUpper())
        return "Displaying products from " + IntToStr(range.Lower) + " kHz to " + IntToStr(range.Upper) + " kHz\n";
    if (range.HasUpper())
        return "Displaying all products up to " + IntToStr(range.Upper) + " kHz\n";
    if (range.HasLower())
        return "Displaying all products starting at " + IntToStr(range.Lower) + " kHz\n";
    // Without limits two empty lines result, just as a limit line gives its text plus an empty
    // line, so the blocks below keep the same line count.
    return "\n";
}

std::string Entry(const std::string& label, int kHz)
{
    // Each entry ends in a tab to reach the next tab stop; callers drop the tab after the last
    // entry of most lines.
    return label + " = " + IntToStr(kHz) + "\t";
}

void DropLastCharacter(std::string& text)
{
    if (!text.empty())
        text.pop_back();
}

// One line per harmonic of b: its products inside the range, m ascending.
void AddProductRows(ReportWriter& out, const std::array<int, MaxProducts>& values,
                    const std::array<std::string, MaxProducts>& names, int order, const LimitRange& range)
{
    // Every n gets a line, empty when none of its products lies in the range, so each table takes
    // exactly order lines.
    for (int n = 1; n <= order; ++n) {
        std::string line;
        for (int m = 1; m <= order; ++m) {
            const int idx = ProductIndex(m, n, order);
            if (range.Contains(values[idx]))
                line += Entry(names[idx], values[idx]);
        }
        DropLastCharacter(line);
        out.Add(line);
    }
}

} // namespace

std::vector<ReportLine> BuildReportLines(const Calculation& calculation)
{
    const ProductTables& t = calculation.tables;
    const int order = calculation.order;
    const LimitRange& range = calculation.range;
    const int a = t.HarmA[0];
    const int b = t.HarmB[0];
    ReportWriter out;

    out.SetSize(20);
    out.SetAlignment(Alignment::Center);
    out.Add("Harmonic and Product Report");

    out.SetSize(12);
    out.Add(RangeLine(range));

    out.SetSize(16);
    out.Add("Harmonics through the " + Ordinal(order) + " order\n");

    out.SetAlignment(Alignment::Left);
    std::string harmonicsA;
    for (int m = 1; m <= order; ++m)
        if (range.Contains(t.HarmA[m - 1]))
            harmonicsA += Entry(HarmonicLabel(m, 'a'), t.HarmA[m - 1]);
    DropLastCharacter(harmonicsA);
    out.Add(harmonicsA);

    // The harmonics of b keep their final tab.
    std::string harmonicsB;
    for (int n = 1; n <= order; ++n)
        if (range.Contains(t.HarmB[n - 1]))
            harmonicsB += Entry(HarmonicLabel(n, 'b'), t.HarmB[n - 1]);
    // The tab is not dropped here; the two line breaks leave two empty lines before the next
    // heading.
    out.Add(harmonicsB + "\n\n");

    // Headings name the lower carrier first.
    const std::string carriers = "Intermod Products for " + IntToStr(b) + " and " + IntToStr(a);
    out.SetSize(16);
    out.SetAlignment(Alignment::Center);
    out.Add(carriers + " Sorted by Product\n");

    out.SetSize(12);
    out.SetAlignment(Alignment::Left);
    out.Add("Sums");
    AddProductRows(out, t.Sums, t.SumNames, order, range);
    // The leading break adds an empty line before "Differences"; Add("") then closes the section
    // with one more empty line.
    out.Add("\nDifferences");
    AddProductRows(out, t.Diffs, t.DiffNames, order, range);
    out.Add("");

    const SortedStretch stretch = SortedWindow(t, order, range);
    out.SetSize(16);
    out.SetAlignment(Alignment::Center);
    out.Add(carriers + " Sorted by Frequency\n");

    // Seven entries to a full line, which loses its last tab; a shorter last
    // line keeps it. The sorted list stays at the heading's 16 points.
    out.SetAlignment(Alignment::Left);
    std::string line;
    int count = 0;
    // E.g. ten entries give a line of seven without its final tab, then a line of three that keeps
    // it; fourteen give two full lines and nothing after.
    for (int k = stretch.start; k < stretch.end; ++k) {
        line += Entry(t.MergedNames[k], t.Merged[k]);
        if (++count == ReportTabCount) {
            DropLastCharacter(line);
            out.Add(line);
            line.clear();
            count = 0;
        }
    }
    if (count > 0)
        out.Add(line);

    return out.Take();
}
