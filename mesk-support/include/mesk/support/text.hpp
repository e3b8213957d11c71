#pragma once
// UTF-8 and Unicode helpers.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace mesk::text {

// One UTF-8 sequence: its code point and its length in bytes. The length is
// 0 where the bytes are no valid sequence (overlong, surrogate, beyond
// U+10FFFF, cut short); callers then skip one byte.
struct Utf8Sequence {
    char32_t code_point = 0;
    std::size_t length = 0;
};
// The sequence that starts at s[i] (i < s.size()).
Utf8Sequence decode_utf8(std::string_view s, std::size_t i);

bool is_valid_utf8(std::string_view s);
// Decodes bytes as UTF-8, replacing each invalid sequence with U+FFFD.
std::string from_utf8_lossy(std::span<const std::uint8_t> bytes);
std::string from_utf8_lossy(std::string_view bytes);
// Removes leading and trailing Unicode White_Space characters.
std::string_view trim(std::string_view s);
std::string to_lower(std::string_view s);
std::string to_upper(std::string_view s);
// ASCII-only lower case (file extensions, keys).
std::string ascii_lower(std::string_view s);
// A Unicode letter (Alphabetic) or a numeric character (any Numeric_Type).
bool is_alphanumeric(char32_t cp);
// Number of Unicode scalar values in valid UTF-8 text.
std::size_t char_count(std::string_view s);
// Appends the UTF-8 form of a code point (invalid ones become U+FFFD).
void append_utf8(std::string& out, char32_t cp);
// Decodes valid or invalid UTF-8 into code points (invalid bytes become U+FFFD).
std::u32string to_utf32(std::string_view s);
std::string from_utf32(std::u32string_view s);

}  // namespace mesk::text
