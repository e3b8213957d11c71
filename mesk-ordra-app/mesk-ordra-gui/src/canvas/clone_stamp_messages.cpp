/*
 * Maps an engine error code to its text and picks the status line, where a stored message wins
 * over the prompt to select a source.
 */
#include "canvas/clone_stamp_messages.hpp"

#include <cmath>

#include <fmt/format.h>

namespace mesk::ordra_gui::clone_stamp {

std::string error_message(engine_api::CloneStampError code, int engine_code) {
    const auto n = static_cast<unsigned>(code);
    if (n < 1 || n > 7) code = engine_api::CloneStampError::NoSource;
    return engine_api::clone_stamp_error_text(code, engine_code);
}

std::string status_text(const StatusState& state) {
    if (state.last_message) return *state.last_message;
    if (state.awaiting_source) return "Select a source on the canvas";
    if (!state.source) return "No source selected";
    // Rounding first sends halves away from zero: 2.5 shows as 3, where the format alone would
    // give 2.
    return fmt::format("Source: {:.0f}, {:.0f} (Merged Visible)", std::round(state.source->first),
                       std::round(state.source->second));
}

}  // namespace mesk::ordra_gui::clone_stamp
