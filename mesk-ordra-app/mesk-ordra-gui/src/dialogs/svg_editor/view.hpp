#pragma once
// The SVG node editor window: the ELEMENTS and NODES lists beside the editing
// canvas, the selected node's fields, and the toolbar with Save and Cancel.
// A pure function of the editor's state, the palette and the dialog offset.

#include "dialogs/kit/frame.hpp"
#include "dialogs/svg_editor/state.hpp"
#include "theme/theme_palette.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/fwd.hpp>

#include <cstddef>
#include <string>

namespace mesk::ordra_gui::panels::svg_editor {

ui::Element view(const SvgEditorState& state, const dialogs::Frame& frame);

// "01          8         50": the 1-based number, then x and y right-aligned in eight.
std::string node_row_label(std::size_t index, float x, float y);
// The zoom read-out: "100%" at 1.0.
std::string zoom_text(float zoom);

ui::ButtonStyle svg_editor_path_row_style(const ThemePalette& palette, bool selected, ui::ButtonStatus status);
ui::ButtonStyle svg_editor_node_row_style(const ThemePalette& palette, bool selected, ui::ButtonStatus status);

}  // namespace mesk::ordra_gui::panels::svg_editor
