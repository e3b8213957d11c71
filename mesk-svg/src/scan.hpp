#pragma once
// A small cursor over attribute text shared by the path, transform and colour
// readers: white space and comma separators, numbers in SVG's grammar.

#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace mesk::svg::detail {

// Numbers beyond this size are no drawing's coordinates: a file that holds
// one is refused rather than drawn (float rounding, endless stamping).
inline constexpr double kMaxNumber = 1e9;

struct Scanner {
    std::string_view s;
    std::size_t i = 0;
    bool out_of_range = false;  // a number was written but lies beyond kMaxNumber

    bool done() const { return i >= s.size(); }
    char peek() const { return done() ? '\0' : s[i]; }
    static bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
    void skip_space() {
        while (!done() && is_space(s[i])) ++i;
    }
    // White space with at most one comma.
    void skip_separator() {
        skip_space();
        if (peek() == ',') {
            ++i;
            skip_space();
        }
    }

    // A number: sign, digits, fraction, exponent. Nothing (cursor unmoved) when
    // none starts here.
    std::optional<float> number() {
        skip_space();
        const std::size_t start = i;
        std::size_t j = i;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        bool digits = false;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j, digits = true;
        if (j < s.size() && s[j] == '.') {
            ++j;
            while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j, digits = true;
        }
        if (!digits) return std::nullopt;
        if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
            std::size_t k = j + 1;
            if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
            if (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) {
                while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) ++k;
                j = k;
            }
        }
        std::size_t from = start;
        if (s[from] == '+') ++from;
        double v = 0.0;
        const auto res = std::from_chars(s.data() + from, s.data() + j, v);
        if (res.ec == std::errc::result_out_of_range) {
            // Tiny values (a negative exponent, or a fraction below one) are
            // zero; huge ones are refused.
            const std::string_view text = s.substr(from, j - from);
            const auto e = text.find_first_of("eE");
            const bool tiny = e != std::string_view::npos
                                  ? e + 1 < text.size() && text[e + 1] == '-'
                                  : text.starts_with('.') || text.starts_with('0') || text.starts_with("-0") ||
                                        text.starts_with("-.");
            v = tiny ? 0.0 : HUGE_VAL;
        } else if (res.ec != std::errc{}) {
            return std::nullopt;
        }
        if (!(std::fabs(v) <= kMaxNumber)) {
            out_of_range = true;
            return std::nullopt;
        }
        i = j;
        return static_cast<float>(v);
    }

    // An arc flag: a single 0 or 1, which may run straight into what follows.
    std::optional<bool> flag() {
        skip_space();
        if (peek() == '0' || peek() == '1') return s[i++] == '1';
        return std::nullopt;
    }
};

}  // namespace mesk::svg::detail
