// Any text must parse to a command list or one error text, within the limits.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "mesk/script/parser.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace mesk::script;
    // Smaller bounds keep each run quick; the checks are the same as with the defaults.
    ScriptLimits limits;
    limits.max_repeat_count = 1000;
    limits.max_scatter_count = 1000;
    limits.max_bezier_steps = 1000;
    limits.max_gradient_bands = 1000;
    limits.max_commands = 20'000;
    limits.max_points = 100'000;
    limits.max_loop_steps = 50'000;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto result = parser::parse_script(text, limits);
    if (result) {
        if (result->empty() || result->size() > limits.max_commands) std::abort();
        if (!std::holds_alternative<Message>(result->back())) std::abort();
    } else {
        (void)parser::error_line_number(result.error());
        (void)parser::error_hint(result.error());
    }
    return 0;
}
