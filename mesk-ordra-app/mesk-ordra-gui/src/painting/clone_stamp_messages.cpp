/*
 * Maps an error code to text; the unsigned cast makes negative codes large, so the upper bound
 * catches them.
 */
#include "painting/clone_stamp_messages.hpp"

namespace mesk::ordra_gui::clone_stamp {

std::string error_message(engine_api::CloneStampError code, int engine_code) {
    const auto n = static_cast<unsigned>(code);
    if (n < 1 || n > 7) code = engine_api::CloneStampError::NoSource;
    return engine_api::clone_stamp_error_text(code, engine_code);
}

}  // namespace mesk::ordra_gui::clone_stamp
