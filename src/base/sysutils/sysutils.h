#pragma once

// The run-time basics every layer shares: the base exception of the toolkit,
// the conversion error and the strict decimal conversions.

#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(std::string message);
    const std::string& Message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// Raised by StrToInt for any text that is not a decimal integer.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// Plain decimal digits, "-" only for negatives.
std::string IntToStr(int value);

// Reads an optional "-" followed by decimal digits within the signed 32-bit
// range. Anything else, the empty text included, raises EConvertError with
// "'<text>' is not a valid integer value".
int StrToInt(const std::string& text);
