// The tool-settings reader over arbitrary text: a record or an error, never a
// crash; a record that reads writes out as text that reads and writes back
// unchanged.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/tool_settings_json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace mesk;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    json::Reader r(text);
    auto settings = ordra_gui::settings_json_read_tool_settings(r);
    if (!settings || !r.finish()) return 0;
    json::Writer w;
    ordra_gui::settings_json_write_tool_settings(w, *settings);
    const std::string again = w.take();
    json::Reader back(again);
    auto reread = ordra_gui::settings_json_read_tool_settings(back);
    if (!reread) __builtin_trap();
    // A number past the f32 range reads as infinity and is written as the
    // field's default, so compare from the first written form on.
    json::Writer w2;
    ordra_gui::settings_json_write_tool_settings(w2, *reread);
    if (w2.take() != again) __builtin_trap();
    return 0;
}
