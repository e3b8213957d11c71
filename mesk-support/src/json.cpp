/*
 * Reads and writes JSON directly between text and values, without building a tree. Reader moves
 * one position through the text; callers peek at the next byte, then read a value or step through
 * a container, and enter and leave keep the nesting depth. Failures come back as Error values with
 * a line and column, or marked pending until read_record_erased fills in the position. That
 * function reads objects and arrays into untyped records through a table of callbacks. Writer
 * appends to a string and tracks open containers on a stack to place commas and indents. Number
 * formatting is shared by Writer and the error messages.
 */
#include "mesk/support/json.hpp"
#include "mesk/support/text.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstring>

namespace mesk::json {

std::string error_message(const Error& e) {
    // Lines count from 1, so 0 means that no position was given.
    if (e.line == 0) return e.message;
    return fmt::format("{} at line {} column {}", e.message, e.line, e.column);
}

// ---------------------------------------------------------------------------
// Number texts

namespace {

// A decimal number taken apart: the point stands after the first digit, so 12.5 is the digits 125
// with exp 1.
struct Digits {
    char d[40];
    int n = 0;     // significant digits
    int exp = 0;   // decimal exponent of the first digit
    bool neg = false;
};

// Without a precision, to_chars gives the fewest digits that read back as the same F, so the float
// 0.1f yields just 1 and not its longer double expansion. The value must be finite: whatever
// precedes the e, save the point, is stored as a digit.
template <class F>
Digits shortest_digits(F v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    Digits out;
    const char* p = buf;
    if (*p == '-') {
        out.neg = true;
        ++p;
    }
    for (; p < res.ptr && *p != 'e'; ++p)
        if (*p != '.') out.d[out.n++] = *p;
    if (p < res.ptr) {
        ++p;
        int sign = 1;
        if (*p == '-' || *p == '+') sign = (*p++ == '-') ? -1 : 1;
        int e = 0;
        // The exponent is read by hand because to_chars pads it, as in 1e+05.
        for (; p < res.ptr; ++p) e = e * 10 + (*p - '0');
        out.exp = sign * e;
    }
    return out;
}

// Lays out shortest digits by the position P of the decimal point.
void layout(std::string& out, const Digits& dg, int max_p, int min_zero_p, bool plus_exponent = false) {
    if (dg.neg) out += '-';
    // The count of digits before the point; zero or less means leading zeros after it. 12.5 gives
    // 2 and 0.005 gives -2.
    const int p = dg.exp + 1;
    const std::string_view digits(dg.d, static_cast<std::size_t>(dg.n));
    // Whole numbers: digits 15 with p 4 give 1500.0. The trailing .0 makes the text read back as
    // floating point, not as an integer.
    if (dg.n <= p && p <= max_p) {
        out += digits;
        out.append(static_cast<std::size_t>(p - dg.n), '0');
        out += ".0";
    } else if (p >= 1 && p <= max_p) {
        // The point falls inside the digits: 125 with p 2 gives 12.5.
        out += digits.substr(0, static_cast<std::size_t>(p));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(p));
    } else if (p >= min_zero_p && p <= 0) {
        // Small values: digit 5 with p -2 gives 0. then 00 then 5, so 0.005.
        out += "0.";
        out.append(static_cast<std::size_t>(-p), '0');
        out += digits;
    } else {
        // Too large or too small for plain notation: one digit, the rest after a point, then the
        // exponent, as in 1.5e20. A lone digit gets no point.
        out += digits[0];
        if (dg.n > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'e';
        if (plus_exponent && p - 1 >= 0) out += '+';
        char buf[16];
        auto r = std::to_chars(buf, buf + sizeof buf, p - 1);
        out.append(buf, r.ptr);
    }
}

}  // namespace

void append_f32(std::string& out, float v) { layout(out, shortest_digits(v), 13, -5); }

// The same text except that exponents from zero up carry a plus: 1e+13.
void append_f32_signed_exponent(std::string& out, float v) { layout(out, shortest_digits(v), 13, -5, true); }

std::string format_f32(float v) {
    std::string s;
    append_f32(s, v);
    return s;
}

std::string format_f64(double v) {
    std::string s;
    // Handled first, as layout can only place digits.
    if (!std::isfinite(v)) return std::isnan(v) ? "NaN" : (v < 0 ? "-inf" : "inf");
    // Doubles stay plain up to p 16, so 1e15 is written out and 1e16 is not; below, 0.00001 is
    // plain and 1e-6 is not.
    layout(s, shortest_digits(v), 16, -4);
    return s;
}

std::string describe_number(const Number& n) {
    switch (n.kind) {
        case Number::Kind::U64: return fmt::format("integer `{}`", n.u);
        case Number::Kind::I64: return fmt::format("integer `{}`", n.i);
        case Number::Kind::F64: return fmt::format("floating point `{}`", format_f64(n.f));
    }
    return {};
}

// Gives `a` for one name, `a` or `b` for two, and one of `a`, `b`, `c` from three on.
std::string expected_names(std::span<const std::string_view> names) {
    if (names.empty()) return "there are no variants";
    if (names.size() == 1) return fmt::format("`{}`", names[0]);
    if (names.size() == 2) return fmt::format("`{}` or `{}`", names[0], names[1]);
    std::string s = "one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) s += ", ";
        s += '`';
        s += names[i];
        s += '`';
    }
    return s;
}

