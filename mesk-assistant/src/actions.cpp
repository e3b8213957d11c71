/*
 * Turns the text of a model's reply into changes on an engine, by two routes. JSON blocks are read
 * one at a time, and each call found in them acts on the engine at once and yields a line of text
 * for the conversation. The drawing script is parsed whole into commands first, and these then run
 * in order. Both routes share the helpers that bound numbers, convert filter parameters and add
 * text as an undoable step. A guard, when passed, is asked before each step and stays stopped once
 * it has stopped, so one guard handed to both routes carries its time, layer count and stop from
 * one to the other.
 */
#include "mesk/assistant/actions.hpp"

#include "mesk/assistant/conversation.hpp"
#include "mesk/engine_api/batch.hpp"
#include "mesk/engine_api/engine.hpp"
#include "mesk/support/memory.hpp"
#include "mesk/support/number_text.hpp"
#include "mesk/support/progress.hpp"
#include "mesk/support/text.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace mesk::assistant::ai_chat {

using nlohmann::json;
namespace cmd = engine_api::command;

namespace {

constexpr std::size_t kMaxReplyBytes = 4 * 1024 * 1024;
constexpr int kMaxToolCalls = 64;
// Points of one stroke that a reply may ask for.
constexpr std::size_t kMaxStrokePoints = 100000;

// Replies come from a remote model: numbers are kept within reach of the
// canvas before they reach the engine.
float clamp_coord(float v, std::uint32_t extent) {
    // NaN needs its own test: std::clamp compares with less-than, which is false for NaN, so it
    // would hand the NaN on to the engine.
    if (std::isnan(v)) return 0.0f;
    // An extent of 0 counts as 1, so the range keeps some width.
    const float e = static_cast<float>(std::max<std::uint32_t>(extent, 1));
    // One canvas extent is allowed on either side, so shapes may start or end outside the picture:
    // with a width of 800, x is held to -800..1600.
    return std::clamp(v, -e, 2.0f * e);
}

// The bound is twice the longer side, the same for both radii of an ellipse: 800 by 600 gives
// -1600..1600. The sign is kept; NaN becomes 0.
float clamp_radius(float v, const engine_api::Engine& e) {
    if (std::isnan(v)) return 0.0f;
    const float e2 = 2.0f * static_cast<float>(std::max(e.document.width, e.document.height));
    return std::clamp(v, -e2, e2);
}

// NaN falls back to 24, the size add_text calls use when none is given; other values, infinities
// included, are held to 1..2000.
float clamp_text_size(float v) { return std::isnan(v) ? 24.0f : std::clamp(v, 1.0f, 2000.0f); }

// NaN counts as full pressure, the same as a point that gives no pressure.
float clamp_pressure(float v) { return std::isnan(v) ? 1.0f : std::clamp(v, 0.0f, 1.0f); }

// Filters that read files are never run from a reply.
bool touches_files(const json& params) {
    // Parameters that are null or not an object have no keys to look at, so they pass.
    if (!params.is_object()) return false;
    for (const auto& [key, value] : params.items()) {
        // Keys are compared in lower case and by substring, so "LUT_Path" and "inputFile" both
        // match, and so does a harmless key such as "profile".
        const std::string lower = text::ascii_lower(key);
        if (lower.find("path") != std::string::npos || lower.find("file") != std::string::npos) return true;
    }
    return false;
}

// The instructions give the model brightness, contrast, saturation and
// lightness as fractions from -1 to 1; the filters take brightness and
// contrast in percent, saturation as a factor (1 keeps it) and lightness as
// a shift on the 0..1 scale. A value beyond 1 is taken as the percent the
// model meant.
json filter_params_from_reply(std::string_view id, json params) {
    // Works on its own copy of the parameters, and leaves keys other than the ones named below as
    // they came.
    if (!params.is_object()) return params;
    // Rewrites one number in place; a missing key or a value that is not a number stays untouched,
    // for the filter itself to judge.
    auto fraction = [&](const char* key, auto&& to_filter) {
        auto it = params.find(key);
        if (it == params.end() || !it->is_number()) return;
        double v = it->get<double>();
        // Exactly 1 or -1 is still a fraction. For brightness, 0.2 becomes 20, and 20 is first cut
        // to 0.2 and so becomes 20 as well.
        if (std::fabs(v) > 1.0) v /= 100.0;
        *it = to_filter(v);
    };
    if (id == "brightness_contrast") {
        fraction("brightness", [](double v) { return v * 100.0; });
        fraction("contrast", [](double v) { return v * 100.0; });
    } else if (id == "hue_saturation") {
        // Saturation turns from a shift into a factor: -0.5 gives 0.5, 0 gives 1 (unchanged), and
        // 50 is read as 0.5 and gives 1.5.
        fraction("saturation", [](double v) { return 1.0 + v; });
        // The value is passed through as it is; the call is still needed, because it brings a
        // percent such as 30 down to 0.3.
        fraction("lightness", [](double v) { return v; });
    }
    return params;
}

// A wrong type counts as missing: "12" in quotes gives the fallback, as does a params value that
// is not an object. The result is not bounded here, so callers clamp it before drawing.
float number_param(const json& params, const char* key, float fallback) {
    if (!params.is_object()) return fallback;
    auto it = params.find(key);
    if (it == params.end() || !it->is_number()) return fallback;
    return static_cast<float>(it->get<double>());
}

// Numbers and other non-string values give the fallback rather than being converted, since
// get<std::string>() would throw on them.
std::string text_param(const json& params, const char* key, std::string fallback) {
    if (!params.is_object()) return fallback;
    auto it = params.find(key);
    if (it == params.end() || !it->is_string()) return fallback;
    return it->get<std::string>();
}

std::string num(float v) { return number_text::format_f32_plain(v); }

bool ascii_iequal(std::string_view a, std::string_view b) {
    return a.size() == b.size() && text::ascii_lower(a) == text::ascii_lower(b);
}

// When several layers share a name, ignoring case, the first in the order of layer_infos() wins.
std::optional<std::uint64_t> find_layer_named(const engine_api::Engine& engine, std::string_view name) {
    for (const auto& info : engine.document.layer_infos())
        if (ascii_iequal(info.name, name)) return info.id;
    return std::nullopt;
}

// Puts the first component in the lowest byte and the fourth, alpha, in the highest: {255, 128, 0,
// 255} gives 0xFF0080FF. The casts come before the shifts so that a component of 128 or more is
// not shifted into the sign bit of an int.
std::uint32_t pack(const std::array<std::uint8_t, 4>& c) {
    return static_cast<std::uint32_t>(c[0]) | (static_cast<std::uint32_t>(c[1]) << 8) |
           (static_cast<std::uint32_t>(c[2]) << 16) | (static_cast<std::uint32_t>(c[3]) << 24);
}

// The new text is a step of the history like any other edit: undo takes it
// away, and work run on a copy of a document brings it back as a change.
// Whether the text could be drawn and added.
bool add_text(engine_api::Engine& engine, std::string text, std::string font, float size, float x, float y,
              std::uint32_t color) {
    // Read before the text layer is made, because the history step must name the layer that was
    // active until then.
    const auto active_before = engine.document.active_layer_id();
    const std::uint64_t id =
        engine.create_text_layer(std::move(text), std::move(font), clamp_text_size(size),
                                 clamp_coord(x, engine.document.width), clamp_coord(y, engine.document.height), color,
                                 0.0f, protocol::TextAlignment::Left, protocol::TextOrientation::Horizontal, {});
    // An id of 0 means no layer was made, so no history step may be recorded for it.
    if (id == 0) return false;
    engine.record_added_layer(id, active_before, "Add Text");
    return true;
}

// Counts the time the calling thread spends computing, not time spent waiting. Readings compare
// only within one thread, so a ReplyGuard must be made on the thread that later calls before_step.
std::chrono::milliseconds thread_cpu_time() {
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) return std::chrono::milliseconds(0);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::seconds(now.tv_sec) +
                                                                 std::chrono::nanoseconds(now.tv_nsec));
}

