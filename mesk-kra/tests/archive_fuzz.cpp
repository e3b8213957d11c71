// Feeds arbitrary bytes to the KRA archive reader.
#include "mesk/kra/kra_import.hpp"
#include "mesk/protocol/layer.hpp"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto r = mesk::kra::kra_import::open_kra_memory({data, size});
    (void)r;
    return 0;
}
