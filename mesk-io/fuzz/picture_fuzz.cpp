// Decodes arbitrary bytes as one picture format, as load_image does after
// reading the file (MESK_FUZZ_FORMAT names the format): any outcome but a
// crash, an out-of-bounds access, a leak or an unbounded allocation is fine.
#include <cstddef>
#include <cstdint>

#include "mesk/io/codec.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto result = mesk::io::decode_picture({data, size}, mesk::io::ImageFormat::MESK_FUZZ_FORMAT);
    if (result && result->pixels.size() != std::size_t{result->width} * result->height * 4) __builtin_trap();
    return 0;
}
