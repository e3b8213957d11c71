/*
 * Paints a small sample stroke with the current brush settings and keeps recent pictures for
 * reuse. The tool state is reduced to a key holding just the values that affect the picture, and
 * rendering reads that key alone, so equal keys can share one picture. A mutex guards the shared
 * list, which is ordered by last use.
 */
#include "dialogs/brush_editor/preview.hpp"

#include <mesk/engine_api/paint_dabs.hpp>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <mutex>
#include <utility>

namespace mesk::ordra_gui::brush_editor {

namespace {

constexpr std::uint32_t kWidth = 280;
constexpr std::uint32_t kHeight = 120;
constexpr std::uint32_t kStrokeColor = 0xffc8c8c8u;

// The live values the preview paints with; everything else is fixed.
struct PreviewKey {
    // A setting that should affect the preview has to be added here, in key_of() and in render();
    // left out of the key, changing it would keep returning the old picture.
    std::uint32_t brush_type = 0;
    float size = 0, opacity = 0, hardness = 0, spacing = 0, jitter = 0, scatter = 0, angle = 0, roundness = 0;
    float flow = 0, variant_amount = 0, density = 0, rotation_random = 0;
    std::uint32_t color_variant = 0, drawing_angle = 0;  // whole words: no padding
    // Bitwise, so that NaN values still find their picture.
    friend bool operator==(const PreviewKey& a, const PreviewKey& b) {
        return std::memcmp(&a, &b, sizeof(PreviewKey)) == 0;
    }
};

PreviewKey key_of(const ToolState& t) {
    PreviewKey k;
    std::memset(static_cast<void*>(&k), 0, sizeof k);  // the padding too, for the bitwise compare
    k.brush_type = static_cast<std::uint32_t>(t.brush_type);
    // Limits the stroke to what suits the small picture. Sizes 40 and 200 therefore give the same
    // key and share one entry.
    k.size = std::clamp(t.brush.size, 4.0f, 40.0f);
    k.opacity = t.brush.opacity;
    k.hardness = t.brush.hardness;
    k.spacing = t.brush.spacing;
    k.jitter = t.brush.jitter_amount;
    k.scatter = t.brush.scatter_amount;
    k.angle = t.brush.angle;
    k.roundness = t.brush.roundness;
    k.flow = t.brush.flow;
    k.variant_amount = t.brush.variant_amount;
    k.density = t.brush.density;
    k.rotation_random = t.brush.rotation_random;
    k.color_variant = t.brush.color_variant;
    k.drawing_angle = t.brush.drawing_angle;
    return k;
}

ui::ImageHandle render(const PreviewKey& k) {
    engine_api::BrushSettings b;
    b.brush_type = k.brush_type;
    b.size = k.size;
    b.opacity = k.opacity;
    b.hardness = k.hardness;
    b.spacing = k.spacing;
    b.jitter_amount = k.jitter;
    b.scatter_amount = k.scatter;
    b.angle = k.angle;
    b.roundness = k.roundness;
    b.flow = k.flow;
    b.variant_amount = k.variant_amount;
    b.density = k.density;
    b.rotation_random = k.rotation_random;
    b.color_variant = k.color_variant != 0;
    b.drawing_angle = k.drawing_angle != 0;
    // A fixed path inside the 280 by 120 picture, so pictures differ only through the brush.
    static constexpr std::array<engine_api::DabPoint, 6> kPoints = {{
        {16, 35, 1.0f},
        {55, 25, 1.0f},
        {95, 45, 1.0f},
        {135, 30, 1.0f},
        {175, 40, 1.0f},
        {205, 35, 1.0f},
    }};
    std::vector<std::uint8_t> pixels = engine_api::render_brush_preview(kWidth, kHeight, b, kStrokeColor, kPoints);
    // The picture needs four bytes per pixel, 280 * 120 * 4 = 134400. A shorter result is filled
    // with zeros, since the handle below is dereferenced without a check.
    pixels.resize(std::size_t(kWidth) * kHeight * 4, 0);
    return *ui::ImageHandle::from_rgba(kWidth, kHeight, std::move(pixels));
}

}  // namespace

ui::ImageHandle editor_preview(const ToolState& tool) {
    static std::mutex lock;
    static std::deque<std::pair<PreviewKey, ui::ImageHandle>> recent;  // most recent first
    const PreviewKey key = key_of(tool);
    // Held during rendering as well, so two callers with the same key do not both paint it.
    std::lock_guard guard(lock);
    if (auto it = std::ranges::find(recent, key, &std::pair<PreviewKey, ui::ImageHandle>::first); it != recent.end()) {
        // Moved out before the erase, which invalidates the iterator, then put in front as the
        // most recently used.
        auto entry = std::move(*it);
        recent.erase(it);
        recent.push_front(std::move(entry));
        return recent.front().second;
    }
    ui::ImageHandle picture = render(key);
    recent.emplace_front(key, picture);
    // The back holds the entry unused for longest, so that one is dropped.
    if (recent.size() > kPreviewCacheCapacity) recent.pop_back();
    return picture;
}

}  // namespace mesk::ordra_gui::brush_editor
