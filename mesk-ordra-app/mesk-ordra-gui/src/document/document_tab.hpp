#pragma once
// One open document as the application holds it: the engine plus what the
// window needs per document (the composite copy and the cells through which
// changes reach the GPU canvas, the panel caches, the synced selection and
// the canvas view).

#include <mesk/engine_api/engine.hpp>
#include <mesk/ordra_canvas_core/shared_composite.hpp>
#include <mesk/protocol/layer_info.hpp>
#include "panels/layers/thumbnail_cache.hpp"
#include "document/file_stamp.hpp"

#include "selection/masks.hpp"
#include "selection/selection_drag.hpp"
#include "selection/selection_steps.hpp"
#include "text/inline_edit.hpp"
#include "text/text_box.hpp"
#include "transform/shape_drag.hpp"
#include "transform/transform_box.hpp"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace mesk::ordra_gui {

using ordra_canvas_core::DirtyRect;

// A pasted picture waiting for an answer (RGBA8, width x height x 4).
struct PendingPaste {
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// A pointer drag in canvas pixels: where it began and where it is now.
struct PointDrag {
    std::pair<float, float> start;
    std::pair<float, float> current;
};

// Where the canvas widget lies in the window.
struct CanvasBounds {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

struct DocumentTab {
    explicit DocumentTab(engine_api::Engine e) : engine(std::move(e)) {}

    engine_api::Engine engine;
    // A number no other document of this run has, so work that belongs to
    // one document (a layer rename) finds it again after switches and closes.
    std::uint64_t serial = next_serial();
    static std::uint64_t next_serial();
    // The one copy of the composite the window keeps: the engine draws into
    // it and the canvas uploads from it.
    ordra_canvas_core::SharedComposite composite_pixels;
    // A copy of that composite (to export, to keep under a transform, to check).
    std::vector<std::uint8_t> composite() const;
    std::string name;
    std::optional<std::filesystem::path> path;
    std::vector<protocol::LayerInfo> layer_rows;
    std::vector<std::pair<std::size_t, std::string>> history_names;
    std::optional<std::vector<std::uint8_t>> reselect_mask;
    LayerThumbnails thumbnails;
    // Pictures of the layer masks, rebuilt with the layer thumbnails.
    MaskThumbnails mask_thumbnails;
    std::unordered_set<std::uint64_t> dirty_layers;

