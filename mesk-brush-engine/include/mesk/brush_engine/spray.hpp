#pragma once
// The spray model: each dab is a cloud of particles over a disc, every
// particle stamping a small footprint built once per (size, hardness) pair
// and kept for the life of the process.

#include <cstdint>
#include <memory>
#include <vector>

#include "mesk/brush_engine/canvas.hpp"

namespace mesk::brush_engine {

struct SprayStampEntry {
    std::int32_t dx = 0, dy = 0;
    float weight = 0.0f;
};

using SprayStamp = std::vector<SprayStampEntry>;

struct SprayKey {
    std::uint16_t size_quarters = 0;  // particle diameter in quarter pixels
    std::uint8_t hardness_twentieths = 0;
};

SprayKey spray_key(float particle_size, float hardness);
// The footprint for a key, built from its quantised values.
SprayStamp build_spray_stamp(SprayKey key);
// The shared footprint for a key from the process-wide cache (at most 128
// entries, never evicted; keys beyond that are built afresh each time).
std::shared_ptr<const SprayStamp> spray_stamp(SprayKey key);
std::size_t spray_stamp_cache_size();

void stamp_spray(const Canvas& canvas, float x, float y, float size, float particle_size, std::uint32_t count,
                 float pressure, std::uint32_t color, float opacity, float hardness, bool erase);

}  // namespace mesk::brush_engine