// Sets just the message; the callers below give it a position through error_here.
Error unknown_variant(std::string_view found, std::span<const std::string_view> names) {
    return Error{fmt::format("unknown variant `{}`, expected {}", found, expected_names(names))};
}

namespace detail {
std::string length_text(std::string_view expecting, std::size_t count) {
    return fmt::format("{} with {} element{}", expecting, count, count == 1 ? "" : "s");
}
// Built without access to the text, so the position is left pending for Reader::fix.
Error invalid_length(std::size_t n, std::string_view expecting) {
    return Reader::pending(fmt::format("invalid length {}, expected {}", n, expecting));
}
}  // namespace detail

namespace {

// How a found string is shown in a type error: quoted, with quotes,
// backslashes and control characters escaped.
std::string describe_string(std::string_view s) {
    std::string out = "string \"";
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case 0: out += "\\0"; break;
            default:
                if (c < 0x20 || c == 0x7f) out += fmt::format("\\u{{{:x}}}", c);
                else out += static_cast<char>(c);
        }
    }
    out += '"';
    return out;
}

// Length of the valid UTF-8 sequence starting at s[i] (a byte >= 0x80), or 0.
std::size_t utf8_sequence(std::string_view s, std::size_t i) { return text::decode_utf8(s, i).length; }

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Takes an int so that the -1 for the end of the text is simply not a digit.
bool is_digit(int c) { return c >= '0' && c <= '9'; }

}  // namespace

// ---------------------------------------------------------------------------
// Reader

int Reader::peek() {
    while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r') ++pos_;
        else return static_cast<unsigned char>(c);
    }
    return -1;
}

