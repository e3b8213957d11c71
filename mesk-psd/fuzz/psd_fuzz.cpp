// Hostile PSD files: the import must return a layer list or an error, never
// crash, read out of bounds or allocate without a bound.
#include <cstdint>
#include <span>

#include "mesk/psd/psd_import.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mesk::psd::ImportLimits limits;
    limits.max_total_bytes = 64ULL << 20;
    auto r = mesk::psd::import_psd({data, size}, limits);
    if (r) {
        for (const auto& l : r->layers)
            if (l.pixels.size() != static_cast<std::size_t>(l.width) * l.height * 4) __builtin_trap();
    }
    return 0;
}
