// Feeds arbitrary bytes to the native document reader: it must fail with a
// text or succeed, and never crash, under the limits the editor opens files
// with (`make fuzz` caps libFuzzer's memory at this machine's picture budget,
// so a small input that costs more is reported).
#include <cstddef>
#include <cstdint>
#include <span>

#include "mesk/native/native_document.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto doc = mesk::native::decode_native_document(std::span(data, size));
    if (doc) {
        // A document that opens can be saved again, and what is saved opens.
        auto again = mesk::native::encode_native_document(*doc, doc->preview);
        if (!again) __builtin_trap();
        auto reread = mesk::native::decode_native_document(*again);
        if (!reread || reread->layers.size() != doc->layers.size()) __builtin_trap();
    }
    return 0;
}