std::pair<std::size_t, std::size_t> Reader::position_of(std::size_t index) const {
    // Only errors ask for positions, so counting lines here costs nothing on
    // the normal path.
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < index; ++i)
        if (text_[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    return {line, index - line_start};
}

// For a byte that was looked at but not consumed: adding 1 makes its column count from 1, and the
// minimum keeps the end of the text in range.
Error Reader::error_at_peek(std::string message) const {
    auto [line, col] = position_of(std::min(text_.size(), pos_ + 1));
    return Error{std::move(message), line, col};
}

// For input already consumed: the column is that of the last byte taken.
Error Reader::error_here(std::string message) const {
    auto [line, col] = position_of(pos_);
    return Error{std::move(message), line, col};
}

Error Reader::pending(std::string message) { return Error{std::move(message), 0, 0, true}; }

// Gives a pending error the current position. An error that already has one passes through
// unchanged, so calling this on any error does no harm.
Error Reader::fix(Error e) const {
    if (e.pending) {
        auto [line, col] = position_of(pos_);
        e.line = line;
        e.column = col;
        e.pending = false;
    }
    return e;
}

// Consumes the opening bracket and uses up one level of depth. On failure the level is given back
// here, so a caller must call leave() only after success.
Status Reader::enter() {
    if (--depth_left_ == 0) {
        ++depth_left_;
        return std::unexpected(error_at_peek("recursion limit exceeded"));
    }
    ++pos_;
    return {};
}

// Checks the rest of a literal whose first letter is already consumed. It stops after the last
// letter, so in nullx the x is left for the next read to reject.
Status Reader::parse_ident(std::string_view rest) {
    for (char expected : rest) {
        if (pos_ >= text_.size()) return std::unexpected(error_at_peek("EOF while parsing a value"));
        if (text_[pos_++] != expected) return std::unexpected(error_here("expected ident"));
    }
    return {};
}

Status Reader::parse_string_body(std::string* out, std::string_view* view) {
    // The opening quote is consumed. With `view` set, texts without escapes
    // are handed out as views into the text; with neither set the string is
    // only checked (skipped values).
    std::string* buf = out ? out : (view ? &scratch_ : nullptr);
    // Clearing here also ends the life of an earlier view into scratch_.
    if (buf) buf->clear();
    bool escaped = false;
    const std::size_t start = pos_;
    // Plain bytes are not copied one by one: run marks the start of the stretch not yet copied,
    // and flush appends it when an escape or the closing quote is reached.
    std::size_t run = pos_;
    const auto flush = [&] {
        // In view mode nothing is copied before the first escape, because the whole string may
        // still be handed out as a view.
        if (buf && (out || escaped)) buf->append(text_.substr(run, pos_ - run));
    };
    for (;;) {
        if (pos_ >= text_.size()) return std::unexpected(error_at_peek("EOF while parsing a string"));
        const auto c = static_cast<unsigned char>(text_[pos_]);
        if (c == '"') {
            if (view && !out && !escaped) {
                *view = text_.substr(start, pos_ - start);
            } else {
                flush();
                // This view points into scratch_, so it holds only until the next key is read; use
                // or copy it before then.
                if (view) *view = *buf;
            }
            ++pos_;
            return {};
        }
        if (c == '\\') {
            // The first escape in view mode ends the hope of a plain view, so everything since the
            // opening quote is copied to scratch_. Later escapes add only the stretch since the
            // one before.
            if (buf && !escaped && !out) buf->append(text_.substr(start, pos_ - start));
            else flush();
            escaped = true;
            ++pos_;
            if (pos_ >= text_.size()) return std::unexpected(error_at_peek("EOF while parsing a string"));
            const char e = text_[pos_++];
            char simple = 0;
            switch (e) {
                case '"': simple = '"'; break;
                case '\\': simple = '\\'; break;
                case '/': simple = '/'; break;
                case 'b': simple = '\b'; break;
                case 'f': simple = '\f'; break;
                case 'n': simple = '\n'; break;
                case 'r': simple = '\r'; break;
                case 't': simple = '\t'; break;
                case 'u': break;
                default: return std::unexpected(error_here("invalid escape"));
            }
            // Still zero only for the u escape; the other accepted escapes set a character and the
            // rest have returned.
            if (simple) {
                if (buf) *buf += simple;
            } else {
                // Reads exactly four hex digits, in either case, and leaves the position after
                // them.
                const auto hex4 = [&](std::uint32_t& v) -> Status {
                    v = 0;
                    for (int k = 0; k < 4; ++k) {
                        if (pos_ >= text_.size()) return std::unexpected(error_at_peek("unexpected end of hex escape"));
                        const int h = hex_value(text_[pos_++]);
                        if (h < 0) return std::unexpected(error_here("invalid escape"));
                        v = v * 16 + static_cast<std::uint32_t>(h);
                    }
                    return {};
                };
                std::uint32_t cp = 0;
                if (auto s = hex4(cp); !s) return s;
                // A trailing surrogate has no meaning without a leading one before it.
                if (cp >= 0xDC00 && cp <= 0xDFFF) return std::unexpected(error_here("invalid unicode code point"));
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    if (pos_ + 1 >= text_.size() || text_[pos_] != '\\' || text_[pos_ + 1] != 'u')
                        return std::unexpected(error_at_peek("lone leading surrogate in hex escape"));
                    pos_ += 2;
                    std::uint32_t lo = 0;
                    if (auto s = hex4(lo); !s) return s;
                    if (lo < 0xDC00 || lo > 0xDFFF) return std::unexpected(error_here("invalid unicode code point"));
                    // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200,
                    // which is 0x1F600.
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                }
                if (buf) text::append_utf8(*buf, static_cast<char32_t>(cp));
            }
            // The next stretch starts after the escape, so its raw text is never copied.
            run = pos_;
            continue;
        }
        if (c < 0x20)
            return std::unexpected(error_at_peek("control character (\\u0000-\\u001F) found while parsing a string"));
        if (c < 0x80) {
            ++pos_;
            continue;
        }
        // The whole sequence is checked and stepped over at once, so a string that is accepted is
        // valid UTF-8 even when it is only skipped.
        const std::size_t n = utf8_sequence(text_, pos_);
        if (n == 0) return std::unexpected(error_at_peek("invalid unicode code point"));
        pos_ += n;
    }
}

