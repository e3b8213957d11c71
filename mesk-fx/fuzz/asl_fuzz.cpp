// Any bytes read as a style library give styles that all have effects, or an error.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "mesk/fx/asl.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto styles = mesk::fx::parse_asl(std::span<const std::uint8_t>(data, size));
    if (!styles) return 0;
    for (const auto& s : *styles)
        if (s.effects.empty()) std::abort();
    return 0;
}
