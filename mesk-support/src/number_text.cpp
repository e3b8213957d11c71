/*
 * Turns text into doubles and floats, and floats back into plain decimal text. Parsing first tries
 * the words for infinity and NaN, then checks the whole text against a strict decimal form, and
 * only then converts; text that fails gives nullopt. What the formatter writes for NaN and
 * infinity is among the words the parsers accept.
 */
#include "mesk/support/number_text.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace mesk::number_text {

namespace {

// Accepts "5.", ".5" and "+1e-3" but refuses ".", "1e", spaces and leftover characters. The check
// also keeps strtod and strtof, called later for out-of-range values, from seeing forms they read
// more loosely, such as hexadecimal.
bool valid_decimal(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t int_digits = 0, frac_digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++int_digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++frac_digits;
    }
    if (int_digits + frac_digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exp_digits = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++exp_digits;
        if (exp_digits == 0) return false;
    }
    return i == s.size();
}

std::optional<double> special(std::string_view s) {
    bool neg = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        neg = s.front() == '-';
        s.remove_prefix(1);
    }
    std::string lower;
    for (char c : s) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "inf" || lower == "infinity")
        return neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (lower == "nan") return std::numeric_limits<double>::quiet_NaN();
    return std::nullopt;
}

}  // namespace

std::optional<double> parse_f64(std::string_view text) {
    if (auto sp = special(text)) return sp;
    if (!valid_decimal(text)) return std::nullopt;
    std::string_view body = text;
    // from_chars takes a leading minus but no plus.
    if (!body.empty() && body.front() == '+') body.remove_prefix(1);
    double v = 0;
    auto [p, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
    if (ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: saturate like strtod does.
        return std::strtod(std::string(body).c_str(), nullptr);
    }
    if (ec != std::errc() || p != body.data() + body.size()) return std::nullopt;
    return v;
}

std::optional<float> parse_f32(std::string_view text) {
    if (auto sp = special(text)) return static_cast<float>(*sp);
    if (!valid_decimal(text)) return std::nullopt;
    std::string_view body = text;
    if (!body.empty() && body.front() == '+') body.remove_prefix(1);
    // Read straight into a float: going through a double would round twice and could miss the
    // nearest float.
    float v = 0;
    auto [p, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
    // from_chars leaves v untouched here, so strtof supplies the infinity, zero or tiny value; it
    // needs the terminated copy.
    if (ec == std::errc::result_out_of_range) return std::strtof(std::string(body).c_str(), nullptr);
    if (ec != std::errc() || p != body.data() + body.size()) return std::nullopt;
    return v;
}

std::string format_f32_plain(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // The shortest round-trip digits come in scientific form; spell them out.
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    if (ec != std::errc()) return "0";
    std::string_view sci(buf, static_cast<std::size_t>(end - buf));
    std::string out;
    if (sci.front() == '-') {
        out += '-';
        sci.remove_prefix(1);
    }
    const auto e = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e))
        if (c != '.') digits += c;
    int exponent = 0;
    // from_chars refuses a plus before an integer, so for "e+01" reading starts after the sign.
    std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);
    // The decimal point stands after digit number exponent + 1.
    const int point = exponent + 1;
    // 1.5e-07 has digits 15 and point -6: "0.", six zeros, then 15. 1.25e+01 has point 2 and
    // splits into 12.5; 1e+03 has point 4 and gets three zeros after its one digit.
    if (point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else if (static_cast<std::size_t>(point) >= digits.size()) {
        out += digits;
        out.append(static_cast<std::size_t>(point) - digits.size(), '0');
    } else {
        out += digits.substr(0, static_cast<std::size_t>(point));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(point));
    }
    return out;
}

}  // namespace mesk::number_text
