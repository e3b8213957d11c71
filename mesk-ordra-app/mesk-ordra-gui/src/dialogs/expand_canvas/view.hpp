#pragma once
// The Expand Canvas prompt: a pasted picture is larger than the canvas;
// Expand grows the canvas to fit it, Cancel pastes onto the canvas as it is.

#include "dialogs/dialog_kind.hpp"
#include "dialogs/kit/frame.hpp"

#include <mesk/ui/fwd.hpp>

namespace mesk::ordra_gui::dialogs::expand_canvas {

struct Input : Frame {
    ExpandCanvasSizes sizes;
};

ui::Element view(const Input& input);

}  // namespace mesk::ordra_gui::dialogs::expand_canvas
