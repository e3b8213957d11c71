// Brush bundles (zip archives) from arbitrary bytes: a preset or none, never a
// crash.
#include <cstddef>
#include <cstdint>

#include "mesk/io/brush/kpp_bundle.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto preset = mesk::io::brush_import::import_kpp_bundle({data, size}, "fuzz.kpp");
    (void)preset;
    return 0;
}
