// The command words of the script language, one line at a time.

#include <fmt/format.h>

#include <cmath>

#include "mesk/script/blend_mode_name.hpp"
#include "mesk/script/color.hpp"
#include "mesk/script/executor.hpp"
#include "mesk/script/expression.hpp"
#include "mesk/script/parser.hpp"
#include "mesk/script/shapes.hpp"
#include "mesk/support/numeric.hpp"
#include "mesk/support/text.hpp"
#include "numbers.hpp"
#include "unicode.hpp"

namespace mesk::script::parser {

namespace {

using Commands = std::vector<ScriptCommand>;
using Result = std::expected<Commands, std::string>;
using Args = std::vector<std::string_view>;

// A circle is a stroke of two points this far apart in normalised x, 0.08 units on the 800-wide
// reference canvas, so the brush tip itself makes the disc and the brush size sets its width.
constexpr float kCircleNudge = 0.0001f;
constexpr float kCircleSpacing = 0.01f;
// Far beyond any dot distance, so every scatter dot is painted once on its own.
constexpr float kScatterSpacing = executor::kDotSpacing;

float clamp01(float v) { return detail::clamp_keep_nan(v, 0.0f, 1.0f); }

// Spacing is the inverse of flow: more flow puts the dabs closer together. Flow 0.5 gives 0.2 /
// 0.5 = 0.4. Flow is clamped before the division so that 0 cannot divide by zero: it counts as
// 0.01, gives 20, and the outer clamp brings that down to 2.
float spacing_from_flow(float flow) {
    return detail::clamp_keep_nan(0.2f / detail::clamp_keep_nan(flow, 0.01f, 2.0f), 0.01f, 2.0f);
}

// One leading "[" and one trailing "]" are optional around trailing arguments.
std::string_view unbracket(std::string_view s) {
    // The two brackets are dropped independently of each other because the line is already split
    // at white space: "[200 80]" arrives as "[200" and "80]", and each token loses its one
    // bracket.
    if (s.starts_with('[')) s.remove_prefix(1);
    if (s.ends_with(']')) s.remove_suffix(1);
    return s;
}

// Full Unicode lower case, with a quick path for the usual ASCII words.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        // The first non-ASCII byte discards the partly lowered copy and converts the whole
        // original text, so the two paths never mix within one word.
        if (static_cast<unsigned char>(c) >= 0x80) return mesk::text::to_lower(s);
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// How a value that is not a finite number reads in an error.
std::string non_number_text(float v) { return std::isnan(v) ? std::string("nan") : fmt::format("{}", v); }

// Joins the words after the command with single spaces, so layer names may contain spaces, but a
// run of them in the script shrinks to one.
std::string join_rest(const Args& args) {
    std::string out;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (i > 1) out += ' ';
        out.append(args[i]);
    }
    return out;
}

SetBrush brush_size(float v) { SetBrush b; b.size = v; return b; }
SetBrush brush_opacity(float v) { SetBrush b; b.opacity = v; return b; }
SetBrush brush_hardness(float v) { SetBrush b; b.hardness = v; return b; }
SetBrush brush_spacing(float v) { SetBrush b; b.spacing = v; return b; }
SetBrush brush_style(std::string s) { SetBrush b; b.style = std::move(s); return b; }

// Runs the command of one split line. Setting commands write the new value into the shared
// ScriptState and, where the executor has to know it, return the matching command; shape commands
// read that state and copy what they need into self-contained commands. Since the state outlives
// this object, a setting stays in force for the lines that follow. State and limits are held by
// reference and must outlive the parser.
class LineParser {
public:
    LineParser(ScriptState& state, std::uint64_t line, const ScriptLimits& limits)
        : st_(state), line_(line), limits_(limits) {}

