#pragma once

// The items of a frequency list, as tavrix-cli's --carriers and --protect
// read them and a window's table cell may: KHZ, KHZ=NAME, or FROM-TO/STEP
// for every STEP kHz from FROM to TO, both included.

#include <stdexcept>
#include <string>

// What is wrong with one item, e.g. "'12x' is not a number or FROM-TO/STEP";
// the caller says where the item came from and what is allowed.
class ListItemError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "'text'", with control characters shown escaped so that a message stays one line.
std::string QuotedText(const std::string& text);

// A station's name: 1 to 40 letters, digits and . _ - / + ( ).
bool IsStationName(const std::string& name);
constexpr const char* StationNameAllowed = "1 to 40 letters, digits and . _ - / + ( )";

// Reads one item with every value from low to high kHz; calls add(kHz, name)
// for each value, name "" where none. Throws ListItemError.
template <class Add> void ReadListItem(const std::string& item, int low, int high, const Add& add);

// The strict StrToInt, without throwing: "12a", " 12" and "+12" are refused.
bool ParseWhole(const std::string& text, int& value);

template <class Add> void ReadListItem(const std::string& item, int low, int high, const Add& add)
{
    const auto bad = [&](const std::string& problem) { return ListItemError(QuotedText(item) + problem); };
    const auto inRange = [&](int kHz) { return kHz >= low && kHz <= high; };

    const std::size_t equals = item.find('=');
    const std::string value = item.substr(0, equals);
    const std::string name = equals == std::string::npos ? std::string() : item.substr(equals + 1);
    if (equals != std::string::npos && !IsStationName(name))
        throw bad(" has a name that is not " + std::string(StationNameAllowed));

    const std::size_t dash = value.find('-');
    int from = 0;
    if (dash == std::string::npos) {
        if (!ParseWhole(value, from))
            throw bad(" is not a number or FROM-TO/STEP");
        if (!inRange(from))
            throw bad(" is out of range");
        add(from, name);
        return;
    }
    const std::size_t slash = value.find('/', dash);
    int to = 0;
    int step = 0;
    if (slash == std::string::npos || !ParseWhole(value.substr(0, dash), from) ||
        !ParseWhole(value.substr(dash + 1, slash - dash - 1), to) || !ParseWhole(value.substr(slash + 1), step))
        throw bad(" is not a number or FROM-TO/STEP");
    if (!name.empty())
        throw bad(" names a range; only a single value can carry a name");
    if (!inRange(from) || !inRange(to))
        throw bad(" is out of range");
    if (from > to)
        throw bad(" runs downwards (FROM > TO)");
    if (step < 1)
        throw bad(" has a step below 1");
    // In 64 bits: TO + STEP may pass the largest int.
    for (long long kHz = from; kHz <= to; kHz += step)
        add(static_cast<int>(kHz), name);
}
