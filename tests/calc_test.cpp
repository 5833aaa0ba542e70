/*
 * Checks the product tables and the request checks around them. ComputeProducts fills Sums and
 * Diffs with one row per multiple of the smaller carrier b and one column per multiple of the
 * larger a. It then merges both into Merged, with the labels kept alongside, and sorts them in the
 * way an exchange sort leaves ties. The tests check exact values, tie order against an independent
 * exchange sort, and what a lower order leaves behind. They also check the range, order and
 * request readers on the text the lists give.
 */
#include "base/sysutils/sysutils.h"
#include "calc/calculation_request.h"
#include "calc/product_tables.h"
#include "named_cases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using Entry = std::pair<int, std::string>;

// Pairs each merged value with its label over the half-open stretch [start, end), so that tests
// compare numbers and names together and see the tie order.
std::vector<Entry> SortedEntries(const ProductTables& t, int start, int end)
{
    std::vector<Entry> out;
    for (int k = start; k < end; ++k)
        out.emplace_back(t.Merged[k], t.MergedNames[k]);
    return out;
}

// Makes a fresh table on each call, so nothing is left over from an earlier order; the tests that
// reuse one table do so on purpose.
ProductTables Compute(int f1, int f2, int order)
{
    ProductTables t;
    ComputeProducts(t, f1, f2, order);
    return t;
}

} // namespace

TEST(ComputeProducts, OrderThreeExampleValueForValue)
{
    // With carriers 1000 and 1500, a is the larger carrier, so HarmA holds 1500, 3000, 4500 and
    // HarmB holds 1000, 2000, 3000.
    const ProductTables t = Compute(1000, 1500, 3);
    EXPECT_EQ((std::vector<int>(t.HarmA.begin(), t.HarmA.begin() + 3)), (std::vector<int>{1500, 3000, 4500}));
    EXPECT_EQ((std::vector<int>(t.HarmB.begin(), t.HarmB.begin() + 3)), (std::vector<int>{1000, 2000, 3000}));

    // Index (n - 1) * order + (m - 1) holds m a with n b, so index 3 is 1a + 2b, 1500 + 2000 =
    // 3500. Differences are absolute: 2a - 3b gives 0 and 1a - 2b gives 500.
    const std::vector<int> sums{2500, 4000, 5500, 3500, 5000, 6500, 4500, 6000, 7500};
    const std::vector<int> diffs{500, 2000, 3500, 500, 1000, 2500, 1500, 0, 1500};
    const std::vector<std::string> sumNames{"1a + 1b", "2a + 1b", "3a + 1b", "1a + 2b", "2a + 2b",
                                            "3a + 2b", "1a + 3b", "2a + 3b", "3a + 3b"};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(t.Sums[i], sums[i]) << i;
        EXPECT_EQ(t.Diffs[i], diffs[i]) << i;
        EXPECT_EQ(t.SumNames[i], sumNames[i]) << i;
        std::string diffName = sumNames[i];
        // Position 3 of each label is its sign, so each difference label is the sum label with +
        // turned into -.
        diffName[3] = '-';
        EXPECT_EQ(t.DiffNames[i], diffName) << i;
    }

    // Ties come out exactly as this exchange sort leaves them.
    const std::vector<Entry> sorted{{0, "2a - 3b"},    {500, "1a - 2b"},  {500, "1a - 1b"},  {1000, "2a - 2b"},
                                    {1500, "1a - 3b"}, {1500, "3a - 3b"}, {2000, "2a - 1b"}, {2500, "3a - 2b"},
                                    {2500, "1a + 1b"}, {3500, "1a + 2b"}, {3500, "3a - 1b"}, {4000, "2a + 1b"},
                                    {4500, "1a + 3b"}, {5000, "2a + 2b"}, {5500, "3a + 1b"}, {6000, "2a + 3b"},
                                    {6500, "3a + 2b"}, {7500, "3a + 3b"}};
    // 1a - 2b comes before 1a - 1b at 500 because of the swaps. The merged list starts with the
    // nine sums and then the nine differences. At i = 0 the sort first swaps 1a - 1b (index 9) to
    // the front. It then swaps it out to index 16 for the 0 of 2a - 3b, which puts it behind 1a -
    // 2b at index 12, and the pass for i = 1 reaches 1a - 2b first.
    EXPECT_EQ(SortedEntries(t, 0, 18), sorted);
}