    Result run(const Args& args) {
        // args[0] must exist; parse_line returns early for a line without words. The command word
        // is matched in lower case, so "Draw" and "draw" are the same, while the error for an
        // unknown word quotes it as written.
        const std::string word = lower(args[0]);
        if (word == "size") return number_setting(args, "20", [&](float v) {
            st_.size = detail::max_or(v, 1.0f);
            return Commands{brush_size(st_.size)};
        });
        if (word == "opacity") return number_setting(args, "1.0", [&](float v) {
            st_.opacity = clamp01(v);
            return Commands{brush_opacity(st_.opacity)};
        });
        if (word == "hardness") return number_setting(args, "0.8", [&](float v) {
            st_.hardness = clamp01(v);
            return Commands{brush_hardness(st_.hardness)};
        });
        // A bare "flow" reads as 0.5 and sets spacing 0.4, whereas a script that never names flow
        // keeps the initial spacing of 0.1. Fallback texts and initial state are separate sets of
        // values, so changing one does not change the other.
        if (word == "flow") return number_setting(args, "0.5", [&](float v) {
            st_.spacing = spacing_from_flow(v);
            return Commands{brush_spacing(st_.spacing)};
        });
        // Pressure, wiggle and scatter size return an empty list because no command carries them.
        // They reach the picture only through the shapes that later lines build from the state.
        if (word == "pressure") return number_setting(args, "1.0", [&](float v) {
            st_.pressure_start = st_.pressure_end = clamp01(v);
            return Commands{};
        });
        if (word == "pressure_start") return number_setting(args, "1.0", [&](float v) {
            st_.pressure_start = clamp01(v);
            return Commands{};
        });
        if (word == "pressure_end") return number_setting(args, "1.0", [&](float v) {
            st_.pressure_end = clamp01(v);
            return Commands{};
        });
        if (word == "wiggle") return number_setting(args, "0", [&](float v) {
            st_.wiggle = detail::max_or(v, 0.0f);
            return Commands{};
        });
        if (word == "scatter_size") return number_setting(args, "8", [&](float v) {
            st_.scatter_size = detail::max_or(v, 1.0f);
            return Commands{};
        });
        // The layer's opacity only: the paint laid on it afterwards keeps the
        // brush opacity, or the layer would show it at the product of both.
        if (word == "layer_opacity")
            return number_setting(
                args, "1.0", [&](float v) { return Commands{SetLayerOpacity{std::string(kActiveLayer), clamp01(v)}}; });
        if (word == "layer") {
            if (args.size() < 2) return fail("layer name missing");
            return Commands{CreateLayer{join_rest(args), "raster"}};
        }
        if (word == "select_layer") {
            if (args.size() < 2) return fail("layer name missing");
            // The line number travels with the command because whether the layer exists is found
            // out when the list is run, not while it is parsed.
            return Commands{SelectLayer{join_rest(args), line_}};
        }
        if (word == "vector_layer") return fail("vector_layer is unavailable in the public engine API; use layer");
        if (word == "brush") {
            if (args.size() < 2) return fail("brush style missing");
            if (!executor::is_script_brush_name(args[1])) return fail(fmt::format("unknown brush '{}'", args[1]));
            st_.brush = std::string(args[1]);
            return Commands{brush_style(st_.brush)};
        }
        if (word == "color") {
            if (args.size() < 2) return fail("color hex missing");
            // The parsed channels are thrown away; the call only checks the text. The state keeps
            // the colour as written, so alpha digits survive for the commands that use them.
            if (auto c = parse_rgb_hex(args[1]); !c) return fail(c.error());
            st_.color = std::string(args[1]);
            return Commands{SetColor{st_.color}};
        }
        if (word == "blend") {
            if (args.size() < 2) return fail("blend mode missing");
            if (!executor::is_script_blend_mode_name(args[1]))
                return fail(fmt::format("unknown blend mode '{}'", args[1]));
            // The mode is stored in lower case because SetBlendMode promises that form; the name
            // check ignores case, so "Multiply" and "multiply" are treated alike.
            st_.blend_mode = lower(args[1]);
            return Commands{SetBlendMode{std::string(kActiveLayer), st_.blend_mode}};
        }
        if (word == "var") return var(args);
        if (word == "set") return set(args);
        if (word == "draw") return draw(args);
        if (word == "line") return line(args);
        if (word == "rect" || word == "fill") return rect(args);
        if (word == "circle") return circle(args);
        if (word == "triangle") return triangle(args);
        if (word == "bezier" || word == "curve") return bezier(args);
        if (word == "scatter") return scatter(args);
        if (word == "gradient") return gradient(args);
        return fail(fmt::format("unknown command '{}'", args[0]));
    }

private:
    // Returns the bare unexpected wrapper rather than a Result, so the same helper serves
    // functions whose value is a command list, a float, a count or a pair of corners.
    std::unexpected<std::string> fail(std::string_view message) const {
        return std::unexpected(fmt::format("Line {}: {}", line_, message));
    }

