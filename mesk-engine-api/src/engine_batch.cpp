// The batch command interface: data-driven engine operations, one event list
// per batch.
#include "mesk/engine_api/batch.hpp"
#include "mesk/engine_api/engine.hpp"
#include "mesk/protocol/layer_effect.hpp"
#include "mesk/selection/shapes.hpp"
#include "mesk/support/log.hpp"
#include "mesk/support/numeric.hpp"

#include <algorithm>

namespace mesk::engine_api {

namespace fs = std::filesystem;

// Resolves the folder the same way check() resolves a path, so that links and ".." are gone from
// both before they are compared.
PathPolicy PathPolicy::within(fs::path folder) {
    PathPolicy p;
    std::error_code ec;
    fs::path resolved = fs::weakly_canonical(folder, ec);
    // If the folder can't be resolved, its purely textual normal form serves as the root, so root_
    // is set in either case.
    p.root_ = ec ? folder.lexically_normal() : resolved;
    return p;
}

// Returns the resolved path if the policy permits it, otherwise a message for the log. The order
// matters: the path is resolved before any_ is looked at, so even an unrestricted policy hands
// back an absolute path, and a policy with neither any_ nor a root refuses everything.
std::expected<fs::path, std::string> PathPolicy::check(const std::string& path) const {
    if (path.empty()) return std::unexpected(std::string("No file path given"));
    std::error_code ec;
    // weakly_canonical accepts a path whose last parts don't exist yet, which a save to a new file
    // needs. A relative path is taken from the working directory, not from the root folder.
    fs::path resolved = fs::weakly_canonical(fs::absolute(fs::path(path), ec), ec);
    if (ec) return std::unexpected("Cannot resolve the path " + path);
    if (any_) return resolved;
    if (!root_) return std::unexpected("File access is not allowed here: " + path);
    // Inside the folder: every component of the folder is a prefix of the path.
    auto r = root_->begin();
    // Comparing whole components rather than text keeps similar names apart. With the root
    // /data/art, /data/artwork/a.png fails because "artwork" differs from "art", and
    // /data/art/../x.png fails because it has already been resolved to /data/x.png.
    auto q = resolved.begin();
    for (; r != root_->end(); ++r, ++q) {
        // A folder written with a trailing separator ends in an empty component, which has no
        // counterpart in the path to match.
        if (r->empty()) continue;
        if (q == resolved.end() || *q != *r) return std::unexpected("The path is outside the allowed folder: " + path);
    }
    // The caller must use this resolved path rather than its own string, so that the file it
    // touches is the one that was compared with the folder.
    return resolved;
}

namespace {

// Selection vertices are unsigned, while commands carry floats. A plain cast of a negative or too
// large float is undefined behaviour, hence the saturating one.
std::pair<std::uint32_t, std::uint32_t> to_vertex(const std::pair<float, float>& p) {
    return {saturating_cast<std::uint32_t>(p.first), saturating_cast<std::uint32_t>(p.second)};
}

}  // namespace

// The overload without a policy passes deny_all, so a caller whose batch opens, saves or exports
// files has to supply a policy through the other overload.
std::vector<EngineEvent> Engine::execute_commands(std::span<const EngineCommand> commands) {
    return execute_commands(commands, PathPolicy::deny_all());
}

// Runs the commands in order on the live document. There is no rollback: a command that fails or
// finds no target leaves the earlier ones in effect, and the next one still runs. Events are
// gathered in command order, but many commands, such as the brush, selection and most shape ones,
// add none.
std::vector<EngineEvent> Engine::execute_commands(std::span<const EngineCommand> commands, const PathPolicy& policy) {
    std::vector<EngineEvent> events;
    // Looked up anew for each stroke command, since an earlier command in the same batch may have
    // changed the active layer. The range check covers an empty stack or an index past its end.
    auto active_id = [this]() -> std::optional<std::uint64_t> {
        if (document.active_layer < document.layers.size()) return document.layers[document.active_layer].id;
        return std::nullopt;
    };
    // The two pointers are either both set or both null, so callers need to test only one. They
    // point into the layer and shape vectors, so they must not be kept past an operation that adds
    // or removes layers or shapes.
    auto find_vector_shape = [this](std::uint64_t id, std::size_t index) -> std::pair<protocol::Layer*, protocol::VectorShape*> {
        for (auto& layer : document.layers) {
            if (layer.id != id) continue;
            auto* v = std::get_if<protocol::layer_data::Vector>(&layer.data);
            // A layer that isn't a vector layer, or an index past its last shape, ends the search
            // with nulls.
            if (!v || index >= v->shapes.size()) return {nullptr, nullptr};
            return {&layer, &v->shapes[index]};
        }
        return {nullptr, nullptr};
    };
    // For the commands that write into a shape directly instead of going through an engine
    // operation: the layer, the unsaved-changes state and the composite each have their own flag,
    // and all three have to be set.
    auto mark_shape_edit = [this](protocol::Layer& layer) {
        layer.dirty = true;
        document.modified = true;
        document.composite_dirty = true;
    };
    // A file command: checked against the caller's policy first.
    auto file_op = [&](const std::string& path, const char* failure, auto&& op) -> bool {
        // A refusal is logged and ends here, before op has run, so a refused command touches no
        // file.
        auto allowed = policy.check(path);
        if (!allowed) {
            log::error(kLogTarget, "{}{}", failure, allowed.error());
            return false;
        }
        // op gets the resolved path from the policy, not the string in the command. It must return
        // something that tests false on failure and has an error() to log.
        auto r = op(*allowed);
        if (!r) {
            log::error(kLogTarget, "{}{}", failure, r.error());
            return false;
        }
        // True means that op succeeded; the callers push their event only then.
        return true;
    };
    // Wraps a style change so that it can be undone. The order is fixed: find the layer, copy its
    // styles and effects, run op, then record the copies as the earlier state.
    auto style_edit = [&](std::uint64_t id, const char* label, auto&& op) {
        auto it = std::find_if(document.layers.begin(), document.layers.end(),
                               [&](const protocol::Layer& l) { return l.id == id; });
        // An unknown layer id stops here, so there is neither a history entry nor an event for it.
        if (it == document.layers.end()) return;
        // These have to be copies taken before op runs; a reference would show the changed styles,
        // and undo would have nothing to go back to.
        auto styles_before = it->styles;
        auto effects_before = it->effects;
        // op may alter the layer list, so the iterator is not used after this call; the recording
        // goes by id.
        op();
        // Style edits change no pixels of the layer itself: they are recorded
        // as a style entry so undo takes them back.
        record_layer_style_edit(id, std::move(styles_before), std::move(effects_before), label);
        events.push_back(event::LayerModified{id});
    };

    for (const EngineCommand& cmd : commands) {
        // The visitor is instantiated once per command type, and if constexpr compiles only the
        // matching branch, so each branch can use the fields of its own command. The chain has no
        // final else: a command type added without a branch compiles and does nothing. The cast at
        // the end hands std::visit the plain variant that EngineCommand builds on.
        std::visit(
            [&](const auto& c) {
                using T = std::decay_t<decltype(c)>;
                using namespace command;
                if constexpr (std::is_same_v<T, AddLayer>) {
                    const auto id = add_layer(c.name);
                    // The check for an empty stack keeps size() - 1 from wrapping round to a huge
                    // index.
                    events.push_back(event::LayerAdded{c.name, id, document.layers.empty() ? 0 : document.layers.size() - 1});
                } else if constexpr (std::is_same_v<T, DeleteLayer>) {
                    delete_layer(c.layer_id);
                    events.push_back(event::LayerDeleted{c.layer_id});
                } else if constexpr (std::is_same_v<T, SelectLayer>) {
                    set_active_layer(c.layer_id);
                    events.push_back(event::ActiveLayerChanged{c.layer_id});
                } else if constexpr (std::is_same_v<T, Undo>) {
                    // The event is sent only if a step was really taken, and the cursor is read
                    // afterwards, so it gives the new position in the history.
                    if (undo()) events.push_back(event::Undone{document.history.cursor()});
                } else if constexpr (std::is_same_v<T, Redo>) {
                    if (redo()) events.push_back(event::Redone{document.history.cursor()});
                } else if constexpr (std::is_same_v<T, JumpToHistory>) {
                    jump_to_history(c.index);
                    events.push_back(event::HistoryJumped{c.index});
                } else if constexpr (std::is_same_v<T, SetBrush>) {
                    brush = c.settings;
                    // The settings are replaced as a whole, then the size is raised to at least
                    // one pixel: 0.3 becomes 1, 12 stays 12.
                    brush.size = std::max(brush.size, 1.0f);
                } else if constexpr (std::is_same_v<T, SetColor>) {
                    brush_color_ = c.color;
                } else if constexpr (std::is_same_v<T, StrokePoints>) {
                    // A complete stroke in one command, handed over in a single call. BeginStroke,
                    // StrokeTo and EndStroke instead build one up over several commands, and each
                    // of those looks up the active layer for itself.
                    std::vector<brush_engine::PressurePoint> pts;
                    pts.reserve(c.points.size());
                    for (const auto& p : c.points) pts.push_back({p.x, p.y, p.pressure});
                    stroke_points(pts);
                } else if constexpr (std::is_same_v<T, BeginStroke>) {
                    if (auto id = active_id()) begin_stroke(*id, c.x, c.y);
                } else if constexpr (std::is_same_v<T, StrokeTo>) {
                    if (auto id = active_id())
                        for (const auto& p : c.points) stroke_to(*id, p.x, p.y, p.pressure);
                } else if constexpr (std::is_same_v<T, EndStroke>) {
                    if (auto id = active_id()) end_stroke_async(*id);
                } else if constexpr (std::is_same_v<T, DrawLine> || std::is_same_v<T, DrawRectangle> ||
                                     std::is_same_v<T, DrawEllipse> || std::is_same_v<T, ApplyFilter> ||
                                     std::is_same_v<T, AddText>) {
                    // The assistant runs these through the engine operations itself.
                } else if constexpr (std::is_same_v<T, FloodFill>) {
                    flood_fill(c.x, c.y, c.color, c.tolerance);
                } else if constexpr (std::is_same_v<T, SelectRect>) {
                    select_rect(c.x0, c.y0, c.x1, c.y1);
                } else if constexpr (std::is_same_v<T, SelectEllipse>) {
                    // If no mask comes back, the previous selection stays as it was. Otherwise the
                    // mask and the active flag are set together.
                    if (auto mask = selection::ellipse_mask(document.width, document.height, c.cx, c.cy, c.rx, c.ry)) {
                        document.selection_mask = std::move(*mask);
                        document.selection_active = true;
                    }
                } else if constexpr (std::is_same_v<T, MagicWand>) {
                    create_selection_magic_wand(c.x, c.y, c.tolerance);
                } else if constexpr (std::is_same_v<T, SelectPolygon> || std::is_same_v<T, SelectLasso>) {
                    std::vector<std::pair<std::uint32_t, std::uint32_t>> pts;
                    pts.reserve(c.points.size());
                    // Polygon and lasso share this conversion and differ only in the engine
                    // operation that receives the points.
                    for (const auto& p : c.points) pts.push_back(to_vertex(p));
                    if constexpr (std::is_same_v<T, SelectPolygon>) create_selection_polygon(pts);
                    else create_selection_lasso(pts);
                } else if constexpr (std::is_same_v<T, GrowSelection>) {
                    // Growing, shrinking and feathering need an existing mask; without one the
                    // command is passed over.
                    if (document.selection_mask) grow_selection(c.amount);
                } else if constexpr (std::is_same_v<T, ShrinkSelection>) {
                    if (document.selection_mask) shrink_selection(c.amount);
                } else if constexpr (std::is_same_v<T, FeatherSelection>) {
                    if (document.selection_mask) feather_selection(c.radius);
                } else if constexpr (std::is_same_v<T, InvertSelection>) {
                    invert_selection();
                } else if constexpr (std::is_same_v<T, Deselect>) {
                    deselect();
                } else if constexpr (std::is_same_v<T, SelectAll>) {
                    select_all();
                } else if constexpr (std::is_same_v<T, Crop>) {
                    crop(c.x, c.y, c.width, c.height);
                    // Reports the size the document has after the crop, not the size asked for.
                    events.push_back(event::CanvasResized{document.width, document.height});
                } else if constexpr (std::is_same_v<T, ResizeCanvas>) {
                    resize_canvas(c.width, c.height);
                    events.push_back(event::CanvasResized{c.width, c.height});
                } else if constexpr (std::is_same_v<T, AddShape>) {
                    add_vector_shape(c.shape);
                } else if constexpr (std::is_same_v<T, DragShapeHandle>) {
                    auto [layer, shape] = find_vector_shape(c.layer_id, c.shape_index);
                    if (shape) {
                        // The shape is changed in place, so the flags have to be set by hand right
                        // after.
                        shape->drag_handle(c.handle, c.dx, c.dy, false, 1.0f);
                        mark_shape_edit(*layer);
                    }
                } else if constexpr (std::is_same_v<T, SetShapeStrokeColor>) {
                    set_vector_shape_stroke_color(c.layer_id, c.shape_index, c.color);
                } else if constexpr (std::is_same_v<T, SetShapeOpacity>) {
                    set_vector_shape_opacity(c.layer_id, c.shape_index, c.opacity);
                } else if constexpr (std::is_same_v<T, SetShapeFill>) {
                    toggle_vector_shape_fill(c.layer_id, c.shape_index, c.fill);
                } else if constexpr (std::is_same_v<T, SetShapeFillColor>) {
                    set_vector_shape_fill_color(c.layer_id, c.shape_index, c.color);
                } else if constexpr (std::is_same_v<T, SetShapeStrokeWidth>) {
                    set_vector_shape_stroke_width(c.layer_id, c.shape_index, c.width);
                } else if constexpr (std::is_same_v<T, SetShapeHardness>) {
                    set_vector_shape_hardness(c.layer_id, c.shape_index, c.hardness);
                } else if constexpr (std::is_same_v<T, ResizeShape>) {
                    resize_vector_shape(c.layer_id, c.shape_index, c.x1, c.y1, c.x2, c.y2);
                } else if constexpr (std::is_same_v<T, RotateShape>) {
                    rotate_vector_shape(c.layer_id, c.shape_index, c.angle);
                } else if constexpr (std::is_same_v<T, SetLineCaps>) {
                    auto [layer, shape] = find_vector_shape(c.layer_id, c.shape_index);
                    if (shape) {
                        // Only a line has caps; for any other kind of shape get_if gives null and
                        // no cap is written.
                        if (auto* line = std::get_if<protocol::shape::Line>(shape)) {
                            line->cap_start = c.cap_start;
                            line->cap_end = c.cap_end;
                        }
                        mark_shape_edit(*layer);
                    }
                } else if constexpr (std::is_same_v<T, DeleteShape>) {
                    delete_vector_shape(c.layer_id, c.shape_index);
                } else if constexpr (std::is_same_v<T, OpenImage>) {
                    // The event carries the path as the command gave it, so the sender can match
                    // it to its request; the resolved path goes only to the operation.
                    if (file_op(c.path, "Open image failed: ", [&](const fs::path& p) { return open_image(p); }))
                        events.push_back(event::ImageOpened{c.path});
                } else if constexpr (std::is_same_v<T, SaveFlattenedImage>) {
                    if (file_op(c.path, "Save failed: ",
                                [&](const fs::path& p) { return save_flattened_image(p, c.format); }))
                        events.push_back(event::FileSaved{c.path});
                } else if constexpr (std::is_same_v<T, SaveNative>) {
                    if (file_op(c.path, "Native save failed: ", [&](const fs::path& p) { return save_native(p); }))
                        events.push_back(event::FileSaved{c.path});
                } else if constexpr (std::is_same_v<T, ExportPsd>) {
                    // Unlike the other file operations here, this one is given the path as a
                    // string.
                    if (file_op(c.path, "PSD export failed: ", [&](const fs::path& p) { return export_psd(p.string()); }))
                        events.push_back(event::FileSaved{c.path});
                } else if constexpr (std::is_same_v<T, ExportKra>) {
                    if (file_op(c.path, "KRA export failed: ", [&](const fs::path& p) { return export_kra(p); }))
                        events.push_back(event::FileSaved{c.path});
                } else if constexpr (std::is_same_v<T, SetZoom>) {
                    document.zoom = std::clamp(c.zoom, 0.01f, 64.0f);
                    events.push_back(event::ZoomChanged{c.zoom});
                } else if constexpr (std::is_same_v<T, Pan>) {
                    // The command holds a movement, the event the resulting total: a pan of 10
                    // moved by 5 is reported as 15.
                    document.pan.first += c.dx;
                    document.pan.second += c.dy;
                    events.push_back(event::PanChanged{document.pan.first, document.pan.second});
                } else if constexpr (std::is_same_v<T, UpdateLayerStyle>) {
                    style_edit(c.layer_id, "Update layer style", [&] { set_layer_style(c.layer_id, c.style); });
                } else if constexpr (std::is_same_v<T, RemoveLayerStyle>) {
                    style_edit(c.layer_id, "Remove layer style", [&] { remove_layer_style(c.layer_id, c.kind); });
                } else if constexpr (std::is_same_v<T, MergeDown>) {
                    // Reported only when something was merged.
                    if (merge_down()) events.push_back(event::MergedDown{});
                } else if constexpr (std::is_same_v<T, Flatten>) {
                    flatten();
                    events.push_back(event::ImageFlattened{});
                }
            },
            static_cast<const EngineCommand::variant&>(cmd));
    }
    // Added once after all commands, so even an empty batch returns one event, and it is the last
    // one in the list. The size is that of the document after the whole batch.
    events.push_back(event::BatchDone{document.width, document.height});
    return events;
}

}  // namespace mesk::engine_api
