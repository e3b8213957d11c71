// Any text that parses within the limits must run on a small document without
// a crash, an out-of-bounds access or a leak, and leave its layers whole.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "mesk/engine_api/engine.hpp"
#include "mesk/script/executor.hpp"
#include "mesk/script/parser.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace mesk::script;
    // Bounds small enough that one run stays quick; the same checks as the defaults.
    ScriptLimits limits;
    limits.max_repeat_count = 200;
    limits.max_scatter_count = 200;
    limits.max_bezier_steps = 200;
    limits.max_gradient_bands = 64;
    limits.max_commands = 2'000;
    limits.max_points = 20'000;
    limits.max_loop_steps = 5'000;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto commands = parser::parse_script(text, limits);
    if (!commands) return 0;
    auto engine = mesk::engine_api::Engine::create("Fuzz", 64, 48, true);
    if (!engine) std::abort();
    executor::RunLimits run;
    run.max_work = 50'000'000;
    run.picture_budget = 64ULL << 20;
    (void)executor::execute_script(*engine, *commands, run);
    for (const auto& l : engine->document.layers)
        if (l.pixels.size() != std::size_t{l.width} * l.height * 4) __builtin_trap();
    return 0;
}