    // An evaluation whose error takes the line prefix. A NaN or an infinity,
    // written or reached, is refused under the name `what`: it would slip
    // through the clamps, and the strokes after it would paint nothing.
    std::expected<float, std::string> number(std::string_view text, std::string_view what) const {
        auto v = eval_expression(text, st_.variables);
        if (!v) return fail(v.error());
        if (!std::isfinite(*v)) return fail(fmt::format("{} must be a number, not {}", what, non_number_text(*v)));
        return v;
    }

    template <class Apply>
    Result number_setting(const Args& args, std::string_view fallback, Apply&& apply) {
        // A missing argument is replaced by the fallback text, which takes the same evaluation
        // path as written input. The command word as typed names the value in errors. apply runs
        // only after the value has passed, so a refused number leaves the state untouched.
        // Arguments after the first are ignored.
        auto v = number(args.size() > 1 ? args[1] : fallback, args[0]);
        if (!v) return std::unexpected(std::move(v.error()));
        return apply(*v);
    }

    // The two parts of a pair, x first; their errors are returned bare.
    std::expected<Point, std::string> pair(std::string_view x, std::string_view y, float wx, float wy) const {
        // x is fully checked before y, so when both are bad the error is about x. wx and wy are
        // divisors: 800 and 600 turn "400,300" into 0.5,0.5, while 1 and 1 keep reference units
        // for shapes that still have to calculate in them.
        auto px = coordinate(x, "x", x, y);
        if (!px) return std::unexpected(std::move(px.error()));
        auto py = coordinate(y, "y", x, y);
        if (!py) return std::unexpected(std::move(py.error()));
        return Point{*px / wx, *py / wy};
    }

    // Receives both texts of the point although it evaluates one, so that the message can quote
    // the whole point as the script wrote it.
    std::expected<float, std::string> coordinate(std::string_view text, std::string_view axis, std::string_view x,
                                                 std::string_view y) const {
        auto v = eval_expression(text, st_.variables);
        if (!v) return v;
        if (!std::isfinite(*v))
            return std::unexpected(
                fmt::format("the {} of point {},{} must be a number, not {}", axis, x, y, non_number_text(*v)));
        return v;
    }

    // Callers must have checked that there are two parts, since both are indexed directly. Points
    // off the canvas are pulled to its edge: "900,300" is 1.125,0.5 before the clamp and 1,0.5
    // after it.
    std::expected<Point, std::string> normalised_pair(const std::vector<std::string_view>& parts) const {
        auto p = pair(parts[0], parts[1], kReferenceWidth, kReferenceHeight);
        if (!p) return p;
        return Point{clamp01(p->x), clamp01(p->y)};
    }

    // Refuses a count above the cap instead of cutting it down; a count equal to the cap passes.
    // Callers ask before they generate points or bands, so an oversized request fails before
    // memory is spent on it.
    std::expected<std::uint64_t, std::string> capped(std::uint64_t count, std::uint64_t cap,
                                                     std::string_view what) const {
        if (count > cap) return fail(fmt::format("{} {} exceeds the limit of {}", what, count, cap));
        return count;
    }

