#pragma once

// How the user's five list selections become a calculation: the two carrier
// texts, the order text and the two limit texts. Works on texts only.

#include <string>

constexpr int MaxOrder = 7;           // highest harmonic order; sizes every table
constexpr int NoUpperLimit = 1000000; // kHz; the upper limit "none"

// The frequency range in kHz, Lower <= Upper once formed. Lower 0 means no
// lower limit and Upper NoUpperLimit no upper limit.
struct LimitRange {
    int Lower = 0;
    int Upper = NoUpperLimit;

    // Both bounds belong to the range. Every filter uses this one test.
    bool Contains(int kHz) const { return Lower <= kHz && kHz <= Upper; }
    bool HasLower() const { return Lower != 0; }
    bool HasUpper() const { return Upper != NoUpperLimit; }
};

enum class RequestOutcome { TooFewFrequencies, EqualFrequencies, Calculate };

struct RequestCheck {
    RequestOutcome outcome = RequestOutcome::TooFewFrequencies;
    int f1 = 0; // kHz as selected in F1; set only for Calculate
    int f2 = 0; // kHz as selected in F2; set only for Calculate
};

// "--" means not given; any other text is read with StrToInt, so a list with
// no selection (empty text) raises EConvertError.
[[nodiscard]] RequestCheck CheckRequest(const std::string& f1Text, const std::string& f2Text);

// "none" gives 0 and NoUpperLimit; limits given in reverse are exchanged.
[[nodiscard]] LimitRange ReadLimitRange(const std::string& lowerText, const std::string& upperText);

// The decimal value of the order text. A value outside 2..MaxOrder cannot come
// from the order list; it raises EConvertError rather than overrun the tables.
[[nodiscard]] int ReadOrder(const std::string& orderText);
