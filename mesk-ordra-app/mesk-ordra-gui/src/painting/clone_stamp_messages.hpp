#pragma once
// The message the Clone Stamp tool shows for an engine error code.

#include <mesk/engine_api/clone_stamp.hpp>

#include <string>

namespace mesk::ordra_gui::clone_stamp {

// The text for an error code; codes outside 1..7 read as "no source".
std::string error_message(engine_api::CloneStampError code, int engine_code = 0);

}  // namespace mesk::ordra_gui::clone_stamp
