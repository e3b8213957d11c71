/*
 * Turns a script text into a list of commands and explains the errors it can end with. The text is
 * cut into numbered lines, and each is run through parse_line against one ScriptState that later
 * lines build on; a repeat block is run once per pass on a copy of that state. The first error
 * ends the run and drops the commands gathered so far. Totals of commands, points and loop steps
 * run over the whole script and are held against ScriptLimits. Two further functions work on error
 * text alone: one reads the line number back, the other picks a hint.
 */
#include "mesk/script/parser.hpp"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <string>

#include "mesk/script/blend_mode_name.hpp"
#include "mesk/script/expression.hpp"
#include "mesk/support/text.hpp"

namespace mesk::script::parser {

namespace {

// The text is a view into the script, so the script must outlive its lines. Numbers start at 1.
struct Line {
    std::string_view text;  // trimmed
    std::uint64_t number = 0;
};

// Cuts at line feeds; a line feed at the very end starts no further line.
// A carriage return before a line feed goes away with the trimming.
std::vector<Line> split_lines(std::string_view text) {
    std::vector<Line> lines;
    std::size_t start = 0;
    std::uint64_t number = 1;
    while (start < text.size()) {
        const auto lf = text.find('\n', start);
        const auto end = lf == std::string_view::npos ? text.size() : lf;
        // Blank and comment lines are kept here and dropped later, so the numbers match what the
        // user sees in an editor.
        lines.push_back({mesk::text::trim(text.substr(start, end - start)), number++});
        if (lf == std::string_view::npos) break;
        start = lf + 1;
    }
    return lines;
}

// A # counts as a comment only at the start of the line, so "color #FF0000" still runs.
bool skipped(std::string_view line) { return line.empty() || line.starts_with('#'); }

// Only strokes and triangles carry points; other commands add nothing to the point limit.
std::uint64_t point_count(const ScriptCommand& cmd) {
    if (const auto* s = std::get_if<Stroke>(&cmd)) return s->points.size();
    if (const auto* t = std::get_if<VectorTriangle>(&cmd)) return t->points.size();
    return 0;
}

// Good for one script: run moves the commands out, and the totals are not reset.
class Driver {
public:
    explicit Driver(const ScriptLimits& limits) : limits_(limits) {}

    std::expected<std::vector<ScriptCommand>, std::string> run(std::string_view text) {
        const auto lines = split_lines(text);
        ScriptState state = initial_state();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const Line& line = lines[i];
            if (skipped(line.text)) continue;
            // The text is trimmed, so this prefix means that something follows the space. The
            // match is case-sensitive: "REPEAT 3 {" goes on to parse_line and comes back as an
            // unknown command.
            if (line.text.size() >= 7 && line.text.starts_with("repeat ")) {
                auto next = repeat(lines, i, state);
                if (!next) return std::unexpected(std::move(next.error()));
                // repeat returns the last line it used and the loop's own step moves past it: with
                // the closing brace at index 5, the script goes on at 6.
                i = *next;
                continue;
            }
            if (auto ok = run_line(state, line); !ok) return std::unexpected(std::move(ok.error()));
        }
        out_.emplace_back(Message{kScriptDoneText});
        return std::move(out_);
    }

private:
    std::unexpected<std::string> fail(std::uint64_t line, std::string_view message) const {
        return std::unexpected(fmt::format("Line {}: {}", line, message));
    }

    // Changes the state in place, which is how a setting reaches the lines after it. In a loop,
    // the state given is the copy for that pass.
    std::expected<void, std::string> run_line(ScriptState& state, const Line& line) {
        auto cmds = parse_line(state, line.text, line.number, limits_);
        // A fault inside a point or a colour comes back without its line;
        // every error names the line, so the user can find it.
        if (!cmds) {
            if (!error_line_number(cmds.error())) return fail(line.number, cmds.error());
            return std::unexpected(std::move(cmds.error()));
        }
        // The commands are stored before the limits are checked. That does no harm, as an error
        // here ends the run. With max_commands at 10, nine commands pass and the tenth fails,
        // since 10 + 1 is over 10.
        for (auto& c : *cmds) {
            points_ += point_count(c);
            out_.push_back(std::move(c));
        }
        // The closing message counts too.
        if (out_.size() + 1 > limits_.max_commands)
            return fail(line.number, fmt::format("script generates more than {} commands", limits_.max_commands));
        if (points_ > limits_.max_points)
            return fail(line.number, fmt::format("script generates more than {} points", limits_.max_points));
        return {};
    }

