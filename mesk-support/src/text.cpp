/*
 * Decodes, repairs, trims and changes the case of UTF-8 text. Validation, conversion and trimming
 * all walk the string through decode_utf8, whose length of 0 marks a malformed sequence, and each
 * caller decides what that means: fail, substitute U+FFFD or stop. Case mapping and character
 * properties come from ICU.
 */
#include "mesk/support/text.hpp"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

namespace mesk::text {

namespace {
std::pair<char32_t, std::size_t> decode(std::string_view s, std::size_t i) {
    const Utf8Sequence d = decode_utf8(s, i);
    return {d.code_point, d.length};
}
}  // namespace

// The caller must keep i below s.size(), since the first byte is read unchecked. The lead byte
// fixes the length and its payload bits, and each continuation byte adds six more: E2 82 AC gives
// 0x2, then 0x82, then 0x20AC.
Utf8Sequence decode_utf8(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return {b0, 1};
    std::size_t len = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) { len = 2; cp = b0 & 0x1F; min = 0x80; }
    else if ((b0 & 0xF0) == 0xE0) { len = 3; cp = b0 & 0x0F; min = 0x800; }
    else if ((b0 & 0xF8) == 0xF0) { len = 4; cp = b0 & 0x07; min = 0x10000; }
    else return {0, 0};
    if (i + len > s.size()) return {0, 0};
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return {0, 0};
        cp = (cp << 6) | (b & 0x3F);
    }
    // The minimum rejects overlong forms: C0 80 has the right shape but decodes to 0, below the
    // 0x80 that two bytes must reach.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 0};
    return {cp, len};
}

bool is_valid_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        auto [cp, len] = decode(s, i);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

void append_utf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string from_utf8_lossy(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        auto [cp, len] = decode(s, i);
        if (len == 0) {
            append_utf8(out, 0xFFFD);
            // Skipping a single byte lets decoding resume at the next valid sequence. A cut-off E2
            // 82 at the end therefore becomes two U+FFFD, one per byte.
            i += 1;
        } else {
            out.append(s.substr(i, len));
            i += len;
        }
    }
    return out;
}

std::string from_utf8_lossy(std::span<const std::uint8_t> bytes) {
    return from_utf8_lossy(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::u32string to_utf32(std::string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        auto [cp, len] = decode(s, i);
        if (len == 0) {
            out += U'\uFFFD';
            i += 1;
        } else {
            out += cp;
            i += len;
        }
    }
    return out;
}

std::string from_utf32(std::u32string_view s) {
    std::string out;
    for (char32_t cp : s) append_utf8(out, cp);
    return out;
}

// Counts code points, not bytes or visible characters; a malformed byte counts as one.
std::size_t char_count(std::string_view s) { return to_utf32(s).size(); }

bool is_alphanumeric(char32_t cp) {
    const auto c = static_cast<UChar32>(cp);
    // The numeric type admits characters that are not alphabetic, such as ½, besides the decimal
    // digits.
    return u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

std::string_view trim(std::string_view s) {
    std::size_t b = 0;
    while (b < s.size()) {
        auto [cp, len] = decode(s, b);
        if (len == 0 || !u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_WHITE_SPACE)) break;
        b += len;
    }
    std::size_t e = s.size();
    while (e > b) {
        // Backs up over continuation bytes to the lead byte of the last character, never before
        // the part already trimmed from the front.
        std::size_t start = e - 1;
        while (start > b && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        auto [cp, len] = decode(s, start);
        // The sequence must end exactly at e. After E3 80 80 (a wide space) a stray 80 makes the
        // decoded length 3 where 4 bytes remain, so trimming stops and the malformed bytes are
        // kept.
        if (len == 0 || start + len != e || !u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_WHITE_SPACE)) break;
        e = start;
    }
    return s.substr(b, e - b);
}

std::string to_lower(std::string_view s) {
    std::string out;
    // ICU maps by the default locale here, and the result can differ from the input in byte
    // length.
    icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size()))).toLower().toUTF8String(out);
    return out;
}

std::string to_upper(std::string_view s) {
    std::string out;
    icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size()))).toUpper().toUTF8String(out);
    return out;
}

// Bytes of multi-byte characters lie outside A to Z, so UTF-8 text stays valid and its length is
// unchanged.
std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace mesk::text