// The position must be on a minus or a digit, as the first byte is read without a bounds check.
// Non-negative integers become U64 and negative ones I64; a fraction, an exponent, minus zero or
// an integer too large for 64 bits gives F64.
Status Reader::parse_number_token(Number& out) {
    const std::size_t start = pos_;
    const bool neg = text_[pos_] == '-';
    if (neg) ++pos_;
    const auto at = [&](std::size_t i) -> int { return i < text_.size() ? static_cast<unsigned char>(text_[i]) : -1; };
    const std::size_t int_start = pos_;
    // A zero may not be followed by another digit, so 0 and 0.5 pass and 01 fails.
    if (at(pos_) == '0') {
        ++pos_;
        if (is_digit(at(pos_))) return std::unexpected(error_at_peek("invalid number"));
    } else if (is_digit(at(pos_))) {
        while (is_digit(at(pos_))) ++pos_;
    } else {
        return std::unexpected(error_at_peek("invalid number"));
    }
    const std::size_t int_end = pos_;
    bool is_float = false;
    std::size_t frac_start = 0, frac_end = 0;
    if (at(pos_) == '.') {
        ++pos_;
        if (!is_digit(at(pos_))) return std::unexpected(error_at_peek("invalid number"));
        frac_start = pos_;
        while (is_digit(at(pos_))) ++pos_;
        frac_end = pos_;
        is_float = true;
    }
    long long exp10 = 0;
    if (at(pos_) == 'e' || at(pos_) == 'E') {
        ++pos_;
        bool eneg = false;
        if (at(pos_) == '+' || at(pos_) == '-') eneg = text_[pos_++] == '-';
        if (!is_digit(at(pos_))) return std::unexpected(error_at_peek("invalid number"));
        while (is_digit(at(pos_))) {
            // Stops growing once it reaches a million, so a very long exponent cannot overflow it.
            // The value is used only to tell overflow from underflow; from_chars reads the
            // exponent from the text itself.
            if (exp10 < 1000000) exp10 = exp10 * 10 + (text_[pos_] - '0');
            ++pos_;
        }
        if (eneg) exp10 = -exp10;
        is_float = true;
    }
    if (!is_float) {
        std::uint64_t mag = 0;
        bool overflow = false;
        for (std::size_t i = int_start; i < int_end; ++i) {
            // After an overflow mag is meaningless, and the token is read again as a double below.
            if (__builtin_mul_overflow(mag, 10u, &mag) || __builtin_add_overflow(mag, static_cast<unsigned>(text_[i] - '0'), &mag))
                overflow = true;
        }
        if (!overflow) {
            if (!neg) {
                out = Number{Number::Kind::U64, mag, 0, 0.0};
                return {};
            }
            // Minus zero is left to the double path, which keeps its sign. The bound lets in
            // -9223372036854775808, whose magnitude is one more than the largest positive value.
            if (mag != 0 && mag <= (1ULL << 63)) {
                // Negating in unsigned arithmetic avoids signed overflow for that lowest value.
                out = Number{Number::Kind::I64, 0, static_cast<std::int64_t>(0 - mag), 0.0};
                return {};
            }
        }
    }
    double value = 0.0;
    // Reads exactly the token just checked, sign included, and does not depend on the locale.
    auto res = std::from_chars(text_.data() + start, text_.data() + pos_, value, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // Overflow or underflow: find the decimal exponent of the first
        // significant digit to tell which.
        long long magnitude = 0;
        bool found = false;
        for (std::size_t i = int_start; i < int_end && !found; ++i)
            if (text_[i] != '0') {
                // For 1234e400 the first digit stands at 10^3, so the magnitude is 403: an
                // overflow.
                magnitude = static_cast<long long>(int_end - i) - 1 + exp10;
                found = true;
            }
        for (std::size_t i = frac_start; i < frac_end && !found; ++i)
            if (text_[i] != '0') {
                // For 0.001e-400 the digit stands at 10^-3, so the magnitude is -403: an
                // underflow.
                magnitude = -static_cast<long long>(i - frac_start) - 1 + exp10;
                found = true;
            }
        // Only overflow is an error; a number too small for a double becomes zero with its sign
        // kept.
        if (found && magnitude > 0) return std::unexpected(error_here("number out of range"));
        value = neg ? -0.0 : 0.0;
    } else if (res.ec != std::errc()) {
        return std::unexpected(error_here("invalid number"));
    }
    out = Number{Number::Kind::F64, 0, 0, value};
    return {};
}

// Names what was found instead of the wanted type. Scalars are consumed to describe them, so the
// column is at their end, while containers are left unread at their bracket. If the value itself
// is malformed, its syntax error is returned instead.
Error Reader::invalid_type(std::string_view expecting) {
    const int c = peek();
    std::string found;
    switch (c) {
        case -1: return error_at_peek("EOF while parsing a value");
        case 'n':
            ++pos_;
            if (auto s = parse_ident("ull"); !s) return s.error();
            found = "null";
            break;
        case 't':
            ++pos_;
            if (auto s = parse_ident("rue"); !s) return s.error();
            found = "boolean `true`";
            break;
        case 'f':
            ++pos_;
            if (auto s = parse_ident("alse"); !s) return s.error();
            found = "boolean `false`";
            break;
        case '"': {
            ++pos_;
            std::string s;
            if (auto st = parse_string_body(&s, nullptr); !st) return st.error();
            found = describe_string(s);
            break;
        }
        case '[': found = "sequence"; break;
        case '{': found = "map"; break;
        default:
            if (c == '-' || is_digit(c)) {
                Number n;
                if (auto s = parse_number_token(n); !s) return s.error();
                found = describe_number(n);
            } else {
                return error_at_peek("expected value");
            }
    }
    return error_here(fmt::format("invalid type: {}, expected {}", found, expecting));
}

Status Reader::read_string(std::string& out) {
    const int c = peek();
    if (c == '"') {
        ++pos_;
        return parse_string_body(&out, nullptr);
    }
    return std::unexpected(invalid_type("a string"));
}

// The caller must have peeked a quote, as it is skipped unchecked. The view may point into
// scratch_ and then lasts only until the next key.
Status Reader::read_key(std::string_view& out) {
    ++pos_;  // the opening quote
    return parse_string_body(nullptr, &out);
}

Status Reader::read_colon() {
    const int c = peek();
    if (c == ':') {
        ++pos_;
        return {};
    }
    return std::unexpected(error_at_peek(c < 0 ? "EOF while parsing an object" : "expected `:`"));
}

