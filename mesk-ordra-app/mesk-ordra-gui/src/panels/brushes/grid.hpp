#pragma once
// The Brushes panel's grid: one 40 x 54 tile per brush tip and per preset of
// the chosen category, each with its cached stroke preview and caption.

#include "messages/types.hpp"
#include "settings/ui_metrics.hpp"
#include "theme/theme_palette.hpp"

#include <mesk/brush_engine/brush_style.hpp>
#include <mesk/ui/button.hpp>
#include <mesk/ui/fwd.hpp>
#include <mesk/ui/image_handle.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mesk::ordra_gui::panels::brushes {

enum class BrushCategory : std::uint8_t {
    AllBrushes = 0,
    Drawing = 1,
    Painting = 2,
    Watercolor = 3,
    Effects = 4,
    Custom = 5,
    Imported = 6,
};

// Any number past the last category reads as Imported.
BrushCategory category_from_byte(std::uint8_t value);
std::string_view category_label(BrushCategory category);
std::string_view category_icon(BrushCategory category);
inline constexpr std::array<BrushCategory, 7> kCategories = {
    BrushCategory::AllBrushes, BrushCategory::Drawing, BrushCategory::Painting, BrushCategory::Watercolor,
    BrushCategory::Effects,    BrushCategory::Custom,  BrushCategory::Imported};

struct BrushTipEntry {
    std::string_view name;
    std::uint32_t brush_type = 0;
    BrushCategory category = BrushCategory::Drawing;
};
extern const std::array<BrushTipEntry, 40> kBrushTipEntries;

// What one build of the grid reads.
struct BrushGridContext {
    UiMetrics metrics;
    std::vector<brush_engine::BrushPreset> custom_presets;
    std::optional<brush_engine::BrushPreset> selected_preset;
    std::uint32_t brush_type = 0;
    ThemePalette palette;
    PackedColor preview_background = 0;
    BrushCategory category = BrushCategory::AllBrushes;
};

// A tile's width: 40 at the default panel text size, wider for larger text.
inline constexpr float kTileWidth = 40.0f;
float tile_width(const UiMetrics& metrics);
// max(1, floor(max(width, 120) / tile)), at least 3 of the default tiles; a
// NaN width counts as 0, a tile under 40 or NaN as 40.
std::size_t grid_columns(float width, float tile = kTileWidth);
// The category a built-in preset's category text is listed under.
BrushCategory catalogue_category(std::string_view text);
ui::ButtonStyle tile_style(const ThemePalette& palette, bool selected, ui::ButtonStatus status);
// The tile wrapped in a tooltip with a 64 x 64 preview, the name and "Type: {}".
ui::Element preset_tile(ui::Element content, ui::ImageHandle preview, std::string name, std::string type,
                        const ThemePalette& palette, const UiMetrics& metrics);
// One column of the four sections: tips, watercolour presets, other built-in
// presets, user presets.
ui::Element preset_grid(const BrushGridContext& context, float width);

}  // namespace mesk::ordra_gui::panels::brushes
