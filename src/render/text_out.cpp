/*
 * Writes whole numbers as decimal digits with std::to_chars, then lets TextOut pass the buffer on
 * once it holds a chunk.
 */
#include "render/text_out.h"

#include <charconv>

void AppendInt(std::string& text, long long value)
{
    char digits[24];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, end.ptr);
}

void TextOut::AddInt(long long value)
{
    AppendInt(buffer_, value);
    Pass();
}