// "30 seconds", "1 second", "250 milliseconds".
std::string duration_text(std::chrono::milliseconds time) {
    // Only whole seconds are written as seconds: 30000 gives "30 seconds", while 1500 gives "1500
    // milliseconds".
    const auto ms = time.count();
    if (ms >= 1000 && ms % 1000 == 0) return fmt::format("{} second{}", ms / 1000, ms == 1000 ? "" : "s");
    return fmt::format("{} millisecond{}", ms, ms == 1 ? "" : "s");
}

// Must list each tool for which execute_tool_call can make a layer, or the guard's layer and
// memory checks are passed by. select_layer belongs here because it creates the layer when the
// name is not found; it is charged as a new layer even when the name exists.
bool tool_adds_layer(std::string_view tool) {
    return tool == "create_layer" || tool == "add_layer" || tool == "select_layer" || tool == "add_text";
}

// There is no case for selecting a missing layer: the parser has already turned that into
// AddLayer. A command type that makes a layer and that the parser can emit has to be added here.
bool command_adds_layer(const engine_api::EngineCommand& command) {
    return std::holds_alternative<cmd::AddLayer>(command) || std::holds_alternative<cmd::AddText>(command);
}

}  // namespace

ReplyGuard::ReplyGuard(const ReplyLimits& limits) : limits_(limits), started_(thread_cpu_time()) {
    // A budget of 0 is replaced once, at construction, so every step of the reply is measured
    // against the same figure rather than against what memory is left at that moment.
    if (limits_.picture_budget == 0) limits_.picture_budget = memory::picture_budget_bytes();
}

