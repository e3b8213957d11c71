// The settings reader over arbitrary text, the saved dock tree among it: a
// record or an error, never a crash; a record that reads writes out as text
// that reads and writes back unchanged.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "settings/app_settings.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace mesk::ordra_gui;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto settings = AppSettings::from_json(text);
    if (!settings) return 0;
    const std::string written = settings->to_pretty_json();
    auto reread = AppSettings::from_json(written);
    if (!reread) __builtin_trap();
    // A number past the f32 range reads as infinity and is written as the
    // field's default, so compare from the first written form on.
    if (reread->to_pretty_json() != written) __builtin_trap();
    return 0;
}
