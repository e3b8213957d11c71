#pragma once
// One row per filter: its id, its name, how it is called, where the Filter
// menu and the Filters panel show it, and the parameters its live form sets
// (key, label, range, default). The dispatcher, the menu, the form kinds, the
// forms and the panel all read these rows; adding a filter is adding its
// function and one row.

#include "mesk/filter/image.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace mesk::filter {

// How a filter is called. The dispatcher applies the mask and detects the
// change for all but the self-masking ones.
namespace call {
using Result = std::expected<bool, std::string>;
using WithParams = void (*)(Image, const nlohmann::json&);
using WithoutParams = void (*)(Image);
// One operation serving several ids; it marks the layer on every call.
using WithId = void (*)(Image, std::string_view, const nlohmann::json&);
// Applies the mask and reports the change itself.
struct SelfMasking {
    Result (*run)(Image, const nlohmann::json&, Mask);
};
// A conversion that may fail; called without a mask.
struct Conversion {
    Result (*run)(Image, const nlohmann::json&, Mask);
};
using Operation = std::variant<WithParams, WithoutParams, WithId, SelfMasking, Conversion>;
}  // namespace call

// How a parameter shows in a form: a slider of reals (stepped), a slider of
// whole numbers, an on/off button, or a heading over the rows below it.
enum class ParamControl : std::uint8_t { Real, Whole, Toggle, Heading };

struct Param {
    ParamControl control = ParamControl::Heading;
    std::string_view label;
    std::string_view key;  // empty for a heading
    double min = 0;
    double max = 0;
    double step = 1;
    double fallback = 0;  // shown while the parameters lack the key
    // The row shows only while this toggle is on, or only while it is off.
    std::string_view shown_if = {};
    std::string_view hidden_if = {};
};

// The Filters panel's groups, in the panel's order.
enum class Category : std::uint8_t {
    None,
    Blur,
    Sharpen,
    Pixelate,
    Distort,
    Stylize,
    ColorAndLight,
    Restore,
    NoiseAndPattern,
};
inline constexpr std::uint8_t kCategoryCount = 9;

// The sections of the Filter menu, in the menu's order.
enum class MenuSection : std::uint8_t {
    None,
    Blur,
    Distort,
    Noise,
    Pixelate,
    Render,
    Natural,
    Architecture,
    Wood,
    Metal,
    Material,
    Effect,
    SharpenRestore,
    Stylize,
    ColorLight,
};
inline constexpr std::uint8_t kMenuSectionCount = 15;

// What a Filter menu entry does: open the form (the first three differ only
// in their group), or apply a fixed preset (a render preset, or a texture).
enum class MenuUse : std::uint8_t { Form, Pixelate, Restore, Noise, Color, Stylize, Texture };

// One parameter a menu entry's preset fixes.
struct PresetValue {
    std::string_view key;
    double value = 0;
};

struct MenuEntry {
    MenuSection section = MenuSection::None;  // None: not in the menu
    MenuUse use = MenuUse::Form;
    std::string_view label = {};  // the filter's name when empty
    bool by_alias = false;        // the entry names the filter by its form's alias
    // The entry applies the filter at once with these parameters (none for a
    // filter that takes none) instead of opening its form.
    bool preset = false;
    std::span<const PresetValue> preset_values = {};
};

struct LiveForm {
    int kind = -1;  // the form's one-byte kind number; -1: no live form
    Category group = Category::None;
    std::uint8_t place = 0;         // order within the panel group
    std::string_view alias = {};    // a further id that opens this form
    std::string_view heading = {};  // the form's heading when not the name
    std::span<const Param> params = {};
};

struct FilterRow {
    std::string_view id;
    std::string_view name;
    call::Operation run;
    MenuEntry menu = {};
    LiveForm form = {};
};

// Every filter; the menu's entries in menu order, the rest after them.
std::span<const FilterRow> catalogue();

// The row of an id, matched byte for byte; null when there is none.
const FilterRow* find_filter_row(std::string_view id);

// The parameters a menu entry's preset applies its filter with; none for an
// id without a preset.
std::optional<nlohmann::json> menu_preset_params(std::string_view id);

std::string_view name_of(Category category);
std::string_view name_of(MenuSection section);

}  // namespace mesk::filter
