#include "site_study.h"

#include "calc/labels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>

namespace {

// Labels are compared as their bytes. With one-digit coefficients, labels of
// the same carriers order by m, then '+' (0x2B) before '-' (0x2D), then n,
// then the sign and k of c; labels of different kinds never meet, as a, b
// and c decide first. So the numbers give the byte order without building
// labels, packed into one key: kHz, a, b + 1, c + 1, m, sign, n, sign, k.
static_assert(MaxOrder <= 7, "the sort key holds each coefficient in three bits");
static_assert(MaxStudyCarriers < 1023, "the sort key holds each carrier's index in ten bits");
static_assert(MaxProductOrder * MaxCarrierKHz < (1 << 20), "the sort key holds the frequency in 20 bits");

std::uint64_t FrequencyKey(const StudyRow& row)
{
    const auto u = [](int value) { return static_cast<std::uint64_t>(value); };
    return u(row.kHz) << 41 | u(row.a) << 31 | u(row.b + 1) << 21 | u(row.c + 1) << 11 | u(row.M()) << 8 |
           u(row.MinusB() ? 1 : 0) << 7 | u(row.N()) << 4 | u(row.MinusC() ? 1 : 0) << 3 | u(row.K());
}

// The order kept: the limits of the request, and odd orders only if asked.
bool OrderKept(int order, int limit, bool oddOnly)
{
    return order <= limit && (!oddOnly || order % 2 == 1);
}

// Calls emit(row) for every product inside the range whose order is kept, in
// no particular order; the row has no channel yet.
template <class Emit> void ForEachProduct(const StudyRequest& request, const StudyControl& control, Emit&& emit)
{
    const std::vector<int>& carriers = request.carriers;
    const int order = request.order;
    const int count = static_cast<int>(carriers.size());
    const int limit2 = request.TwoSignalLimit();
    const int limit3 = request.ThreeSignalLimit();
    const bool odd = request.oddOnly;
    const LimitRange range = request.range;
    const auto add = [&](int kHz, int a, int b, int c, int m, int n, int k, bool minusB, bool minusC) {
        if (range.Contains(kHz))
            emit(StudyRow(kHz, a, b, c, m, n, k, minusB, minusC));
    };
    // Work grows with the square of the carriers, or with the cube for
    // products of three, so progress is told on that scale.
    const double power = request.threeSignal ? 3 : 2;

    // Carriers ascend, so in every pair or triple the later one is the higher.
    for (int ai = 0; ai < count; ++ai) {
        if (control.cancel != nullptr && control.cancel->load(std::memory_order_relaxed))
            throw StudyCancelled();
        if (control.progress)
            control.progress(std::pow(static_cast<double>(ai) / count, power));
        const int a = carriers[ai];
        for (int m = 2; m <= order; ++m)
            if (OrderKept(m, limit2, odd))
                add(m * a, ai, -1, -1, m, 0, 0, false, false);
        for (int bi = 0; bi < ai; ++bi) {
            const int b = carriers[bi];
            for (int m = 1; m <= order; ++m) {
                for (int n = 1; n <= order; ++n) {
                    if (!OrderKept(m + n, limit2, odd))
                        continue;
                    add(m * a + n * b, ai, bi, -1, m, n, 0, false, false);
                    add(std::abs(m * a - n * b), ai, bi, -1, m, n, 0, true, false);
                }
            }
            if (!request.threeSignal)
                continue;
            for (int ci = 0; ci < bi; ++ci) {
                const int c = carriers[ci];
                for (int m = 1; m <= order && m + 2 <= limit3; ++m) {
                    for (int n = 1; n <= order && m + n + 1 <= limit3; ++n) {
                        for (int k = 1; k <= order && m + n + k <= limit3; ++k) {
                            if (odd && (m + n + k) % 2 == 0)
                                continue;
                            add(m * a + n * b + k * c, ai, bi, ci, m, n, k, false, false);
                            add(std::abs(m * a + n * b - k * c), ai, bi, ci, m, n, k, false, true);
                            add(std::abs(m * a - n * b + k * c), ai, bi, ci, m, n, k, true, false);
                            add(std::abs(m * a - n * b - k * c), ai, bi, ci, m, n, k, true, true);
                        }
                    }
                }
            }
        }
    }
}

// Calls emit(row) for every row: each product once without protection, else
// once for each protected channel within its guard band.
template <class Emit> void ForEachRow(const StudyRequest& request, const StudyControl& control, Emit&& emit)
{
    if (!request.HasProtected()) {
        ForEachProduct(request, control, emit);
        return;
    }
    const ChannelFinder finder(request);
    ForEachProduct(request, control, [&](StudyRow row) {
        const auto [first, last] = finder.Near(row.kHz);
        for (int channel = first; channel < last; ++channel) {
            row.channel = channel;
            emit(row);
        }
    });
}

// The highest frequency any product of the request can have.
int HighestProduct(const StudyRequest& request)
{
    const std::vector<int>& carriers = request.carriers;
    long long highest = 0;
    const std::size_t top = carriers.size();
    for (std::size_t k = 0; k < top && k < (request.threeSignal ? 3u : 2u); ++k)
        highest += static_cast<long long>(request.order) * carriers[top - 1 - k];
    return static_cast<int>(std::min<long long>(highest, request.range.Upper));
}

const std::string NoName;

} // namespace

