#pragma once
// Cursor arithmetic over UTF-8 text shared by the text input and the text
// editor: character, word and line boundaries as byte indices.

#include <cstddef>
#include <string_view>

namespace mesk::ui::editing {

std::size_t next_char(std::string_view s, std::size_t i);
std::size_t prev_char(std::string_view s, std::size_t i);
// Moves to the end of the next word / the start of the previous one,
// skipping whitespace and punctuation between words.
std::size_t next_word(std::string_view s, std::size_t i);
std::size_t prev_word(std::string_view s, std::size_t i);
// The word (or run of spaces) around index i, as [begin, end).
std::pair<std::size_t, std::size_t> word_at(std::string_view s, std::size_t i);
std::size_t line_start(std::string_view s, std::size_t i);
std::size_t line_end(std::string_view s, std::size_t i);
// Clamps i into s and back onto a character boundary.
std::size_t clamp_index(std::string_view s, std::size_t i);
std::size_t char_count(std::string_view s);
// Byte index after `chars` characters from `from`, stopping at `limit`.
std::size_t advance_chars(std::string_view s, std::size_t from, std::size_t chars, std::size_t limit);

}  // namespace mesk::ui::editing