Status Reader::read_bool(bool& out) {
    const int c = peek();
    if (c == 't') {
        ++pos_;
        out = true;
        return parse_ident("rue");
    }
    if (c == 'f') {
        ++pos_;
        out = false;
        return parse_ident("alse");
    }
    return std::unexpected(invalid_type("a boolean"));
}

Status Reader::read_unit() {
    if (peek() == 'n') {
        ++pos_;
        return parse_ident("ull");
    }
    return std::unexpected(invalid_type("unit"));
}

// False means some other value follows and nothing but whitespace was consumed, so the caller can
// go on to read it. An error is returned only for a misspelt null.
std::expected<bool, Error> Reader::read_null() {
    if (peek() != 'n') return false;
    ++pos_;
    if (auto s = parse_ident("ull"); !s) return std::unexpected(std::move(s.error()));
    return true;
}

Status Reader::read_number(Number& out) {
    const int c = peek();
    if (c == '-' || is_digit(c)) return parse_number_token(out);
    return std::unexpected(invalid_type("f64"));
}

// Floating point is refused as the wrong type even when whole, so 1.0 fails, and a negative or too
// large integer as a wrong value. An integer beyond 64 bits has already become F64 and is reported
// as such.
Status Reader::read_u64(std::uint64_t& out, std::uint64_t max, std::string_view expecting) {
    const int c = peek();
    if (!(c == '-' || is_digit(c))) return std::unexpected(invalid_type(expecting));
    Number n;
    if (auto s = parse_number_token(n); !s) return s;
    if (n.kind == Number::Kind::U64 && n.u <= max) {
        out = n.u;
        return {};
    }
    if (n.kind == Number::Kind::F64)
        return std::unexpected(error_here(fmt::format("invalid type: {}, expected {}", describe_number(n), expecting)));
    return std::unexpected(error_here(fmt::format("invalid value: {}, expected {}", describe_number(n), expecting)));
}

// Expects min <= 0 <= max: non-negative numbers arrive as U64 and are compared only with max,
// which is cast to unsigned.
Status Reader::read_i64(std::int64_t& out, std::int64_t min, std::int64_t max, std::string_view expecting) {
    const int c = peek();
    if (!(c == '-' || is_digit(c))) return std::unexpected(invalid_type(expecting));
    Number n;
    if (auto s = parse_number_token(n); !s) return s;
    if (n.kind == Number::Kind::F64)
        return std::unexpected(error_here(fmt::format("invalid type: {}, expected {}", describe_number(n), expecting)));
    if (n.kind == Number::Kind::U64 && n.u <= static_cast<std::uint64_t>(max)) {
        out = static_cast<std::int64_t>(n.u);
        return {};
    }
    if (n.kind == Number::Kind::I64 && n.i >= min && n.i <= max) {
        out = n.i;
        return {};
    }
    return std::unexpected(error_here(fmt::format("invalid value: {}, expected {}", describe_number(n), expecting)));
}

// Accepts integers too, so 3 and 3.0 give the same float.
Status Reader::read_f32(float& out) {
    const int c = peek();
    if (!(c == '-' || is_digit(c))) return std::unexpected(invalid_type("f32"));
    Number n;
    if (auto s = parse_number_token(n); !s) return s;
    switch (n.kind) {
        case Number::Kind::U64: out = static_cast<float>(n.u); break;
        case Number::Kind::I64: out = static_cast<float>(n.i); break;
        case Number::Kind::F64: out = static_cast<float>(n.f); break;
    }
    return {};
}

