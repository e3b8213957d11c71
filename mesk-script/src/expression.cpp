/*
 * Evaluates the arithmetic in script arguments to a float and turns coordinate pairs into points
 * in the range 0 to 1. Text loses its white space, is tried as a plain number and as one whole
 * variable, and only then is split into tokens for a recursive-descent parser. Coordinates take
 * the same route and are then divided by a reference extent. The first error ends the work and
 * travels back as the message in std::expected.
 */
#include "mesk/script/expression.hpp"

#include <fmt/format.h>
#include <locale.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <variant>
#include <vector>

#include "mesk/support/numeric.hpp"
#include "mesk/support/text.hpp"
#include "numbers.hpp"
#include "unicode.hpp"

namespace mesk::script::parser {

namespace {

// Parentheses and negations nest by recursion; past this depth a hostile line
// would exhaust the stack, so it is refused instead.
constexpr int kMaxNesting = 256;

// Parentheses share the enum with the operators, so peek_op can test for a closing one just as it
// does for a plus.
enum class Op { Plus, Minus, Mul, Div, LParen, RParen };

// Holds the name without its "$" or brackets; the value is looked up only when the parser reaches
// the token.
struct Var {
    std::string name;
};

using ExprToken = std::variant<float, Var, Op>;  // Num, Var, or an operator

// These names end up in the "unexpected token" messages.
const char* op_name(Op op) {
    switch (op) {
        case Op::Plus: return "Plus";
        case Op::Minus: return "Minus";
        case Op::Mul: return "Mul";
        case Op::Div: return "Div";
        case Op::LParen: return "LParen";
        case Op::RParen: return "RParen";
    }
    return "";
}

// Independent of the locale and, unlike std::isdigit, defined for the negative char values that
// UTF-8 bytes can have.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Letters, digits and "_" only: a name the tokenizer would read as one variable.
bool is_plain_name(std::string_view name) {
    // An empty name passes, so a lone "$" is reported as an undefined variable with an empty name.
    std::size_t i = 0;
    while (i < name.size()) {
        const auto d = detail::decode_at(name, i);
        if (!detail::is_name_char(d.cp)) return false;
        i += d.len;
    }
    return true;
}

// A sign is not part of a number here: "-2" becomes Minus and 2. Exponents are not read either, so
// "1e5+1" stops at the "e".
std::expected<std::vector<ExprToken>, std::string> tokenize(std::string_view s) {
    std::vector<ExprToken> tokens;
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '$') {
            ++i;
            if (i < s.size() && s[i] == '[') ++i;
            const std::size_t start = i;
            while (i < s.size()) {
                // Advances by whole code points, so a letter of several bytes is not cut in the
                // middle.
                const auto d = detail::decode_at(s, i);
                if (!detail::is_name_char(d.cp)) break;
                i += d.len;
            }
            std::string name(s.substr(start, i - start));
            if (i < s.size() && s[i] == ']') ++i;
            tokens.emplace_back(Var{std::move(name)});
        } else if (is_digit(c) || c == '.') {
            const std::size_t start = i;
            while (i < s.size() && (is_digit(s[i]) || s[i] == '.')) ++i;
            const auto run = s.substr(start, i - start);
            // The scan takes digits and dots greedily, so "1.2.3" is refused as one bad number
            // instead of being read as 1.2 and .3. Both "5." and ".5" pass this check.
            if (std::count(run.begin(), run.end(), '.') > 1 || run == ".")
                return std::unexpected(fmt::format("invalid number '{}'", run));
            tokens.emplace_back(detail::parse_f32(run));
        } else {
            switch (c) {
                case '+': tokens.emplace_back(Op::Plus); break;
                case '-': tokens.emplace_back(Op::Minus); break;
                case '*': tokens.emplace_back(Op::Mul); break;
                case '/': tokens.emplace_back(Op::Div); break;
                case '(': tokens.emplace_back(Op::LParen); break;
                case ')': tokens.emplace_back(Op::RParen); break;
                default: {
                    // Decodes the full character so that the message does not show just the first
                    // byte of a longer one.
                    const auto d = detail::decode_at(s, i);
                    std::string ch;
                    mesk::text::append_utf8(ch, d.cp);
                    return std::unexpected(fmt::format("unexpected character '{}' in expression", ch));
                }
            }
            ++i;
        }
    }
    return tokens;
}

// Each precedence level has its own method: expression handles sums, term products, and factor
// single values, negation and parentheses. Tokens and variables are held by reference and must
// outlive the parser.
class ExprParser {
public:
    ExprParser(const std::vector<ExprToken>& tokens, const Variables& vars) : tokens_(tokens), vars_(vars) {}

    std::expected<float, std::string> expression(int depth) {
        if (depth > kMaxNesting) return std::unexpected(std::string("expression nested too deeply"));
        auto left = term(depth);
        if (!left) return left;
        float value = *left;
        // Folding from the left makes "10-4-3" come out as 3. Any other token ends the loop
        // unread, for the caller or leftover to deal with.
        while (auto op = peek_op()) {
            if (*op != Op::Plus && *op != Op::Minus) break;
            ++pos_;
            auto right = term(depth);
            if (!right) return right;
            value = *op == Op::Plus ? value + *right : value - *right;
        }
        return value;
    }

