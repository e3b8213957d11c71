#include "mesk/protocol/layer.hpp"

#include "mesk/protocol/layer_adjustment_state.hpp"
#include "mesk/protocol/layer_effect.hpp"
#include "mesk/protocol/layer_style.hpp"
#include "mesk/support/large_buffer.hpp"

namespace mesk::protocol {

EffectCacheCell::EffectCacheCell(EffectCacheCell&& other) noexcept {
    std::lock_guard lock(other.mutex_);
    value_ = std::move(other.value_);
    other.value_.reset();
}

EffectCacheCell& EffectCacheCell::operator=(const EffectCacheCell& other) noexcept {
    // A copied layer never carries the source's render; the old one is stale.
    if (this != &other) clear();
    return *this;
}

EffectCacheCell& EffectCacheCell::operator=(EffectCacheCell&& other) noexcept {
    if (this == &other) return *this;
    std::scoped_lock lock(mutex_, other.mutex_);
    value_ = std::move(other.value_);
    other.value_.reset();
    return *this;
}

void EffectCacheCell::clear() {
    std::optional<LayerEffectCache> old;
    {
        std::lock_guard lock(mutex_);
        old.swap(value_);
    }
    // `old` is freed here, outside the lock.
}

void EffectCacheCell::store(LayerEffectCache cache) {
    std::optional<LayerEffectCache> old(std::move(cache));
    {
        std::lock_guard lock(mutex_);
        old.swap(value_);
    }
}

Layer::Layer() = default;
Layer::Layer(const Layer&) = default;
Layer::Layer(Layer&&) noexcept = default;
Layer& Layer::operator=(const Layer&) = default;
Layer& Layer::operator=(Layer&&) noexcept = default;
// Large buffers go back to the pool, where the next layer, canvas or filter
// output of a similar size finds them already faulted in.
Layer::~Layer() {
    large_buffer::give_back(std::move(pixels));
    if (mask) large_buffer::give_back(std::move(*mask));
    if (heightmap) large_buffer::give_back(std::move(*heightmap));
    if (wetness_map) large_buffer::give_back(std::move(*wetness_map));
}

void Layer::invalidate() {
    dirty = true;
    effects_dirty = true;
    effect_cache.clear();
}

std::vector<Layer> clone_layers(std::span<const Layer> layers) { return {layers.begin(), layers.end()}; }

LayerAdjustmentState LayerAdjustmentState::from_layer(const Layer& layer) {
    return {layer.curve_points, layer.adjustment_raw, layer.adjustment};
}

void LayerAdjustmentState::apply_to(Layer& layer) const {
    layer.adjustment = adjustment;
    layer.adjustment_raw = adjustment_raw;
    layer.curve_points = curve_points;
    layer.dirty = true;
}

}  // namespace mesk::protocol
