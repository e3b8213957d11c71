// Feeds arbitrary text to the native header reader: it must fail with a
// positioned error or succeed, and a header it reads must write back to a
// text that reads again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mesk/native/header.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto meta = mesk::native::parse_document_meta(text);
    if (!meta) {
        if (meta.error().line == 0) __builtin_trap();
        return 0;
    }
    const std::string written = mesk::native::write_document_meta_json(*meta);
    auto again = mesk::native::parse_document_meta(written);
    if (!again || mesk::native::write_document_meta_json(*again) != written) __builtin_trap();
    return 0;
}