std::optional<std::string> ReplyGuard::before_step(const engine_api::Engine& engine, bool adds_layer) {
    // The first reason is kept and returned again, so later calls neither check afresh nor charge
    // more layers.
    if (stopped_) return stopped_;
    if (progress::stop_requested()) {
        stopped_ = std::string(progress::kStoppedText);
    } else if (thread_cpu_time() - started_ >= limits_.max_time) {
        stopped_ = fmt::format("its work ran past the {} it may take", duration_text(limits_.max_time));
    } else if (adds_layer) {
        // Counts the layer about to be made: with a limit of 5000, a document of 4999 layers may
        // get one more and a document of 5000 may not.
        if (engine.document.layers.size() + 1 > limits_.max_layers) {
            stopped_ = fmt::format("a new layer would pass the {} layers a document may get from the assistant",
                                   limits_.max_layers);
        } else {
            // Each new layer, and the copy its undo step keeps.
            const std::uint64_t layers = 2 * (layers_added_ + 1);
            // The budget is built anew on each call and so is charged with the reply's whole
            // total, not just the new layer: the third new layer asks for 2 * (2 + 1) = 6 layers
            // at canvas size. layers_added_ grows only when there was room.
            memory::Budget budget(limits_.picture_budget);
            if (auto room = budget.charge_layers(layers, engine.document.width, engine.document.height); !room)
                stopped_ = room.error();
            else ++layers_added_;
        }
    }
    return stopped_;
}

