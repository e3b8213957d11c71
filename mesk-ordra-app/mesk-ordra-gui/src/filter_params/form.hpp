#pragma once
// The parameter form of a live filter: controls built from the filter's JSON
// parameters, each change sent back as one SetFilterParam carrying the
// filter's id (in `key`) and an object of exactly one parameter. Pure: the
// form only reads the parameters and never clamps or rounds what it shows.

#include "dialogs/filter_dialog_kind.hpp"
#include "messages/live_filters.hpp"
#include "theme/theme_palette.hpp"

#include <mesk/ui/fwd.hpp>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace mesk::ordra_gui::filter_params {

// Reading rules: each falls back to `fallback` when `params` is not an
// object, lacks the key, or holds a value of another JSON type.
double number_param(const nlohmann::json& params, std::string_view key, double fallback);     // any number
std::uint64_t unsigned_param(const nlohmann::json& params, std::string_view key, std::uint64_t fallback);  // unsigned integers only
bool bool_param(const nlohmann::json& params, std::string_view key);                          // booleans only, else false
std::string text_param(const nlohmann::json& params, std::string_view key, std::string_view fallback);  // texts only

// What a slider row's change function keeps (shared by the slider).
struct SliderRecord {
    std::string filter_id;
    std::string key;
    double step = 1.0;
};

// Rounded half away from zero; negative and NaN give 0, 2^64 and above the
// largest unsigned value.
msg::SetFilterParam on_integer_changed(const SliderRecord& record, float v);
// round(v / step) * step in double precision; a result that is not finite
// is sent as JSON null.
msg::SetFilterParam on_stepped_value_changed(const SliderRecord& record, float v);

// The name the noise filter knows for a Noise Pattern option shown on a
// button ("simplex" runs "open_simplex2"); the option itself when it needs
// no mapping.
std::string_view noise_option_value(std::string_view option);

// The form's texts and sliders are made for the default interface text
// (14) and grow or shrink with `text_size`.
ui::Element heading(std::string text, const ThemePalette& palette, float text_size = 14.0f);
ui::Element integer_slider_row(std::string label, std::string key, std::string filter_id, std::uint64_t value,
                               std::int64_t min, std::int64_t max, const ThemePalette& palette,
                               float text_size = 14.0f);
ui::Element stepped_slider_row(std::string label, std::string key, std::string filter_id, double value, double min,
                               double max, double step, const ThemePalette& palette, float text_size = 14.0f);

// The whole form of one kind (None gives an empty form).
ui::Element form(FilterDialogKind kind, const nlohmann::json& params, const ThemePalette& palette,
                 float text_size = 14.0f);

}  // namespace mesk::ordra_gui::filter_params
