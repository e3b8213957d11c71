/*
 * Turns a filter's JSON parameters into a column of labels, buttons and sliders, and turns a
 * user's change to one of them into a message. `form` picks the layout by kind: a few kinds are
 * laid out by hand, the rest are built row by row from the parameter table that `filter_row`
 * gives. Values are read through the typed readers, which answer a fallback instead of failing. A
 * button gets its finished message while the row is built, whereas a slider gets a callback that
 * makes the message from the moved value. The code keeps no state between calls, so marks, ON/OFF
 * texts and conditional rows show a change only once the form is built again from updated
 * parameters.
 */
#include "filter_params/form.hpp"

#include "dialogs/filter_row.hpp"
#include "widgets/plain_slider.hpp"

#include <mesk/filter/catalogue.hpp>

#include <mesk/ui/button.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/wrap.hpp>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <span>

namespace mesk::ordra_gui::filter_params {

namespace {

// The result points into `params`, so it is good only while that object lives and stays unchanged.
// Null covers both a missing key and parameters that are no object, which lets the readers below
// handle the two cases with one test.
const nlohmann::json* find(const nlohmann::json& params, std::string_view key) {
    if (!params.is_object()) return nullptr;
    const auto it = params.find(key);
    return it == params.end() ? nullptr : &*it;
}

// The object is wrapped in a shared pointer to const, so copies of the message share one object
// that nobody can change through them.
msg::SetFilterParam param_message(const std::string& filter_id, const std::string& key, nlohmann::json value) {
    nlohmann::json object = nlohmann::json::object();
    object[key] = std::move(value);
    return msg::SetFilterParam{filter_id, std::make_shared<const nlohmann::json>(std::move(object))};
}

constexpr ui::LineHeight kLine = ui::LineHeight{false, 1.3f};
// The label column of a form row: room for "Monochrome" at 13 px.
constexpr float kLabelWidth = 90.0f;

// A size made for the default interface text (14) at `text_size`.
float at(float default_size, float text_size) { return default_size * text_size / 14.0f; }

// Label and button of the toggle row, also used by the mode switch: the
// button goes under its label where a narrow pane leaves it too little room.
ui::Element toggle_like_row(std::string label, std::string button_text, msg::SetFilterParam message,
                            const ThemePalette& p, float t) {
    // The label gets a fixed width so that the buttons of successive rows line up. The width
    // follows the text size (at 21 it is 90 * 21 / 14 = 135), while padding and spacing stay the
    // same at every size.
    return ui::wrap(ui::text(std::move(label))
                        .size(at(13.0f, t))
                        .line_height(kLine)
                        .color(p.text)
                        .width(ui::Length::fixed(at(kLabelWidth, t))),
                    ui::button(ui::text(std::move(button_text)).size(at(12.0f, t)).line_height(kLine))
                        .padding(ui::Padding(2.0f, 8.0f, 2.0f, 8.0f))
                        .on_press(std::move(message)))
        .spacing(4.0f)
        .line_spacing(2.0f);
}

ui::Element toggle_row(std::string label, const std::string& key, const std::string& id, const nlohmann::json& params,
                       const ThemePalette& p, float t) {
    // The message carries the opposite of the state read here, fixed when the row is built. A
    // missing key reads as off, so the button then says OFF and its first press sends true.
    const bool on = bool_param(params, key);
    return toggle_like_row(std::move(label), on ? "ON" : "OFF", param_message(id, key, !on), p, t);
}

ui::Element note(std::string text, const ThemePalette& p, float t) {
    return ui::text(std::move(text)).size(at(12.0f, t)).line_height(kLine).color(p.text);
}

// One option of a text parameter; marked with ">> " when it is the current
// text, under its own label or the name it sends.
// The stored value marks the button of that label; a stored filter name
// that no button shows as its label marks the button sending it.
ui::Element choice_button(std::string_view option, const std::string& key, const std::string& id,
                          const std::string& current, bool current_is_a_label, float t) {
    const std::string_view sent = noise_option_value(option);
    // The flag keeps two buttons from being marked at once. "nearest" is a label and also what the
    // "distance" button sends: with "nearest" stored, only the button labelled so is marked. With
    // "open_simplex2" stored, which is no label, the mark goes to the noise type "simplex" because
    // that button sends it.
    const bool marked = current == option || (!current_is_a_label && current == sent);
    std::string caption = marked ? ">> " + std::string(option) : std::string(option);
    return ui::button(ui::text(std::move(caption)).size(at(12.0f, t)).line_height(kLine))
        .padding(ui::Padding(2.0f, 8.0f, 2.0f, 8.0f))
        .on_press(param_message(id, key, std::string(sent)));
}

using filter::Param;
using filter::ParamControl;

ui::Element build_row(const Param& r, const std::string& id, const nlohmann::json& params, const ThemePalette& p,
                      float t) {
    const std::string label(r.label), key(r.key);
    // Real and whole rows differ in how they read as well as in how they send: a stored 2.5 is
    // used by a real row, but a whole row answers it with the table's fallback. The fallback of a
    // whole row is cast to an unsigned type, so it has to be zero or more.
    switch (r.control) {
    case ParamControl::Real:
        return stepped_slider_row(label, key, id, number_param(params, key, r.fallback), r.min, r.max, r.step, p, t);
    case ParamControl::Whole:
        return integer_slider_row(label, key, id, unsigned_param(params, key, static_cast<std::uint64_t>(r.fallback)),
                                  static_cast<std::int64_t>(r.min), static_cast<std::int64_t>(r.max), p, t);
    case ParamControl::Toggle: return toggle_row(label, key, id, params, p, t);
    // A heading has no value to read and leaves the switch for the plain heading below, which also
    // gives the function a result for a control value without a case.
    case ParamControl::Heading: break;
    }
    return heading(label, p, t);
}

// A row that shows only while a toggle is on, or off, follows that toggle.
bool shown(const Param& r, const nlohmann::json& params) {
    // Both conditions must hold when both are set. A toggle missing from the parameters counts as
    // off, so by default a `shown_if` row is hidden and a `hidden_if` row is visible.
    if (!r.shown_if.empty() && !bool_param(params, r.shown_if)) return false;
    return r.hidden_if.empty() || !bool_param(params, r.hidden_if);
}

// The parameter of the kind's row under `key`; the forms that lay out their
// own rows take their ranges and defaults from it.
const Param* param(FilterDialogKind kind, std::string_view key) {
    // The kind must have a table row, since the result of `filter_row` is used without a test; a
    // key the table lacks gives null, which the caller has to check.
    for (const Param& r : filter_row(kind)->form.params)
        if (r.key == key) return &r;
    return nullptr;
}

// Lays out the mode switch and then nine colour ranges with four ink sliders each, 36 in all. The
// sliders are not taken from the parameter table: their range of -100 to 100, step 1 and default 0
// are written here.
void selective_color(ui::Column& col, const std::string& id, const nlohmann::json& params, const ThemePalette& p,
                     float t) {
    static constexpr std::array<std::pair<const char*, const char*>, 9> kRanges{{{"Reds", "reds"},
                                                                                  {"Yellows", "yellows"},
                                                                                  {"Greens", "greens"},
                                                                                  {"Cyans", "cyans"},
                                                                                  {"Blues", "blues"},
                                                                                  {"Magentas", "magentas"},
                                                                                  {"Whites", "whites"},
                                                                                  {"Neutrals", "neutrals"},
                                                                                  {"Blacks", "blacks"}}};
    static constexpr std::array<std::pair<const char*, const char*>, 4> kInks{
        {{"Cyan", "cyan"}, {"Magenta", "magenta"}, {"Yellow", "yellow"}, {"Black", "black"}}};
    // The button shows the stored text as it is. Any text but "absolute" makes the next press send
    // "absolute", so an unknown mode goes back to a known one after one press.
    const std::string mode = text_param(params, "mode", "relative");
    col.push(
        toggle_like_row("Mode", mode, param_message(id, "mode", mode == "absolute" ? "relative" : "absolute"), p, t));
    for (const auto& [range_label, range_key] : kRanges) {
        col.push(heading(range_label, p, t));
        for (const auto& [ink_label, ink_key] : kInks) {
            // The parameter key joins range and ink, as in "reds_cyan", so the second entry of
            // each pair is part of the stored format while the first is only display text.
            const std::string key = std::string(range_key) + "_" + ink_key;
            col.push(stepped_slider_row(ink_label, key, id, number_param(params, key, 0.0), -100, 100, 1, p, t));
        }
    }
}

void choices(ui::Column& col, std::span<const char* const> options, const std::string& key, const std::string& id,
             const std::string& current, float t) {
    // This has to be settled over the whole group before the first button is built, because a
    // single button cannot tell whether the stored text is the label of another one.
    const bool is_label = std::ranges::any_of(options, [&](const char* option) { return current == option; });
    for (const char* option : options) col.push(choice_button(option, key, id, current, is_label, t));
}

// Shows the rows that depend on a choice only while that choice makes them apply. The tests use
// the stored text and compare it with "none" and "cellular", two options that `noise_option_value`
// leaves unchanged; giving either a mapping would make the tests miss the stored name.
void noise_pattern(ui::Column& col, const std::string& id, const nlohmann::json& params, const ThemePalette& p,
                   float t) {
    static constexpr std::array<const char*, 4> kNoise{"value", "perlin", "simplex", "cellular"};
    static constexpr std::array<const char*, 5> kFractal{"none", "fbm", "ridged", "ping_pong", "domain_warp"};
    static constexpr std::array<const char*, 3> kWarp{"none", "basic", "general"};
    // No counterpart of a Chebyshev distance exists in the noise filter.
    static constexpr std::array<const char*, 3> kDistance{"euclidean", "manhattan", "euclidean_sq"};
    static constexpr std::array<const char*, 5> kReturn{"nearest", "second", "distance", "difference", "sum"};

    // Range, step and default come from the parameter table, and a key without an entry there
    // simply adds no row.
    const auto row = [&](std::string_view key) {
        if (const Param* r = param(FilterDialogKind::NoisePattern, key)) col.push(build_row(*r, id, params, p, t));
    };
    row("scale");
    col.push(toggle_row("Reverse", "reverse", id, params, p, t));
    const std::string noise = text_param(params, "noise_type", "perlin");
    col.push(heading("Noise Type", p, t));
    choices(col, kNoise, "noise_type", id, noise, t);
    const std::string fractal = text_param(params, "fractal_type", "none");
    col.push(heading("Fractal Type", p, t));
    choices(col, kFractal, "fractal_type", id, fractal, t);
    // A stored name such as "domain_warp_progressive" also differs from "none", so the fractal
    // sliders appear for mapped names as well as for labels.
    if (fractal != "none") {
        row("fractal_octaves");
        row("fractal_lacunarity");
        row("fractal_gain");
    }
    const std::string warp = text_param(params, "domain_warp_type", "none");
    col.push(heading("Domain Warp", p, t));
    choices(col, kWarp, "domain_warp_type", id, warp, t);
    if (warp != "none") row("domain_warp_amplitude");
    if (noise == "cellular") {
        col.push(heading("Cellular", p, t));
        choices(col, kDistance, "cellular_distance_function", id,
                text_param(params, "cellular_distance_function", "euclidean"), t);
        col.push(heading("Return Type", p, t));
        choices(col, kReturn, "cellular_return_type", id, text_param(params, "cellular_return_type", "nearest"), t);
        row("cellular_jitter");
    }
}

}  // namespace

double number_param(const nlohmann::json& params, std::string_view key, double fallback) {
    const nlohmann::json* v = find(params, key);
    // Integers are accepted too and converted to double; a boolean or a number written as text is
    // not a number and gives the fallback.
    return v && v->is_number() ? v->get<double>() : fallback;
}

std::uint64_t unsigned_param(const nlohmann::json& params, std::string_view key, std::uint64_t fallback) {
    const nlohmann::json* v = find(params, key);
    // A whole number that is not negative, however it was built (parsed
    // text gives unsigned, a C++ int gives signed).
    if (!v || !v->is_number_integer()) return fallback;
    // Unsigned values are taken first because those above 9223372036854775807 do not fit the
    // signed read below. What is left is signed, and a negative one gives the fallback rather than
    // wrapping to a huge number.
    if (v->is_number_unsigned()) return v->get<std::uint64_t>();
    const auto n = v->get<std::int64_t>();
    return n >= 0 ? static_cast<std::uint64_t>(n) : fallback;
}

bool bool_param(const nlohmann::json& params, std::string_view key) {
    const nlohmann::json* v = find(params, key);
    return v && v->is_boolean() && v->get<bool>();
}

std::string text_param(const nlohmann::json& params, std::string_view key, std::string_view fallback) {
    const nlohmann::json* v = find(params, key);
    return v && v->is_string() ? v->get<std::string>() : std::string(fallback);
}

msg::SetFilterParam on_integer_changed(const SliderRecord& record, float v) {
    const float r = std::round(v);  // halves away from zero
    std::uint64_t n = 0;
    // The bound is 2^64, which a float holds exactly. Casting a value at or above it to a 64-bit
    // integer is undefined, so it is caught before the cast. NaN fails both comparisons and leaves
    // `n` at 0. For example, 2.5 gives 3 and 0.4 gives 0.
    if (r >= 18446744073709551616.0f) n = std::numeric_limits<std::uint64_t>::max();
    else if (r > 0.0f) n = static_cast<std::uint64_t>(r);
    return param_message(record.filter_id, record.key, n);
}

msg::SetFilterParam on_stepped_value_changed(const SliderRecord& record, float v) {
    // With step 0.25, a slider value of 0.6 becomes 2.4 steps, is rounded to 2 and sent as 0.5.
    // The grid starts at zero, not at the slider's minimum.
    const double value = std::round(static_cast<double>(v) / record.step) * record.step;
    // A step of 0 ends here as well, because the division gives infinity or NaN and the product is
    // then NaN. Null is no number to `number_param`, so reading it back gives the fallback.
    if (!std::isfinite(value)) return param_message(record.filter_id, record.key, nullptr);
    return param_message(record.filter_id, record.key, value);
}

// The lookup knows only the label, not the group it belongs to, so one label cannot map to
// different names in two groups. Two labels may share a name, as "simplex" and "general" do. An
// unmapped option is returned as the same view, so the text behind it must outlive the result.
std::string_view noise_option_value(std::string_view option) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kNames{{
        {"simplex", "open_simplex2"},
        {"domain_warp", "domain_warp_progressive"},
        {"basic", "basic_grid"},
        {"general", "open_simplex2"},
        {"second", "next_nearest"},
        {"distance", "nearest"},
        {"sum", "average"},
    }};
    for (const auto& [shown, name] : kNames)
        if (shown == option) return name;
    return option;
}

