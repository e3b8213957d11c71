// Feeds arbitrary bytes to the KRA archive reader.
#include "mesk/kra/kra_import.hpp"
#include "mesk/protocol/layer.hpp"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A small budget: a few bytes may declare a canvas of gigabytes.
    mesk::kra::kra_import::KraLoadLimits limits;
    limits.max_total_bytes = 64ULL << 20;
    auto r = mesk::kra::kra_import::open_kra_memory({data, size}, limits);
    (void)r;
    return 0;
}
