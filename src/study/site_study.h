#pragma once

// A site study: every harmonic of many carriers, every sum and difference of
// one harmonic of each of two carriers and, when asked, the products of three
// carriers, inside the frequency range, and, where channels are protected,
// each product within the guard band of one.

#include "calc/calculation_request.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

constexpr int MaxStudyCarriers = 1000;
constexpr int MinCarrierKHz = 1;
constexpr int MaxCarrierKHz = 30000;
constexpr int MaxProtectedKHz = 999999;
constexpr int MaxGuardKHz = 1000;
constexpr int NoMaxOrder = 0;
// The order of a product is the sum of its coefficients: at most three
// carriers, each at most MaxOrder.
constexpr int MaxProductOrder = 3 * MaxOrder;
// Without --max-order, three-signal products stop at this order.
constexpr int DefaultThreeSignalOrder = 3;

struct StudyRequest {
    std::vector<int> carriers;     // kHz, ascending, all different, at least two
    std::vector<int> protectedKHz; // kHz, ascending, all different; empty: nothing protected
    int order = 3;                 // highest coefficient, 2..MaxOrder
    LimitRange range;
    int guard = 0;             // kHz either side of a protected channel
    int maxOrder = NoMaxOrder; // highest product order, 2..MaxProductOrder, or NoMaxOrder
    bool oddOnly = false;      // only products of odd order
    bool threeSignal = false;  // also the products of three carriers
    // Parallel to carriers and protectedKHz, "" where unnamed; either may be
    // empty when nothing is named.
    std::vector<std::string> carrierNames;
    std::vector<std::string> protectedNames;

    bool HasProtected() const { return !protectedKHz.empty(); }
    const std::string& CarrierName(int index) const;
    const std::string& ProtectedName(int channel) const;
    // The highest order kept for products of two and of three carriers.
    int TwoSignalLimit() const { return maxOrder == NoMaxOrder ? 2 * MaxOrder : maxOrder; }
    int ThreeSignalLimit() const { return maxOrder == NoMaxOrder ? DefaultThreeSignalOrder : maxOrder; }
};

// One listed product; with protected channels, one product near one of them.
// Carriers are named by their place in StudyRequest::carriers, a the highest,
// then b, then c. A harmonic is m*a; a product of two m*a + n*b or
// |m*a - n*b|; of three |m*a ± n*b ± k*c|. 16 bytes: a study may hold tens of
// millions.
class StudyRow {
public:
    static constexpr int NoChannel = -1;
    static constexpr int NoCarrier = -1;

    int kHz = 0;
    int channel = NoChannel; // index into StudyRequest::protectedKHz
    std::int16_t a = 0;
    std::int16_t b = NoCarrier;
    std::int16_t c = NoCarrier;

    StudyRow() = default;
    StudyRow(int kHz, int a, int b, int c, int m, int n, int k, bool minusB, bool minusC);

    int M() const { return mn_ & 0x0f; }
    int N() const { return mn_ >> 4; }
    int K() const { return k_ & 0x0f; }
    bool MinusB() const { return (k_ & 0x10) != 0; }
    bool MinusC() const { return (k_ & 0x20) != 0; }
    int Order() const { return M() + N() + K(); }

    bool IsHarmonic() const { return b < 0; }
    bool IsThreeSignal() const { return c >= 0; }
    bool HasProtected() const { return channel != NoChannel; }

private:
    std::uint8_t mn_ = 0; // m in the low four bits, n in the high
    std::uint8_t k_ = 0;  // k in the low four bits, then the two signs
};
static_assert(sizeof(StudyRow) == 16, "rows are counted against the memory budget at 16 bytes");

// As in the tables: "2a" for a harmonic, "2a + 1b" or "2a - 1b" for a product
// of two, "1a + 1b - 1c" for one of three.
[[nodiscard]] std::string StudyLabel(const StudyRow& row);
// The same text appended to out, without building a string.
void AppendStudyLabel(std::string& out, const StudyRow& row);

// The rows' order. ByFrequency: protected channel, frequency, a, b (none
// first), c (none first), then the label's bytes. ByOrder: protected channel,
// then the product's order, then as ByFrequency; how a report ranks the hits
// on one channel.
enum class RowOrder { ByFrequency, ByOrder };

// Thrown by ComputeStudy when the cancel flag is set.
class StudyCancelled : public std::runtime_error {
public:
    StudyCancelled() : std::runtime_error("study cancelled") {}
};

// For a study run off a window's thread: progress from 0 to 1 now and then,
// and a flag that stops it.
struct StudyControl {
    std::function<void(double)> progress;
    const std::atomic<bool>* cancel = nullptr;
};

// Every row. Counts the rows first and holds exactly that many, 16 bytes each.
[[nodiscard]] std::vector<StudyRow> ComputeStudy(const StudyRequest& request, RowOrder order = RowOrder::ByFrequency,
                                                 const StudyControl& control = {});

// How many rows ComputeStudy gives, without holding them.
[[nodiscard]] std::size_t CountStudyRows(const StudyRequest& request, const StudyControl& control = {});

// Every product of the study inside the range, as kHz and order, unordered
// and with protection ignored; for a picture made by counting.
void VisitStudyProducts(const StudyRequest& request, const std::function<void(int kHz, int order)>& visit,
                        const StudyControl& control = {});

// The protected channels near a frequency, found by table rather than by
// search: the indices [first, last) of those within the guard band.
class ChannelFinder {
public:
    explicit ChannelFinder(const StudyRequest& request);
    std::pair<int, int> Near(int kHz) const;

private:
    const std::vector<int>& channels_;
    int guard_;
    std::vector<int> firstFrom_; // by kHz: the first channel at or above it
};

// How much of a channel's guard band [p - guard, p + guard] lies inside the
// frequency range: a hit outside the range is not looked for.
enum class Checked { All, Part, None };

struct ChannelVerdict {
    int channel = 0; // index into StudyRequest::protectedKHz
    int kHz = 0;
    const std::string* name = nullptr; // "" when unnamed
    Checked checked = Checked::All;
    int checkedFrom = 0; // kHz, the part of the guard band checked (Part and All)
    int checkedTo = 0;
    std::size_t hits = 0;
    std::array<std::uint32_t, MaxProductOrder + 1> hitsByOrder{}; // by order
};

Checked ChannelChecked(const StudyRequest& request, int kHz, int* from = nullptr, int* to = nullptr);

// Calls visit(verdict, first, last) for every protected channel in ascending
// order, with [first, last) its rows; rows as ComputeStudy gives them, in
// either order.
void ForEachChannel(const StudyRequest& request, const std::vector<StudyRow>& rows,
                    const std::function<void(const ChannelVerdict&, std::size_t first, std::size_t last)>& visit);

// The verdict of every protected channel at once, for a window's table.
[[nodiscard]] std::vector<ChannelVerdict> ChannelVerdicts(const StudyRequest& request,
                                                          const std::vector<StudyRow>& rows);
