/*
 * Turns the list texts into checked values; any text that is not a number raises EConvertError
 * through StrToInt.
 */
#include "calculation_request.h"

#include "base/sysutils/sysutils.h"

#include <utility>

RequestCheck CheckRequest(const std::string& f1Text, const std::string& f2Text)
{
    const bool f1Given = f1Text != "--";
    const bool f2Given = f2Text != "--";
    // Both texts are converted before either check, so an empty second text throws even when the
    // first is "--".
    const int f1 = f1Given ? StrToInt(f1Text) : 0;
    const int f2 = f2Given ? StrToInt(f2Text) : 0;

    if (!f1Given || !f2Given)
        return {RequestOutcome::TooFewFrequencies};
    if (f1 == f2)
        return {RequestOutcome::EqualFrequencies};
    return {RequestOutcome::Calculate, f1, f2};
}

LimitRange ReadLimitRange(const std::string& lowerText, const std::string& upperText)
{
    LimitRange range;
    range.Lower = lowerText == "none" ? 0 : StrToInt(lowerText);
    range.Upper = upperText == "none" ? NoUpperLimit : StrToInt(upperText);
    // Example: lower "1700" and upper "530" give the range 530..1700.
    if (range.Upper < range.Lower)
        std::swap(range.Lower, range.Upper);
    return range;
}

int ReadOrder(const std::string& orderText)
{
    const int order = StrToInt(orderText);
    if (order < 2 || order > MaxOrder)
        throw EConvertError("'" + orderText + "' is not a valid harmonic order");
    return order;
}
