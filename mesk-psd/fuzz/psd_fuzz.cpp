// Hostile PSD files: the import must return a layer list or an error, never
// crash, read out of bounds or allocate more than it books: under the editor's
// limits in `make fuzz`, a small budget in the suite's replay (fuzz_budget.hpp).
#include <cstdint>
#include <span>

#include "fuzz_budget.hpp"
#include "mesk/psd/psd_import.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mesk::psd::ImportLimits limits;
    limits.max_total_bytes = mesk::fuzz::picture_budget();
    auto r = mesk::psd::import_psd({data, size}, limits);
    if (r) {
        // Canvas-sized, or no pixels for a layer that holds none.
        for (const auto& l : r->layers)
            if (!l.pixels.empty() && l.pixels.size() != static_cast<std::size_t>(l.width) * l.height * 4)
                __builtin_trap();
    }
    return 0;
}
