/*
 * Moves byte offsets through UTF-8 text by character, word and line. Stepping skips continuation
 * bytes, so an offset doesn't stop in the middle of a character. The callers keep the offsets;
 * nothing is stored here.
 */
#include <mesk/ui/text_editing.hpp>

#include <algorithm>
#include <cctype>

namespace mesk::ui::editing {
namespace {

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

enum class Kind { Space, Word, Punct, Newline };
Kind kind_at(std::string_view s, std::size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '\n') return Kind::Newline;
    if (c == ' ' || c == '\t' || c == '\r') return Kind::Space;
    // Bytes from 0x80 up count as word characters, so accented letters don't split a word. The
    // index must be below s.size().
    if (c >= 0x80 || std::isalnum(c) || c == '_') return Kind::Word;
    return Kind::Punct;
}

}  // namespace

std::size_t clamp_index(std::string_view s, std::size_t i) {
    // An offset inside a character moves back to its start: in a two-byte character at 0, offset 1
    // becomes 0.
    i = std::min(i, s.size());
    while (i > 0 && i < s.size() && is_continuation(static_cast<unsigned char>(s[i]))) --i;
    return i;
}

std::size_t next_char(std::string_view s, std::size_t i) {
    if (i >= s.size()) return s.size();
    ++i;
    while (i < s.size() && is_continuation(static_cast<unsigned char>(s[i]))) ++i;
    return i;
}

std::size_t prev_char(std::string_view s, std::size_t i) {
    if (i == 0) return 0;
    i = std::min(i, s.size()) - 1;
    while (i > 0 && is_continuation(static_cast<unsigned char>(s[i]))) --i;
    return i;
}

// Skips what isn't a word first, then the word itself: in "foo, bar", offset 3 leads to 8.
std::size_t next_word(std::string_view s, std::size_t i) {
    i = clamp_index(s, i);
    while (i < s.size() && kind_at(s, i) != Kind::Word) i = next_char(s, i);
    while (i < s.size() && kind_at(s, i) == Kind::Word) i = next_char(s, i);
    return i;
}

// The mirror of next_word: it looks at the character before i, so it stops at the start of a word.
std::size_t prev_word(std::string_view s, std::size_t i) {
    i = clamp_index(s, i);
    while (i > 0 && kind_at(s, prev_char(s, i)) != Kind::Word) i = prev_char(s, i);
    while (i > 0 && kind_at(s, prev_char(s, i)) == Kind::Word) i = prev_char(s, i);
    return i;
}

std::pair<std::size_t, std::size_t> word_at(std::string_view s, std::size_t i) {
    i = clamp_index(s, i);
    if (s.empty()) return {0, 0};
    // At the end of the text there is no character to look at, so the one before it decides:
    // offset 7 in "foo bar" gives {4, 7}.
    std::size_t probe = i < s.size() ? i : prev_char(s, i);
    Kind k = kind_at(s, probe);
    std::size_t b = probe, e = next_char(s, probe);
    // A newline yields an empty range, so a word selection doesn't join two lines.
    if (k == Kind::Newline) return {b, b};
    while (b > 0 && kind_at(s, prev_char(s, b)) == k) b = prev_char(s, b);
    while (e < s.size() && kind_at(s, e) == k) e = next_char(s, e);
    return {b, e};
}

std::size_t line_start(std::string_view s, std::size_t i) {
    // Comparing single bytes is enough here, since '\n' can't occur inside a multi-byte UTF-8
    // character.
    i = std::min(i, s.size());
    while (i > 0 && s[i - 1] != '\n') --i;
    return i;
}

std::size_t line_end(std::string_view s, std::size_t i) {
    i = std::min(i, s.size());
    while (i < s.size() && s[i] != '\n') ++i;
    return i;
}

std::size_t char_count(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += !is_continuation(c);
    return n;
}

// Stops at the limit even if characters remain to be counted, which keeps a column from running
// past a shorter line.
std::size_t advance_chars(std::string_view s, std::size_t from, std::size_t chars, std::size_t limit) {
    std::size_t i = from;
    limit = std::min(limit, s.size());
    while (chars > 0 && i < limit) {
        i = next_char(s, i);
        --chars;
    }
    return std::min(i, limit);
}

}  // namespace mesk::ui::editing
