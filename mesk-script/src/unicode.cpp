/*
 * Answers questions about characters through ICU and cuts UTF-8 text by them. The splitting and
 * removing loops step from one code point to the next with decode_at, whose length of at least 1
 * keeps them moving even on broken bytes.
 */
#include "unicode.hpp"

#include <mesk/support/text.hpp>

#include <unicode/uchar.h>

namespace mesk::script::detail {

Decoded decode_at(std::string_view s, std::size_t i) {
    const text::Utf8Sequence d = text::decode_utf8(s, i);
    if (d.length == 0) return {0xFFFD, 1};
    return {d.code_point, d.length};
}

bool is_white_space(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE) != 0;
}

bool is_name_char(char32_t c) {
    // ICU does not count the underscore as alphabetic, so it needs its own test.
    if (c == U'_') return true;
    const auto cp = static_cast<UChar32>(c);
    if (u_hasBinaryProperty(cp, UCHAR_ALPHABETIC)) return true;
    const auto type = u_charType(cp);
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

std::vector<std::string_view> split_white_space(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    // npos means that no piece is open; otherwise this is where the open piece began.
    std::size_t start = std::string_view::npos;
    while (i < s.size()) {
        const auto d = decode_at(s, i);
        if (is_white_space(d.cp)) {
            if (start != std::string_view::npos) out.push_back(s.substr(start, i - start));
            start = std::string_view::npos;
        } else if (start == std::string_view::npos) {
            start = i;
        }
        i += d.len;
    }
    if (start != std::string_view::npos) out.push_back(s.substr(start));
    return out;
}

std::string remove_white_space(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto d = decode_at(s, i);
        // Copies the source bytes, so an invalid byte stays as it was and does not become U+FFFD.
        if (!is_white_space(d.cp)) out.append(s.substr(i, d.len));
        i += d.len;
    }
    return out;
}

}  // namespace mesk::script::detail
