/*
 * Holds the toolkit's exception and its message, and converts between int and decimal text;
 * StrToInt checks every character and the range itself.
 */
#include "sysutils.h"

#include <cstdint>
#include <limits>
#include <utility>

Exception::Exception(std::string message) : message_(std::move(message)) {}

std::string IntToStr(int value)
{
    return std::to_string(value);
}

int StrToInt(const std::string& text)
{
    const auto fail = [&text]() { return EConvertError("'" + text + "' is not a valid integer value"); };

    std::size_t pos = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        pos = 1;
    if (pos == text.size())
        throw fail();

    // Accumulate in 64 bits; more than ten digits can never fit, so stop early.
    std::int64_t magnitude = 0;
    // For negatives the limit is 2147483648, so "-2147483648" passes and is negated to INT_MIN,
    // while "2147483648" exceeds 2147483647 and throws.
    const std::int64_t limit =
        negative ? -static_cast<std::int64_t>(std::numeric_limits<int>::min()) : std::numeric_limits<int>::max();
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c < '0' || c > '9')
            throw fail();
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit)
            throw fail();
    }
    return static_cast<int>(negative ? -magnitude : magnitude);
}
