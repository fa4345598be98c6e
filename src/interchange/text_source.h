// The bytes of a text file read as they are needed, a buffer at a time, so that import
// and load never hold a whole file: the readers look at a byte or two ahead, and learn the
// line they are on and whether the file is text at all.
//
//     TextSource text(file);                 // or TextSource text(std::string_view)
//     while (text.peek() >= 0) { ... text.peek(1) ... text.next(); }
//     text.line();                           // the line of the next byte, from 1
//     nlohmann::json::sax_parse(text.begin(), text.end(), &handler);
//
// A NUL byte reads as the end of the text (the JSON parser takes it so); nul_line() then
// tells where it was, so that the readers refuse the file rather than ignore what follows.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <iterator>
#include <string_view>
#include <vector>

namespace td {

class TextSource {
public:
    // Reads the open file from where it stands; the file stays the caller's.
    explicit TextSource(std::FILE* file) : file_(file), buffer_(1 << 16) {}
    // A text already in memory, for tests and the fuzzers.
    explicit TextSource(std::string_view text) : text_(text), in_memory_(true) {}

    // Byte k ahead of the next one (0..255), or -1 past the end or at a NUL byte.
    int peek(size_t k = 0) {
        const int b = byte_at(k);
        if (b == 0) {
            if (nul_line_ == 0) nul_line_ = line_ + lines_in(k);
            return -1;
        }
        return b;
    }
    // The same, a NUL byte as 0.
    int byte_at(size_t k = 0) {
        if (at_ + k >= end_ && !fill(k + 1)) return -1;
        return static_cast<unsigned char>(data()[at_ + k]);
    }
    // Goes past the next byte.
    void next() {
        const int b = peek();
        if (b < 0) return;
        if (b != ' ' && b != '\t' && b != '\r' && b != '\n') mark_line_ = line_;
        if (b == '\n') {
            ++line_;
            if (first_end_ == 0) first_end_ = '\n';
        } else if (b == '\r' && first_end_ == 0) {
            first_end_ = byte_at(1) == '\n' ? '\n' : '\r';
        }
        ++at_;
        ++offset_;
    }
    // Whether the first line ends in a CR alone, as old Macintosh files do.
    bool cr_only() const { return first_end_ == '\r'; }
    // The line of the next byte, from 1; the count of bytes gone past.
    int line() const { return line_; }
    // The line of the last byte gone past that was not a blank or a line end: where the
    // JSON parser's last token was, though it has read on past it.
    int mark_line() const { return mark_line_; }
    size_t offset() const { return offset_; }
    // The line of the first NUL byte met, or 0.
    int nul_line() const { return nul_line_; }
    // Whether reading the file failed (an I/O error rather than its end).
    bool failed() const { return file_ && std::ferror(file_); }

    // The bytes as an input range for the JSON parser.
    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = char;
        using difference_type = std::ptrdiff_t;
        using pointer = const char*;
        using reference = char;
        Iterator() = default;
        explicit Iterator(TextSource* source) : source_(source) {}
        char operator*() const { return static_cast<char>(source_->peek()); }
        Iterator& operator++() {
            source_->next();
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            source_->next();
            return before;
        }
        bool operator==(const Iterator& other) const { return at_end() == other.at_end(); }
        bool operator!=(const Iterator& other) const { return !(*this == other); }

    private:
        bool at_end() const { return !source_ || source_->peek() < 0; }
        TextSource* source_ = nullptr;
    };
    Iterator begin() { return Iterator(this); }
    Iterator end() { return Iterator(); }

private:
    const char* data() const { return in_memory_ ? text_.data() : buffer_.data(); }
    // Makes at least `wanted` bytes from the next one readable, when the file has them.
    bool fill(size_t wanted) {
        if (in_memory_) {
            end_ = text_.size();
            return at_ + wanted <= end_;
        }
        if (!file_) return false;
        // What is left moves to the front, the rest of the buffer is read into.
        std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(at_),
                  buffer_.begin() + static_cast<std::ptrdiff_t>(end_), buffer_.begin());
        end_ -= at_;
        at_ = 0;
        while (end_ < wanted) {
            const size_t n = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
            if (n == 0) return false;
            end_ += n;
        }
        return true;
    }
    int lines_in(size_t k) const {
        int n = 0;
        for (size_t i = 0; i < k; ++i) n += data()[at_ + i] == '\n';
        return n;
    }

    std::FILE* file_ = nullptr;
    std::vector<char> buffer_;
    std::string_view text_;
    bool in_memory_ = false;
    size_t at_ = 0, end_ = 0, offset_ = 0;
    int line_ = 1, mark_line_ = 1;
    int nul_line_ = 0;
    char first_end_ = 0;
};

}  // namespace td
