/*
 * Checks that a TextSource gives the same bytes, lookahead and line numbers from a FILE as from a
 * string in memory. A generated text longer than three blocks of 65536 bytes goes to a temporary
 * file and is read back through peek and next. The other tests run a source to its end first and
 * then ask where a NUL stood, which line ends were met and where the last mark was.
 */
#include "interchange/text_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "support/temp_dir.h"

namespace td::test {
namespace {

using namespace std::string_literals;

// A text several buffers long, with line ends and quotes at and around the buffers' edges.
std::string long_text() {
    std::string text;
    // Stops at 196708 bytes or just above. Row 0 ends in CR LF, rows 1 to 6 in LF alone, and so on
    // in sevens.
    for (int i = 0; text.size() < 3 * 65536 + 100; ++i) {
        text += "row," + std::to_string(i) + ",\"a,b\"";
        text += i % 7 == 0 ? "\r\n" : "\n";
    }
    return text;
}

// Each byte as the source gives it with two bytes of lookahead, and where it stands.
std::string walk(TextSource& source) {
    std::string out;
    while (source.peek() >= 0) {
        out += static_cast<char>(source.peek());
        // A '$' stands for lookahead past the end: on the b of "ab" the step gives "b$$" and the
        // line number.
        out += static_cast<char>(source.peek(1) < 0 ? '$' : source.peek(1));
        out += static_cast<char>(source.peek(2) < 0 ? '$' : source.peek(2));
        out += std::to_string(source.line()) + ";";
        source.next();
    }
    return out;
}

TEST(TextSource, AFileReadABufferAtATimeGivesWhatItsTextGives) {
    TempDir t;
    const std::string text = long_text();
    const std::string path = (t.path / "text").string();
    // Binary mode keeps each CR LF as two bytes, so the offsets in the file equal those in the
    // string.
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);

    TextSource memory(text);
    const std::string expected = walk(memory);
    std::FILE* in = std::fopen(path.c_str(), "rb");
    TextSource file(in);
    EXPECT_EQ(walk(file), expected);
    EXPECT_EQ(file.offset(), text.size());
    EXPECT_EQ(file.line(), 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n')));
    EXPECT_FALSE(file.failed());
    std::fclose(in);
}

TEST(TextSource, ANulByteEndsTheTextAndIsTold) {
    TempDir t;
    std::string text = long_text();
    const size_t at = 65536 + 3;  // in the second buffer
    text[at] = '\0';
    const std::string path = (t.path / "text").string();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
    std::FILE* in = std::fopen(path.c_str(), "rb");
    TextSource file(in);
    while (file.peek() >= 0) file.next();
    // Reading stops on the NUL without stepping over it, so the offset is its own index, 65539.
    EXPECT_EQ(file.offset(), at);
    EXPECT_EQ(file.nul_line(),
              1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n')));
    std::fclose(in);
}

TEST(TextSource, TheFirstLineEndAndTheLastMark) {
    struct Case {
        std::string text;
        bool cr_only;
        int mark_line;  // of the last byte that is not blank
    };
    const Case cases[] = {
        {"a\nb\n", false, 2},    {"a\r\nb\r\n", false, 2}, {"a\rb\r", true, 1},
        {"a\n\n  \n", false, 1}, {"", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextSource source(c.text);
        while (source.peek() >= 0) source.next();
        EXPECT_EQ(source.cr_only(), c.cr_only);
        EXPECT_EQ(source.mark_line(), c.mark_line);
    }
}

}  // namespace
}  // namespace td::test
