#pragma once

// Where an output's text goes as it is made: a sink taking pieces of text,
// behind a buffer so that the sink sees pieces of some 64 KiB rather than
// every number on its own.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Takes the next piece of text; false when it could not be written (then no
// more is sent).
using TextSink = std::function<bool(const char* data, std::size_t size)>;

class TextOut {
public:
    explicit TextOut(TextSink sink) : sink_(std::move(sink)) { buffer_.reserve(Chunk + 256); }

    // The buffer itself, for writers that append in place; call Pass after.
    std::string& Buffer() { return buffer_; }
    // Passes the buffer on once it holds a chunk.
    void Pass()
    {
        if (buffer_.size() >= Chunk)
            Flush();
    }
    void Add(std::string_view text)
    {
        buffer_.append(text.data(), text.size());
        Pass();
    }
    void Add(char c)
    {
        buffer_ += c;
        Pass();
    }
    void AddInt(long long value);
    // Passes on what is left; false when any piece could not be written.
    bool Flush()
    {
        if (ok_ && !buffer_.empty())
            ok_ = sink_(buffer_.data(), buffer_.size());
        buffer_.clear();
        return ok_;
    }
    bool ok() const { return ok_; }

private:
    static constexpr std::size_t Chunk = std::size_t{64} * 1024;
    TextSink sink_;
    std::string buffer_;
    bool ok_ = true;
};

// A sink that gathers everything, for tests and small outputs.
inline TextSink AppendTo(std::string& text)
{
    return [&text](const char* data, std::size_t size) {
        text.append(data, size);
        return true;
    };
}

// Digits of a whole number appended to text.
void AppendInt(std::string& text, long long value);
