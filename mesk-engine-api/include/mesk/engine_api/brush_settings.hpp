#pragma once
// The brush that interactive strokes paint with. The stroke code owns the
// meaning of the fields; the engine keeps one record and hands it over.

#include <cstdint>
#include <vector>

namespace mesk::engine_api {

struct BrushSettings {
    std::vector<std::uint8_t> texture{};
    std::uint32_t style = 0;  // 0 Round, 19 Sketch
    float size = 10.0f;
    float opacity = 1.0f;
    float hardness = 0.8f;
    float spacing = 0.25f;
};

}  // namespace mesk::engine_api