// Checks the syntax of one value of any kind and drops it, leaving the position right after it.
// The depth limit of enter() does not apply here.
Status Reader::skip_value() {
    // Containers are tracked on an explicit stack, so hostile nesting costs
    // one byte per level and never the call stack.
    std::string stack;
    // Must start on the quote of a key; afterwards the position is ready for the member's value.
    const auto skip_key_and_colon = [&]() -> Status {
        ++pos_;
        if (auto s = parse_string_body(nullptr, nullptr); !s) return s;
        return read_colon();
    };
    for (;;) {
        int c = peek();
        switch (c) {
            case -1: return std::unexpected(error_at_peek("EOF while parsing a value"));
            case 'n': ++pos_; if (auto s = parse_ident("ull"); !s) return s; break;
            case 't': ++pos_; if (auto s = parse_ident("rue"); !s) return s; break;
            case 'f': ++pos_; if (auto s = parse_ident("alse"); !s) return s; break;
            case '"': ++pos_; if (auto s = parse_string_body(nullptr, nullptr); !s) return s; break;
            case '[': {
                ++pos_;
                // Empty containers are finished on the spot and never pushed, so an entry on the
                // stack means that at least one value is expected.
                const int d = peek();
                if (d == ']') {
                    ++pos_;
                    break;
                }
                if (d < 0) return std::unexpected(error_at_peek("EOF while parsing a list"));
                stack.push_back('[');
                continue;  // the first element
            }
            case '{': {
                ++pos_;
                const int d = peek();
                if (d == '}') {
                    ++pos_;
                    break;
                }
                if (d < 0) return std::unexpected(error_at_peek("EOF while parsing an object"));
                if (d != '"') return std::unexpected(error_at_peek("key must be a string"));
                if (auto s = skip_key_and_colon(); !s) return s;
                stack.push_back('{');
                continue;  // the first member's value
            }
            default: {
                if (c == '-' || is_digit(c)) {
                    Number n;
                    if (auto s = parse_number_token(n); !s) return s;
                    break;
                }
                return std::unexpected(error_at_peek("expected value"));
            }
        }
        // A value is complete: close containers or move to the next element.
        for (;;) {
            // Nothing is open any more, so the value that was asked for is complete. In
            // [1,{"a":2}] the 2 leads to two pops, first the object and then the array, before
            // this returns.
            if (stack.empty()) return {};
            const char top = stack.back();
            c = peek();
            if ((top == '[' && c == ']') || (top == '{' && c == '}')) {
                ++pos_;
                stack.pop_back();
                continue;
            }
            if (c == ',') {
                ++pos_;
                const int d = peek();
                if (d == (top == '[' ? ']' : '}')) return std::unexpected(error_at_peek("trailing comma"));
                if (d < 0) return std::unexpected(error_at_peek("EOF while parsing a value"));
                if (top == '{') {
                    // An object needs its next key and colon read here, because the outer loop
                    // only reads values.
                    if (d != '"') return std::unexpected(error_at_peek("key must be a string"));
                    if (auto s = skip_key_and_colon(); !s) return s;
                }
                break;
            }
            if (c < 0) return std::unexpected(error_at_peek(top == '[' ? "EOF while parsing a list" : "EOF while parsing an object"));
            return std::unexpected(error_at_peek(top == '[' ? "expected `,` or `]`" : "expected `,` or `}`"));
        }
    }
}

// The caller sets first to true before the loop and reads one value after each true result. The
// closing bracket is only seen, not consumed; end_seq does that.
std::expected<bool, Error> Reader::seq_has_next(bool& first) {
    int c = peek();
    if (c == ']') return false;
    if (c < 0) return std::unexpected(error_at_peek("EOF while parsing a list"));
    if (first) {
        first = false;
        return true;
    }
    if (c != ',') return std::unexpected(error_at_peek("expected `,` or `]`"));
    ++pos_;
    c = peek();
    if (c == ']') return std::unexpected(error_at_peek("trailing comma"));
    if (c < 0) return std::unexpected(error_at_peek("EOF while parsing a value"));
    return true;
}

// Also reached with elements left over when a record has fewer fields than the array: the comma
// then leads to trailing characters, or to trailing comma if the bracket follows it.
Status Reader::end_seq() {
    const int c = peek();
    if (c == ']') {
        ++pos_;
        return {};
    }
    if (c < 0) return std::unexpected(error_at_peek("EOF while parsing a list"));
    if (c == ',') {
        ++pos_;
        if (peek() == ']') return std::unexpected(error_at_peek("trailing comma"));
    }
    return std::unexpected(error_at_peek("trailing characters"));
}

// Works like seq_has_next, but true leaves the position on the quote of a key, ready for read_key.
// The closing brace is left for end_map.
std::expected<bool, Error> Reader::map_has_next_key(bool& first) {
    int c = peek();
    if (c == '}') return false;
    if (c < 0) return std::unexpected(error_at_peek("EOF while parsing an object"));
    if (first) {
        first = false;
    } else {
        if (c != ',') return std::unexpected(error_at_peek("expected `,` or `}`"));
        ++pos_;
        c = peek();
    }
    if (c == '"') return true;
    // Can be reached only after a comma, since a brace without one has returned false above.
    if (c == '}') return std::unexpected(error_at_peek("trailing comma"));
    if (c < 0) return std::unexpected(error_at_peek("EOF while parsing a value"));
    return std::unexpected(error_at_peek("key must be a string"));
}

Status Reader::end_map() {
    const int c = peek();
    if (c == '}') {
        ++pos_;
        return {};
    }
    if (c < 0) return std::unexpected(error_at_peek("EOF while parsing an object"));
    if (c == ',') return std::unexpected(error_at_peek("trailing comma"));
    return std::unexpected(error_at_peek("trailing characters"));
}

// Called after the outermost value: only whitespace may follow it.
Status Reader::finish() {
    if (peek() >= 0) return std::unexpected(error_at_peek("trailing characters"));
    return {};
}

// ---------------------------------------------------------------------------
// Enumerations

namespace {
// On a miss index stays untouched, so callers must test the result first.
bool lookup(std::span<const std::string_view> names, std::string_view key, std::size_t& index) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i].size() == key.size() && names[i] == key) {
            index = i;
            return true;
        }
    return false;
}
}  // namespace