    // Leading "$" signs are optional in the definition: "var $x 5" and "var x 5" store the same
    // variable, and a second definition replaces the first. Only the one token after the name is
    // evaluated, so an expression has to be written without spaces.
    Result var(const Args& args) {
        if (args.size() < 3) return fail("var requires name value");
        std::string_view name = args[1];
        while (name.starts_with('$')) name.remove_prefix(1);
        // Refused here, at its own line, rather than at each line that uses it.
        auto v = number(args[2], fmt::format("variable '{}'", name));
        if (!v) return std::unexpected(std::move(v.error()));
        st_.variables.insert_or_assign(std::string(name), *v);
        return Commands{};
    }

    // Handles the pairs from left to right and writes each to the state at once, so a repeated key
    // ends with its last value. If a later pair fails, the earlier ones remain in the state
    // although their commands are not returned.
    Result set(const Args& args) {
        Commands out;
        for (std::size_t i = 1; i < args.size(); ++i) {
            const auto eq = args[i].find('=');
            if (eq == std::string_view::npos) return fail("set syntax: key=value");
            const std::string_view raw_key = args[i].substr(0, eq);
            const std::string_view value = args[i].substr(eq + 1);
            const std::string key = lower(raw_key);
            if (key == "brush" || key == "style") {
                if (!executor::is_script_brush_name(value)) return fail(fmt::format("unknown brush '{}'", value));
                st_.brush = std::string(value);
                out.emplace_back(brush_style(st_.brush));
                continue;
            }
            if (key == "color") {
                if (auto c = parse_rgb_hex(value); !c) return fail(c.error());
                st_.color = std::string(value);
                out.emplace_back(SetColor{st_.color});
                continue;
            }
            // The key is checked before its value is evaluated, so a misspelt key is reported as
            // such and not as a bad number. The check also guards the chain below: its final else
            // takes whatever is left, which must be one of the two scatter size spellings. A new
            // numeric key needs an entry here and its own branch there.
            const bool known = key == "size" || key == "flow" || key == "opacity" || key == "hardness" ||
                               key == "wiggle" || key == "pressure" || key == "pressure_start" ||
                               key == "pressure_end" || key == "scatter_size" || key == "scatter_sz";
            if (!known) return fail(fmt::format("unknown set key '{}'", raw_key));
            auto v = number(value, raw_key);
            if (!v) return std::unexpected(std::move(v.error()));
            if (key == "size") {
                st_.size = detail::max_or(*v, 1.0f);
                out.emplace_back(brush_size(st_.size));
            } else if (key == "flow") {
                st_.spacing = spacing_from_flow(*v);
                out.emplace_back(brush_spacing(st_.spacing));
            } else if (key == "opacity") {
                st_.opacity = clamp01(*v);
                out.emplace_back(brush_opacity(st_.opacity));
            } else if (key == "hardness") {
                st_.hardness = clamp01(*v);
                out.emplace_back(brush_hardness(st_.hardness));
            } else if (key == "wiggle") {
                st_.wiggle = detail::max_or(*v, 0.0f);
            } else if (key == "pressure") {
                st_.pressure_start = st_.pressure_end = clamp01(*v);
            } else if (key == "pressure_start") {
                st_.pressure_start = clamp01(*v);
            } else if (key == "pressure_end") {
                st_.pressure_end = clamp01(*v);
            } else {
                st_.scatter_size = detail::max_or(*v, 1.0f);
            }
        }
        return out;
    }

    Result draw(const Args& args) {
        std::vector<Point> points;
        // args includes the command word, so the subtraction cannot wrap around.
        points.reserve(args.size() - 1);
        for (std::size_t i = 1; i < args.size(); ++i) {
            const auto parts = detail::split_commas(args[i]);
            if (parts.size() != 2) return fail(fmt::format("invalid point {}", args[i]));
            auto p = normalised_pair(parts);
            if (!p) return std::unexpected(std::move(p.error()));
            points.push_back(*p);
        }
        // Checked after the loop, so a malformed token is reported first: "draw 5" fails as an
        // invalid point, while "draw 5,5" and a bare "draw" end up here.
        if (points.size() < 2) return fail("draw needs at least 2 points");
        return strokes_from_points(std::move(points), st_);
    }

