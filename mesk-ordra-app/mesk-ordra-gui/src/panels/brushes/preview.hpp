#pragma once
// Brush previews: one fixed wavy stroke painted into a 40 x 40 picture,
// flattened over a background grey, and the process-wide caches that keep
// each picture once (per preset and background, per tip type and background,
// per live tool-brush look).

#include "messages/types.hpp"

#include <mesk/brush_engine/brush_style.hpp>
#include <mesk/ui/image_handle.hpp>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mesk::engine_api {
struct BrushSettings;
}

namespace mesk::ordra_gui::panels::brushes {

inline constexpr std::uint32_t kPreviewSide = 40;

struct StrokePoint {
    float x = 0;
    float y = 0;
    float pressure = 0;
};

// The 24 points of the preview stroke: x 3..37, one sine period around
// y 20, pressure 0.6 at the ends rising to 1 in the middle.
std::array<StrokePoint, 24> preview_stroke_points();

// The stroke painted with `brush` in `color` into a transparent 40 x 40
// RGBA8 picture (straight alpha).
std::vector<std::uint8_t> render_preview_stroke(const engine_api::BrushSettings& brush, PackedColor color);

// Flattens the picture over the background's red, green and blue in place;
// every pixel ends opaque. A trailing partial pixel is left alone.
void composite_preview(std::span<std::uint8_t> rgba, PackedColor background);

// Luminance 0.299 R + 0.587 G + 0.114 B of a packed colour's bytes.
float luminance(PackedColor color);

// The stroke colour of preset and tip previews: dark grey over a light
// background (luminance above 128), light grey otherwise.
PackedColor preset_stroke_color(PackedColor background);

// The size rule of preset and tip previews: sizes above 16 shrink to 16 and
// harden so the core keeps its look; sizes below 1 become 1.
struct PreviewSize {
    float size = 0;
    float hardness = 0;
};
PreviewSize preview_size_rule(float size, float hardness);

// The preview of a preset on a background, rendered once per (id, background).
ui::ImageHandle cached_preview(const brush_engine::BrushPreset& preset, PackedColor background);

// Size, opacity and hardness a tip type previews with, before the size rule.
struct TipParams {
    float size = 0;
    float opacity = 0;
    float hardness = 0;
};
TipParams tip_preview_params(std::uint32_t brush_type);
// The preview of a tip type on a background, rendered once per (type, background).
ui::ImageHandle cached_tip_preview(std::uint32_t brush_type, PackedColor background);

// The tile caption of a preset or tip name: a few long names shortened, then
// cut to 9 characters.
std::string short_label(std::string_view name);

// What the tool-brush preview shows: the live brush values that reach it.
struct LiveBrush {
    std::uint32_t brush_type = 0;
    float size = 10;
    float opacity = 1;
    float hardness = 0.8f;
    bool cyclic_color = false;
    float angle = 0;
    float roundness = 1;
    float angle_variance = 0;
};
// The stroke colour of the tool-brush preview: the primary colour, or a
// contrasting grey when it is too close to the background.
PackedColor live_stroke_color(PackedColor primary, PackedColor background);
// The tool-brush preview (40 x 40, opaque). Kept in a bounded cache: the
// least recently used pictures go once it holds kLivePreviewCapacity.
inline constexpr std::size_t kLivePreviewCapacity = 256;
ui::ImageHandle live_brush_preview(const LiveBrush& brush, PackedColor primary, PackedColor background);
std::size_t live_preview_cache_size();

}  // namespace mesk::ordra_gui::panels::brushes
