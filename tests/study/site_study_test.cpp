// The rows of a site study: which products are listed, against which
// protected channels, and in what order.

#include "named_cases.h"
#include "study/site_study.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

// The order every study lists its rows in, written out with the labels'
// bytes, as a reader of the CSV file would check it.
bool ListedBefore(const StudyRequest& request, const StudyRow& p, const StudyRow& q)
{
    const int pb = p.IsHarmonic() ? -1 : request.carriers[p.b];
    const int qb = q.IsHarmonic() ? -1 : request.carriers[q.b];
    const int pc = p.IsThreeSignal() ? request.carriers[p.c] : -1;
    const int qc = q.IsThreeSignal() ? request.carriers[q.c] : -1;
    return std::make_tuple(p.channel, p.kHz, request.carriers[p.a], pb, pc, StudyLabel(p)) <
           std::make_tuple(q.channel, q.kHz, request.carriers[q.a], qb, qc, StudyLabel(q));
}

std::string Describe(const StudyRequest& request, const StudyRow& row)
{
    return std::to_string(request.carriers[row.a]) + "," +
           (row.IsHarmonic() ? std::string() : std::to_string(request.carriers[row.b])) + "," + StudyLabel(row) + "," +
           std::to_string(row.kHz) + "," +
           (row.HasProtected() ? std::to_string(request.protectedKHz[row.channel]) : "");
}

StudyRequest Make(std::vector<int> carriers, std::vector<int> channels, int order, LimitRange range, int guard,
                  int maxOrder = NoMaxOrder, bool oddOnly = false, bool threeSignal = false)
{
    StudyRequest request;
    request.carriers = std::move(carriers);
    request.protectedKHz = std::move(channels);
    request.order = order;
    request.range = range;
    request.guard = guard;
    request.maxOrder = maxOrder;
    request.oddOnly = oddOnly;
    request.threeSignal = threeSignal;
    return request;
}

struct OrderCase {
    const char* name;
    StudyRequest request;
};
PRINTS_CASE_NAME(OrderCase)

class StudyOrder : public testing::TestWithParam<OrderCase> {};

// Each row strictly after the one before it: sorted, and no row twice.
TEST_P(StudyOrder, RowsAscendByChannelFrequencyCarriersThenLabelBytes)
{
    const StudyRequest& request = GetParam().request;
    const std::vector<StudyRow> rows = ComputeStudy(request);
    ASSERT_FALSE(rows.empty());
    for (std::size_t k = 1; k < rows.size(); ++k)
        ASSERT_TRUE(ListedBefore(request, rows[k - 1], rows[k]))
            << Describe(request, rows[k - 1]) << " then " << Describe(request, rows[k]);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, StudyOrder,
    testing::Values(OrderCase{"FourCarriersOrderSeven", Make({890, 1140, 1270, 1480}, {}, 7, {}, 0)},
                    // 150 and 100 kHz: "1a + 1b" and "1a - 4b" both give 250 kHz.
                    OrderCase{"SumAndDifferenceOnOneFrequency", Make({100, 150, 250}, {}, 7, {}, 0)},
                    OrderCase{"GuardBandOverlapsChannels", Make({530, 540, 560, 600}, {1060, 1070, 1080}, 7, {}, 10)},
                    OrderCase{"RangeCut", Make({600, 700, 800}, {}, 5, {1000, 2000}, 0)},
                    OrderCase{"ThreeSignalOddOrders",
                              Make({530, 600, 700, 810}, {1000, 1100}, 3, {}, 40, 5, true, true)}),
    CaseName);

TEST(Study, SumListedBeforeDifferenceOfTheSameHarmonicOfA)
{
    const StudyRequest request = Make({100, 150}, {250}, 4, {}, 0);
    std::vector<std::string> labels;
    for (const StudyRow& row : ComputeStudy(request))
        labels.push_back(StudyLabel(row));
    EXPECT_EQ(labels, (std::vector<std::string>{"1a + 1b", "1a - 4b", "3a - 2b"}));
}

// Every product of every pair once: N*N sums and N*N differences per pair,
// N-1 harmonics per carrier, when the range holds them all.
TEST(Study, WithoutProtectionEveryProductIsARow)
{
    const StudyRequest request = Make({530, 610, 720, 1000, 1500}, {}, 5, {}, 0);
    const std::vector<StudyRow> rows = ComputeStudy(request);
    EXPECT_EQ(rows.size(), 10u * 2 * 5 * 5 + 5 * 4);
    for (const StudyRow& row : rows)
        EXPECT_FALSE(row.HasProtected());
}

// Four stations: each product of three is |a ± b ± c|, and the limit of
// three-signal products is order 3 unless --max-order says otherwise.
TEST(Study, ThreeSignalProductsAndTheirOrder)
{
    StudyRequest request = Make({560, 680, 810}, {}, 3, {}, 0);
    request.threeSignal = true;
    std::vector<std::string> threes;
    for (const StudyRow& row : ComputeStudy(request))
        if (row.IsThreeSignal())
            threes.push_back(std::to_string(row.kHz) + " " + StudyLabel(row) + " " + std::to_string(row.Order()));
    EXPECT_EQ(threes, (std::vector<std::string>{"430 1a - 1b - 1c 3", "690 1a - 1b + 1c 3", "930 1a + 1b - 1c 3",
                                                "2050 1a + 1b + 1c 3"}));

    request.maxOrder = 4;
    std::size_t orderFour = 0;
    for (const StudyRow& row : ComputeStudy(request, RowOrder::ByOrder)) {
        EXPECT_LE(row.Order(), 4);
        orderFour += row.IsThreeSignal() && row.Order() == 4 ? 1 : 0;
    }
    EXPECT_EQ(orderFour, 3u * 4); // 2a, 2b or 2c with the other two once, four signs each
}

TEST(Study, CancelStopsTheStudy)
{
    const StudyRequest request = Make({530, 600, 700, 810}, {}, 7, {}, 0);
    std::atomic<bool> cancel{true};
    StudyControl control;
    control.cancel = &cancel;
    EXPECT_THROW((void)ComputeStudy(request, RowOrder::ByFrequency, control), StudyCancelled);
}

} // namespace
