/*
 * Paints one fixed wavy stroke with a given brush, flattens it over a background colour and keeps
 * the finished picture for later calls. A preset, a tip type or the live tool brush first becomes
 * engine settings through plain_brush and a few overrides; flattened then renders and composites
 * them. The result goes into a map under a key made from the request. Each cache holds its lock
 * from lookup to insert, so two callers asking for the same new picture do not both render it, and
 * the second waits for the first.
 */
#include "panels/brushes/preview.hpp"

#include <mesk/engine_api/paint_dabs.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>
#include <tuple>
#include <utility>

namespace mesk::ordra_gui::panels::brushes {

namespace {

// Channels count from the low byte, 0 for red, 1 for green and 2 for blue: channel(0x00C08040, 1)
// is 0x80.
std::uint8_t channel(PackedColor c, int i) { return static_cast<std::uint8_t>((c >> (8 * i)) & 0xFFu); }

PackedColor grey(std::uint8_t v) { return pack_rgba(v, v, v, 255); }

// The brush of a preview stroke: a plain stroke whatever the tool's
// time dynamics and wet media say.
engine_api::BrushSettings plain_brush(std::uint32_t type, float size, float opacity, float hardness) {
    // Fields not set here keep the defaults of BrushSettings. cached_preview overwrites most of
    // these values with the preset's tip, so they matter mainly for tip and live pictures.
    engine_api::BrushSettings b;
    b.brush_type = type;
    b.size = size;
    b.opacity = opacity;
    b.hardness = hardness;
    b.spacing = 0.25f;
    b.jitter_amount = 0.0f;
    b.scatter_amount = 0.0f;
    b.angle = 0.0f;
    b.roundness = 1.0f;
    b.spray_particle_size = 2.0f;
    b.spray_density = 100;
    b.flow = 1.0f;
    b.variant_amount = 0.0f;
    b.density = 1.0f;
    b.rotation_random = 0.0f;
    b.ink_depletion = 0.3f;
    return b;
}

ui::ImageHandle flattened(engine_api::BrushSettings brush, PackedColor stroke, PackedColor background) {
    std::vector<std::uint8_t> pixels = render_preview_stroke(brush, stroke);
    // Brings the buffer to exactly 40 * 40 * 4 = 6400 bytes, the size announced to from_rgba. Any
    // bytes added are transparent, so compositing turns them into plain background.
    pixels.resize(static_cast<std::size_t>(kPreviewSide) * kPreviewSide * 4, 0);
    composite_preview(pixels, background);
    return *ui::ImageHandle::from_rgba(kPreviewSide, kPreviewSide, std::move(pixels));
}

// The cache maps below are only touched under their lock; a render that
// throws leaves the map as it was.
template <class Key>
struct Cache {
    std::mutex lock;
    // Entries are added and not erased, so the map grows with every new preset or type and every
    // new background.
    std::map<Key, ui::ImageHandle> pictures;
};

}  // namespace

std::array<StrokePoint, 24> preview_stroke_points() {
    std::array<StrokePoint, 24> points{};
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Dividing by 23, one less than the count, makes the last t exactly 1, so x ends on 37. No
        // point falls on t = 0.5; points 11 and 12 come nearest, with a pressure of about 0.6 +
        // 0.4 * 0.957 = 0.983.
        const float t = static_cast<float>(i) / 23.0f;
        points[i].x = 3.0f + 34.0f * t;
        points[i].y = 20.0f + 8.8f * std::sin(2.0f * std::numbers::pi_v<float> * t);
        points[i].pressure = 0.6f + 0.4f * (1.0f - 2.0f * std::fabs(t - 0.5f));
    }
    return points;
}

std::vector<std::uint8_t> render_preview_stroke(const engine_api::BrushSettings& brush, PackedColor color) {
    const auto points = preview_stroke_points();
    std::array<engine_api::DabPoint, 24> dabs{};
    for (std::size_t i = 0; i < points.size(); ++i) dabs[i] = {points[i].x, points[i].y, points[i].pressure};
    return engine_api::render_brush_preview(kPreviewSide, kPreviewSide, brush, color, dabs);
}

void composite_preview(std::span<std::uint8_t> rgba, PackedColor background) {
    const float bg[3] = {static_cast<float>(channel(background, 0)), static_cast<float>(channel(background, 1)),
                         static_cast<float>(channel(background, 2))};
    // Rounding down to a multiple of 4 keeps i + 3 inside the span: 10 bytes are handled as two
    // pixels.
    const std::size_t whole = rgba.size() / 4 * 4;
    for (std::size_t i = 0; i < whole; i += 4) {
        const float f = static_cast<float>(rgba[i + 3]) / 255.0f;
        for (int c = 0; c < 3; ++c) {
            // Each colour is weighted by the pixel's alpha, read before it is set to 255. At alpha
            // 128, a stroke of 45 over a background of 200 gives 0.498 * 200 + 0.502 * 45, rounded
            // to 122.
            const float v = std::round((1.0f - f) * bg[c] + f * static_cast<float>(rgba[i + c]));
            rgba[i + c] = static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
        }
        rgba[i + 3] = 255;
    }
}