    // Whether the document differs from its file (the " *" of its tab): a
    // change no history entry holds, a stroke not yet recorded, or a history
    // cursor away from where the last save or open left it.
    bool unsaved() const;
    // A handler changed the document. When the update that made the change
    // records no history entry, the change is held outside the history and
    // marks the document until the next save (settle_change_note).
    void note_change() { change_noted = true; }
    // The document is as its file holds it now (saved, or just opened).
    void mark_saved();
    // Called once at the end of every update: a change noted while no entry
    // was pushed becomes an unrecorded change.
    void settle_change_note();
    bool begin_slider_change(std::string_view key);
    void end_slider_move(std::string_view key, bool joined, std::uint64_t pushes_before);
    bool unrecorded_change = false;
    bool change_noted = false;
    // The moves of one value-slider drag make one history entry. `key` names
    // the slider and what it edits; `change` makes the edit and records it.
    // A move of a drag whose entry is still the newest takes that entry back
    // first, so the one entry goes from the value before the press to the
    // one shown, and goes away when the drag comes back to where it began.
    template <class Change>
    void slider_change(std::string_view key, Change&& change) {
        const bool join = begin_slider_change(key);
        const std::uint64_t pushes = engine.document.history.pushes();
        change();
        end_slider_move(key, join, pushes);
    }
    // The slider was let go: its next move starts an entry of its own.
    void end_slider_drag() { slider_step.reset(); }
    // The running drag's key and the history's push count just after its
    // entry was recorded.
    struct SliderStep {
        std::string key;
        std::uint64_t pushes = 0;
    };
    std::optional<SliderStep> slider_step;
    std::uint64_t history_pushes_seen = 0;
    // The file behind the tab as this tab last read or wrote it: a save in
    // place first checks that nobody has changed it since.
    std::optional<FileStamp> file_stamp;
    // What the open left out of the file (damaged layers, a cut preview), one
    // line each: the first save in place asks before it replaces the file.
    std::vector<std::string> open_losses;
    // The user agreed to save this document flattened into its flat picture
    // format; asked once, remembered until the tab closes.
    bool flatten_agreed = false;
    // Cells the canvas view takes once per frame.
    mutable std::optional<DirtyRect> dirty_region;
    mutable bool full_upload = true;
    // What the last canvas frame was asked to upload, kept until that frame
    // confirms it reached the screen.
    mutable std::shared_ptr<std::atomic<bool>> upload_ticket;
    mutable std::optional<DirtyRect> unconfirmed_region;
    mutable bool unconfirmed_full = false;
    mutable bool unconfirmed_selection = false;
    std::uint64_t composite_generation = 0;
    // The canvas view.
    float zoom = 1.0f;
    std::pair<float, float> pan_offset{0.0f, 0.0f};
    std::pair<float, float> viewport_size{800.0f, 600.0f};
    CanvasBounds canvas_bounds;
    // Panel caches.
    std::int32_t history_cursor_seen = -1;
    std::uint64_t thumbnail_generation = 0;
    // The selection as the canvas shows it.
    std::shared_ptr<const std::vector<std::uint8_t>> selection_mask;
    std::shared_ptr<const std::vector<std::uint8_t>> selection_overlay;
    std::optional<DirtyRect> selection_bounds;
    // Canvas rectangles holding every pixel of the moving outline.
    std::vector<DirtyRect> selection_outline;
    mutable bool selection_dirty = false;
    bool selection_sync_pending = false;
    // The selection steps, kept per history position, which undo and redo
    // walk through among the entries, and the selections around entries that
    // also changed the selection (a transform put down deselects).
    selection::SelectionSteps selection_steps;
    // The newest selection step is the one Reselect made: Reselect again
    // passes over that step, so it keeps the selection it gave.
    bool reselected = false;
    // How a new selection combines with the one before, unless modifier
    // keys say otherwise.
    SelectionCombineMode selection_mode = SelectionCombineMode::Replace;
    // The mask kept by Save Selection (none: Load Selection does nothing).
    std::optional<std::vector<std::uint8_t>> saved_selection;
    bool quick_mask = false;
    // The floating transform: the box being edited, its copy taken when a
    // drag on one of its handles begins, that handle and the pointer of the
    // previous drag step (canvas pixels).
    std::optional<TransformBox> transform;
    std::optional<TransformBox> transform_at_press;
    BoxHandle transform_handle = BoxHandle::None;
    std::optional<std::pair<float, float>> transform_drag_point;
    // What the open transform needs to finish or be undone: the box as the
    // selected pixels were lifted (or as the document's own copy was pasted
    // back), the layer it writes into with that layer's pixels from before,
    // the selection from before and the composite the preview is drawn over.
    std::optional<TransformBox> floating_paste;
    std::optional<std::uint64_t> transform_layer;
    std::optional<PixelBytes> layer_before_transform;
    // The box holds the whole layer (no selection was lifted): its mask
    // moves, scales and turns with it.
    bool transform_carries_mask = false;
    // The box holds greys of its layer's mask, lifted while the mask was
    // being edited: the mask as it was (Cancel and undo give it back) and
    // the canvas-wide mask the lift left, which the box is drawn over.
    std::optional<document::MaskState> mask_before_transform;
    std::optional<PixelBytes> mask_under_transform;
    // A red-eye or spot drag in progress: the layer (its index) and its
    // pixels before the press, recorded as one entry when the drag ends.
    std::optional<std::pair<PixelBytes, std::size_t>> retouch_before;
    std::optional<std::vector<std::uint8_t>> selection_before_transform;
    std::optional<std::vector<std::uint8_t>> composite_before_transform;
    // The last region copied or cut with a selection, at its place; a paste
    // of a picture of its size lands 10 pixels right of and below it.
    std::optional<TransformBox> copied_region;
    // A picture larger than the canvas, waiting for the Expand Canvas answer,
    // and whether it was asked for as a new layer.
    std::optional<PendingPaste> pending_paste;
    bool pending_paste_new_layer = false;
    // Tool gestures: the rectangle-selection drag, a drag on a text layer's
    // frame, and the vector shapes: the shape placed or edited before Apply
    // (the preview of a shape drag), the selected shape of the active vector
    // layer, the handle drag on it (from the press to the release), the
    // grabbed handle, the rotation shown while rotating (snapped with Shift)
    // and which of the shapes under the pointer a repeated click chose last.
    SelectionDrag selection_drag;
    // The rectangle of the Select tool, of a vector shape tool, the Gradient
    // line and the VisionSelect region, each from its press point to the
    // pointer; the Lasso's points and the polygon's vertices so far; the
    // Crop tool's rectangle.
    std::optional<PointDrag> selection_rect_drag;
    std::optional<PointDrag> shape_drag;
    std::optional<PointDrag> gradient_drag;
    std::optional<PointDrag> region_drag;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> lasso_points;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> polygon_points;
    SelectionDrag crop;
    std::optional<TextBoxDrag> text_box_drag;
    // The mask of the text layer the Move tool drags and where the text's
    // pixels lay, as the press found them: the mask follows the text, and
    // the release records both as one step.
    struct TextMaskAtPress {
        document::MaskState mask;
        std::int32_t x = 0, y = 0;
    };
    std::optional<TextMaskAtPress> text_mask_at_press;
    // The inline text edit running on this document, if any.
    std::optional<InlineTextEdit> text_edit;
    std::optional<protocol::VectorShape> floating_shape;
    std::optional<std::size_t> selected_shape;
    protocol::TransformHandle shape_handle = protocol::TransformHandle::None;
    float shape_rotation = 0.0f;
    bool shape_rotation_snap = false;
    // A corner handle pulled with Shift: the box keeps its aspect.
    bool shape_aspect_lock = false;
    std::uint64_t shape_cycle_index = 0;
    // Set by handlers (App::invalidate_composite, App::invalidate_panels);
    // the frame refreshes the document once after the message.
    bool composite_marked = false;
    bool panels_marked = false;