    // The two corner pairs of line, rect and gradient, checked before either is evaluated.
    std::expected<std::pair<std::vector<std::string_view>, std::vector<std::string_view>>, std::string>
    two_pairs(const Args& args, std::string_view message) const {
        // Reads args[1] and args[2] without a check, so callers must first make sure that there
        // are at least three arguments.
        auto a = detail::split_commas(args[1]);
        auto b = detail::split_commas(args[2]);
        if (a.size() != 2 || b.size() != 2) return fail(message);
        return std::pair{std::move(a), std::move(b)};
    }

    Result line(const Args& args) {
        if (args.size() < 3) return fail("line expects x1,y1 x2,y2");
        auto parts = two_pairs(args, "invalid line coordinates");
        if (!parts) return std::unexpected(std::move(parts.error()));
        auto a = normalised_pair(parts->first);
        if (!a) return std::unexpected(std::move(a.error()));
        auto b = normalised_pair(parts->second);
        if (!b) return std::unexpected(std::move(b.error()));
        return strokes_from_points({*a, *b}, st_);
    }

    Result rect(const Args& args) {
        if (args.size() < 3) return fail("rect expects x1,y1 x2,y2");
        auto parts = two_pairs(args, "invalid rect coordinates");
        if (!parts) return std::unexpected(std::move(parts.error()));
        auto a = normalised_pair(parts->first);
        if (!a) return std::unexpected(std::move(a.error()));
        auto b = normalised_pair(parts->second);
        if (!b) return std::unexpected(std::move(b.error()));
        // FillRect has no opacity field, so the current opacity has to travel in the alpha digits
        // of the colour. Brush size, hardness and pressure play no part.
        return Commands{FillRect{fill_color(), a->x, a->y, b->x, b->y}};
    }

    // The colour of a filled rectangle: the current colour at the current
    // opacity, as a gradient band has it.
    std::string fill_color() const {
        // At full opacity the colour text is passed on exactly as written, with six or eight
        // digits.
        if (!(st_.opacity < 1.0f)) return st_.color;
        const std::uint32_t c = executor::parse_hex_color(st_.color);
        // Opacity scales the colour's own alpha instead of replacing it: "#FF000080" at opacity
        // 0.5 has alpha 128 * 0.5 = 64 and becomes "#FF000040". A six-digit colour starts from
        // 255. The shifts in the format call follow parse_hex_color, which puts red in the lowest
        // byte.
        const float alpha = static_cast<float>(c >> 24) * st_.opacity;
        return fmt::format("#{:02X}{:02X}{:02X}{:02X}", c & 0xFFu, (c >> 8) & 0xFFu, (c >> 16) & 0xFFu,
                           mesk::saturating_cast<std::uint8_t>(alpha));
    }

    Result circle(const Args& args) {
        if (args.size() < 2) return fail("circle expects cx,cy");
        const auto parts = detail::split_commas(args[1]);
        if (parts.size() != 2) return fail("invalid circle center");
        auto c = normalised_pair(parts);
        if (!c) return std::unexpected(std::move(c.error()));
        Stroke s;
        s.points = {*c, Point{c->x + kCircleNudge, c->y}};
        s.color = st_.color;
        s.brush = st_.brush;
        s.size = st_.size;
        // The stroke is built here directly and not by strokes_from_points, so there is no
        // pressure ramp: only the start pressure counts. Opacity 0.8 with pressure_start 0.5
        // paints at 0.4.
        s.opacity = st_.opacity * st_.pressure_start;
        s.spacing = kCircleSpacing;
        s.hardness = st_.hardness;
        return Commands{std::move(s)};
    }