TEST(ComputeProducts, OrderTwoKeepsMergedOrderOfTheTie)
{
    // Carriers given larger first still make a = 1500. Merged starts 2500, 4000, 3500, 5000, then
    // 500 (1a - 1b), 2000, 500 (1a - 2b), 1000. The first pass swaps 1a - 1b to the front, and no
    // smaller value follows to push it back, so the tie keeps the merged order.
    const ProductTables t = Compute(1500, 1000, 2);
    const std::vector<Entry> sorted{{500, "1a - 1b"},  {500, "1a - 2b"},  {1000, "2a - 2b"}, {2000, "2a - 1b"},
                                    {2500, "1a + 1b"}, {3500, "1a + 2b"}, {4000, "2a + 1b"}, {5000, "2a + 2b"}};
    EXPECT_EQ(SortedEntries(t, 0, 8), sorted);
}

TEST(ComputeProducts, CarrierOrderDoesNotMatter)
{
    // Both calls take the larger carrier as a, so every table matches field for field.
    const ProductTables x = Compute(1000, 1500, 3);
    const ProductTables y = Compute(1500, 1000, 3);
    EXPECT_EQ(x.HarmA, y.HarmA);
    EXPECT_EQ(x.HarmB, y.HarmB);
    EXPECT_EQ(x.Sums, y.Sums);
    EXPECT_EQ(x.Diffs, y.Diffs);
    EXPECT_EQ(x.Merged, y.Merged);
    EXPECT_EQ(x.MergedNames, y.MergedNames);
}

TEST(ComputeProducts, OrderSevenFillsEveryCapacityAscending)
{
    // Order 7 fills 2 * 7 * 7 = 98 merged entries. Carriers 10 kHz apart make many near ties, and
    // these must still come out ascending.
    const ProductTables t = Compute(1700, 1690, 7);
    for (int k = 0; k < 98; ++k) {
        EXPECT_FALSE(t.MergedNames[k].empty()) << k;
        if (k > 0) {
            EXPECT_LE(t.Merged[k - 1], t.Merged[k]) << k;
        }
    }
    // Index (7 - 1) * 7 + (7 - 1) = 48 is the last sum.
    EXPECT_EQ(t.SumNames[48], "7a + 7b");
    EXPECT_EQ(t.Merged[97], 7 * 1700 + 7 * 1690); // the largest product any list allows
}

TEST(ComputeProducts, LowerOrderLeavesLaterEntriesOfHigherOrder)
{
    // Refilling the same table at a lower order writes only the first 3 * 3 sums and 2 * 3 * 3
    // merged entries and leaves the rest as order five left them. Anything that reads the table
    // must therefore bound it by the order.
    ProductTables t = Compute(1000, 1500, 5);
    const ProductTables order5 = t;
    ComputeProducts(t, 1000, 1500, 3);
    for (int i = 9; i < 25; ++i)
        EXPECT_EQ(t.Sums[i], order5.Sums[i]) << i;
    for (int i = 18; i < 50; ++i)
        EXPECT_EQ(t.Merged[i], order5.Merged[i]) << i;
    // With row length 3, index 3 is n = 2, m = 1, so 1500 + 2000. With order five's row length the
    // same index held 4a + 1b, 7000.
    EXPECT_EQ(t.Sums[3], 3500); // row length 3 again: 1a + 2b
}

// The merged list as the exchange sort leaves it, worked out the slow way
// straight from the definitions: every sum, then every difference, and the
// labels exchanged along with the numbers.
std::vector<Entry> ExchangeSorted(int f1, int f2, int order)
{
    // As in ComputeProducts, a is the larger carrier and b the smaller.
    const int a = std::max(f1, f2);
    const int b = std::min(f1, f2);
    std::vector<int> values;
    std::vector<std::string> labels;
    // Sums come first, then differences, each in row order of n with m running fastest, which is
    // the merged layout before sorting.
    for (const bool sum : {true, false}) {
        for (int n = 1; n <= order; ++n) {
            for (int m = 1; m <= order; ++m) {
                values.push_back(sum ? m * a + n * b : std::abs(m * a - n * b));
                labels.push_back(std::to_string(m) + (sum ? "a + " : "a - ") + std::to_string(n) + "b");
            }
        }
    }
    // Each label travels as its place in labels, which is cheaper to exchange.
    std::vector<std::size_t> label(values.size());
    for (std::size_t k = 0; k < label.size(); ++k)
        label[k] = k;
    const std::size_t count = values.size();
    // Each later value smaller than the one at i is swapped in at once, so ties end up in the
    // order these swaps leave, not the order they started in. The last place needs no pass.
    for (std::size_t i = 0; i + 1 < count; ++i) {
        for (std::size_t j = i; j < count; ++j) {
            // The comparison is strict, so equal values never swap with each other, only by way of
            // a smaller value.
            if (values[j] < values[i]) {
                std::swap(values[i], values[j]);
                std::swap(label[i], label[j]);
            }
        }
    }
    // Labels are looked up last, by the place each one started at.
    std::vector<Entry> sorted;
    for (std::size_t k = 0; k < count; ++k)
        sorted.emplace_back(values[k], labels[label[k]]);
    return sorted;
}