    // The total is shared by all loops of the script, so many small loops hit the limit just as
    // one large loop does. Reaching the limit exactly is still allowed.
    std::expected<void, std::string> spend(std::uint64_t steps, std::uint64_t line) {
        loop_steps_ += steps;
        if (loop_steps_ > limits_.max_loop_steps)
            return fail(line, fmt::format("script loops run more than {} steps", limits_.max_loop_steps));
        return {};
    }

    // Runs the block of the header at lines[header]; returns the index of the
    // last line consumed.
    std::expected<std::size_t, std::string> repeat(const std::vector<Line>& lines, std::size_t header,
                                                   const ScriptState& state) {
        const Line& head = lines[header];
        // Relies on run having matched the seven characters of "repeat ".
        const std::string_view rest = head.text.substr(7);
        const auto brace = rest.find('{');
        const bool has_block = brace != std::string_view::npos;
        const auto count_text = mesk::text::trim(has_block ? rest.substr(0, brace) : rest);
        // The count is an expression, so "repeat 2*3 {" gives six passes. It sees the variables
        // from before the loop; i and n of this loop are not set yet.
        auto value = eval_expression(count_text, state.variables);
        if (!value) return fail(head.number, fmt::format("repeat count: {}", value.error()));
        // A NaN or minus infinity would run the block never, without a word.
        if (!std::isfinite(*value))
            return fail(head.number, fmt::format("repeat count must be a number, not {}",
                                                 std::isnan(*value) ? std::string("nan") : fmt::format("{}", *value)));
        const std::uint64_t count = to_count(*value);
        if (!has_block) {
            // Only the header is used up here, so the lines below it run once as ordinary lines.
            if (count == 0) return header;
            return fail(head.number, "repeat without { block not supported; use repeat N { ... }");
        }

        // Blank and comment lines are left out once, so they cost no steps in any pass. Only a
        // line that is just "}" ends the block.
        std::vector<Line> block;
        std::size_t last = header;
        for (std::size_t i = header + 1; i < lines.size(); ++i) {
            last = i;
            if (lines[i].text == "}") break;
            if (!skipped(lines[i].text)) block.push_back(lines[i]);
        }

        // Checked before the first pass, so a count that is too large produces no commands. A
        // count of 0 runs nothing, yet the block is still skipped because last already points at
        // its end.
        if (count > limits_.max_repeat_count)
            return fail(head.number,
                        fmt::format("repeat count {} exceeds the limit of {}", count, limits_.max_repeat_count));
        for (std::uint64_t k = 0; k < count; ++k) {
            // The cost follows the work of a pass: the variables to copy and the lines to run.
            // With 4 variables and 3 lines a pass costs 8 steps, and 100 passes cost 800. The 1
            // makes an empty block count as well.
            if (auto ok = spend(1 + state.variables.size() + block.size(), head.number); !ok)
                return std::unexpected(std::move(ok.error()));
            // Each pass starts from the state before the loop, and its changes are thrown away.
            // With x at 1, the block line "var x $x+1" gives 2 in every pass, and x is still 1
            // after the loop.
            ScriptState iteration = state;
            // i runs from 0 to count - 1. Both names hide script variables of the same name, but
            // only inside the pass.
            iteration.variables.insert_or_assign("i", static_cast<float>(k));
            iteration.variables.insert_or_assign("n", static_cast<float>(count));
            // An error names the block line it came from, not the header.
            for (const Line& line : block)
                if (auto ok = run_line(iteration, line); !ok) return std::unexpected(std::move(ok.error()));
        }
        return last;
    }

    // A reference, so the caller's limits must live as long as the Driver.
    const ScriptLimits& limits_;
    std::vector<ScriptCommand> out_;
    std::uint64_t points_ = 0;
    std::uint64_t loop_steps_ = 0;
};

}  // namespace

std::expected<std::vector<ScriptCommand>, std::string> parse_script(std::string_view text,
                                                                    const ScriptLimits& limits) {
    // Scripts are UTF-8; anything else is read with replacement characters.
    if (!mesk::text::is_valid_utf8(text)) {
        // Must stay alive until run returns, as the lines are views into it.
        const std::string fixed = mesk::text::from_utf8_lossy(text);
        return Driver(limits).run(fixed);
    }
    return Driver(limits).run(text);
}