ui::Element heading(std::string text, const ThemePalette& palette, float text_size) {
    return ui::container(
               ui::text(std::move(text)).size(at(12.0f, text_size)).line_height(kLine).color(palette.text_secondary))
        .padding(ui::Padding(4.0f, 0.0f, 2.0f, 0.0f));
}

ui::Element integer_slider_row(std::string label, std::string key, std::string filter_id, std::uint64_t value,
                               std::int64_t min, std::int64_t max, const ThemePalette& palette, float text_size) {
    // The callback runs long after this function has returned, so it holds the filter id and key
    // through a shared record instead of referring to the arguments.
    auto record = std::make_shared<const SliderRecord>(SliderRecord{std::move(filter_id), std::move(key), 1.0});
    // The slider works in float, which holds every whole number only up to 16777216; a larger
    // value may be shown slightly rounded.
    return dialog_slider(std::move(label), static_cast<float>(value),
                         {static_cast<float>(min), static_cast<float>(max)}, 1.0f, "", 0, palette, text_size,
                         [record](float v) { return on_integer_changed(*record, v); });
}

ui::Element stepped_slider_row(std::string label, std::string key, std::string filter_id, double value, double min,
                               double max, double step, const ThemePalette& palette, float text_size) {
    // The record keeps the step in double although the slider gets it as float. Snapping with the
    // float form of 0.1 would send values slightly off the intended multiples.
    auto record = std::make_shared<const SliderRecord>(SliderRecord{std::move(filter_id), std::move(key), step});
    return dialog_slider(std::move(label), static_cast<float>(value),
                         {static_cast<float>(min), static_cast<float>(max)}, static_cast<float>(step), "", 1, palette,
                         text_size, [record](float v) { return on_stepped_value_changed(*record, v); });
}

