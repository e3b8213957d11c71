#pragma once
// Canvas Size on a document: the final size from the dialog's entries
// (absolute, or the current size plus the entered changes) and the resize
// around the chosen anchor.

#include "app/fwd.hpp"

#include <mesk/document/transform_kind.hpp>

#include <cstdint>
#include <expected>
#include <string>

namespace mesk::ordra_gui::adjustment_session {

struct CanvasSizeRequest {
    std::uint64_t anchor_row = 1;     // 0 top, 1 middle, 2 bottom
    std::uint64_t anchor_column = 1;  // 0 left, 1 centre, 2 right
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool relative = false;
};

// The canvas a request asks for, around its anchor.
struct CanvasSizePlan {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    document::CanvasAnchor horizontal = document::CanvasAnchor::Center;
    document::CanvasAnchor vertical = document::CanvasAnchor::Center;
};

// The canvas the request asks for, once strokes on their way are recorded,
// or the text to show: a final dimension below 1 or past 32 bits, or a
// canvas past the memory the layers may take, is refused before any buffer
// is made.
std::expected<CanvasSizePlan, std::string> plan_canvas_size(DocumentTab& tab, const CanvasSizeRequest& request);

// Whether the canvas changed, or the text to show. A final dimension below 1
// or past 32 bits fails before the document is touched; the document's own
// refusals (an area it cannot hold) come back as they are.
std::expected<bool, std::string> apply_canvas_size(DocumentTab& tab, const CanvasSizeRequest& request);

}  // namespace mesk::ordra_gui::adjustment_session
