/*
 * Checks the line list that BuildReportLines makes from ComputeProducts tables: each line's text,
 * size and alignment, the range line in its forms, ordinal words, empty sections and the
 * frequency-sorted list. Report runs both steps on fresh tables, and Texts drops size and
 * alignment where only the words matter.
 */
#include "named_cases.h"
#include "report/report_lines.h"

#include <gtest/gtest.h>

namespace {

// Short names keep the expected line tables to one row per report line.
constexpr Alignment L = Alignment::Left;
constexpr Alignment C = Alignment::Center;

// ComputeProducts must fill the tables before BuildReportLines reads them, and both are given the
// same order.
std::vector<ReportLine> Report(int f1, int f2, int order, LimitRange range)
{
    ProductTables t;
    ComputeProducts(t, f1, f2, order);
    return BuildReportLines({t, order, range});
}

std::vector<std::string> Texts(const std::vector<ReportLine>& lines)
{
    std::vector<std::string> out;
    out.reserve(lines.size());
    for (const ReportLine& line : lines)
        out.push_back(line.text);
    return out;
}

} // namespace

// Both argument orders must give identical lines, so "a" is the 1500 kHz carrier either way: the
// labels follow the higher carrier, not the first argument.
TEST(ReportLines, OrderTwoExampleLineByLine)
{
    // Each entry is text, size, alignment. The eight sorted products run seven to a line: the full
    // first line ends without a tab, the rest line "2a + 2b = 5000\t" keeps one, and the two 500
    // kHz products keep the order 1a - 1b, then 1a - 2b.
    const std::vector<ReportLine> want{
        {"Harmonic and Product Report", 20, C},
        {"", 12, C},
        {"", 12, C},
        {"Harmonics through the 2nd order", 16, C},
        {"", 16, C},
        {"1a = 1500\t2a = 3000", 16, L},
        {"1b = 1000\t2b = 2000\t", 16, L},
        {"", 16, L},
        {"", 16, L},
        {"Intermod Products for 1000 and 1500 Sorted by Product", 16, C},
        {"", 16, C},
        {"Sums", 12, L},
        {"1a + 1b = 2500\t2a + 1b = 4000", 12, L},
        {"1a + 2b = 3500\t2a + 2b = 5000", 12, L},
        {"", 12, L},
        {"Differences", 12, L},
        {"1a - 1b = 500\t2a - 1b = 2000", 12, L},
        {"1a - 2b = 500\t2a - 2b = 1000", 12, L},
        {"", 12, L},
        {"Intermod Products for 1000 and 1500 Sorted by Frequency", 16, C},
        {"", 16, C},
        {"1a - 1b = 500\t1a - 2b = 500\t2a - 2b = 1000\t2a - 1b = 2000\t1a + 1b = 2500\t1a + 2b = 3500\t2a + 1b = 4000",
         16, L},
        {"2a + 2b = 5000\t", 16, L},
    };
    EXPECT_EQ(Report(1000, 1500, 2, {0, NoUpperLimit}), want);
    EXPECT_EQ(Report(1500, 1000, 2, {0, NoUpperLimit}), want);
}

// With 2000 to 3500 both ends are kept (2b = 2000, 1a + 2b = 3500), 1a = 1500 goes, and the second
// line names the range instead of staying empty.
TEST(ReportLines, RangeFiltersEverySectionBothBoundsIncluded)
{
    const std::vector<std::string> want{
        "Harmonic and Product Report",
        "Displaying products from 2000 kHz to 3500 kHz",
        "",
        "Harmonics through the 2nd order",
        "",
        "2a = 3000",
        "2b = 2000\t",
        "",
        "",
        "Intermod Products for 1000 and 1500 Sorted by Product",
        "",
        "Sums",
        "1a + 1b = 2500",
        "1a + 2b = 3500",
        "",
        "Differences",
        "2a - 1b = 2000",
        "",
        "",
        "Intermod Products for 1000 and 1500 Sorted by Frequency",
        "",
        "2a - 1b = 2000\t1a + 1b = 2500\t1a + 2b = 3500\t",
    };
    EXPECT_EQ(Texts(Report(1000, 1500, 2, {2000, 3500})), want);
}

// name labels the instantiated case via CaseName; text is the expected second report line.
struct RangeLineCase {
    const char* name;
    LimitRange range;
    const char* text;
};
PRINTS_CASE_NAME(RangeLineCase)