std::optional<std::uint64_t> error_line_number(std::string_view error) {
    if (!error.starts_with("Line ")) return std::nullopt;
    const auto rest = error.substr(5);
    const auto colon = rest.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    auto digits = mesk::text::trim(rest.substr(0, colon));
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        // The builtins return true on overflow, so a number beyond 64 bits gives nullopt instead
        // of a wrapped value.
        if (__builtin_mul_overflow(value, 10u, &value)) return std::nullopt;
        if (__builtin_add_overflow(value, static_cast<unsigned>(c - '0'), &value)) return std::nullopt;
    }
    return value;
}

// Looks for fixed words anywhere in the error, so the "Line N: " prefix does not matter. Rewording
// an error elsewhere can lose its hint without any failure here.
std::optional<std::string> error_hint(std::string_view error) {
    static constexpr std::string_view kPointHint =
        "Coordinates must be comma-separated without spaces: 100,200 not '100, 200'";
    static constexpr std::string_view kArgumentHint =
        "This command requires an argument. Example: layer Sky  /  brush watercolor";
    struct Rule {
        std::string_view word;
        std::string_view also;  // a second word that must occur too, or empty
        std::string_view hint;
    };
    // Must be a static and stand before kRules, whose last rule keeps a view into it.
    static const std::string kBlendModeHint = "Blend modes: " + executor::script_blend_mode_list();
    // The size must be kept equal to the number of rows.
    static const std::array<Rule, 15> kRules{{
        {"gradient expects", "",
         "gradient x1,y1 x2,y2 #hex1 #hex2 N  \u2014 e.g. gradient 0,0 800,600 #87CEEB #FFD700 30"},
        {"unexpected character", "",
         "Only numbers, $vars and +-*/ are valid in expressions. Remove keywords like 'steps'."},
        {"scatter expects", "", "scatter N x,y w,h  \u2014 e.g. scatter 20 100,400 600,160"},
        {"bezier expects", "", "bezier x1,y1 cx1,cy1 cx2,cy2 x2,y2 [steps]  \u2014 4 control points"},
        {"draw needs at least 2", "", "draw x1,y1 x2,y2 ...  \u2014 provide at least 2 coordinate pairs"},
        {"invalid point", "", kPointHint},
        {"invalid", "coordinates", kPointHint},
        {"set syntax", "", "set key=value key=value  \u2014 e.g. set brush=oil size=30 opacity=0.8"},
        {"unknown command", "",
         "Valid commands: layer, brush, color, size, opacity, hardness, flow, draw, line, rect, fill, circle, "
         "triangle, bezier, scatter, gradient, set, var, repeat, pressure, wiggle, blend"},
        {"repeat without", "", "repeat N {\n  draw ...\n}  \u2014 braces are required"},
        {"undefined variable", "", "Declare variables with: var name value  \u2014 then reference as $name"},
        {"layer name missing", "", kArgumentHint},
        {"brush style missing", "", kArgumentHint},
        {"unknown brush", "",
         "Brushes: round, square, hardround, softround, pencil, inkpen, charcoal, watercolor, marker, oil, "
         "airbrush, spray, clouds, dirt, tree, meadow, rock, bristle, leaf, wetpaint, sketch, hatch, "
         "calligraphy, blender, mixer, glow, crayon"},
        {"unknown blend mode", "",
         kBlendModeHint},
    }};
    // A loop header the driver did not take (another letter case, a tab, a
    // loop inside a loop) reaches the command table as the word repeat.
    static constexpr std::string_view kUnknown = "unknown command '";
    // Has to run before the table, where the "unknown command" rule would match first and list the
    // commands instead.
    if (const auto at = error.find(kUnknown); at != std::string_view::npos) {
        const auto word = error.substr(at + kUnknown.size());
        // The quote at index 6 makes sure that the whole word is repeat and not just its
        // beginning; the size check keeps that index in range.
        if (word.size() > 6 && word[6] == '\'' && mesk::text::to_lower(word.substr(0, 6)) == "repeat")
            return std::string(
                "repeat N {  \u2014 lower case, one space before N; a loop's lines cannot hold another repeat");
    }
    // The first rule that matches wins, so a narrower rule belongs above a wider one.
    for (const Rule& rule : kRules) {
        if (error.find(rule.word) == std::string_view::npos) continue;
        // "invalid line coordinates" has both words and gets the point hint; "invalid circle
        // center" lacks the second and goes on.
        if (!rule.also.empty() && error.find(rule.also) == std::string_view::npos) continue;
        return std::string(rule.hint);
    }
    return std::nullopt;
}

}  // namespace mesk::script::parser
