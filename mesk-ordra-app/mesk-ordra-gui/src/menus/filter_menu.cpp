// The Filter menu: 44 filters under 14 section headings, the same in every
// build. Every leaf is enabled and names its filter by id; the kind tells the
// dispatch whether to open the filter's form or apply a fixed preset at once.
#include "menus/menu_builders.hpp"

#include <array>

namespace mesk::ordra_gui::menus::detail {

namespace {

using K = MenuAction::Kind;

// A section heading (empty id), or a leaf with its kind and filter id. A
// separator goes between sections.
struct Row {
    std::string_view label;
    K kind = K::Filter;
    std::string_view filter_id;
};

constexpr Row section(std::string_view label) { return {label, K::Filter, {}}; }

// The ids are the menu's own: "median", "gamma", "bw" and "unsharp_mask" are
// aliases that the form lookup accepts.
constexpr std::array kRows{
    section("Blur"),
    Row{"Box Blur", K::Filter, "box_blur"},
    Row{"Gaussian Blur", K::Filter, "gaussian_blur"},
    Row{"Motion Blur", K::Filter, "motion_blur"},
    Row{"Unsharp Mask", K::RestoreFilter, "unsharp_mask"},
    section("Distort"),
    Row{"Pinch / Punch", K::Filter, "pinch"},
    Row{"Twirl", K::Filter, "twirl"},
    section("Noise"),
    Row{"Add Noise", K::NoiseFilter, "add_noise"},
    Row{"Median Filter", K::RestoreFilter, "median"},
    Row{"Dehaze", K::RestoreFilter, "dehaze"},
    Row{"Noise Pattern", K::NoiseFilter, "noise_pattern"},
    section("Pixelate"),
    Row{"Crystallize", K::PixelateFilter, "crystallize"},
    Row{"Mosaic", K::PixelateFilter, "mosaic"},
    section("Render"),
    Row{"Clouds", K::ColorFilter, "clouds"},
    section("Natural"),
    Row{"Clouds Texture", K::TextureFilter, "texture_clouds"},
    Row{"Grass", K::TextureFilter, "texture_grass"},
    Row{"Sand", K::TextureFilter, "texture_sand"},
    Row{"Dirt", K::TextureFilter, "texture_dirt"},
    Row{"Water", K::TextureFilter, "texture_water"},
    Row{"Rain", K::TextureFilter, "texture_rain"},
    Row{"Stone", K::TextureFilter, "texture_stone"},
    section("Architecture"),
    Row{"Bricks", K::TextureFilter, "texture_bricks"},
    section("Wood"),
    Row{"Oak", K::TextureFilter, "texture_wood_oak"},
    Row{"Pine", K::TextureFilter, "texture_wood_pine"},
    Row{"Dark", K::TextureFilter, "texture_wood_dark"},
    section("Metal"),
    Row{"Steel", K::TextureFilter, "texture_metal_steel"},
    Row{"Gold", K::TextureFilter, "texture_metal_gold"},
    Row{"Copper", K::TextureFilter, "texture_metal_copper"},
    section("Material"),
    Row{"Linen", K::TextureFilter, "texture_linen"},
    Row{"Glass", K::TextureFilter, "texture_glass"},
    section("Effect"),
    Row{"Sky Replacement", K::TextureFilter, "sky_replacement"},
    section("Sharpen / Restore"),
    Row{"Sharpen", K::RestoreFilter, "sharpen"},
    section("Stylize"),
    Row{"Emboss", K::StylizeFilter, "emboss"},
    Row{"Find Edges", K::StylizeFilter, "find_edges"},
    Row{"Oil Paint", K::StylizeFilter, "oil_paint"},
    Row{"Posterize", K::StylizeFilter, "posterize"},
    Row{"Threshold", K::StylizeFilter, "threshold"},
    section("Color / Light"),
    Row{"Levels", K::ColorFilter, "levels"},
    Row{"Vibrance", K::ColorFilter, "vibrance"},
    Row{"Exposure", K::ColorFilter, "exposure"},
    Row{"Gamma Correction", K::ColorFilter, "gamma"},
    Row{"Black & White", K::StylizeFilter, "bw"},
    Row{"Gradient Map", K::ColorFilter, "gradient_map"},
    Row{"Channel Mixer", K::ColorFilter, "channel_mixer"},
    Row{"Selective Color", K::ColorFilter, "selective_color"},
};

static_assert([] {
    for (const Row& row : kRows)
        if (row.kind < K::Filter || row.kind > K::TextureFilter) return false;
    return true;
}());

}  // namespace

std::vector<MenuItem> filter_menu() {
    std::vector<MenuItem> items;
    items.reserve(71);
    for (const Row& row : kRows) {
        if (row.filter_id.empty()) {
            if (!items.empty()) items.push_back(separator());
            items.push_back(heading(row.label));
        } else {
            items.push_back(MenuItem::action(row.label, "", MenuAction::filter(row.kind, std::string(row.filter_id))));
        }
    }
    return items;
}

}  // namespace mesk::ordra_gui::menus::detail