// Each branch reads its parameters with defaults, so a missing or mistyped one does not fail the
// call. ok is false only for text that could not be added, a refused or failed filter, and an
// unknown tool.
ToolResult execute_tool_call(engine_api::Engine& engine, std::string_view tool, const json& params) {
    const auto w = engine.document.width;
    const auto h = engine.document.height;
    if (tool == "create_layer" || tool == "add_layer") {
        const std::string name = text_param(params, "name", "Layer");
        const auto id = engine.add_layer(name);
        // The new layer is made active so that the calls after it draw on it.
        engine.set_active_layer(id);
        return {true, "Created layer '" + name + "' (ID: " + std::to_string(id) + ")"};
    }
    if (tool == "select_layer") {
        const std::string name = text_param(params, "name", "");
        if (auto id = find_layer_named(engine, name)) {
            engine.set_active_layer(*id);
            return {true, "Selected layer '" + name + "' (ID: " + std::to_string(*id) + ")"};
        }
        const auto id = engine.add_layer(name);
        engine.set_active_layer(id);
        return {true, "Layer '" + name + "' not found. Created and selected it."};
    }
    if (tool == "draw_rect") {
        const float x1 = number_param(params, "x1", 0), y1 = number_param(params, "y1", 0);
        const float x2 = number_param(params, "x2", 0), y2 = number_param(params, "y2", 0);
        engine.draw_rectangle(clamp_coord(x1, w), clamp_coord(y1, h), clamp_coord(x2, w), clamp_coord(y2, h));
        // The text repeats the numbers as the model gave them; only the drawing uses the clamped
        // ones.
        return {true, "Drew rectangle [" + num(x1) + ", " + num(y1) + ", " + num(x2) + ", " + num(y2) + "]"};
    }
    if (tool == "draw_line") {
        const float x0 = number_param(params, "x0", 0), y0 = number_param(params, "y0", 0);
        const float x1 = number_param(params, "x1", 0), y1 = number_param(params, "y1", 0);
        engine.draw_line(clamp_coord(x0, w), clamp_coord(y0, h), clamp_coord(x1, w), clamp_coord(y1, h));
        return {true, "Drew line from (" + num(x0) + ", " + num(y0) + ") to (" + num(x1) + ", " + num(y1) + ")"};
    }
    if (tool == "draw_ellipse") {
        const float cx = number_param(params, "cx", 0), cy = number_param(params, "cy", 0);
        const float rx = number_param(params, "rx", 0), ry = number_param(params, "ry", 0);
        engine.draw_ellipse(clamp_coord(cx, w), clamp_coord(cy, h), clamp_radius(rx, engine), clamp_radius(ry, engine));
        return {true, "Drew ellipse center (" + num(cx) + ", " + num(cy) + ") radius (" + num(rx) + ", " + num(ry) + ")"};
    }
    if (tool == "draw_stroke") {
        std::vector<brush_engine::PressurePoint> pts;
        std::size_t count = 0;
        if (params.is_object()) {
            auto it = params.find("points");
            if (it != params.end() && it->is_array()) {
                count = it->size();
                for (const auto& p : *it) {
                    if (pts.size() >= kMaxStrokePoints) break;
                    // A point that is not an object still counts, through the fallbacks, as (0, 0)
                    // at full pressure.
                    pts.push_back({clamp_coord(number_param(p, "x", 0), w), clamp_coord(number_param(p, "y", 0), h),
                                   clamp_pressure(number_param(p, "pressure", 1))});
                }
            }
        }
        engine.stroke_points(pts);
        return {true, "Drew brush stroke with " + std::to_string(count) + " points"};
    }
    if (tool == "add_text") {
        const std::string text = text_param(params, "text", "");
        const float x = number_param(params, "x", 100), y = number_param(params, "y", 100);
        // Without a color_hex the default text is parsed; a color that cannot be read gives an
        // empty result, replaced below by opaque black.
        const auto color = parse_hex_color(text_param(params, "color_hex", "#000000"));
        const std::string font = text_param(params, "font", "default");
        // A text that cannot be drawn (no such font and none to fall back
        // on, or too large) adds nothing: the call's error, not a success.
        if (!add_text(engine, text, font, number_param(params, "size", 24), x, y, color ? pack(*color) : 0xFF000000u))
            return {false, "Could not add text '" + text + "': it cannot be drawn in font '" + font + "' at that size"};
        return {true, "Added text '" + text + "' at (" + num(x) + ", " + num(y) + ")"};
    }
    if (tool == "apply_filter") {
        const std::string id = text_param(params, "filter_id", "");
        // contains() has to come first, as operator[] on a const json must not be used with a
        // missing key. Without a "params" member the filter gets null.
        json filter_params = params.is_object() && params.contains("params") ? params["params"] : json(nullptr);
        // Checked before the engine is called, so a refused filter leaves the canvas as it was.
        if (touches_files(filter_params)) return {false, "Filters that read files cannot be run from the assistant"};
        // An unknown filter, a failing one or a layer it may not change is
        // the call's error, not a success line over an unchanged canvas.
        if (auto applied = engine.try_apply_filter_to_active_layer(id, filter_params_from_reply(id, filter_params));
            !applied)
            return {false, applied.error()};
        return {true, "Applied filter '" + id + "'"};
    }
    return {false, "Unknown tool: " + std::string(tool)};
}

