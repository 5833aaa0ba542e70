#include "site_study.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace {

// Labels are compared as their bytes. With one-digit harmonics, "Ma + Nb"
// and "Ma - Nb" order by M, then '+' (0x2B) before '-' (0x2D), then N, and a
// harmonic ("Ma") only meets other harmonics of other carriers, where a and b
// decide first; so the numbers give the byte order without building labels.
static_assert(MaxOrder <= 9, "the sort key assumes one-digit harmonics");

bool RowBefore(const StudyRow& p, const StudyRow& q)
{
    return std::make_tuple(p.protectedKHz, p.kHz, p.a, p.b, p.m, !p.sum, p.n) <
           std::make_tuple(q.protectedKHz, q.kHz, q.a, q.b, q.m, !q.sum, q.n);
}

class RowCollector {
public:
    RowCollector(const StudyRequest& request, std::vector<StudyRow>& rows) : request_(request), rows_(rows) {}

    void Add(int kHz, int a, int b, int m, int n, bool sum)
    {
        if (!request_.range.Contains(kHz))
            return;
        StudyRow row;
        row.kHz = kHz;
        row.a = static_cast<std::int16_t>(a);
        row.b = static_cast<std::int16_t>(b);
        row.m = static_cast<std::int8_t>(m);
        row.n = static_cast<std::int8_t>(n);
        row.sum = sum;
        if (!request_.HasProtected()) {
            rows_.push_back(row);
            return;
        }
        // One row for each protected channel within the guard band.
        const std::vector<int>& channels = request_.protectedKHz;
        auto it = std::lower_bound(channels.begin(), channels.end(), kHz - request_.guard);
        for (; it != channels.end() && *it <= kHz + request_.guard; ++it) {
            row.protectedKHz = *it;
            rows_.push_back(row);
        }
    }

private:
    const StudyRequest& request_;
    std::vector<StudyRow>& rows_;
};

} // namespace

std::string StudyLabel(const StudyRow& row)
{
    std::string label = std::to_string(row.m) + "a";
    if (!row.IsHarmonic())
        label += (row.sum ? " + " : " - ") + std::to_string(row.n) + "b";
    return label;
}

std::vector<StudyRow> ComputeStudy(const StudyRequest& request)
{
    std::vector<StudyRow> rows;
    RowCollector collect(request, rows);
    const std::vector<int>& carriers = request.carriers;
    const int order = request.order;
    const int count = static_cast<int>(carriers.size());

    // Carriers ascend, so in every pair the later one is a, the higher.
    for (int ai = 0; ai < count; ++ai) {
        const int a = carriers[ai];
        for (int m = 2; m <= order; ++m)
            collect.Add(m * a, ai, -1, m, 0, false);
        for (int bi = 0; bi < ai; ++bi) {
            const int b = carriers[bi];
            for (int m = 1; m <= order; ++m) {
                for (int n = 1; n <= order; ++n) {
                    collect.Add(m * a + n * b, ai, bi, m, n, true);
                    collect.Add(std::abs(m * a - n * b), ai, bi, m, n, false);
                }
            }
        }
    }
    std::sort(rows.begin(), rows.end(), RowBefore);
    return rows;
}