float luminance(PackedColor color) {
    return 0.299f * static_cast<float>(channel(color, 0)) + 0.587f * static_cast<float>(channel(color, 1)) +
           0.114f * static_cast<float>(channel(color, 2));
}

PackedColor preset_stroke_color(PackedColor background) {
    return luminance(background) > 128.0f ? grey(45) : grey(200);
}

PreviewSize preview_size_rule(float size, float hardness) {
    // Shrinking scales the soft share, 1 - hardness, by 16 / size. Size 32 at hardness 0.5 keeps
    // half of its 0.5 softness, so it draws at size 16 with hardness 0.75.
    if (size > 16.0f) return {16.0f, std::clamp((1.0f - 16.0f / size) * (1.0f - hardness) + hardness, 0.0f, 1.0f)};
    if (size < 1.0f) return {1.0f, hardness};
    return {size, hardness};
}

ui::ImageHandle cached_preview(const brush_engine::BrushPreset& preset, PackedColor background) {
    // The key holds the id and the background but none of the tip's values, so presets that look
    // different need different ids.
    static Cache<std::pair<std::string, PackedColor>> cache;
    std::lock_guard guard(cache.lock);
    auto key = std::make_pair(preset.id, background);
    if (auto it = cache.pictures.find(key); it != cache.pictures.end()) return it->second;

    const brush_engine::BrushTip& tip = preset.tip;
    const PreviewSize sized = preview_size_rule(tip.size, tip.hardness);
    engine_api::BrushSettings b = plain_brush(brush_engine::brush_type_for_style(tip.style), sized.size, tip.opacity,
                                              sized.hardness);
    // From here the tip's own values replace the plain ones. Size and hardness are left out
    // because they have already gone through the size rule.
    b.bitmap_pixels = tip.bitmap_pixels;
    b.spacing = tip.spacing;
    b.jitter_amount = tip.jitter_amount;
    b.scatter_amount = tip.scatter_amount;
    b.angle = tip.angle;
    b.roundness = tip.roundness;
    b.spray_particle_size = tip.spray_particle_size;
    b.spray_density = tip.spray_density;
    b.bitmap_w = tip.bitmap_w;
    b.bitmap_h = tip.bitmap_h;
    b.flow = tip.flow;
    b.variant_amount = tip.variant_amount;
    b.density = tip.density;
    b.rotation_random = tip.rotation_random;
    b.color_variant = tip.color_variant;
    b.drawing_angle = tip.drawing_angle;
    ui::ImageHandle picture = flattened(std::move(b), preset_stroke_color(background), background);
    cache.pictures.emplace(std::move(key), picture);
    return picture;
}

TipParams tip_preview_params(std::uint32_t type) {
    using S = brush_engine::BrushStyle;
    // Tested first so that style_for_type is only asked about types below the count; others get
    // the same values as the default case.
    if (type >= brush_engine::kBrushTypeCount) return {18, 0.9f, 0.3f};
    switch (brush_engine::style_for_type(type)) {
    case S::Round: case S::SoftRound: return {14, 0.9f, 0.5f};
    case S::Square: case S::HardRound: case S::Star: return {14, 0.95f, 1.0f};
    case S::Spray: case S::Watercolor: case S::Airbrush: case S::WetPaint: return {14, 0.75f, 0.0f};
    case S::Pencil: case S::Pen: case S::Calligraphy: case S::InkPen: return {4, 0.95f, 1.0f};
    case S::Oil: case S::Charcoal: case S::Crayon: return {12, 0.9f, 0.5f};
    case S::Wood: case S::Bristle: case S::Mixer: case S::Blender: return {14, 0.85f, 0.45f};
    case S::Marker: case S::Sketch: case S::Hatch: return {6, 0.9f, 0.85f};
    case S::Hairy: case S::DryBrush: case S::RoundFan: case S::FlatBrush: return {14, 0.85f, 0.4f};
    case S::Smudge: case S::PaletteKnife: return {16, 0.9f, 0.3f};
    // Of the sizes listed, only this one and the fallback 18 exceed 16, so the size rule changes
    // just these two: 20 at hardness 0.5 becomes 16 at 0.6.
    case S::Bitmap: return {20, 0.9f, 0.5f};
    default: return {18, 0.9f, 0.3f};
    }
}

ui::ImageHandle cached_tip_preview(std::uint32_t type, PackedColor background) {
    static Cache<std::pair<std::uint32_t, PackedColor>> cache;
    std::lock_guard guard(cache.lock);
    const auto key = std::make_pair(type, background);
    if (auto it = cache.pictures.find(key); it != cache.pictures.end()) return it->second;
    const TipParams p = tip_preview_params(type);
    const PreviewSize sized = preview_size_rule(p.size, p.hardness);
    ui::ImageHandle picture =
        flattened(plain_brush(type, sized.size, p.opacity, sized.hardness), preset_stroke_color(background), background);
    cache.pictures.emplace(key, picture);
    return picture;
}

