// The tile decoder: the first two bytes give the output size, the rest is the
// LZF stream. Neither decoder may write past the size it is given.
#include "mesk/kra/lzf.hpp"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t want = static_cast<std::size_t>(data[0]) << 8 | data[1];
    const std::span<const std::uint8_t> stream(data + 2, size - 2);
    std::vector<std::uint8_t> out(want);
    if (mesk::kra::lzf_decompress(stream, out) > want) __builtin_trap();
    (void)mesk::kra::lzf_decode_exact(stream, out);
    return 0;
}
