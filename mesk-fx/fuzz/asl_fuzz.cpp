// Any bytes read as a style library give styles that all have effects, or an
// error, and patterns whose pixels hold their size.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "mesk/fx/asl.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const auto& p : mesk::fx::asl_patterns(std::span<const std::uint8_t>(data, size)))
        if (p.pixels.size() != std::size_t{p.width} * p.height * 4) std::abort();
    const auto styles = mesk::fx::parse_asl(std::span<const std::uint8_t>(data, size));
    if (!styles) return 0;
    for (const auto& s : *styles)
        if (s.effects.empty()) std::abort();
    return 0;
}
