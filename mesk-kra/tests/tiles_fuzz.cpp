// Feeds arbitrary bytes to the tile reader and the LZF decoder.
#include "mesk/kra/lzf.hpp"
#include "mesk/kra/tiles.hpp"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> in(data, size);
    auto r = mesk::kra::kra_import::read_tiled_layer(in, 97, 65, -13, 7, 0x11223344u);
    (void)r;
    std::vector<std::uint8_t> out(4096);
    mesk::kra::lzf_decompress(in, out);
    return 0;
}