    // Reads args[1] to args[count], so the caller must have checked that they exist. The message
    // is a format string known only at run time, hence fmt::runtime; it may hold one "{}" for the
    // token, and a second one would make fmt throw. Errors from here carry no line prefix.
    std::expected<std::vector<Point>, std::string> point_tokens(const Args& args, std::size_t count,
                                                                std::string_view message) const {
        std::vector<Point> points;
        for (std::size_t i = 1; i <= count; ++i) {
            const auto parts = detail::split_commas(args[i]);
            if (parts.size() != 2) return std::unexpected(fmt::format(fmt::runtime(message), args[i]));
            auto p = normalised_pair(parts);
            if (!p) return std::unexpected(std::move(p.error()));
            points.push_back(*p);
        }
        return points;
    }

    Result triangle(const Args& args) {
        if (args.size() < 4) return fail("triangle expects x1,y1 x2,y2 x3,y3");
        auto points = point_tokens(args, 3, "invalid triangle point {}");
        if (!points) return std::unexpected(std::move(points.error()));
        // The outline takes the fill's colour: a triangle asked for in one
        // colour gets no black edge the script never mentioned.
        return Commands{VectorTriangle{std::move(*points), st_.color, st_.color, 1.0f, true}};
    }

    Result bezier(const Args& args) {
        if (args.size() < 5) return fail("bezier expects x1,y1 cx1,cy1 cx2,cy2 x2,y2 [steps]");
        auto p = point_tokens(args, 4, "invalid bezier point {}");
        if (!p) return std::unexpected(std::move(p.error()));
        std::uint64_t steps = 40;
        if (args.size() > 5) {
            auto v = number(unbracket(args[5]), "bezier step count");
            if (!v) return std::unexpected(std::move(v.error()));
            // The count is truncated and then raised to at least 4, so 0 and 2.9 both give 4
            // segments.
            steps = std::max<std::uint64_t>(to_count(*v), 4);
        }
        // The default of 40 goes through the cap as well, because a caller may pass limits lower
        // than that.
        auto ok = capped(steps, limits_.max_bezier_steps, "bezier step count");
        if (!ok) return std::unexpected(std::move(ok.error()));
        const auto& q = *p;
        return strokes_from_points(sample_bezier(q[0], q[1], q[2], q[3], steps), st_);
    }

    Result scatter(const Args& args) {
        static constexpr std::string_view kUsage = "scatter expects count x,y w,h [size]";
        if (args.size() < 3) return fail(kUsage);
        const auto origin = detail::split_commas(args[2]);
        if (origin.size() < 2) return fail(kUsage);
        auto n = number(args[1], "scatter count");
        if (!n) return std::unexpected(std::move(n.error()));
        auto count = capped(to_count(*n), limits_.max_scatter_count, "scatter count");
        if (!count) return std::unexpected(std::move(count.error()));
        // Divisors of 1 keep the origin in reference units, the same units as the width and
        // height, so the dots can be spread before anything is normalised.
        auto o = pair(origin[0], origin[1], 1.0f, 1.0f);
        if (!o) return std::unexpected(std::move(o.error()));

        float w = 200.0f;
        float h = 100.0f;
        float dot = st_.scatter_size;
        std::size_t size_arg = 0;  // index of the optional dot-size argument
        // The area can be written as one token or as two, and this decides where the dot size is
        // found. In "scatter 50 100,100 200,80 6" the size is args[4]; in "scatter 50 100,100 200
        // 80 6" it is args[5]. A lone width keeps the height of 100, and without a size the dots
        // use scatter_size from the state.
        if (args.size() > 3) {
            const auto third = unbracket(args[3]);
            const auto wh = detail::split_commas(third);
            if (wh.size() == 2) {
                auto vw = number(wh[0], "scatter width");
                if (!vw) return std::unexpected(std::move(vw.error()));
                auto vh = number(wh[1], "scatter height");
                if (!vh) return std::unexpected(std::move(vh.error()));
                w = *vw;
                h = *vh;
                size_arg = 4;
            } else {
                auto vw = number(third, "scatter width");
                if (!vw) return std::unexpected(std::move(vw.error()));
                w = *vw;
                if (args.size() > 4) {
                    auto vh = number(unbracket(args[4]), "scatter height");
                    if (!vh) return std::unexpected(std::move(vh.error()));
                    h = *vh;
                }
                size_arg = 5;
            }
            if (args.size() > size_arg) {
                auto vs = number(unbracket(args[size_arg]), "scatter dot size");
                if (!vs) return std::unexpected(std::move(vs.error()));
                // Overrides the size for this line only; scatter_size in the state is left alone.
                dot = *vs;
            }
        }

        auto points = scatter_points(*count, o->x, o->y, w, h);
        // Normalising comes after scattering, and dots that fall outside the canvas are moved to
        // its edge, not dropped, so the number of dots stays as requested.
        for (Point& pt : points) pt = {clamp01(pt.x / kReferenceWidth), clamp01(pt.y / kReferenceHeight)};
        apply_wiggle(points, st_.wiggle);
        Stroke s;
        // The dots share one stroke and therefore one opacity; as with a circle, pressure_end has
        // no effect.
        s.points = std::move(points);
        s.color = st_.color;
        s.brush = st_.brush;
        s.size = dot;
        s.opacity = st_.opacity * st_.pressure_start;
        s.spacing = kScatterSpacing;
        s.hardness = st_.hardness;
        return Commands{std::move(s)};
    }

