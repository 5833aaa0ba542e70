#pragma once

// Site files (.tavrix): a study's request as JSON, so that a study can be
// saved and reopened elsewhere, by tavrix-cli or a window.
//
//   {"carriers": [{"kHz": 1010, "name": "WINS"}, ...], "protected": [...],
//    "guard": 10, "order": 7, "max_order": 3, "odd_only": false,
//    "three_signal": true, "lower": 530, "upper": 1700}
//
// Every key but carriers may be left out; null is "none" for max_order,
// lower and upper, and "not given" for the others. A carrier or protected
// channel is {"kHz": N, "name": "..."} (name null or left out when unnamed)
// or a bare number.

#include "render/text_out.h"
#include "study/site_study.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

struct SiteStation {
    int kHz = 0;
    std::string name; // "" when unnamed
};

struct SiteFile {
    std::vector<SiteStation> carriers; // at least two
    std::vector<SiteStation> protectedChannels;
    std::optional<int> guard;
    std::optional<int> order;
    std::optional<int> maxOrder; // NoMaxOrder for null
    std::optional<bool> oddOnly;
    std::optional<bool> threeSignal;
    std::optional<int> lower; // 0 for null, as the limit "none"
    std::optional<int> upper; // NoUpperLimit for null
};

// What is wrong with a site file, in one line, e.g. "carriers[2].kHz: 40000
// is out of range (1 to 30000)".
class SiteFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the text of a site file. Throws SiteFileError.
SiteFile ParseSiteFile(const std::string& text);

// Reads a site file from disk (at most 16 MiB). Throws SiteFileError, whose
// message starts with the path.
SiteFile ReadSiteFile(const std::string& path);

// The request as a site file, ending with a line break.
void WriteSiteFile(const StudyRequest& request, TextOut& out);
