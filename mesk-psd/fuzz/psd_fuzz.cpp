// Hostile PSD files: the import must return a layer list or an error, never
// crash or read out of bounds, under the limits the editor opens files with
// (the picture budget of this machine): `make fuzz` caps libFuzzer's memory at
// that budget, so a small input that costs more is reported, not tolerated.
#include <cstdint>
#include <span>

#include "mesk/psd/psd_import.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto r = mesk::psd::import_psd({data, size});
    if (r) {
        for (const auto& l : r->layers)
            if (l.pixels.size() != static_cast<std::size_t>(l.width) * l.height * 4) __builtin_trap();
    }
    return 0;
}