    // The name of the first token the expression did not use, if any.
    std::optional<std::string> leftover() const {
        // Meaningful only after expression has succeeded. For "2(3)" the parser stops after the 2
        // and this gives "LParen".
        if (pos_ >= tokens_.size()) return std::nullopt;
        const ExprToken& tok = tokens_[pos_];
        if (std::holds_alternative<float>(tok)) return std::string("Num");
        if (std::holds_alternative<Var>(tok)) return std::string("Var");
        return std::string(op_name(std::get<Op>(tok)));
    }

private:
    std::optional<Op> peek_op() const {
        if (pos_ >= tokens_.size()) return std::nullopt;
        if (const Op* op = std::get_if<Op>(&tokens_[pos_])) return *op;
        return std::nullopt;
    }

    // Products are finished before expression sees them, so "2+3*4" adds 2 and 12.
    std::expected<float, std::string> term(int depth) {
        auto left = factor(depth);
        if (!left) return left;
        float value = *left;
        while (auto op = peek_op()) {
            if (*op != Op::Mul && *op != Op::Div) break;
            ++pos_;
            auto right = factor(depth);
            if (!right) return right;
            if (*op == Op::Mul) {
                value = value * *right;
            } else {
                // Refuses tiny divisors as well as exact zero, whatever their sign.
                if (std::fabs(*right) < 1e-10f) return std::unexpected(std::string("division by zero"));
                value = value / *right;
            }
        }
        return value;
    }

    std::expected<float, std::string> factor(int depth) {
        if (depth > kMaxNesting) return std::unexpected(std::string("expression nested too deeply"));
        if (pos_ >= tokens_.size()) return std::unexpected(std::string("unexpected end of expression"));
        // The token is consumed before its kind is known; that needs no undoing, since a misfit
        // ends the whole parse.
        const ExprToken& tok = tokens_[pos_++];
        if (const float* num = std::get_if<float>(&tok)) return *num;
        if (const Var* var = std::get_if<Var>(&tok)) {
            const auto it = vars_.find(var->name);
            if (it == vars_.end()) return std::unexpected(fmt::format("undefined variable '{}'", var->name));
            return it->second;
        }
        const Op op = std::get<Op>(tok);
        // Negation applies to the next factor alone, so "2*-3" works and "--2" gives 2. Each minus
        // adds a level of depth because it recurses.
        if (op == Op::Minus) {
            auto inner = factor(depth + 1);
            if (!inner) return inner;
            return -*inner;
        }
        if (op == Op::LParen) {
            auto inner = expression(depth + 1);
            if (!inner) return inner;
            // At the end of the input peek_op is empty, which also differs from RParen, so "(1+2"
            // is caught here.
            if (peek_op() != Op::RParen) return std::unexpected(std::string("missing closing parenthesis"));
            ++pos_;
            return inner;
        }
        return std::unexpected(fmt::format("unexpected token {}", op_name(op)));
    }

    const std::vector<ExprToken>& tokens_;
    const Variables& vars_;
    // Index of the next unread token; it only moves forward, so a parser serves one evaluation.
    std::size_t pos_ = 0;
};

}  // namespace

std::expected<float, std::string> eval_expression(std::string_view text, const Variables& vars) {
    // The call to s.front() below needs at least one character, so blank text is turned away
    // first.
    if (mesk::text::trim(text).empty()) return std::unexpected(std::string("empty expression"));
    const std::string s = detail::remove_white_space(text);

    if (detail::is_f32_literal(s)) return detail::parse_f32(s);

    // With only x defined as 5, "$x+1" is first looked up as the name "x+1", fails, is not a plain
    // name, and goes on to the tokenizer to give 6.
    if (s.front() == '$') {
        std::string_view name = std::string_view(s).substr(1);
        if (name.starts_with('[')) {
            name.remove_prefix(1);
            if (name.ends_with(']')) name.remove_suffix(1);
        }
        // A variable given a name with operators in it ("var x+1 5") is still
        // found whole; otherwise "$x+1" is arithmetic like "1+$x".
        const auto it = vars.find(name);
        if (it != vars.end()) return it->second;
        if (is_plain_name(name)) return std::unexpected(fmt::format("undefined variable '{}'", name));
    }

    auto tokens = tokenize(s);
    if (!tokens) return std::unexpected(std::move(tokens.error()));
    ExprParser parser(*tokens, vars);
    auto value = parser.expression(0);
    if (!value) return value;
    // Input left after a complete expression is a typing slip ("2(3)", "(1+2))"),
    // not something to drop silently.
    if (const auto rest = parser.leftover()) return std::unexpected(fmt::format("unexpected token {}", *rest));
    return value;
}

// With an extent of 800, 400 gives 0.5 and 900 is held at 1. The extent must not be zero.
std::expected<float, std::string> normalize_coordinate(std::string_view text, float extent,
                                                       const Variables& vars) {
    auto v = eval_expression(text, vars);
    if (!v) return v;
    return detail::clamp_keep_nan(*v / extent, 0.0f, 1.0f);
}

// The point_message is a runtime fmt format string that receives the token, so it must be valid
// for one string argument. When both coordinates are bad, the error for x is the one returned.
std::expected<Point, std::string> parse_point_token(std::string_view token, const Variables& vars,
                                                    std::string_view point_message) {
    const auto parts = detail::split_commas(token);
    if (parts.size() != 2) return std::unexpected(fmt::format(fmt::runtime(point_message), token));
    auto x = normalize_coordinate(parts[0], kReferenceWidth, vars);
    if (!x) return std::unexpected(std::move(x.error()));
    auto y = normalize_coordinate(parts[1], kReferenceHeight, vars);
    if (!y) return std::unexpected(std::move(y.error()));
    return Point{*x, *y};
}

// A plain cast of a negative or oversized float to an unsigned integer is undefined behaviour,
// hence the saturating one.
std::uint64_t to_count(float value) { return mesk::saturating_cast<std::uint64_t>(value); }

}  // namespace mesk::script::parser