class RangeLineTest : public testing::TestWithParam<RangeLineCase> {};

// The range sentence is always the second line, size 12 and centred, with an empty third line
// after it.
TEST_P(RangeLineTest, NamesTheRange)
{
    const std::vector<ReportLine> lines = Report(1000, 1500, 2, GetParam().range);
    EXPECT_EQ(lines[1], (ReportLine{GetParam().text, 12, C}));
    EXPECT_EQ(lines[2], (ReportLine{"", 12, C}));
}

// Lower 0 reads as no lower bound and NoUpperLimit as no upper bound; equal bounds still use the
// from/to form.
INSTANTIATE_TEST_SUITE_P(
    FourForms, RangeLineTest,
    testing::Values(RangeLineCase{"NoLimits", {0, NoUpperLimit}, ""},
                    RangeLineCase{"UpperOnly", {0, 1700}, "Displaying all products up to 1700 kHz"},
                    RangeLineCase{"LowerOnly", {530, NoUpperLimit}, "Displaying all products starting at 530 kHz"},
                    RangeLineCase{"Both", {530, 1700}, "Displaying products from 530 kHz to 1700 kHz"},
                    RangeLineCase{"Equal", {1000, 1000}, "Displaying products from 1000 kHz to 1000 kHz"}),
    CaseName);

// Index order - 2 picks the word for orders 2 to 7; the default range is used.
TEST(ReportLines, OrdinalsOfEveryOrder)
{
    const char* ordinals[] = {"2nd", "3rd", "4th", "5th", "6th", "7th"};
    for (int order = 2; order <= 7; ++order)
        EXPECT_EQ(Report(1000, 1500, order, {})[3].text,
                  std::string("Harmonics through the ") + ordinals[order - 2] + " order");
}

TEST(ReportLines, EmptySectionsKeepTheirLines)
{
    // 5600..5900 holds no product and no harmonic of either carrier.
    const std::vector<ReportLine> lines = Report(1000, 1500, 3, {5600, 5900});
    // At order 3 each of sums and differences has one row per harmonic of b, here three empty rows
    // each, and the sorted list adds no line.
    ASSERT_EQ(lines.size(), 23u); // 17 fixed lines, 3 sum rows, 3 difference rows, no sorted entries
    EXPECT_EQ(lines[5].text, ""); // harmonics of a
    EXPECT_EQ(lines[6].text, ""); // harmonics of b, then two more empty lines
    EXPECT_EQ(lines[7].text, "");
    EXPECT_EQ(lines[8].text, "");
    EXPECT_EQ(lines[11].text, "Sums");
    for (int row : {12, 13, 14, 17, 18, 19})
        EXPECT_EQ(lines[row].text, "") << row;
    EXPECT_EQ(lines[16].text, "Differences");
    EXPECT_EQ(lines.back(), (ReportLine{"", 16, C})); // nothing follows the sorted heading
}

// 7 x 7 sums plus 7 x 7 differences give 98, exactly 14 lines of 7, so no line is a partial one.
TEST(ReportLines, SortedListFullLinesLoseTheirLastTab)
{
    // Order 7, no limits: 98 products on 14 full lines of 7.
    const std::vector<ReportLine> lines = Report(1000, 1500, 7, {});
    const std::size_t first = lines.size() - 14;
    EXPECT_EQ(lines[first - 1], (ReportLine{"", 16, C}));
    for (std::size_t i = first; i < lines.size(); ++i) {
        EXPECT_EQ(std::count(lines[i].text.begin(), lines[i].text.end(), '\t'), 6) << i;
        EXPECT_NE(lines[i].text.back(), '\t') << i;
        EXPECT_EQ(lines[i].size, 16);
    }
}

// At order 3, 2 x 1500 - 3 x 1000 = 0 is listed like any product, and 1500 - 3000 shows as 1500,
// its absolute value; 0 sorts ahead of everything.
TEST(ReportLines, ZeroDifferenceIsListedAndSortedFirst)
{
    const std::vector<ReportLine> lines = Report(1000, 1500, 3, {});
    EXPECT_EQ(lines[19].text, "1a - 3b = 1500\t2a - 3b = 0\t3a - 3b = 1500"); // differences of 3b
    EXPECT_EQ(lines[23].text.rfind("2a - 3b = 0\t1a - 2b = 500\t", 0), 0u);
}
