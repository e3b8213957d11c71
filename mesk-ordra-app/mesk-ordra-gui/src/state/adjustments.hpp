#pragma once
// The adjustment layers: the layer the adjustment-layer picker was opened
// for, and the editor's session while its dialog is open.

#include "dialogs/adjustment_layer/session.hpp"

#include <cstdint>
#include <optional>

namespace mesk::ordra_gui::state {

struct Adjustments {
    std::optional<std::uint64_t> adjustment_picker_target;
    std::optional<AdjustmentSession> adjustment_session;
};

}  // namespace mesk::ordra_gui::state