StudyRow::StudyRow(int kHz_, int a_, int b_, int c_, int m, int n, int k, bool minusB, bool minusC)
    : kHz(kHz_), a(static_cast<std::int16_t>(a_)), b(static_cast<std::int16_t>(b_)), c(static_cast<std::int16_t>(c_)),
      mn_(static_cast<std::uint8_t>(m | n << 4)),
      k_(static_cast<std::uint8_t>(k | (minusB ? 0x10 : 0) | (minusC ? 0x20 : 0)))
{
}

const std::string& StudyRequest::CarrierName(int index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < carrierNames.size() ? carrierNames[index] : NoName;
}

const std::string& StudyRequest::ProtectedName(int channel) const
{
    return channel >= 0 && static_cast<std::size_t>(channel) < protectedNames.size() ? protectedNames[channel] : NoName;
}

void AppendStudyLabel(std::string& out, const StudyRow& row)
{
    if (row.IsHarmonic()) {
        out += HarmonicLabel(row.M(), 'a');
        return;
    }
    const std::size_t at = out.size();
    out.resize(at + ProductLabelLength);
    WriteProductLabel(&out[at], row.M(), row.MinusB() ? '-' : '+', row.N());
    if (!row.IsThreeSignal())
        return;
    // The third carrier's term follows the product of the first two.
    out += row.MinusC() ? " - " : " + ";
    out += HarmonicLabel(row.K(), 'c');
}

std::string StudyLabel(const StudyRow& row)
{
    std::string label;
    AppendStudyLabel(label, row);
    return label;
}

std::size_t CountStudyRows(const StudyRequest& request, const StudyControl& control)
{
    std::size_t count = 0;
    ForEachRow(request, control, [&](const StudyRow&) { ++count; });
    return count;
}

std::vector<StudyRow> ComputeStudy(const StudyRequest& request, RowOrder order, const StudyControl& control)
{
    // Counted first, so that the rows take exactly their room and a growing
    // vector never holds half as much again while it moves.
    StudyControl counting = control;
    if (control.progress)
        counting.progress = [&](double done) { control.progress(0.4 * done); };
    const std::size_t count = CountStudyRows(request, counting);
    std::vector<StudyRow> rows;
    rows.reserve(count);
    StudyControl filling = control;
    if (control.progress)
        filling.progress = [&](double done) { control.progress(0.4 + 0.4 * done); };
    ForEachRow(request, filling, [&](const StudyRow& row) { rows.push_back(row); });

    if (order == RowOrder::ByFrequency)
        std::sort(rows.begin(), rows.end(), [](const StudyRow& p, const StudyRow& q) {
            return std::make_tuple(p.channel, FrequencyKey(p)) < std::make_tuple(q.channel, FrequencyKey(q));
        });
    else
        std::sort(rows.begin(), rows.end(), [](const StudyRow& p, const StudyRow& q) {
            return std::make_tuple(p.channel, p.Order(), FrequencyKey(p)) <
                   std::make_tuple(q.channel, q.Order(), FrequencyKey(q));
        });
    if (control.progress)
        control.progress(1);
    return rows;
}

