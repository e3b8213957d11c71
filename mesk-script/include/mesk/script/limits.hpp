#pragma once
// Bounds on the work one script may ask for. Counts in a script are 64-bit, so
// without them a one-line script could ask for more points than memory holds.
// Every bound is far above what a hand-written or generated picture needs (the
// default landscape uses at most 32 bezier steps, 24 gradient bands and 18 scatter dots
// and produces a few hundred commands).

#include <cstdint>

namespace mesk::script {

struct ScriptLimits {
    // Iterations of one repeat block.
    std::uint64_t max_repeat_count = 100'000;
    // Dots of one scatter line.
    std::uint64_t max_scatter_count = 100'000;
    // Segments of one bezier or curve line (it yields steps + 1 points).
    std::uint64_t max_bezier_steps = 10'000;
    // Bands of one gradient line.
    std::uint64_t max_gradient_bands = 10'000;
    // Commands of the whole script, the closing message included.
    std::uint64_t max_commands = 250'000;
    // Points of the whole script (strokes and triangles).
    std::uint64_t max_points = 4'000'000;
    // Loop work of the whole script: one step per block line run plus, per
    // iteration, one step for the state copy and one per variable it copies.
    std::uint64_t max_loop_steps = 2'000'000;
};

inline constexpr ScriptLimits kDefaultScriptLimits{};

}  // namespace mesk::script
