#pragma once
// The open modal dialog, the document waiting to close once its unsaved
// changes are settled, the documents a quit was told to discard, and what
// the dialogs show while they are open: where the user dragged the dialog,
// the values of the tone and Curves dialogs with their preview switches, the
// tool to give back when a tone dialog (which lends the Eyedropper) closes;
// a layer rename in progress; and the New Image fields (kept between openings).

#include "dialogs/dialog_kind.hpp"

#include <mesk/protocol/tool.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mesk::ordra_gui {

// A layer rename in progress: the text of the "Layer name" field, the layer,
// and the document it was started in (DocumentTab::serial), which keeps it
// even when another document becomes active.
struct LayerRename {
    std::string text;
    std::uint64_t layer_id = 0;
    std::uint64_t document_serial = 0;
};

}  // namespace mesk::ordra_gui

namespace mesk::ordra_gui::state {

// The sliders of the Brightness / Contrast and Hue / Saturation dialogs.
struct ToneValues {
    float brightness = 0.0f;
    float contrast = 0.0f;
    float hue = 0.0f;
    float saturation = 0.0f;
    float lightness = 0.0f;
};

struct Dialogs {
    DialogKind open_dialog;
    std::optional<std::size_t> pending_close;
    // The documents (DocumentTab::serial) answered Discard during the quit
    // now being settled: the quit passes over them, and they keep their
    // unsaved mark, since a Cancel of a later prompt leaves them open.
    std::vector<std::uint64_t> discarded_in_quit;
    std::pair<float, float> dialog_offset{0.0f, 0.0f};
    std::optional<std::pair<float, float>> dialog_drag_anchor;
    bool dialog_dragging = false;
    ToneValues tone_dialog_values;
    bool tone_preview_on = false;
    std::vector<std::pair<float, float>> curves_dialog_points;
    bool curves_preview_on = false;
    // The active layer's tones when the Curves dialog opened, drawn under its curve.
    std::shared_ptr<const std::array<float, 256>> curves_histogram;
    // Why the last Curves Apply failed; shown in the dialog until it closes.
    std::string curves_error;
    float selection_modify_amount = 5.0f;
    std::optional<protocol::Tool> tool_before_dialog;
    std::optional<LayerRename> layer_rename;
    // The brush editor's page (0 Brush Tip .. 3 Texture; others show Brush
    // Tip), kept while the editor is closed.
    std::size_t brush_editor_tab = 0;

    std::string new_image_name = "Untitled";
    std::uint32_t new_image_width = 800;
    std::uint32_t new_image_height = 600;
    bool new_image_transparent = true;
};

}  // namespace mesk::ordra_gui::state