void VisitStudyProducts(const StudyRequest& request, const std::function<void(int, int)>& visit,
                        const StudyControl& control)
{
    ForEachProduct(request, control, [&](const StudyRow& row) { visit(row.kHz, row.Order()); });
}

ChannelFinder::ChannelFinder(const StudyRequest& request) : channels_(request.protectedKHz), guard_(request.guard)
{
    if (channels_.empty())
        return;
    firstFrom_.resize(static_cast<std::size_t>(HighestProduct(request)) + 1);
    std::size_t next = 0;
    for (std::size_t kHz = 0; kHz < firstFrom_.size(); ++kHz) {
        while (next < channels_.size() && static_cast<std::size_t>(channels_[next]) < kHz)
            ++next;
        firstFrom_[kHz] = static_cast<int>(next);
    }
}

std::pair<int, int> ChannelFinder::Near(int kHz) const
{
    if (firstFrom_.empty())
        return {0, 0};
    const int from = std::max(0, kHz - guard_);
    if (static_cast<std::size_t>(from) >= firstFrom_.size())
        return {0, 0};
    const int first = firstFrom_[from];
    int last = first;
    const int count = static_cast<int>(channels_.size());
    while (last < count && channels_[last] <= kHz + guard_)
        ++last;
    return {first, last};
}

Checked ChannelChecked(const StudyRequest& request, int kHz, int* from, int* to)
{
    // A side without a limit is open: nothing there goes unchecked.
    const bool lowerOpen = !request.range.HasLower();
    const bool upperOpen = !request.range.HasUpper();
    const int low = kHz - request.guard;
    const int high = kHz + request.guard;
    const int checkedLow = lowerOpen ? low : std::max(low, request.range.Lower);
    const int checkedHigh = upperOpen ? high : std::min(high, request.range.Upper);
    if (from != nullptr)
        *from = checkedLow;
    if (to != nullptr)
        *to = checkedHigh;
    if (checkedLow > checkedHigh)
        return Checked::None;
    return checkedLow == low && checkedHigh == high ? Checked::All : Checked::Part;
}

void ForEachChannel(const StudyRequest& request, const std::vector<StudyRow>& rows,
                    const std::function<void(const ChannelVerdict&, std::size_t, std::size_t)>& visit)
{
    std::size_t next = 0;
    for (int channel = 0; channel < static_cast<int>(request.protectedKHz.size()); ++channel) {
        ChannelVerdict verdict;
        verdict.channel = channel;
        verdict.kHz = request.protectedKHz[channel];
        verdict.name = &request.ProtectedName(channel);
        verdict.checked = ChannelChecked(request, verdict.kHz, &verdict.checkedFrom, &verdict.checkedTo);
        const std::size_t first = next;
        while (next < rows.size() && rows[next].channel == channel) {
            ++verdict.hitsByOrder[rows[next].Order()];
            ++next;
        }
        verdict.hits = next - first;
        visit(verdict, first, next);
    }
}

std::vector<ChannelVerdict> ChannelVerdicts(const StudyRequest& request, const std::vector<StudyRow>& rows)
{
    std::vector<ChannelVerdict> verdicts;
    verdicts.reserve(request.protectedKHz.size());
    ForEachChannel(request, rows,
                   [&](const ChannelVerdict& verdict, std::size_t, std::size_t) { verdicts.push_back(verdict); });
    return verdicts;
}
