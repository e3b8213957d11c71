#pragma once
// The SVG node editor's state while it is open (App::svg_editor): the
// straight-line paths being edited, the selection, the field texts, the
// canvas view and the grid, and where the result is written: the shape
// `shape_index` of the vector layer `layer_id` in the document whose
// DocumentTab::serial is `document_serial`.

#include <mesk/vector/svg_editor.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace mesk::ordra_gui::panels::svg_editor {

struct SvgEditorState {
    std::optional<std::size_t> selected_node;
    std::string svg_at_open;  // the shape's text when the editor opened
    mesk::vector::SvgEditorDocument document;
    std::string x_text;
    std::string y_text;
    std::string grid_text = "0.05";
    std::uint64_t layer_id = 0;
    std::size_t shape_index = 0;
    std::uint64_t document_serial = 0;
    std::size_t selected_path = 0;
    std::pair<float, float> pan{0.0f, 0.0f};
    float zoom = 1.0f;  // within 0.25..8 on top of the fitted scale
    float grid_size = 0.05f;
    bool snap_to_grid = false;

    // Selects node `node` of path `path` and shows its coordinates in the
    // fields; nothing when either index is out of range.
    void select_node(std::size_t path, std::size_t node);
    // Refills the fields from the selected node, or empties them.
    void refresh_node_fields();
    // A coordinate rounded to the grid when snapping is on and the grid is usable.
    float snap(float v) const;
};

}  // namespace mesk::ordra_gui::panels::svg_editor
