#pragma once
// The brush editor's preview: six points of a stroke in light grey painted
// with the live brush into 280 x 120 transparent pixels.

#include "tools/tool_state.hpp"

#include <mesk/ui/image_handle.hpp>

#include <cstddef>

namespace mesk::ordra_gui::brush_editor {

inline constexpr std::size_t kPreviewCacheCapacity = 32;

// Rendered once for each distinct set of values that reaches it; the most
// recent kPreviewCacheCapacity pictures are kept.
ui::ImageHandle editor_preview(const ToolState& tool);

}  // namespace mesk::ordra_gui::brush_editor