// Reads the single key of an object whose brace is already consumed, and the colon after it, so
// the variant's content comes next. index becomes the key's place in names.
Status read_variant_key(Reader& r, std::span<const std::string_view> names, std::size_t& index) {
    const int c = r.peek();
    if (c < 0) return std::unexpected(r.error_at_peek("EOF while parsing an object"));
    if (c == '}') return std::unexpected(r.error_at_peek("expected value"));
    if (c != '"') return std::unexpected(r.error_at_peek("key must be a string"));
    std::string_view key;
    if (auto s = r.read_key(key); !s) return s;
    if (!lookup(names, key, index)) {
        auto e = unknown_variant(key, names);
        return std::unexpected(r.error_here(std::move(e.message)));
    }
    return r.read_colon();
}

// A variant object holds exactly one member, so a comma here is an error like anything else but
// the brace.
Status end_variant(Reader& r) {
    const int c = r.peek();
    if (c == '}') {
        r.bump();
        return {};
    }
    return std::unexpected(r.error_at_peek(c < 0 ? "EOF while parsing an object" : "expected value"));
}

// Accepts a bare name or an object with null, as in "a" or {"a": null}. Once enter() has
// succeeded, leave() runs on failure too, which keeps the depth balanced.
Status read_unit_enum(Reader& r, std::span<const std::string_view> names, std::size_t& index) {
    const int c = r.peek();
    if (c == '"') {
        std::string_view key;
        if (auto s = r.read_key(key); !s) return s;
        if (!lookup(names, key, index)) return std::unexpected(r.error_here(unknown_variant(key, names).message));
        return {};
    }
    if (c == '{') {
        if (auto s = r.enter(); !s) return s;
        Status st = read_variant_key(r, names, index);
        if (st) st = r.read_unit();
        if (st) st = end_variant(r);
        r.leave();
        return st;
    }
    return std::unexpected(r.error_at_peek(c < 0 ? "EOF while parsing a value" : "expected value"));
}

// ---------------------------------------------------------------------------
// Records

namespace detail {

// Fills one record from an object by key or from an array by field order. The fields and obj pass
// through untyped to the callbacks in rec, which know the real types. After an error obj may be
// partly filled.
Status read_record_erased(Reader& r, const ErasedRecord& rec, void* obj) {
    const int c = r.peek();
    if (c != '{' && c != '[') {
        if (c < 0) return std::unexpected(r.error_at_peek("EOF while parsing a value"));
        return std::unexpected(r.invalid_type(rec.expecting));
    }
    if (auto s = r.enter(); !s) return s;
    Status st;
    if (c == '{') {
        std::vector<bool> seen(rec.count);  // records may have any number of fields
        bool first = true;
        for (;;) {
            auto more = r.map_has_next_key(first);
            if (!more) {
                st = std::unexpected(std::move(more.error()));
                break;
            }
            if (!*more) break;
            std::string_view key;
            if (st = r.read_key(key); !st) break;
            // The field count stands for no match. Such unknown members are skipped, though their
            // syntax is still checked.
            std::size_t idx = rec.count;
            for (std::size_t i = 0; i < rec.count; ++i) {
                const auto k = rec.key_of(rec.fields, i);
                if (k.size() == key.size() && k == key) {
                    idx = i;
                    break;
                }
            }
            if (idx == rec.count) {
                if (st = r.read_colon(); !st) break;
                if (st = r.skip_value(); !st) break;
                continue;
            }
            // Found before the value is read, so the first value stays in obj.
            if (seen[idx]) {
                st = std::unexpected(Reader::pending(fmt::format("duplicate field `{}`", key)));
                break;
            }
            if (st = r.read_colon(); !st) break;
            if (st = rec.read_field(rec.fields, idx, r, obj); !st) break;
            seen[idx] = true;
        }
        if (st) {
            // Only an object read without error gets here. A required field fails, a default is
            // set, and with NoneIfMissingKey the field keeps what obj already held.
            for (std::size_t i = 0; i < rec.count; ++i) {
                if (seen[i]) continue;
                switch (rec.absent_of(rec.fields, i)) {
                    case Absent::Required:
                        st = std::unexpected(Reader::pending(fmt::format("missing field `{}`", rec.key_of(rec.fields, i))));
                        break;
                    case Absent::Default: rec.set_default(rec.fields, i, obj); break;
                    case Absent::NoneIfMissingKey: break;
                }
                // The break in the switch leaves only the switch, so this one stops at the first
                // missing field.
                if (!st) break;
            }
        }
        // Runs after an error as well, with its own result then dropped, because it moves the
        // position that fix() uses. For a missing field in {} the brace is consumed first and the
        // error points at column 2.
        auto close = r.end_map();
        r.leave();
        if (!st) return std::unexpected(r.fix(std::move(st.error())));
        return close;
    }
    bool first = true;
    for (std::size_t i = 0; i < rec.count; ++i) {
        auto more = r.seq_has_next(first);
        if (!more) {
            st = std::unexpected(std::move(more.error()));
            break;
        }
        if (!*more) {
            // A short array is accepted only if all remaining fields have defaults;
            // NoneIfMissingKey does not help here. The error gives the index of the first field
            // without a default.
            for (std::size_t j = i; j < rec.count && st; ++j) {
                if (rec.absent_of(rec.fields, j) == Absent::Default) rec.set_default(rec.fields, j, obj);
                else st = std::unexpected(invalid_length(j, length_text(rec.expecting, rec.count)));
            }
            break;
        }
        if (st = rec.read_field(rec.fields, i, r, obj); !st) break;
    }
    // Reports elements beyond the last field, which the loop above does not look at.
    auto close = r.end_seq();
    r.leave();
    if (!st) return std::unexpected(r.fix(std::move(st.error())));
    return close;
}

}  // namespace detail

