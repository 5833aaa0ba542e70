#pragma once

// A site study: every harmonic of many carriers and every sum and difference
// of one harmonic of each of two carriers, inside the frequency range, and,
// where channels are protected, each product within the guard band of one.

#include "calc/calculation_request.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int MaxStudyCarriers = 1000;

struct StudyRequest {
    std::vector<int> carriers;     // kHz, ascending, all different, at least two
    std::vector<int> protectedKHz; // kHz, ascending, all different; empty: nothing protected
    int order = 3;                 // 2..MaxOrder
    LimitRange range;
    int guard = 0; // kHz either side of a protected channel

    bool HasProtected() const { return !protectedKHz.empty(); }
};

// One listed product; with protected channels, one product near one of them.
// Carriers are named by their place in StudyRequest::carriers, a the higher
// of a pair, b the lower. 16 bytes, as a study of the whole band has 80,000.
struct StudyRow {
    int kHz = 0;
    int protectedKHz = NoProtected;
    std::int16_t a = 0;  // index of the carrier a
    std::int16_t b = -1; // index of the carrier b; -1 for a harmonic of a
    std::int8_t m = 0;   // harmonic of a
    std::int8_t n = 0;   // harmonic of b; 0 for a harmonic
    bool sum = false;    // m*a + n*b; else |m*a - n*b| (or a harmonic)

    static constexpr int NoProtected = -1;

    bool IsHarmonic() const { return b < 0; }
    bool HasProtected() const { return protectedKHz != NoProtected; }
    int Offset() const { return kHz - protectedKHz; } // kHz; only with a protected channel
};

// As in the tables: "2a" for a harmonic, "2a + 1b" or "2a - 1b" for a product.
std::string StudyLabel(const StudyRow& row);

// Every row, ordered by protected channel, frequency, a, b (a harmonic before
// the pairs of its carrier), then label by its bytes.
std::vector<StudyRow> ComputeStudy(const StudyRequest& request);
