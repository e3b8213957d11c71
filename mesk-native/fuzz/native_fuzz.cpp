// Feeds arbitrary bytes to the native document reader: it must fail with a
// text or succeed, within a small memory budget, and never crash.
#include <cstddef>
#include <cstdint>
#include <span>

#include "mesk/native/native_document.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mesk::native::NativeLoadLimits limits;
    limits.max_buffer_bytes = 16u << 20;
    limits.max_total_bytes = 64u << 20;
    auto doc = mesk::native::decode_native_document(std::span(data, size), limits);
    if (doc) {
        // A document that opens can be saved again, and what is saved opens.
        auto again = mesk::native::encode_native_document(*doc, doc->preview);
        if (!again) __builtin_trap();
        auto reread = mesk::native::decode_native_document(*again, limits);
        if (!reread || reread->layers.size() != doc->layers.size()) __builtin_trap();
    }
    return 0;
}
