#pragma once
// The texts of the Clone Stamp tool: the message for an engine error code and
// the one-line status of the tool's settings section.

#include <mesk/engine_api/clone_stamp.hpp>

#include <optional>
#include <string>
#include <utility>

namespace mesk::ordra_gui::clone_stamp {

// What the status line reads of the active document's clone state.
struct StatusState {
    std::optional<std::string> last_message;
    std::optional<std::pair<float, float>> source;
    bool awaiting_source = false;
};

// The text for an error code; codes outside 1..7 read as "no source".
std::string error_message(engine_api::CloneStampError code, int engine_code = 0);

std::string status_text(const StatusState& state);

}  // namespace mesk::ordra_gui::clone_stamp