std::vector<std::string> run_tool_calls(std::string_view reply, engine_api::Engine& engine, ReplyGuard* guard) {
    // A reply of exactly 4 MiB is still read; a larger one is not searched at all and gives just
    // this one line.
    if (reply.size() > kMaxReplyBytes) return {std::string(kToolPayloadRejected)};
    std::vector<std::string> lines;
    int calls = 0;
    // Call it only with a value that passed is_call: obj["tool"] relies on the member being there
    // and being a string.
    auto run_one = [&](const json& obj) {
        const std::string tool = obj["tool"].get<std::string>();
        // A stopped call leaves no line of its own; the loops below see the guard's stop and
        // return the lines gathered so far.
        if (guard && guard->before_step(engine, tool_adds_layer(tool))) return;
        const json params = obj.contains("parameters") ? obj["parameters"] : json(nullptr);
        auto r = execute_tool_call(engine, tool, params);
        lines.push_back(r.ok ? "\xF0\x9F\x94\xA7 " + tool + ": " + r.text
                             : "\xE2\x9D\x8C Tool Error (" + tool + "): " + r.text);
        // Failed calls count as well as successful ones.
        ++calls;
    };
    auto is_call = [](const json& v) { return v.is_object() && v.contains("tool") && v["tool"].is_string(); };
    std::size_t pos = 0;
    for (;;) {
        if (guard && guard->stopped()) return lines;
        const auto open = reply.find("```json", pos);
        if (open == std::string_view::npos) break;
        const auto start = open + 7;
        // The first three backticks after the opening end the block, even when they stand inside a
        // JSON string.
        const auto close = reply.find("```", start);
        if (close == std::string_view::npos) break;
        // The search goes on after the closing fence, so the same fence is not met again as an
        // opening.
        pos = close + 3;
        // The last argument turns exceptions off: a block that is not valid JSON comes back as
        // discarded and is skipped, and later blocks still run.
        json value = json::parse(reply.substr(start, close - start), nullptr, false);
        if (value.is_discarded()) continue;
        if (value.is_array()) {
            for (const auto& el : value) {
                if (guard && guard->stopped()) return lines;
                // After 64 calls the count is 64, above 63, so the next array element adds the
                // notice and ends the run, whether or not that element is a call.
                if (calls > kMaxToolCalls - 1) {
                    lines.push_back("Tool payload stopped at the 64-call safety limit");
                    return lines;
                }
                if (is_call(el)) run_one(el);
            }
        } else if (is_call(value)) {
            run_one(value);
        }
    }
    return lines;
}

std::optional<std::string> extract_dsl_block(std::string_view reply) {
    // The tags are tried in turn over the whole reply, so a complete dsl block wins even when a
    // mesk block stands before it. Only the first opening of each tag is looked at.
    for (std::string_view tag : {"```dsl", "```mesk"}) {
        const auto open = reply.find(tag);
        if (open == std::string_view::npos) continue;
        const auto close = reply.find("```", open + tag.size());
        if (close == std::string_view::npos) continue;
        // With the tag at 10, its 6 characters and the closing fence at 30, this takes 30 - 10 - 6
        // = 14 characters from position 16. A block with nothing in it gives an empty string, not
        // nullopt.
        return std::string(text::trim(reply.substr(open + tag.size(), close - open - tag.size())));
    }
    return std::nullopt;
}

