// Any "lrFX" payload gives a list of effects or the one error text.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "mesk/fx/lrfx.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto effects = mesk::fx::parse_lrFX(std::span<const std::uint8_t>(data, size));
    if (!effects && size >= 6) std::abort();
    if (effects && effects->size() > size / 6) std::abort();  // every record takes at least 6 bytes
    return 0;
}