std::string short_label(std::string_view name) {
    static constexpr std::pair<std::string_view, std::string_view> kShort[] = {
        {"Ink Pen", "Ink"},       {"Airbrush", "Air"},       {"Wet Paint", "Wet"},     {"Hard Round", "Hard"},
        {"Soft Round", "Soft"},   {"Watercolor", "Water"},   {"Calligraphy", "Callig."}, {"Star Sparkle", "Star"},
    };
    std::string_view label = name;
    // Only a whole name matches: "Soft Round" becomes "Soft", while "Soft Round 2" misses the
    // table and is cut to "Soft Roun".
    for (const auto& [full, shortened] : kShort)
        if (name == full) label = shortened;
    // Cut after the 9th character: at the first byte that starts a 10th one.
    std::size_t chars = 0;
    for (std::size_t i = 0; i < label.size(); ++i) {
        // UTF-8 continuation bytes (10xxxxxx) do not count as characters, so the cut never splits
        // a multi-byte character.
        if ((static_cast<unsigned char>(label[i]) & 0xC0) == 0x80) continue;
        if (++chars == 10) return std::string(label.substr(0, i));
    }
    return std::string(label);
}

PackedColor live_stroke_color(PackedColor primary, PackedColor background) {
    const float lb = luminance(background);
    // Under 60 luminance steps apart the stroke would be hard to see. Black (0) on grey 40 is
    // replaced by grey 225, while white on the same grey stays white.
    if (std::fabs(luminance(primary) - lb) < 60.0f) return lb > 128.0f ? grey(40) : grey(225);
    return primary;
}

namespace {

using LiveKey = std::tuple<std::uint64_t, PackedColor, std::uint8_t, std::uint8_t, std::uint8_t, PackedColor,
                           std::uint8_t, float, float, float>;

struct LiveEntry {
    ui::ImageHandle picture;
    std::uint64_t last_use = 0;
};

struct LiveCache {
    std::mutex lock;
    std::map<LiveKey, LiveEntry> pictures;
    // Counts calls to live_brush_preview, hits and misses alike, so no two entries share a
    // last_use and the oldest is unambiguous.
    std::uint64_t clock = 0;
};

LiveCache& live_cache() {
    static LiveCache cache;
    return cache;
}

// NaN compares false with everything, which would break the ordering std::map needs from its keys,
// so it is stored as 0.
float key_float(float v) { return v == v ? v : 0.0f; }

std::uint8_t percent(float v) {
    // std::clamp lets NaN through, and converting NaN to an integer is undefined, so it is caught
    // first. Other values are cut, not rounded: 0.859 gives 85.
    if (!(v == v)) return 0;
    return static_cast<std::uint8_t>(std::clamp(v * 100.0f, 0.0f, 100.0f));
}

}  // namespace

ui::ImageHandle live_brush_preview(const LiveBrush& brush, PackedColor primary, PackedColor background) {
    // A NaN size counts as 4. The range reaches 22 because live pictures skip the size rule, so
    // the user sees sizes above 16 grow.
    const float size = std::clamp(brush.size == brush.size ? brush.size : 4.0f, 4.0f, 22.0f);
    // The key holds this final colour and not the primary one, so all primaries replaced by the
    // same grey share a picture.
    const PackedColor stroke = live_stroke_color(primary, background);
    // Angle, size variance and angle variance change the stroke too, so
    // they are part of the key (the other values are whole bytes).
    const LiveKey key{brush.brush_type, background, static_cast<std::uint8_t>(size), percent(brush.hardness),
                      percent(brush.opacity), stroke, static_cast<std::uint8_t>(brush.cyclic_color), key_float(brush.angle),
                      key_float(brush.roundness), key_float(brush.angle_variance)};
    LiveCache& cache = live_cache();
    std::lock_guard guard(cache.lock);
    const std::uint64_t now = ++cache.clock;
    if (auto it = cache.pictures.find(key); it != cache.pictures.end()) {
        it->second.last_use = now;
        return it->second.picture;
    }
    engine_api::BrushSettings b = plain_brush(brush.brush_type, size, brush.opacity, brush.hardness);
    b.angle = brush.angle;
    b.roundness = brush.roundness;
    b.rotation_random = brush.angle_variance;
    ui::ImageHandle picture = flattened(std::move(b), stroke, background);
    // Eviction comes after the render, so a throwing render costs no entry, and before the insert,
    // so the map never exceeds the capacity. The search walks the whole map, but only on a miss
    // with a full cache.
    if (cache.pictures.size() >= kLivePreviewCapacity) {
        auto oldest = std::ranges::min_element(cache.pictures, {}, [](const auto& e) { return e.second.last_use; });
        cache.pictures.erase(oldest);
    }
    cache.pictures.emplace(key, LiveEntry{picture, now});
    return picture;
}

std::size_t live_preview_cache_size() {
    LiveCache& cache = live_cache();
    // The mutex is not recursive, so this must not be called by code that already holds the live
    // cache's lock.
    std::lock_guard guard(cache.lock);
    return cache.pictures.size();
}

}  // namespace mesk::ordra_gui::panels::brushes