class SortedOrderTest : public testing::TestWithParam<int> {};

// Every pair of distinct carriers the lists offer (530 to 1700 kHz in 10 kHz
// steps, either way round), ties included.
TEST_P(SortedOrderTest, MatchesTheExchangeSortForEveryPairOfCarriers)
{
    const int order = GetParam();
    // Counts a sum and a difference for each of the order * order pairs (m, n).
    const int count = 2 * order * order;
    // One table serves all pairs. Each fill rewrites every entry of this order, so leftovers from
    // the previous pair cannot mask a wrong result.
    ProductTables t;
    // There are 118 carrier values, so 118 * 117 ordered pairs per order.
    for (int f1 = 530; f1 <= 1700; f1 += 10) {
        for (int f2 = 530; f2 <= 1700; f2 += 10) {
            if (f1 == f2)
                continue;
            ComputeProducts(t, f1, f2, order);
            const std::vector<Entry> want = ExchangeSorted(f1, f2, order);
            // ASSERT stops at the first mismatch and names its carriers, instead of reporting
            // thousands of failures.
            ASSERT_EQ(SortedEntries(t, 0, count), want) << f1 << " and " << f2 << " kHz";
        }
    }
}

// testing::Range is half-open, so this runs orders 2 to MaxOrder inclusive.
INSTANTIATE_TEST_SUITE_P(EveryOrder, SortedOrderTest, testing::Range(2, MaxOrder + 1),
                         [](const auto& info) { return "Order" + std::to_string(info.param); });

TEST(ProductIndex, PlacesEachProductOfTheOrder)
{
    for (int order = 2; order <= MaxOrder; ++order) {
        // With a = 1510 and b = 1000, 151 (m - m') = 100 (n' - n) has no solution for differences
        // below 100. So each m a + n b is distinct, and a match pins down both m and n.
        const ProductTables t = Compute(1000, 1510, order);
        for (int n = 1; n <= order; ++n) {
            for (int m = 1; m <= order; ++m) {
                // ProductIndex gives the place of m a + n b in Sums for the given row length.
                const int idx = ProductIndex(m, n, order);
                EXPECT_EQ(t.Sums[idx], m * 1510 + n * 1000) << order << ": " << m << ", " << n;
                EXPECT_EQ(t.SumNames[idx], std::to_string(m) + "a + " + std::to_string(n) + "b");
            }
        }
    }
}

TEST(ProductTables, StartEmpty)
{
    // A default table has nothing in slot 97, the last one order seven fills.
    const ProductTables t;
    EXPECT_TRUE(t.MergedNames[97].empty());
}

struct StretchCase {
    const char* name;
    LimitRange range;
    int start;
    int end;
};
PRINTS_CASE_NAME(StretchCase)

class SortedWindowTest : public testing::TestWithParam<StretchCase> {};

TEST_P(SortedWindowTest, GivesTheStretchInsideTheRange)
{
    // The order-three values ascend 0, 500, 500, 1000, 1500, 1500, 2000, 2500, 2500, 3500, 3500,
    // 4000, 4500, 5000, 5500, 6000 at position 15, 6500, 7500. The stretch is a half-open range of
    // positions.
    const ProductTables t = Compute(1000, 1500, 3);
    const SortedStretch s = SortedWindow(t, 3, GetParam().range);
    EXPECT_EQ(s.start, GetParam().start);
    EXPECT_EQ(s.end, GetParam().end);
}

// The cases work out from that list. 1000 to 2500 covers positions 3 to 8, both 2500s included, so
// end is 9. 530 to 1700 covers 1000, 1500, 1500 at 3 to 5. 5600 to 5900 holds nothing, so both
// ends sit at 15, where 6000 is.
INSTANTIATE_TEST_SUITE_P(OrderThreeExample, SortedWindowTest,
                         testing::Values(StretchCase{"NoLimitsCoverZeroAndLargest", {0, NoUpperLimit}, 0, 18},
                                         StretchCase{"BothBoundsInside", {1000, 2500}, 3, 9},
                                         StretchCase{"PresetLikeRange", {530, 1700}, 3, 6},
                                         StretchCase{"EmptyRange", {5600, 5900}, 15, 15},
                                         StretchCase{"SingleFrequency", {1000, 1000}, 3, 4}),
                         CaseName);

TEST(LimitRange, BothBoundsBelong)
{
    // Both limits belong to the range.
    const LimitRange r{530, 1700};
    EXPECT_TRUE(r.Contains(530));
    EXPECT_TRUE(r.Contains(1700));
    EXPECT_FALSE(r.Contains(529));
    EXPECT_FALSE(r.Contains(1701));
}

