#pragma once
// The engine's current brush: the brush type, a preset's tip picture and
// the painting parameters with the stroke dynamics. The window writes it
// from the current tool; strokes read a copy per call.

#include <mesk/brush_engine/brush_params.hpp>

#include <cstdint>
#include <vector>

namespace mesk::engine_api {

struct BrushSettings : brush_engine::BrushParams {
    std::vector<std::uint8_t> bitmap_pixels{};  // tip image of the Bitmap type, bitmap_w x bitmap_h
    std::uint32_t bitmap_w = 0;
    std::uint32_t bitmap_h = 0;
    std::uint32_t brush_type = 0;  // 0..39: 0..31 the styles 0..31, 32 a second Round, 33..39 the styles 32..38
};

}  // namespace mesk::engine_api