// ---------------------------------------------------------------------------
// Writer

void Writer::next_member() {
    // One byte of flags per open container: 1 marks an array and 2 says that a member has been
    // written, so the first member gets no comma.
    auto& top = stack_.back();
    if (top & 2) out_ += ',';
    top |= 2;
    if (pretty_) {
        out_ += '\n';
        // The stack includes the current container, so members of the outermost one are indented
        // by two spaces.
        out_.append(stack_.size() * 2, ' ');
    }
}

void Writer::before_value() {
    // Only array elements are separated here. In an object, key() has already written the comma
    // and indent, and the value must follow its colon directly.
    if (!stack_.empty() && (stack_.back() & 1)) next_member();
}

// A container must be open, and c must fit it, as neither is checked. Popping before the indent
// lines the bracket up with the line that opened it, and an empty container stays on one line as
// {} or [].
void Writer::close(char c) {
    const bool had_members = stack_.back() & 2;
    stack_.pop_back();
    if (pretty_ && had_members) {
        out_ += '\n';
        out_.append(stack_.size() * 2, ' ');
    }
    out_ += c;
}

void Writer::begin_object() {
    before_value();
    out_ += '{';
    stack_.push_back(0);
}

void Writer::end_object() { close('}'); }

void Writer::begin_array() {
    before_value();
    out_ += '[';
    stack_.push_back(1);
}

void Writer::end_array() { close(']'); }

void Writer::key(std::string_view k) {
    // In an object this does the separating that before_value() leaves out.
    if (!stack_.empty()) next_member();
    append_quoted(k);
    out_ += pretty_ ? ": " : ":";
}

void Writer::null() {
    before_value();
    out_ += "null";
}

void Writer::boolean(bool v) {
    before_value();
    out_ += v ? "true" : "false";
}

void Writer::u64(std::uint64_t v) {
    before_value();
    // The longest 64-bit integer text has 20 characters, so to_chars cannot run out of room.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, r.ptr);
}

void Writer::i64(std::int64_t v) {
    before_value();
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, r.ptr);
}

void Writer::f32(float v, float fallback) {
    before_value();
    // JSON has no infinity or NaN, so the fallback is written instead, or zero if that is not
    // finite either.
    if (!std::isfinite(v)) v = std::isfinite(fallback) ? fallback : 0.0f;
    if (signed_exponent_) append_f32_signed_exponent(out_, v);
    else append_f32(out_, v);
}

void Writer::f64(double v, double fallback) {
    before_value();
    if (!std::isfinite(v)) v = std::isfinite(fallback) ? fallback : 0.0;
    // The same bounds as in format_f64, so both give the same text for finite values.
    layout(out_, shortest_digits(v), 16, -4);
}

void Writer::string(std::string_view s) {
    before_value();
    append_quoted(s);
}

void Writer::append_quoted(std::string_view s) {
    out_ += '"';
    std::size_t run = 0;
    std::size_t i = 0;
    // As in the reader, plain stretches are copied whole: run is the first byte not yet written
    // and i the one being looked at.
    const auto flush = [&] { out_.append(s.substr(run, i - run)); };
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
            ++i;
            continue;
        }
        if (c >= 0x80) {
            const std::size_t n = utf8_sequence(s, i);
            if (n) {
                i += n;
                continue;
            }
            // Text that is not UTF-8 would make the header unreadable: write
            // the replacement character in its place.
            flush();
            out_ += "\xEF\xBF\xBD";
            // Moves on by a single byte, so two bad bytes in a row give two replacement
            // characters.
            run = ++i;
            continue;
        }
        flush();
        switch (c) {
            case '"': out_ += "\\\""; break;
            case '\\': out_ += "\\\\"; break;
            case '\b': out_ += "\\b"; break;
            case '\t': out_ += "\\t"; break;
            case '\n': out_ += "\\n"; break;
            case '\f': out_ += "\\f"; break;
            case '\r': out_ += "\\r"; break;
            default: {
                static const char hex[] = "0123456789abcdef";
                out_ += "\\u00";
                out_ += hex[c >> 4];
                out_ += hex[c & 15];
            }
        }
        run = ++i;
    }
    flush();
    out_ += '"';
}

}  // namespace mesk::json
