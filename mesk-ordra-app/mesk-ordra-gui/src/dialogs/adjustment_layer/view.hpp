#pragma once
// The adjustment-layer editor: one editor per adjustment kind over the
// session's working adjustment. Every control sends its message; the
// handlers write each accepted change to the layer, so the canvas previews it.

#include "dialogs/adjustment_layer/session.hpp"
#include "dialogs/kit/frame.hpp"

#include <mesk/ui/fwd.hpp>

#include <string>

namespace mesk::ordra_gui::dialogs::adjustment_layer {

struct Input : Frame {
    const AdjustmentSession& session;
    // The session's layer is locked: a notice, and an Apply that does nothing.
    bool locked = false;
};

ui::Element view(const Input& input);

// A stop chip's text: the position as a whole percent, right-aligned to three
// characters (" 13%", "100%").
std::string stop_chip_text(float position);
// The strip's 32 entries: floor(255 * k / 31).
std::size_t strip_entry(std::size_t cell);

}  // namespace mesk::ordra_gui::dialogs::adjustment_layer
