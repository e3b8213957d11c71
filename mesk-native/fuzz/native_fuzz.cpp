// Feeds arbitrary bytes to the native document reader: it must fail with a
// text or succeed, and never crash, under the editor's limits in `make fuzz`
// and a small budget in the suite's replay (fuzz_budget.hpp).
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_budget.hpp"
#include "mesk/native/native_document.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mesk::native::NativeLoadLimits limits;
    if constexpr (mesk::fuzz::kReplay) limits.max_buffer_bytes = limits.max_total_bytes = mesk::fuzz::picture_budget();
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
