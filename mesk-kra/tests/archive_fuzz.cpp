// Feeds arbitrary bytes to the KRA archive reader under the limits the editor
// opens files with: a few bytes may declare a canvas of gigabytes, and `make
// fuzz` caps libFuzzer's memory at this machine's picture budget, so an input
// that costs more than it books is reported.
#include "mesk/kra/kra_import.hpp"
#include "mesk/protocol/layer.hpp"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto r = mesk::kra::kra_import::open_kra_memory({data, size});
    (void)r;
    return 0;
}
