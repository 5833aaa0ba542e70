// The rows of a site study: which products are listed, against which
// protected channels, and in what order.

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
    return std::make_tuple(p.protectedKHz, p.kHz, request.carriers[p.a], pb, StudyLabel(p)) <
           std::make_tuple(q.protectedKHz, q.kHz, request.carriers[q.a], qb, StudyLabel(q));
}

std::string Describe(const StudyRequest& request, const StudyRow& row)
{
    return std::to_string(request.carriers[row.a]) + "," +
           (row.IsHarmonic() ? std::string() : std::to_string(request.carriers[row.b])) + "," + StudyLabel(row) + "," +
           std::to_string(row.kHz) + "," + (row.HasProtected() ? std::to_string(row.protectedKHz) : "");
}

struct OrderCase {
    const char* name;
    StudyRequest request;
};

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

INSTANTIATE_TEST_SUITE_P(Requests, StudyOrder,
                         testing::Values(OrderCase{"FourCarriersOrderSeven", {{890, 1140, 1270, 1480}, {}, 7, {}, 0}},
                                         // 150 and 100 kHz: "1a + 1b" and "1a - 4b" both give 250 kHz.
                                         OrderCase{"SumAndDifferenceOnOneFrequency", {{100, 150, 250}, {}, 7, {}, 0}},
                                         OrderCase{"GuardBandOverlapsChannels",
                                                   {{530, 540, 560, 600}, {1060, 1070, 1080}, 7, {}, 10}},
                                         OrderCase{"RangeCut", {{600, 700, 800}, {}, 5, {1000, 2000}, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Study, SumListedBeforeDifferenceOfTheSameHarmonicOfA)
{
    const StudyRequest request{{100, 150}, {250}, 4, {}, 0};
    std::vector<std::string> labels;
    for (const StudyRow& row : ComputeStudy(request))
        labels.push_back(StudyLabel(row));
    EXPECT_EQ(labels, (std::vector<std::string>{"1a + 1b", "1a - 4b", "3a - 2b"}));
}

// Every product of every pair once: N*N sums and N*N differences per pair,
// N-1 harmonics per carrier, when the range holds them all.
TEST(Study, WithoutProtectionEveryProductIsARow)
{
    const StudyRequest request{{530, 610, 720, 1000, 1500}, {}, 5, {}, 0};
    const std::vector<StudyRow> rows = ComputeStudy(request);
    EXPECT_EQ(rows.size(), 10u * 2 * 5 * 5 + 5 * 4);
    for (const StudyRow& row : rows)
        EXPECT_FALSE(row.HasProtected());
}

} // namespace