    Result gradient(const Args& args) {
        // Six is the smallest form: the command word, two corners, two colour stops and the band
        // count.
        if (args.size() < 6) return fail("gradient expects x1,y1 x2,y2 hex1 hex2 [hex3..] N");
        auto parts = two_pairs(args, "invalid gradient coordinates");
        if (!parts) return std::unexpected(std::move(parts.error()));
        auto a = pair(parts->first[0], parts->first[1], 1.0f, 1.0f);
        if (!a) return std::unexpected(std::move(a.error()));
        auto b = pair(parts->second[0], parts->second[1], 1.0f, 1.0f);
        if (!b) return std::unexpected(std::move(b.error()));
        // Evaluated directly and not through number, because here an evaluation error also gets
        // the "gradient step count" label. The count is the last argument, however many stops come
        // before it.
        auto n = eval_expression(unbracket(args.back()), st_.variables);
        if (!n) return fail(fmt::format("gradient step count: {}", n.error()));
        if (!std::isfinite(*n))
            return fail(fmt::format("gradient step count must be a number, not {}", non_number_text(*n)));
        auto bands = capped(to_count(*n), limits_.max_gradient_bands, "gradient step count");
        if (!bands) return std::unexpected(std::move(bands.error()));
        std::vector<std::string> stops;
        // The stops lie between the corners and the final count. "gradient 0,0 800,300 #000000
        // #808080 #FFFFFF 24" has seven arguments, so indices 3 to 5 are stops and index 6 is the
        // count. They are not checked here; gradient_bands does that.
        for (std::size_t i = 3; i + 1 < args.size(); ++i) stops.emplace_back(args[i]);
        return gradient_bands({a->x, a->y, b->x, b->y}, stops, *bands, st_);
    }

    ScriptState& st_;
    std::uint64_t line_;
    const ScriptLimits& limits_;
};

}  // namespace

std::expected<std::vector<ScriptCommand>, std::string> parse_line(ScriptState& state, std::string_view line,
                                                                  std::uint64_t line_number,
                                                                  const ScriptLimits& limits) {
    // The arguments are views into the line, so its text must stay alive until run returns. What
    // the commands and the state keep is copied into strings of their own.
    const Args args = detail::split_white_space(line);
    if (args.empty()) return Commands{};
    return LineParser(state, line_number, limits).run(args);
}

}  // namespace mesk::script::parser
