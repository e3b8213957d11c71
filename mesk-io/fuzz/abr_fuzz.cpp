// Reads arbitrary bytes as an ABR brush set: the reader must never crash, and
// every tip it returns must hold exactly its width x height bytes.
#include <cstddef>
#include <cstdint>

#include "mesk/io/brush/abr.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const auto& preset : mesk::io::brush_import::import_abr({data, size}, "fuzz.abr"))
        if (preset.tip.bitmap_pixels.size() != std::size_t{preset.tip.bitmap_w} * preset.tip.bitmap_h)
            __builtin_trap();
    return 0;
}
