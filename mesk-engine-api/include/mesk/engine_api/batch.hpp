/*
 * Defines the values that go into and come out of a batch run, with no logic of their own beyond
 * comparison and policy setup. A caller fills a list of EngineCommand values and hands it to
 * Engine::execute_commands, with a PathPolicy when file commands are to be let through, and gets a
 * list of EngineEvent values back. Both are closed variants over the small structs in the command
 * and event namespaces, so a new struct has to be added to its variant's list before a batch can
 * carry it.
 */
#pragma once
// The engine's data-driven entry point: a list of commands, each naming one
// engine operation with its arguments, run in order; the result is the list
// of events they produced, always ending with BatchDone.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "mesk/engine_api/brush_settings.hpp"
#include "mesk/protocol/layer_style.hpp"
#include "mesk/protocol/vector_shape.hpp"

namespace mesk::engine_api {

// A point given as {3, 4} keeps pressure 1, so input without pen data need not fill the third
// value.
struct BatchPoint {
    float x = 0.0f;
    float y = 0.0f;
    float pressure = 1.0f;
};

namespace command {
struct AddLayer { std::string name; };
struct DeleteLayer { std::uint64_t layer_id = 0; };
struct SelectLayer { std::uint64_t layer_id = 0; };
struct Undo {};
struct Redo {};
struct JumpToHistory { std::int32_t index = 0; };
// Carries a complete BrushSettings: a field the sender does not set holds that struct's default,
// not the engine's current value.
struct SetBrush { BrushSettings settings; };
struct SetColor { std::uint32_t color = 0; };
struct StrokePoints { std::vector<BatchPoint> points; };
// The press has no pressure, just as Engine::begin_stroke takes none; pressure comes with the
// points of StrokeTo. A stroke split this way spans several commands, so their order in the list
// matters: BeginStroke, StrokeTo, EndStroke.
struct BeginStroke { float x = 0, y = 0; };
struct StrokeTo { std::vector<BatchPoint> points; };
struct EndStroke {};
struct DrawLine { float x0 = 0, y0 = 0, x1 = 0, y1 = 0; };
struct DrawRectangle { float x0 = 0, y0 = 0, x1 = 0, y1 = 0; };
struct DrawEllipse { float cx = 0, cy = 0, rx = 0, ry = 0; };
// The coordinates are signed to match Engine::flood_fill, whereas MagicWand's are unsigned like
// those of create_selection_magic_wand.
struct FloodFill { std::int32_t x = 0, y = 0; std::uint32_t color = 0; std::uint8_t tolerance = 0; };
struct SelectRect { std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0; };
struct SelectEllipse { std::uint32_t cx = 0, cy = 0, rx = 0, ry = 0; };
struct MagicWand { std::uint32_t x = 0, y = 0; std::uint8_t tolerance = 0; };
// Points are floats, but Engine::create_selection_polygon takes unsigned pairs. A value such as
// -3.0 must be dealt with before such a conversion, because casting it to an unsigned type is
// undefined in C++.
struct SelectPolygon { std::vector<std::pair<float, float>> points; };
struct SelectLasso { std::vector<std::pair<float, float>> points; };
struct GrowSelection { std::uint32_t amount = 0; };
struct ShrinkSelection { std::uint32_t amount = 0; };
struct FeatherSelection { float radius = 0; };
struct InvertSelection {};
struct Deselect {};
struct SelectAll {};
// Origin and size, not two corners as in SelectRect: x = 10 with width = 20 spans columns 10 to
// 29.
struct Crop { std::uint32_t x = 0, y = 0, width = 0, height = 0; };
struct ResizeCanvas { std::uint32_t width = 0, height = 0; };
// Left unset, params is a JSON null and not an empty object.
struct ApplyFilter { std::string filter_id; nlohmann::json params; };
// Has no angle, alignment, orientation or effects, although Engine::create_text_layer requires
// them, so the code that runs the command has to supply those.
struct AddText { std::string text, font; float size = 0, x = 0, y = 0; std::uint32_t color = 0; };
struct AddShape { protocol::VectorShape shape; };
struct DragShapeHandle { std::uint64_t layer_id = 0; std::size_t shape_index = 0; float dx = 0, dy = 0; std::uint8_t handle = 0; };
struct SetShapeStrokeColor { std::uint64_t layer_id = 0; std::size_t shape_index = 0; std::uint32_t color = 0; };
struct SetShapeOpacity { std::uint64_t layer_id = 0; std::size_t shape_index = 0; float opacity = 0; };
struct SetShapeFill { std::uint64_t layer_id = 0; std::size_t shape_index = 0; bool fill = false; };
struct SetShapeFillColor { std::uint64_t layer_id = 0; std::size_t shape_index = 0; std::uint32_t color = 0; };
struct SetShapeStrokeWidth { std::uint64_t layer_id = 0; std::size_t shape_index = 0; float width = 0; };
struct SetShapeHardness { std::uint64_t layer_id = 0; std::size_t shape_index = 0; float hardness = 0; };
struct ResizeShape { std::uint64_t layer_id = 0; std::size_t shape_index = 0; float x1 = 0, y1 = 0, x2 = 0, y2 = 0; };
struct RotateShape { std::uint64_t layer_id = 0; std::size_t shape_index = 0; float angle = 0; };
struct SetLineCaps { std::uint64_t layer_id = 0; std::size_t shape_index = 0; protocol::LineCap cap_start{}, cap_end{}; };
// shape_index is a position, not a lasting id. Removing shape 0 of three leaves the former shape 2
// at position 1, so later commands in the same batch must count with the shorter list.
struct DeleteShape { std::uint64_t layer_id = 0; std::size_t shape_index = 0; };
struct OpenImage { std::string path; };
struct SaveFlattenedImage { std::string path, format; };
struct SaveNative { std::string path; };
struct ExportPsd { std::string path; };
struct ExportKra { std::string path; };
struct SetZoom { float zoom = 1; };
struct Pan { float dx = 0, dy = 0; };
struct UpdateLayerStyle { std::uint64_t layer_id = 0; protocol::LayerStyle style; };
// Engine::remove_layer_style takes kinds 0 to 9, so the default 0 names a real kind and does not
// mean "none".
struct RemoveLayerStyle { std::uint64_t layer_id = 0; std::uint32_t kind = 0; };
struct MergeDown {};
struct Flatten {};
}  // namespace command

// A struct derived from the variant, not an alias, so that engine.hpp can forward-declare it
// without pulling in this header. The inherited constructors let a command::Undo{} convert
// directly. A default-constructed value holds the first alternative, an AddLayer with an empty
// name, so reordering the list changes that default and every index().
struct EngineCommand : std::variant<
    command::AddLayer, command::DeleteLayer, command::SelectLayer, command::Undo, command::Redo,
    command::JumpToHistory, command::SetBrush, command::SetColor, command::StrokePoints, command::BeginStroke,
    command::StrokeTo, command::EndStroke, command::DrawLine, command::DrawRectangle, command::DrawEllipse,
    command::FloodFill, command::SelectRect, command::SelectEllipse, command::MagicWand, command::SelectPolygon,
    command::SelectLasso, command::GrowSelection, command::ShrinkSelection, command::FeatherSelection,
    command::InvertSelection, command::Deselect, command::SelectAll, command::Crop, command::ResizeCanvas,
    command::ApplyFilter, command::AddText, command::AddShape, command::DragShapeHandle,
    command::SetShapeStrokeColor, command::SetShapeOpacity, command::SetShapeFill, command::SetShapeFillColor,
    command::SetShapeStrokeWidth, command::SetShapeHardness, command::ResizeShape, command::RotateShape,
    command::SetLineCaps, command::DeleteShape, command::OpenImage, command::SaveFlattenedImage,
    command::SaveNative, command::ExportPsd, command::ExportKra, command::SetZoom, command::Pan,
    command::UpdateLayerStyle, command::RemoveLayerStyle, command::MergeDown, command::Flatten> {
    using variant::variant;
};

namespace event {
// The defaulted comparison is needed on each event: the variant's operator== calls it on the held
// alternatives, and EngineEvent could not be compared if one lacked it.
struct LayerAdded { std::string name; std::uint64_t id = 0; std::size_t index = 0; bool operator==(const LayerAdded&) const = default; };
struct LayerDeleted { std::uint64_t id = 0; bool operator==(const LayerDeleted&) const = default; };
struct ActiveLayerChanged { std::uint64_t id = 0; bool operator==(const ActiveLayerChanged&) const = default; };
struct LayerModified { std::uint64_t id = 0; bool operator==(const LayerModified&) const = default; };
struct Undone { std::int32_t cursor = 0; bool operator==(const Undone&) const = default; };
struct Redone { std::int32_t cursor = 0; bool operator==(const Redone&) const = default; };
struct HistoryJumped { std::int32_t index = 0; bool operator==(const HistoryJumped&) const = default; };
struct BatchDone { std::uint32_t width = 0, height = 0; bool operator==(const BatchDone&) const = default; };
struct CanvasResized { std::uint32_t width = 0, height = 0; bool operator==(const CanvasResized&) const = default; };
struct ImageOpened { std::string path; bool operator==(const ImageOpened&) const = default; };
struct FileSaved { std::string path; bool operator==(const FileSaved&) const = default; };
// Compared exactly, with no tolerance, so a zoom that went through rounding can differ from the
// expected one.
struct ZoomChanged { float zoom = 0; bool operator==(const ZoomChanged&) const = default; };
struct PanChanged { float x = 0, y = 0; bool operator==(const PanChanged&) const = default; };
struct MergedDown { bool operator==(const MergedDown&) const = default; };
struct ImageFlattened { bool operator==(const ImageFlattened&) const = default; };
}  // namespace event

struct EngineEvent : std::variant<event::LayerAdded, event::LayerDeleted, event::ActiveLayerChanged,
                                 event::LayerModified, event::Undone, event::Redone, event::HistoryJumped,
                                 event::BatchDone, event::CanvasResized, event::ImageOpened, event::FileSaved,
                                 event::ZoomChanged, event::PanChanged, event::MergedDown, event::ImageFlattened> {
    using variant::variant;
    // The casts to the base select std::variant's own operator==; comparing *this with o directly
    // would call this function again without end. Different alternatives are unequal even when
    // both are empty, as with MergedDown and ImageFlattened.
    bool operator==(const EngineEvent& o) const {
        return static_cast<const variant&>(*this) == static_cast<const variant&>(o);
    }
};

// Which files the file commands of a batch may touch. Batches come from data
// (an assistant's reply, a script), so by default they may touch none; the
// caller opens one folder the user chose. Paths are resolved (symbolic links
// and ".." included) before they are compared with the folder.
class PathPolicy {
public:
    // A default-constructed policy already has any_ false and no root_, which is the state that
    // permits nothing.
    static PathPolicy deny_all() { return PathPolicy(); }
    static PathPolicy allow_any() {
        PathPolicy p;
        p.any_ = true;
        return p;
    }
    static PathPolicy within(std::filesystem::path folder);
    // The resolved path when it is allowed, else the refusal text.
    std::expected<std::filesystem::path, std::string> check(const std::string& path) const;

private:
    bool any_ = false;
    // Empty under both deny_all and allow_any, so a missing folder alone does not tell which
    // applies; any_ has to be read too.
    std::optional<std::filesystem::path> root_;
};

}  // namespace mesk::engine_api