std::vector<engine_api::EngineCommand> parse_action_script(std::string_view script, const engine_api::Engine& engine) {
    std::vector<engine_api::EngineCommand> out;
    // The size is parser state only: it sends no command and serves as the diameter of circles
    // without a radius, so 10 gives a radius of 5.
    float size = 10.0f;
    std::uint32_t color = 0xFF000000u;
    const auto w = engine.document.width;
    const auto h = engine.document.height;
    std::size_t pos = 0;
    while (pos <= script.size()) {
        auto nl = script.find('\n', pos);
        std::string_view line = script.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        // Without another line feed, the position goes one past the size, which ends the loop;
        // setting it to the size itself would read one more, empty line.
        pos = nl == std::string_view::npos ? script.size() + 1 : nl + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = text::trim(line);
        // Only a mark at the start of the line makes a comment, so the "#" of a color later in the
        // line is kept.
        if (line.empty() || line.starts_with("#") || line.starts_with("//")) continue;
        std::vector<std::string_view> tok;
        for (std::size_t i = 0; i < line.size();) {
            while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
            const std::size_t b = i;
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
            if (i > b) tok.push_back(line.substr(b, i - b));
        }
        if (tok.empty()) continue;
        const std::string word = text::to_lower(tok[0]);
        auto joined = [&](std::size_t from) {
            std::string s;
            for (std::size_t i = from; i < tok.size(); ++i) {
                if (i > from) s += ' ';
                s += tok[i];
            }
            return s;
        };
        // The line is already split at white space, so a point has to be a single token such as
        // 10,20. The callers check that the token exists.
        auto point = [&](std::size_t i) { return parse_point(tok[i]); };
        // A line with an unknown word, or with too few tokens for its word, matches no branch and
        // is passed over without an error.
        if (word == "size" && tok.size() >= 2) {
            if (auto v = number_text::parse_f32(tok[1])) size = *v;
        } else if (word == "color" && tok.size() >= 2) {
            if (auto c = parse_hex_color(tok[1])) {
                // Kept as well as sent, because text lines without a color of their own use it.
                color = pack(*c);
                out.push_back(cmd::SetColor{color});
            }
        } else if (word == "layer" && tok.size() >= 2) {
            out.push_back(cmd::AddLayer{joined(1)});
        } else if (word == "select_layer" && tok.size() >= 2) {
            const std::string name = joined(1);
            // The name is looked up while parsing, in the document as it stands before any command
            // of the script has run, and the command carries the id found then.
            if (auto id = find_layer_named(engine, name)) out.push_back(cmd::SelectLayer{*id});
            else out.push_back(cmd::AddLayer{name});
        } else if ((word == "rect" || word == "fill" || word == "line") && tok.size() >= 3) {
            auto p1 = point(1), p2 = point(2);
            if (!p1 || !p2) continue;
            const float x0 = clamp_coord(p1->first, w), y0 = clamp_coord(p1->second, h);
            const float x1 = clamp_coord(p2->first, w), y1 = clamp_coord(p2->second, h);
            // Both rect and fill become the same rectangle command.
            if (word == "line") out.push_back(cmd::DrawLine{x0, y0, x1, y1});
            else out.push_back(cmd::DrawRectangle{x0, y0, x1, y1});
        } else if (word == "circle" && tok.size() >= 2) {
            auto c = point(1);
            if (!c) continue;
            float r = size / 2.0f;
            if (tok.size() >= 3)
                if (auto v = number_text::parse_f32(tok[2])) r = *v;
            r = clamp_radius(r, engine);
            out.push_back(cmd::DrawEllipse{clamp_coord(c->first, w), clamp_coord(c->second, h), r, r});
        } else if (word == "ellipse" && tok.size() >= 3) {
            auto c = point(1), r = point(2);
            if (!c || !r) continue;
            out.push_back(cmd::DrawEllipse{clamp_coord(c->first, w), clamp_coord(c->second, h),
                                           clamp_radius(r->first, engine), clamp_radius(r->second, engine)});
        } else if (word == "draw") {
            std::vector<engine_api::BatchPoint> pts;
            // Tokens that are not points are skipped without ending the stroke; a line with no
            // readable point sends no command.
            for (std::size_t i = 1; i < tok.size() && pts.size() < kMaxStrokePoints; ++i)
                if (auto p = point(i)) pts.push_back({clamp_coord(p->first, w), clamp_coord(p->second, h), 1.0f});
            if (!pts.empty()) out.push_back(cmd::StrokePoints{std::move(pts)});
        } else if (word == "text" && tok.size() >= 6) {
            // The text is one token, so underscores stand for spaces and quotes are dropped:
            // "Big_Sale" in quotes becomes Big Sale.
            std::string content;
            for (char c : tok[1])
                if (c != '"') content += c == '_' ? ' ' : c;
            const float sz = number_text::parse_f32(tok[3]).value_or(24.0f);
            const float x = number_text::parse_f32(tok[4]).value_or(100.0f);
            const float y = number_text::parse_f32(tok[5]).value_or(100.0f);
            std::uint32_t c = color;
            if (tok.size() >= 7)
                if (auto parsed = parse_hex_color(tok[6])) c = pack(*parsed);
            // Size and position go in unclamped, unlike those of the shapes above, because
            // add_text bounds them when the command runs.
            out.push_back(cmd::AddText{std::move(content), std::string(tok[2]), sz, x, y, c});
        } else if (word == "filter" && tok.size() >= 2) {
            // The JSON may hold blanks, so its tokens are joined again before parsing. Text that
            // does not parse is treated as no parameters, and the filter is still sent.
            json params = tok.size() >= 3 ? json::parse(joined(2), nullptr, false) : json(nullptr);
            if (params.is_discarded()) params = nullptr;
            if (touches_files(params)) continue;  // never from a reply
            out.push_back(cmd::ApplyFilter{std::string(tok[1]), filter_params_from_reply(tok[1], std::move(params))});
        }
    }
    return out;
}

