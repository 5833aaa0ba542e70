#pragma once

// Sites that the study window's tests and benchmarks share.

#include "study_window/study_engine.h"

// Every channel of the band as a carrier and as a protected channel, order 7,
// with products of three stations: a study that takes a while.
inline Site WholeBand()
{
    Site site;
    for (int kHz = 530; kHz <= 1700; kHz += 10) {
        site.carriers.push_back({kHz, ""});
        site.protectedChannels.push_back({kHz, ""});
    }
    site.order = 7;
    site.threeSignal = true;
    return site;
}
