#pragma once
// The layer record shared by the whole editing core: the document's layer list,
// the history's copies, the compositors, the painters, the effects and every
// file format read and write whole Layer values.

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "mesk/blend/blend_mode.hpp"
#include "mesk/protocol/adjustment.hpp"
#include "mesk/protocol/layer_data.hpp"
#include "mesk/protocol/layer_fwd.hpp"
#include "mesk/support/numeric.hpp"
#include "mesk/support/pixel_bytes.hpp"

namespace mesk::protocol {

// Stored as one byte; the names are those of the file formats.
enum class LayerType : std::uint8_t { Raster = 0, Vector = 1, Text = 2, Mask = 3, Group = 4 };

// The rectangle a layer mask covers, in canvas pixels; bottom and right are
// exclusive. Stored in this order by the file formats.
struct MaskBounds {
    std::int32_t top = 0;
    std::int32_t left = 0;
    std::int32_t bottom = 0;
    std::int32_t right = 0;
    bool operator==(const MaskBounds&) const = default;
};

// A raw adjustment block kept from an imported file so export can write it back.
struct AdjustmentRaw {
    std::array<std::uint8_t, 4> key{};
    std::vector<std::uint8_t> bytes{};
    bool operator==(const AdjustmentRaw&) const = default;
};

using CurvePoint = std::pair<std::uint16_t, std::uint16_t>;

// The layer rendered with its effects, at the layer size it was rendered at.
struct LayerEffectCache {
    std::vector<std::uint8_t> pixels{};  // RGBA8
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The effect cache with its own lock, so it can be read, filled and emptied
// while the layer list is only held for reading. Copies start empty and never
// touch the source (so copying never waits for a compositor holding the lock);
// moves carry the content along.
class EffectCacheCell {
public:
    class Guard {
    public:
        std::optional<LayerEffectCache>& operator*() const { return *value_; }
        std::optional<LayerEffectCache>* operator->() const { return value_; }
        // The cached render when it was made at this layer size, else nothing.
        const LayerEffectCache* valid_for(std::uint32_t width, std::uint32_t height) const {
            return *value_ && (*value_)->width == width && (*value_)->height == height ? &**value_ : nullptr;
        }

    private:
        friend class EffectCacheCell;
        Guard(std::mutex& m, std::optional<LayerEffectCache>& v) : lock_(m), value_(&v) {}
        std::unique_lock<std::mutex> lock_;
        std::optional<LayerEffectCache>* value_;
    };

    EffectCacheCell() = default;
    EffectCacheCell(const EffectCacheCell&) noexcept {}
    EffectCacheCell(EffectCacheCell&& other) noexcept;
    EffectCacheCell& operator=(const EffectCacheCell& other) noexcept;
    EffectCacheCell& operator=(EffectCacheCell&& other) noexcept;
    ~EffectCacheCell() = default;

    // Holds the lock for the guard's lifetime.
    Guard lock() const { return Guard(mutex_, value_); }
    void clear();
    void store(LayerEffectCache cache);

private:
    mutable std::mutex mutex_;
    mutable std::optional<LayerEffectCache> value_;
};

class Layer {
public:
    Layer();
    Layer(const Layer&);
    Layer(Layer&&) noexcept;
    Layer& operator=(const Layer&);
    Layer& operator=(Layer&&) noexcept;
    ~Layer();

    // A deep copy of every field; the copy's effect cache is new and empty.
    Layer clone() const { return Layer(*this); }
    // Marks pixels and effects for re-rendering and empties the effect cache.
    void invalidate();

    // The packed RGBA8 pixel (red in the low byte) at (x, y); a text layer's
    // buffer is first moved to its offsets (truncated toward zero). Positions
    // outside the buffer read as 0, transparent black.
    std::uint32_t get_pixel(std::int32_t x, std::int32_t y) const;
    // Writes the packed pixel at (x, y) of the buffer (no text offset) and sets
    // `dirty`. Positions the buffer does not hold are ignored.
    void put_pixel(std::int32_t x, std::int32_t y, std::uint32_t color);

    std::uint64_t id = 0;
    std::string name{};
    LayerType layer_type = LayerType::Raster;
    LayerData data;
    PixelBytes pixels{};  // RGBA8, straight alpha, row-major, width x height x 4
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool visible = true;
    float opacity = 1.0f;
    blend::BlendMode blend_mode = blend::BlendMode::Normal;
    bool locked = false;
    bool dirty = true;
    std::optional<std::uint64_t> parent_id{};
    std::vector<LayerStyle> styles;  // include layer_style.hpp to use
    bool clipping_mask = false;
    bool collapsed = false;
    std::optional<Adjustment> adjustment{};  // present exactly for adjustment layers
    std::optional<PixelBytes> mask{};  // one byte per pixel of mask_bounds
    std::optional<MaskBounds> mask_bounds{};
    std::uint8_t mask_default_color = 0;
    std::vector<CurvePoint> curve_points{};
    float fill_opacity = 1.0f;
    std::optional<AdjustmentRaw> adjustment_raw{};
    bool is_section_divider = false;
    std::optional<PixelBytes> heightmap{};
    float impasto_depth = 0.0f;
    float impasto_angle = 45.0f;
    float impasto_altitude = 45.0f;
    std::optional<PixelBytes> wetness_map{};
    std::int64_t wetness_updated_unix_ms = 0;
    float drying_half_life_secs = 0.0f;
    std::vector<LayerEffect> effects;  // include layer_effect.hpp to use
    std::optional<std::vector<std::uint8_t>> psd_image_resources{};
    bool effects_dirty = true;
    EffectCacheCell effect_cache;
};

inline std::uint32_t Layer::get_pixel(std::int32_t x, std::int32_t y) const {
    std::int64_t lx = x, ly = y;
    if (const auto* t = data.text()) {
        lx -= saturating_cast<std::int32_t>(t->offset_x);
        ly -= saturating_cast<std::int32_t>(t->offset_y);
    }
    if (lx < 0 || ly < 0 || lx >= width || ly >= height) return 0;
    const std::uint64_t off = (static_cast<std::uint64_t>(ly) * width + static_cast<std::uint64_t>(lx)) * 4;
    if (off + 4 > pixels.size()) return 0;
    const std::uint8_t* p = pixels.data() + off;
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline void Layer::put_pixel(std::int32_t x, std::int32_t y, std::uint32_t color) {
    if (x < 0 || y < 0 || static_cast<std::uint32_t>(x) >= width || static_cast<std::uint32_t>(y) >= height) return;
    const std::uint64_t off = (static_cast<std::uint64_t>(y) * width + static_cast<std::uint64_t>(x)) * 4;
    if (off + 4 > pixels.size()) return;
    std::uint8_t* p = pixels.data() + off;
    p[0] = static_cast<std::uint8_t>(color);
    p[1] = static_cast<std::uint8_t>(color >> 8);
    p[2] = static_cast<std::uint8_t>(color >> 16);
    p[3] = static_cast<std::uint8_t>(color >> 24);
    dirty = true;
}

// Deep copies of every layer, in order.
std::vector<Layer> clone_layers(std::span<const Layer> layers);

}  // namespace mesk::protocol
