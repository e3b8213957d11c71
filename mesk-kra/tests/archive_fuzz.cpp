// Feeds arbitrary bytes to the KRA archive reader, under the editor's limits
// in `make fuzz` (a few bytes may declare a canvas of gigabytes, and a reader
// that builds more than it books is a finding) and a small budget in the
// suite's replay (fuzz_budget.hpp).
#include "fuzz_budget.hpp"
#include "mesk/kra/kra_import.hpp"
#include "mesk/protocol/layer.hpp"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mesk::kra::kra_import::KraLoadLimits limits;
    limits.max_total_bytes = mesk::fuzz::picture_budget();
    auto r = mesk::kra::kra_import::open_kra_memory({data, size}, limits);
    (void)r;
    return 0;
}