ui::Element form(FilterDialogKind kind, const nlohmann::json& params, const ThemePalette& palette, float text_size) {
    const float t = text_size;
    ui::Column col;
    col.spacing(2.0f);
    // `None` must not reach the table lookup, whose result is dereferenced at once; it yields just
    // the padded container around an empty column.
    if (kind != FilterDialogKind::None) {
        const filter::FilterRow& row = *filter_row(kind);
        const std::string id(row.id);
        // The gamma-aware blurs are headed by the plain blur's name.
        col.push(heading(std::string(row.form.heading.empty() ? row.name : row.form.heading), palette, t));
        switch (kind) {
            case FilterDialogKind::SelectiveColor: selective_color(col, id, params, palette, t); break;
            case FilterDialogKind::ExtractChannel: {
                // Channel names pass through `choice_button` unmapped, so label and sent text are
                // the same and the flag makes no difference here. A stored name outside the four
                // leaves every button unmarked.
                const std::string current = text_param(params, "channel", "red");
                for (const char* option : {"red", "green", "blue", "alpha"})
                    col.push(ui::wrap(ui::text(option)
                                          .size(at(13.0f, t))
                                          .line_height(kLine)
                                          .color(palette.text)
                                          .width(ui::Length::fixed(at(kLabelWidth, t))),
                                      choice_button(option, "channel", id, current, false, t))
                                 .spacing(4.0f)
                                 .line_spacing(2.0f));
                break;
            }
            case FilterDialogKind::GradientMap:
                col.push(toggle_row("Reverse", "reverse", id, params, palette, t));
                col.push(note("Gradient stops configured via color picker", palette, t));
                break;
            case FilterDialogKind::NoisePattern: noise_pattern(col, id, params, palette, t); break;
            // A kind without its own case needs no layout code: its rows follow in table order,
            // leaving out those whose toggle hides them.
            default:
                for (const Param& r : row.form.params)
                    if (shown(r, params)) col.push(build_row(r, id, params, palette, t));
                break;
        }
    }
    return ui::container(std::move(col)).padding(ui::Padding(4.0f));
}

}  // namespace mesk::ordra_gui::filter_params
