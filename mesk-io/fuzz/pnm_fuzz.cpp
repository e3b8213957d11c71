// Decodes arbitrary bytes as Pnm: any outcome but a crash or an
// out-of-bounds access is fine.
#include <cstddef>
#include <cstdint>

#include "mesk/io/codec.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto result = mesk::io::decode_picture({data, size}, mesk::io::ImageFormat::Pnm);
    if (result && result->pixels.size() != std::size_t{result->width} * result->height * 4) __builtin_trap();
    return 0;
}