void execute_action(engine_api::Engine& engine, const engine_api::EngineCommand& command) {
    // Commands with a branch of their own call the engine directly; the rest, SetColor among those
    // the parser emits, take the last branch. The cast names the variant that EngineCommand is
    // built on as the value to visit.
    std::visit(
        [&](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, cmd::AddLayer>) {
                // As with the create_layer tool, the new layer becomes active, so the drawing
                // commands after it land there.
                engine.set_active_layer(engine.add_layer(c.name));
            } else if constexpr (std::is_same_v<T, cmd::SelectLayer>) {
                engine.set_active_layer(c.layer_id);
            } else if constexpr (std::is_same_v<T, cmd::StrokePoints>) {
                std::vector<brush_engine::PressurePoint> pts;
                for (const auto& p : c.points) pts.push_back({p.x, p.y, p.pressure});
                engine.stroke_points(pts);
            } else if constexpr (std::is_same_v<T, cmd::DrawLine>) {
                engine.draw_line(c.x0, c.y0, c.x1, c.y1);
            } else if constexpr (std::is_same_v<T, cmd::DrawRectangle>) {
                engine.draw_rectangle(c.x0, c.y0, c.x1, c.y1);
            } else if constexpr (std::is_same_v<T, cmd::DrawEllipse>) {
                engine.draw_ellipse(c.cx, c.cy, c.rx, c.ry);
            } else if constexpr (std::is_same_v<T, cmd::ApplyFilter>) {
                engine.apply_filter_to_active_layer(c.filter_id, c.params);
            } else if constexpr (std::is_same_v<T, cmd::AddText>) {
                (void)add_text(engine, c.text, c.font, c.size, c.x, c.y, c.color);
            } else {
                // Everything else through the batch, alone; a reply never
                // reaches files (the default policy refuses them).
                const engine_api::EngineCommand one = command;
                // The span points at the local copy, which lives until this call returns.
                engine.execute_commands(std::span(&one, 1));
            }
        },
        static_cast<const engine_api::EngineCommand::variant&>(command));
}

void run_action_script(engine_api::Engine& engine, std::string_view script, ReplyGuard* guard) {
    const auto commands = parse_action_script(script, engine);
    for (std::size_t i = 0; i < commands.size(); ++i) {
        // On a stop, the commands already run stay in the engine; nothing is rolled back here, and
        // the caller learns of it from the guard's stopped().
        if (guard && guard->before_step(engine, command_adds_layer(commands[i]))) return;
        // Reports the number of commands already finished, so the first report is 0 and the full
        // count is not reached here.
        progress::report(i, commands.size());
        execute_action(engine, commands[i]);
    }
}

}  // namespace mesk::assistant::ai_chat