    static std::uint64_t next_identity();
    // Pre-tiles the engine's layers and takes its full composite.
    static DocumentTab from_document(engine_api::Engine engine, std::string name,
                                     std::optional<std::filesystem::path> path, bool unsaved);
    // Installs a selection mask (taken over); a mask of the wrong size or
    // with nothing selected clears the selection.
    void set_selection(std::optional<std::vector<std::uint8_t>> mask);
    // The next frame uploads the whole composite.
    void clear_overlay_caches();
    // Rebuilds history_names and history_cursor_seen from the engine.
    void rebuild_history_names();
    // Recomposites what changed in the engine and stages it for the GPU
    // canvas; hands a changed selection to the canvas.
    void render_composite_region();
    // Rebuilds the layer rows, stale thumbnails and history names.
    void panel_cache_refresh();
    // A text layer whose text is blank gets a zeroed raster of its declared
    // size (width x height x 4), so it stays a valid layer while empty.
    static void normalize_text_layer(engine_api::Engine& engine, std::uint64_t layer_id);
    // Writes a snapshot back into its text layer.
    static void commit_text_layer(const TextLayerSnapshot& snapshot, engine_api::Engine& engine,
                                  std::uint64_t layer_id);
};

// Two decimals, then trailing zeros and a trailing point removed.
std::string format_trimmed_number(float value);
std::string lowercase_ascii(std::string text);

}  // namespace mesk::ordra_gui