// 0 and NoUpperLimit stand for "none"; every other value is a limit.
TEST(LimitRange, NoneIsZeroBelowAndNoUpperLimitAbove)
{
    EXPECT_FALSE((LimitRange{0, NoUpperLimit}.HasLower()));
    EXPECT_FALSE((LimitRange{0, NoUpperLimit}.HasUpper()));
    EXPECT_TRUE((LimitRange{1, NoUpperLimit - 1}.HasLower()));
    EXPECT_TRUE((LimitRange{1, NoUpperLimit - 1}.HasUpper()));
}

struct LimitCase {
    const char* name;
    const char* lower;
    const char* upper;
    int wantLower;
    int wantUpper;
};
PRINTS_CASE_NAME(LimitCase)

class ReadLimitRangeTest : public testing::TestWithParam<LimitCase> {};

TEST_P(ReadLimitRangeTest, FormsTheRange)
{
    const LimitRange r = ReadLimitRange(GetParam().lower, GetParam().upper);
    EXPECT_EQ(r.Lower, GetParam().wantLower);
    EXPECT_EQ(r.Upper, GetParam().wantUpper);
}

// "none" maps to 0 below and to NoUpperLimit above. Limits given high first are exchanged, so 1700
// and 530 still give 530 to 1700.
INSTANTIATE_TEST_SUITE_P(Cases, ReadLimitRangeTest,
                         testing::Values(LimitCase{"NoLimits", "none", "none", 0, NoUpperLimit},
                                         LimitCase{"UpperOnly", "none", "1700", 0, 1700},
                                         LimitCase{"LowerOnly", "530", "none", 530, NoUpperLimit},
                                         LimitCase{"ReversedAreExchanged", "1700", "530", 530, 1700},
                                         LimitCase{"EqualStay", "1000", "1000", 1000, 1000}),
                         CaseName);

TEST(ReadLimitRange, EmptyTextIsAConversionError)
{
    // Empty text is not taken as none: it reaches the integer conversion, which throws.
    EXPECT_THROW((void)ReadLimitRange("", "none"), EConvertError);
    EXPECT_THROW((void)ReadLimitRange("none", ""), EConvertError);
}

struct RequestCase {
    const char* name;
    const char* f1;
    const char* f2;
    RequestOutcome outcome;
};
PRINTS_CASE_NAME(RequestCase)

class CheckRequestTest : public testing::TestWithParam<RequestCase> {};

TEST_P(CheckRequestTest, DecidesTheOutcome)
{
    EXPECT_EQ(CheckRequest(GetParam().f1, GetParam().f2).outcome, GetParam().outcome);
}

// "--" marks a list with no carrier chosen. Both lists showing it counts as too few, not as equal,
// even though the two texts match.
INSTANTIATE_TEST_SUITE_P(Cases, CheckRequestTest,
                         testing::Values(RequestCase{"BothMissing", "--", "--", RequestOutcome::TooFewFrequencies},
                                         RequestCase{"FirstMissing", "--", "1000", RequestOutcome::TooFewFrequencies},
                                         RequestCase{"SecondMissing", "1000", "--", RequestOutcome::TooFewFrequencies},
                                         RequestCase{"Equal", "1000", "1000", RequestOutcome::EqualFrequencies},
                                         RequestCase{"Different", "1500", "1000", RequestOutcome::Calculate}),
                         CaseName);

TEST(CheckRequest, HandsOverBothInSelectedOrder)
{
    // The carriers come back in the order they were selected, not sorted; ComputeProducts takes
    // the larger as a itself.
    const RequestCheck c = CheckRequest("1500", "1000");
    EXPECT_EQ(c.f1, 1500);
    EXPECT_EQ(c.f2, 1000);
    const RequestCheck swapped = CheckRequest("1000", "1500");
    EXPECT_EQ(swapped.f1, 1000);
    EXPECT_EQ(swapped.f2, 1500);
}

TEST(CheckRequest, EmptyListTextIsAConversionError)
{
    // FAIL is reached only if nothing is thrown; an exception of any other type escapes the catch
    // and fails the test as well.
    try {
        (void)CheckRequest("", "1000");
        FAIL();
    } catch (const EConvertError& e) {
        // The message quotes the list text as it was given.
        EXPECT_EQ(e.Message(), "'' is not a valid integer value");
    }
}

TEST(ReadOrder, ReadsTheOrderList)
{
    // Orders outside the list, 1 and 8 here, throw the same conversion error as text that is not a
    // number.
    EXPECT_EQ(ReadOrder("2"), 2);
    EXPECT_EQ(ReadOrder("7"), 7);
    EXPECT_THROW((void)ReadOrder(""), EConvertError);
    EXPECT_THROW((void)ReadOrder("8"), EConvertError);
    EXPECT_THROW((void)ReadOrder("1"), EConvertError);
}
