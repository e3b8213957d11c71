// The bounded deflate decoder: the first byte picks the wrapper, the next two
// the output size; the rest is the stream. Neither call may write or keep more
// than the size it was given.
#include <cstdint>
#include <vector>

#include "mesk/support/inflate.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace mesk::inflate;
    if (size < 3) return 0;
    const auto wrapper = static_cast<Wrapper>(data[0] % 3);
    const std::size_t want = static_cast<std::size_t>(data[1]) << 8 | data[2];
    const std::span<const std::uint8_t> stream(data + 3, size - 3);
    std::vector<std::uint8_t> out(want);
    (void)inflate_exact(stream, out, wrapper);
    if (auto r = inflate_at_most(stream, want, wrapper, want); r && r->bytes.size() > want) __builtin_trap();
    if (auto r = inflate_at_most(stream, want, wrapper); r && r->bytes.size() > max_output(stream.size())) __builtin_trap();
    return 0;
}
