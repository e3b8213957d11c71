/*
 * Lays out brush tiles in rows for the chosen category, and holds the tip table and the category
 * mappings that the grid filters by. preset_grid derives the column count from the pane width,
 * then fills four sections in fixed order: tips, watercolours, other built-in presets, and the
 * user's presets. Each entry becomes a TileSpec, which tile turns into a button with a
 * context-click message and preset_tile wraps in a tooltip. Selection, colours and user presets
 * come in through the BrushGridContext; a press changes nothing here and only sends a message.
 */
#include "panels/brushes/grid.hpp"

#include "messages/brushes.hpp"
#include "messages/custom_brushes.hpp"
#include "panels/brushes/preview.hpp"

#include <mesk/brush_engine/preset_catalogues.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/context_click.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/image.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/tooltip.hpp>

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace mesk::ordra_gui::panels::brushes {

using brush_engine::BrushPreset;

// The order of this table is the order of the tiles. The number is the brush type that a press
// selects, not a position: "Default" stands first but has type 32. Each type from 0 to 39 appears
// once, so at most one tip tile is highlighted. No entry is filed under Watercolor or Custom, and
// preset_grid skips the table for those two.
const std::array<BrushTipEntry, 40> kBrushTipEntries = {{
    {"Default", 32, BrushCategory::Drawing},      {"Round", 0, BrushCategory::Drawing},
    {"Square", 1, BrushCategory::Drawing},        {"Hard Round", 2, BrushCategory::Drawing},
    {"Soft Round", 3, BrushCategory::Drawing},    {"Pencil", 8, BrushCategory::Drawing},
    {"Pen", 9, BrushCategory::Drawing},           {"Ink Pen", 25, BrushCategory::Drawing},
    {"Calligraphy", 10, BrushCategory::Drawing},  {"Marker", 18, BrushCategory::Drawing},
    {"Sketch", 19, BrushCategory::Drawing},       {"Hatch", 20, BrushCategory::Drawing},
    {"Star Sparkle", 4, BrushCategory::Effects},  {"Oil", 11, BrushCategory::Painting},
    {"Charcoal", 12, BrushCategory::Painting},    {"Wood", 16, BrushCategory::Painting},
    {"Watercolor", 17, BrushCategory::Painting},  {"Airbrush", 22, BrushCategory::Painting},
    {"Crayon", 23, BrushCategory::Painting},      {"Wet Paint", 24, BrushCategory::Painting},
    {"Bristle", 29, BrushCategory::Painting},     {"Mixer", 30, BrushCategory::Painting},
    {"Blender", 31, BrushCategory::Painting},     {"Oil Smudge", 35, BrushCategory::Painting},
    {"Palette Knife", 36, BrushCategory::Painting}, {"Hairy", 34, BrushCategory::Painting},
    {"Dry Brush", 37, BrushCategory::Painting},   {"Round Fan", 38, BrushCategory::Painting},
    {"Flat Brush", 39, BrushCategory::Painting},  {"Noise", 5, BrushCategory::Effects},
    {"Texture", 6, BrushCategory::Effects},       {"Spray", 7, BrushCategory::Effects},
    {"Leaf", 13, BrushCategory::Effects},         {"Rock", 14, BrushCategory::Effects},
    {"Meadow", 15, BrushCategory::Effects},       {"Glow", 21, BrushCategory::Effects},
    {"Clouds", 26, BrushCategory::Effects},       {"Dirt", 27, BrushCategory::Effects},
    {"Tree", 28, BrushCategory::Effects},         {"Imported", 33, BrushCategory::Imported},
}};

// Bytes 0 to 6 are cast unchanged; anything larger, such as 7 or 200, falls back to Imported, so
// the result is always within that range.
BrushCategory category_from_byte(std::uint8_t value) {
    return value <= 6 ? static_cast<BrushCategory>(value) : BrushCategory::Imported;
}

// The default branch serves Imported and any value without a case of its own. The text is also
// what a tip's tooltip shows as its type.
std::string_view category_label(BrushCategory category) {
    switch (category) {
    case BrushCategory::AllBrushes: return "All brushes";
    case BrushCategory::Drawing: return "Drawing";
    case BrushCategory::Painting: return "Painting";
    case BrushCategory::Watercolor: return "Watercolor";
    case BrushCategory::Effects: return "Effects";
    case BrushCategory::Custom: return "Custom";
    default: return "Imported";
    }
}

// Uses the same fallback as category_label, so an unlisted value gets the import icon along with
// the "Imported" label.
std::string_view category_icon(BrushCategory category) {
    switch (category) {
    case BrushCategory::AllBrushes: return "icons/panel-brush.svg";
    case BrushCategory::Drawing: return "icons/pen.svg";
    case BrushCategory::Painting: return "icons/brush.svg";
    case BrushCategory::Watercolor: return "icons/watercolor.svg";
    case BrushCategory::Effects: return "icons/glow.svg";
    case BrushCategory::Custom: return "icons/star.svg";
    default: return "icons/import_abr.svg";
    }
}

// Returns how many whole tiles fit side by side, and at least 1. Widths under 120 count as 120,
// and tiles narrower than kTileWidth count as kTileWidth, which also rules out a division by zero
// or by a negative size. With a tile of 50, a width of 220 gives floor(4.4) = 4 columns.
std::size_t grid_columns(float width, float tile) {
    // An unbounded pane (infinite width) lays the narrowest grid, as an unknown one does.
    const float w = std::isfinite(width) ? std::max(width, 120.0f) : 120.0f;
    const float t = std::isfinite(tile) ? std::max(tile, kTileWidth) : kTileWidth;
    // A tile wider than the pane would give 0 columns. Section compares its tile count with this
    // number after adding, so with 0 it would never break a row.
    return std::max<std::size_t>(1, static_cast<std::size_t>(std::floor(w / t)));
}

// Tiles grow with the panel text but never shrink below kTileWidth: text size 13 or less gives
// factor 1, and 19.5 gives 1.5. preset_grid and tile both call this, so the column count agrees
// with the width actually drawn.
float tile_width(const UiMetrics& metrics) { return kTileWidth * std::max(1.0f, metrics.panel_text_size / 13.0f); }

// Maps the category text of a built-in preset to a tab of the grid. The match is exact and
// case-sensitive, and every text not listed, including an empty one, lands in Drawing.
BrushCategory catalogue_category(std::string_view text) {
    static constexpr std::string_view kPainting[] = {"Oils", "Mixer", "Tempera", "Gouache", "Acrylics",
                                                     "Opaque Watermedia"};
    static constexpr std::string_view kEffects[] = {"Digital FX", "Digital Blend", "Digital Texture"};
    if (std::ranges::find(kPainting, text) != std::end(kPainting)) return BrushCategory::Painting;
    if (std::ranges::find(kEffects, text) != std::end(kEffects)) return BrushCategory::Effects;
    return BrushCategory::Drawing;
}

// Selection takes priority: a selected tile looks the same whatever the button status. Otherwise
// only hovering changes the look, so a pressed tile that is not hovered is drawn as an idle one.
ui::ButtonStyle tile_style(const ThemePalette& p, bool selected, ui::ButtonStatus status) {
    ui::ButtonStyle s;
    s.text_color = p.text;
    if (selected) {
        s.background = p.pressed_bg;
        s.border = ui::Border{p.accent, 1.0f, ui::Radius(0)};
        return s;
    }
    const ui::Color edge = p.is_light ? ui::Color::rgba(1, 1, 1, 0.45f) : p.text.with_alpha(0.11f);
    s.border = ui::Border{edge, 1.0f, ui::Radius(0)};
    if (status == ui::ButtonStatus::Hovered) {
        s.background = p.hover_bg;
    } else {
        // Moves each channel of the panel colour a fraction k of the way to white, so the result
        // stays within 0 to 1. In a dark theme, a channel of 0.2 becomes 0.2 + 0.8 * 0.075 = 0.26.
        const float k = p.is_light ? 0.035f : 0.075f;
        const ui::Color c = p.panel_bg;
        s.background = ui::Color::rgb(c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k);
    }
    return s;
}

// Wraps the finished tile in a tooltip with a larger picture, the full name and the type. The tile
// itself is passed through as content, so its press and context-click handling stay with the
// caller.
ui::Element preset_tile(ui::Element content, ui::ImageHandle preview, std::string name, std::string type,
                        const ThemePalette& palette, const UiMetrics& metrics) {
    ui::Element picture = ui::container(ui::image(std::move(preview)).width(64.0f).height(64.0f))
                              .width(64.0f)
                              .height(64.0f)
                              .center();
    // The body widens by the same factor as the tiles: 156 at text size 13, 234 at 19.5.
    ui::Element body = ui::column(std::move(picture),
                                  ui::text(std::move(name))
                                      .font(metrics.font)
                                      .size(metrics.panel_text_size)
                                      .line_height(ui::LineHeight::relative(1.3f)),
                                  ui::text(fmt::format("Type: {}", type))
                                      .font(metrics.font)
                                      .size(metrics.small_text_size)
                                      .line_height(ui::LineHeight::relative(1.3f))
                                      .color(palette.text_secondary))
                           .spacing(4.0f)
                           .width(156.0f * std::max(1.0f, metrics.panel_text_size / 13.0f));
    // Alpha is forced to 1 so that the tiles underneath do not show through a translucent panel
    // colour. The style function captures copies of the colours, so it does not depend on the
    // palette reference staying alive.
    const ui::Color bg = palette.panel_bg.with_alpha(1.0f);
    const ui::Color text = palette.text;
    const ui::Color border = palette.border;
    return ui::tooltip(std::move(content), std::move(body), ui::TooltipPosition::Right)
        .gap(8.0f)
        .padding(7.0f)
        .snap_within_viewport(true)
        .style([bg, text, border] {
            ui::BoxStyle s;
            s.background = bg;
            s.text_color = text;
            s.border = ui::Border{border, 1.0f, ui::Radius(5)};
            s.shadow = ui::Shadow{ui::Color::rgba(0, 0, 0, 0.32f), ui::Vector{0, 2}, 6.0f};
            return s;
        });
}

namespace {

// What a tile needs, whether it comes from a tip or a preset. menu_preset stays empty for tips,
// and the context menu message then carries no preset.
struct TileSpec {
    ui::ImageHandle preview;
    std::string name;
    std::string type;
    bool selected = false;
    ui::Msg press;
    std::optional<BrushPreset> menu_preset;
};

// Takes the spec by value and moves its parts out at the end. The preview is copied for the small
// picture and the name is only read for the caption, because preset_tile still needs both for the
// tooltip.
ui::Element tile(const BrushGridContext& c, TileSpec spec) {
    // The caption (9 px at the default panel text) grows with the panel
    // text, and the tile with it.
    const float width = tile_width(c.metrics);
    // Only the caption and the tile width scale; the picture stays 36 by 36 in a strip 40 high. At
    // scale 1 a caption line is 9 * 1.3 = 11.7 high and fits the 14 reserved for it, and both grow
    // together.
    const float scale = width / kTileWidth;
    ui::Element picture =
        ui::container(ui::image(spec.preview).width(36.0f).height(36.0f)).width(width).height(40.0f).center();
    // The tile's tooltip names the brush in full.
    ui::Element caption =
        ui::container(
            ui::text(short_label(spec.name)).size(9.0f * scale).line_height(ui::LineHeight::relative(1.3f)).elide())
            .width(width)
            .height(14.0f * scale)
            .align_x(ui::Alignment::Center)
            .align_y(ui::Alignment::Start);
    ui::Element stack =
        ui::column(std::move(picture), std::move(caption)).width(width).spacing(0.0f).align_x(ui::Alignment::Center);
    // The palette is copied into the style function, so the button does not refer back to the
    // context.
    const ThemePalette palette = c.palette;
    const bool selected = spec.selected;
    ui::Button button = ui::button(std::move(stack)).padding(ui::Padding(0)).style(
        [palette, selected](ui::ButtonStatus status) { return tile_style(palette, selected, status); });
    button.on_press(std::move(spec.press));
    ui::Element clickable = ui::context_click(std::move(button), [preset = std::move(spec.menu_preset)](ui::Point at) {
        return msg::OpenBrushContextMenu{preset, at.x, at.y};
    });
    return preset_tile(std::move(clickable), std::move(spec.preview), std::move(spec.name), std::move(spec.type),
                       c.palette, c.metrics);
}

TileSpec preset_spec(const BrushGridContext& c, const BrushPreset& preset) {
    TileSpec spec;
    spec.preview = cached_preview(preset, c.preview_background);
    spec.name = preset.name;
    spec.type = preset.category;
    // The id alone is not enough: the current brush type must still be the one the preset's style
    // maps to. After a switch to another type, the preset loses its highlight even if
    // selected_preset still holds it.
    spec.selected = c.selected_preset && c.selected_preset->id == preset.id &&
                    brush_engine::brush_type_for_style(preset.style) == c.brush_type;
    spec.press = msg::SelectBrushPreset{preset};
    spec.menu_preset = preset;
    return spec;
}

// Lays tiles out in rows of `columns`; a section without tiles adds nothing.
class Section {
public:
    explicit Section(std::size_t columns) : columns_(columns) {}
    // A row is closed as soon as it is full, so in_row_ stays below columns_ between calls.
    void add(ui::Element tile) {
        row_.push(std::move(tile));
        if (++in_row_ == columns_) flush();
    }
    // Text goes straight into the column, above any row still being filled, so it suits a section
    // that has no tiles waiting.
    void add_text(ui::Element text) { column_.push(std::move(text)); }
    // Closes the last, partly filled row and moves the column out, so call it once, after the last
    // add. With 4 columns, 10 tiles give rows of 4, 4 and 2.
    ui::Column finish() {
        if (in_row_ > 0) flush();
        return std::move(column_.spacing(0.0f));
    }

private:
    void flush() {
        column_.push(std::move(row_.spacing(0.0f)));
        // The old row has been moved from, so a fresh one must take its place before the next add.
        row_ = ui::Row();
        in_row_ = 0;
    }
    std::size_t columns_;
    std::size_t in_row_ = 0;
    ui::Row row_;
    ui::Column column_;
};

// Joins the built-in presets other than watercolours, in the order dry media, ink, paint, digital.
// The grid shows them in this order.
std::vector<BrushPreset> other_builtins() {
    std::vector<BrushPreset> all = brush_engine::builtin_dry_media_presets();
    for (auto&& list : {brush_engine::builtin_ink_presets(), brush_engine::builtin_paint_presets(),
                        brush_engine::builtin_digital_presets()})
        all.insert(all.end(), std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
    return all;
}

}  // namespace

// The sections are separate, so each starts on a new row even when the one before ends with a gap.
// An empty section contributes no tiles, which lets the category tests simply skip the filling.
ui::Element preset_grid(const BrushGridContext& c, float width) {
    const std::size_t columns = grid_columns(width, tile_width(c.metrics));
    const BrushCategory cat = c.category;
    const bool all = cat == BrushCategory::AllBrushes;

    Section tips(columns);
    if (cat != BrushCategory::Watercolor && cat != BrushCategory::Custom) {
        for (const BrushTipEntry& e : kBrushTipEntries) {
            if (!all && e.category != cat) continue;
            TileSpec spec;
            spec.preview = cached_tip_preview(e.brush_type, c.preview_background);
            spec.name = std::string(e.name);
            spec.type = std::string(category_label(e.category));
            // A tip is matched by brush type alone, so it can be highlighted together with a
            // preset of the same type.
            spec.selected = e.brush_type == c.brush_type;
            spec.press = msg::SelectBrushStyle{static_cast<BrushType>(e.brush_type)};
            tips.add(tile(c, std::move(spec)));
        }
    }

    // Watercolour presets have their own section because catalogue_category never returns
    // Watercolor.
    Section watercolour(columns);
    if (all || cat == BrushCategory::Watercolor)
        for (const BrushPreset& p : brush_engine::builtin_watercolor_presets()) watercolour.add(tile(c, preset_spec(c, p)));

    // The three excluded categories are ones catalogue_category never returns, so testing them
    // first avoids building the preset lists for nothing.
    Section builtins(columns);
    if (cat != BrushCategory::Watercolor && cat != BrushCategory::Custom && cat != BrushCategory::Imported)
        for (const BrushPreset& p : other_builtins())
            if (all || catalogue_category(p.category) == cat) builtins.add(tile(c, preset_spec(c, p)));

    Section user(columns);
    if (all || cat == BrushCategory::Imported || cat == BrushCategory::Custom) {
        std::size_t shown = 0;
        for (const BrushPreset& p : c.custom_presets) {
            // Custom lists the presets saved from the brush editor; imported
            // presets carry their own category texts.
            if (cat == BrushCategory::Custom && p.category != "Custom") continue;
            user.add(tile(c, preset_spec(c, p)));
            ++shown;
        }
        // The note appears only in the Custom and Imported categories; under All brushes an empty
        // list is left silent. In Imported it stands below the "Imported" tip tile, which belongs
        // to the first section.
        if (shown == 0 && !all)
            user.add_text(ui::text(cat == BrushCategory::Custom ? "No custom presets" : "No imported presets")
                              .font(c.metrics.font)
                              .size(c.metrics.small_text_size)
                              .line_height(ui::LineHeight::relative(1.3f))
                              .color(c.palette.text_secondary));
    }

    return ui::column(tips.finish(), watercolour.finish(), builtins.finish(), user.finish()).spacing(0.0f);
}

}  // namespace mesk::ordra_gui::panels::brushes
