/*
 * Turns several hundred small payload structs into one value type that can be passed around and
 * dispatched. A macro stamps each struct with its number and name, the struct is listed in the
 * variant of its handler group, and the group variants are in turn the alternatives of
 * MessageGroups. Message wraps that nested variant: its constructor finds a struct's group at
 * compile time, and visit and get_if later undo the two levels. A new message needs an unused
 * number and a place in a group variant; without that place it does not satisfy AnyMessage and
 * will not convert to Message.
 */
#pragma once
// The application's messages: everything the widgets, listeners, timers and
// tasks tell App::update. Every message has a fixed number (kVariant), the key
// of the dispatch, and belongs to one handler group; App::update dispatches a
// group to its handler file (src/handlers_<group>.cpp).

#include <mesk/blend/blend_mode.hpp>
#include <mesk/brush_engine/brush_style.hpp>
#include <mesk/engine_api/tool.hpp>
#include <mesk/ordra_gui/message_types.hpp>
#include <mesk/protocol/transform_handle.hpp>
#include <mesk/protocol/vector_shape.hpp>
#include <mesk/ui/editor_action.hpp>
#include <mesk/ui/window_types.hpp>

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace mesk::ordra_gui {

using InputInstant = std::chrono::steady_clock::time_point;

// Modifier bits as the application keeps them.
inline constexpr std::uint32_t kModShift = 0x4;
// Each modifier has one bit of its own, so a state is combined with | and tested with &. Shift and
// Control together are 0x4 | 0x20 = 0x24, and 0x24 & kModAlt is 0, so Alt is not held in that
// state.
inline constexpr std::uint32_t kModControl = 0x20;
inline constexpr std::uint32_t kModAlt = 0x100;
inline constexpr std::uint32_t kModLogo = 0x800;

// The number and name every message struct carries.
#define MESK_MESSAGE(number, name)                            \
    static constexpr std::uint32_t kVariant = number;         \
    static constexpr std::string_view kName = #name

namespace msg {

// --- tool choice (handlers_tools.cpp) ---
struct SelectTool {
    // Expands to kVariant = 0 and kName = "SelectTool". The macro text ends without a semicolon,
    // so the use supplies it. Both members are static, so the struct stays an aggregate and
    // SelectTool{tool} fills the payload directly.
    MESK_MESSAGE(0, SelectTool);
    // There is no default member initialiser here, unlike most payload fields below, so the sender
    // should name the tool in the braces instead of declaring the message first and filling it
    // later.
    engine_api::Tool tool;
};
// Same payload as SelectTool under a type and number of its own. The type is all that tells a
// handler which of the two routes the choice came by, so the two must not be merged while that
// difference matters.
struct ToolShortcut {
    MESK_MESSAGE(1, ToolShortcut);
    engine_api::Tool tool;
};
struct SelectToolGroup {
    MESK_MESSAGE(2, SelectToolGroup);
    engine_api::Tool tool;
    // Carried beside the tool so that one message settles both. Fields are initialised by
    // position, tool first and group second; ToggleToolFlyout below has just the group.
    std::size_t group = 0;
};
struct ToggleToolFlyout {
    MESK_MESSAGE(3, ToggleToolFlyout);
    std::size_t group = 0;
};

// --- colours and palette (handlers_colours.cpp) ---
struct DismissPopups { MESK_MESSAGE(4, DismissPopups); };
struct SetPrimaryColor {
    MESK_MESSAGE(5, SetPrimaryColor);
    // The colour and palette messages carry PackedColor, while the layer-style and colour-selector
    // messages further down carry Rgba8. Check which form is at hand when a colour passes from one
    // family to the other.
    PackedColor rgba = 0;
};
struct SetSecondaryColor {
    MESK_MESSAGE(6, SetSecondaryColor);
    PackedColor rgba = 0;
};
struct PreviewPrimaryColor {
    MESK_MESSAGE(7, PreviewPrimaryColor);
    PackedColor rgba = 0;
};
// Carries no colour, so the value to commit has to come from state the application already holds,
// such as what the last PreviewPrimaryColor left there. Sent without a preview before it, it
// brings nothing new with it.
struct CommitPrimaryColor { MESK_MESSAGE(8, CommitPrimaryColor); };
struct SwapColors { MESK_MESSAGE(9, SwapColors); };
struct ResetColors { MESK_MESSAGE(10, ResetColors); };
struct SetColorPaletteMode {
    MESK_MESSAGE(11, SetColorPaletteMode);
    // An unsigned position with no range check in the message; a value past the last mode reaches
    // the handler as it is.
    std::size_t mode = 0;
};
struct ToggleColorHistory { MESK_MESSAGE(12, ToggleColorHistory); };
struct RefreshCustomShapes { MESK_MESSAGE(13, RefreshCustomShapes); };

// --- canvas press, drag and release (handlers_paint.cpp) ---
struct CanvasPressed {
    MESK_MESSAGE(14, CanvasPressed);
    // Time on the steady clock, which does not go backwards, so the difference between a press and
    // a later drag is not negative. It is not wall-clock time. Left out of the braces it is the
    // clock's epoch, which would make any computed delay huge.
    InputInstant input_instant;
    float x = 0;
    float y = 0;
    // Modifier state that travels with the press. CanvasDragged has no such field, so a drag
    // handler that depends on modifiers has to keep this value or follow ModifiersChanged.
    std::uint32_t modifiers = 0;
};
struct CanvasDragged {
    MESK_MESSAGE(15, CanvasDragged);
    InputInstant input_instant;
    float x = 0;
    float y = 0;
};
// Has neither a position nor a time, so the end point of the gesture is the one from the last
// CanvasDragged, or from CanvasPressed if the pointer did not move.
struct CanvasReleased { MESK_MESSAGE(16, CanvasReleased); };
struct CanvasEventCaptured {
    // The number jumps from 16 to 25 because 17 to 24 belong to group::CanvasView. Membership of a
    // group is decided by the variant lists near the end of the header, not by a number range.
    MESK_MESSAGE(25, CanvasEventCaptured);
    // Marks a message that asks for no change of state. Structs without the mark do not declare
    // the member at all, so generic code has to test whether M::kChangesNothing exists, for
    // example with a requires expression, before it reads it.
    static constexpr bool kChangesNothing = true;
};

// --- render ticks, pen input and finished strokes (handlers_input.cpp) ---
struct TabletEvent {
    MESK_MESSAGE(26, TabletEvent);
    // A plain number, so the compiler does not restrict it to known kinds; the receiver has to
    // decide what to do with a value it does not recognise.
    std::uint32_t kind = 0;
    float x = 0;
    float y = 0;
};
struct TabletPoll { MESK_MESSAGE(27, TabletPoll); };
struct ModifiersChanged {
    MESK_MESSAGE(28, ModifiersChanged);
    // A default-built message has 0 here, a state in which none of the kMod bits is set.
    std::uint32_t bits = 0;
};
struct SpaceHeld {
    MESK_MESSAGE(29, SpaceHeld);
    bool held = false;
};
struct RequestRender { MESK_MESSAGE(30, RequestRender); };
struct RenderTick { MESK_MESSAGE(31, RenderTick); };
struct PollFinishedStrokes { MESK_MESSAGE(32, PollFinishedStrokes); };

// --- undo, redo and layer selection by id (handlers_history.cpp) ---
struct Undo { MESK_MESSAGE(33, Undo); };
struct Redo { MESK_MESSAGE(34, Redo); };
// Dispatched with undo and redo in group::History although it names a layer. Its neighbour by
// number, LayerTargetSelect (36), is in group::Layers, so code that changes how layers are
// selected has two handler groups to look at.
struct SelectLayer {
    MESK_MESSAGE(35, SelectLayer);
    std::uint64_t layer_id = 0;
};

// --- canvas view, context menu and pointer position (handlers_canvas.cpp) ---
struct OpenCanvasContextMenu {
    MESK_MESSAGE(17, OpenCanvasContextMenu);
    // The clicked image point, then the menu's anchor in window coordinates.
    float canvas_x = 0;
    float canvas_y = 0;
    // All four fields are floats, so a wrong order still compiles. OpenCanvasContextMenu{12, 8,
    // 640, 300} means image point (12, 8) with the menu at window position (640, 300).
    float x = 0;
    float y = 0;
};
struct CloseCanvasContextMenu { MESK_MESSAGE(18, CloseCanvasContextMenu); };
// Brings pan and zoom together, so a receiver can apply both in one step and does not have to show
// a frame with the new zoom and the old pan.
struct CanvasWheelZoom {
    MESK_MESSAGE(19, CanvasWheelZoom);
    float pan_x = 0;
    float pan_y = 0;
    float zoom = 1;
};
struct SetZoom {
    MESK_MESSAGE(20, SetZoom);
    float zoom = 1;
};
struct ZoomBy {
    MESK_MESSAGE(21, ZoomBy);
    // The default of 1 is the neutral factor: a zoom multiplied by it stays as it was. A factor of
    // 0 would not be neutral, so the usual zero default is avoided here.
    float factor = 1;
};
struct ZoomToFit { MESK_MESSAGE(22, ZoomToFit); };
struct CanvasViewportResized {
    MESK_MESSAGE(23, CanvasViewportResized);
    float width = 0;
    float height = 0;
};
// The coordinates are unsigned, so a point left of or above the origin cannot be expressed.
// Converting a negative float to std::uint32_t is undefined in C++; a sender has to drop or clamp
// such points before it builds the message.
struct PointerPixel {
    MESK_MESSAGE(24, PointerPixel);
    std::uint32_t x = 0;
    std::uint32_t y = 0;
};

// --- lasso, polygon, gradient and crop (handlers_tool_drags.cpp) ---
struct LassoPoint {
    MESK_MESSAGE(320, LassoPoint);
    float x = 0;
    float y = 0;
};
// Finishing carries no point. The outline consists of what the earlier LassoPoint messages
// delivered, so the receiver has to collect them in order.
struct LassoFinish { MESK_MESSAGE(321, LassoFinish); };
struct PolygonPoint {
    MESK_MESSAGE(322, PolygonPoint);
    float x = 0;
    float y = 0;
};
struct PolygonFinish { MESK_MESSAGE(323, PolygonFinish); };
struct GradientDragStart {
    MESK_MESSAGE(324, GradientDragStart);
    float x = 0;
    float y = 0;
};
struct GradientDrag {
    MESK_MESSAGE(325, GradientDrag);
    float x = 0;
    float y = 0;
};
// No coordinates here either: the end of the gradient is the position from the last GradientDrag.
// If none arrived, start and end are the same point, a case the receiver has to expect.
struct GradientDragEnd { MESK_MESSAGE(326, GradientDragEnd); };
struct CropDragStart {
    MESK_MESSAGE(327, CropDragStart);
    float x = 0;
    float y = 0;
};
// A drag reports just the current corner. The opposite one was sent once, in CropDragStart, and
// has to be remembered until the crop is applied or cancelled.
struct CropDrag {
    MESK_MESSAGE(328, CropDrag);
    float x = 0;
    float y = 0;
};
struct CropDragEnd { MESK_MESSAGE(329, CropDragEnd); };
struct ApplyCrop { MESK_MESSAGE(330, ApplyCrop); };
struct CancelCrop { MESK_MESSAGE(331, CancelCrop); };

// --- script panel text (handlers_script_text.cpp) ---
struct ScriptEditorAction {
    MESK_MESSAGE(332, ScriptEditorAction);
    // The same action type is carried by InlineTextEditorAction. Which editor an action belongs to
    // is told by the message struct alone, so an action wrapped in the wrong struct compiles and
    // goes to the other editor.
    ui::EditorAction action;
};
struct SetScriptText {
    MESK_MESSAGE(333, SetScriptText);
    // An owned string, not a view, so the message stays valid after the widget that produced the
    // text has changed or gone.
    std::string text;
};

// --- layer tree commands (handlers_layers.cpp) ---
struct LayerTargetSelect {
    MESK_MESSAGE(36, LayerTargetSelect);
    std::uint64_t layer_id = 0;
    // Defaults to the layer's pixels, so a sender that means another target has to say so; leaving
    // the field out compiles and selects the pixels.
    LayerEditTarget target = LayerEditTarget::Pixels;
};
// Has no id, while DeleteLayer next to it has one: where the new layer goes is left to the
// receiver, but the layer to delete is named explicitly and need not be the active one.
struct AddLayer { MESK_MESSAGE(37, AddLayer); };
struct DeleteLayer {
    MESK_MESSAGE(38, DeleteLayer);
    std::uint64_t layer_id = 0;
};
struct ToggleLayerVisibility {
    MESK_MESSAGE(39, ToggleLayerVisibility);
    std::uint64_t layer_id = 0;
};
struct ToggleLayerLock {
    MESK_MESSAGE(40, ToggleLayerLock);
    std::uint64_t layer_id = 0;
};
struct SetLayerOpacity {
    MESK_MESSAGE(41, SetLayerOpacity);
    std::uint64_t layer_id = 0;
    // Starts at 1, unlike most numeric payloads here, which start at 0. The struct does not
    // enforce a range, so values outside the valid opacity range have to be dealt with on the
    // receiving side.
    float opacity = 1;
};
struct MergeDown { MESK_MESSAGE(42, MergeDown); };
struct FlattenImage { MESK_MESSAGE(43, FlattenImage); };
struct MoveLayerUp {
    MESK_MESSAGE(44, MoveLayerUp);
    std::uint64_t layer_id = 0;
};
struct MoveLayerDown {
    MESK_MESSAGE(45, MoveLayerDown);
    std::uint64_t layer_id = 0;
};
struct SetLayerBlendMode {
    MESK_MESSAGE(46, SetLayerBlendMode);
    std::uint64_t layer_id = 0;
    // A typed blend mode, whereas SetLayerStyleBlendMode and SetBevelShadowBlendMode send theirs
    // as a string. The empty braces value-initialise it.
    blend::BlendMode mode{};
};
// Lets a layer widget that must produce a message say that nothing is to happen. It is one of the
// structs marked with kChangesNothing, so it is told apart from a real command by type.
struct LayerIgnored {
    MESK_MESSAGE(47, LayerIgnored);
    static constexpr bool kChangesNothing = true;
};
struct GroupLayer {
    MESK_MESSAGE(48, GroupLayer);
    std::uint64_t layer_id = 0;
};
struct RemoveLayerFromGroup {
    MESK_MESSAGE(49, RemoveLayerFromGroup);
    std::uint64_t layer_id = 0;
};
// A group is addressed through the same layer_id field as an ordinary layer, so the type does not
// prove that the id names a group; the receiver has to find that out.
struct UngroupGroup {
    MESK_MESSAGE(50, UngroupGroup);
    std::uint64_t layer_id = 0;
};
struct ToggleLayerCollapsed {
    MESK_MESSAGE(51, ToggleLayerCollapsed);
    std::uint64_t layer_id = 0;
};

// --- layer masks and the layer context menu (handlers_masks.cpp) ---
struct AddLayerMask {
    MESK_MESSAGE(52, AddLayerMask);
    std::uint64_t layer_id = 0;
};
struct RemoveLayerMask {
    MESK_MESSAGE(53, RemoveLayerMask);
    std::uint64_t layer_id = 0;
};
struct ToggleLayerMask {
    MESK_MESSAGE(54, ToggleLayerMask);
    std::uint64_t layer_id = 0;
};
struct OpenLayerContextMenu {
    MESK_MESSAGE(55, OpenLayerContextMenu);
    std::uint64_t layer_id = 0;
    float x = 0;
    float y = 0;
    // The target comes last here, after the coordinates, while in LayerTargetSelect it directly
    // follows the id. By position the message reads {layer_id, x, y, target}.
    LayerEditTarget target = LayerEditTarget::Pixels;
};
struct CloseLayerContextMenu { MESK_MESSAGE(56, CloseLayerContextMenu); };

// --- layer renaming (handlers_rename.cpp) ---
struct LayerRenameStart {
    MESK_MESSAGE(57, LayerRenameStart);
    std::uint64_t layer_id = 0;
};
struct LayerRenameInput {
    MESK_MESSAGE(58, LayerRenameInput);
    std::string text;
};
// Relies on state left by LayerRenameStart and LayerRenameInput. A confirm that arrives with no
// rename running names no layer, and the receiver has to be prepared for it.
struct LayerRenameConfirm { MESK_MESSAGE(59, LayerRenameConfirm); };
struct LayerRenameCancel { MESK_MESSAGE(60, LayerRenameCancel); };

// --- inline text editing (handlers_text_edit.cpp) ---
struct AcceptTextEdit { MESK_MESSAGE(86, AcceptTextEdit); };
struct CancelTextEdit { MESK_MESSAGE(87, CancelTextEdit); };
struct EditTextLayer {
    MESK_MESSAGE(88, EditTextLayer);
    std::uint64_t layer_id = 0;
};
struct TextContentInput {
    MESK_MESSAGE(217, TextContentInput);
    std::string text;
};
// Describes one editing action, where TextContentInput carries a string. Actions build on each
// other, so they have to be applied in the order they were sent; dropping or repeating one changes
// the outcome.
struct InlineTextEditorAction {
    MESK_MESSAGE(218, InlineTextEditorAction);
    ui::EditorAction action;
};
struct FocusInlineTextEditor { MESK_MESSAGE(219, FocusInlineTextEditor); };
struct CommitInlineText { MESK_MESSAGE(220, CommitInlineText); };

// --- text tool settings and text style (handlers_text_settings.cpp) ---
struct SetTextSize {
    MESK_MESSAGE(82, SetTextSize);
    float value = 0;
};
struct TextSizeInput {
    // The raw content of an entry field. A string can hold half-typed input that a float cannot,
    // such as an empty field or a lone minus sign, so parsing and rejecting is left to the
    // receiver. SetTextSize is the form for a number that is already known.
    MESK_MESSAGE(83, TextSizeInput);
    std::string text;
};
struct SetTextColor {
    MESK_MESSAGE(84, SetTextColor);
    PackedColor rgba = 0;
};
struct SetTextAlignment {
    MESK_MESSAGE(85, SetTextAlignment);
    // Alignment, font and orientation are sent by name. A misspelt name compiles and travels like
    // a correct one, so the receiver needs an answer for names it does not know.
    std::string name;
};
struct SetTextFont {
    MESK_MESSAGE(212, SetTextFont);
    std::string name;
};
struct SetTextAngle {
    MESK_MESSAGE(213, SetTextAngle);
    // A plain number; TextAngleInput next to it is the typed form of the same setting, in the same
    // split as SetTextSize and TextSizeInput.
    float value = 0;
};
struct TextAngleInput {
    MESK_MESSAGE(214, TextAngleInput);
    std::string text;
};
struct SetTextOrigin {
    MESK_MESSAGE(215, SetTextOrigin);
    TextOrigin origin{};
};
struct SetTextOrientation {
    MESK_MESSAGE(216, SetTextOrientation);
    std::string name;
};
// Number 224 follows the text box messages 221 to 223, yet the struct belongs to
// group::TextSettings. Moving it next to its numeric neighbours would send it to another handler
// group.
struct SetToolApplyToNewLayer {
    MESK_MESSAGE(224, SetToolApplyToNewLayer);
    bool value = false;
};

// --- text box handle drags (handlers_text_box.cpp) ---
struct TextBoxHandlePressed {
    MESK_MESSAGE(221, TextBoxHandlePressed);
    float x = 0;
    float y = 0;
    // Sent with the press alone. TextBoxDragged has just a position, so the receiver has to hold
    // on to the handle until TextBoxReleased to know which edge or corner is moving.
    protocol::TransformHandle handle{};
};
struct TextBoxDragged {
    MESK_MESSAGE(222, TextBoxDragged);
    float x = 0;
    float y = 0;
};
struct TextBoxReleased { MESK_MESSAGE(223, TextBoxReleased); };

// --- adjustment layers (handlers_adjustments.cpp) ---
struct OpenAdjustmentPicker {
    MESK_MESSAGE(61, OpenAdjustmentPicker);
    std::uint64_t layer_id = 0;
};
struct AddAdjustmentLayer {
    MESK_MESSAGE(62, AddAdjustmentLayer);
    std::uint8_t kind = 0;
};
struct LayerAdjustmentEdit {
    MESK_MESSAGE(63, LayerAdjustmentEdit);
    std::uint64_t layer_id = 0;
};
struct SetAdjustmentHue {
    MESK_MESSAGE(64, SetAdjustmentHue);
    // Hue, saturation and lightness are signed whole numbers here, while brightness and contrast
    // below are floats, as are all the number settings of the tone dialog. A float variable inside
    // the braces is a narrowing conversion and does not compile; a cast cuts the fraction off, so
    // 12.9 becomes 12.
    std::int32_t value = 0;
};
struct SetAdjustmentSaturation {
    MESK_MESSAGE(65, SetAdjustmentSaturation);
    std::int32_t value = 0;
};
struct SetAdjustmentLightness {
    MESK_MESSAGE(66, SetAdjustmentLightness);
    std::int32_t value = 0;
};
struct SetAdjustmentBrightness {
    MESK_MESSAGE(67, SetAdjustmentBrightness);
    float value = 0;
};
struct SetAdjustmentContrast {
    MESK_MESSAGE(68, SetAdjustmentContrast);
    float value = 0;
};
struct SelectCurveChannel {
    MESK_MESSAGE(69, SelectCurveChannel);
    std::size_t value = 0;
};
// Can change a point's height but not its horizontal position, since it carries an index and y
// alone. AddCurvePoint is the message that brings an x.
struct MoveCurvePoint {
    MESK_MESSAGE(70, MoveCurvePoint);
    std::size_t point = 0;
    float y = 0;
};
struct AddCurvePoint {
    MESK_MESSAGE(71, AddCurvePoint);
    float x = 0;
    float y = 0;
};
struct CommitCurve { MESK_MESSAGE(72, CommitCurve); };
// Chooses the stop that later messages mean. SetGradientStopPosition, SetGradientStopColor and
// RemoveGradientStop carry no index, so this selection has to be made and kept before they can act
// on the right stop.
struct SelectGradientStop {
    MESK_MESSAGE(73, SelectGradientStop);
    std::size_t stop = 0;
};
struct SetGradientStopPosition {
    MESK_MESSAGE(74, SetGradientStopPosition);
    float value = 0;
};
struct SetGradientStopColor {
    MESK_MESSAGE(75, SetGradientStopColor);
    // One message changes one colour channel. A full change of colour takes several messages, and
    // between them the stop shows a mixture of old and new channels.
    std::size_t channel = 0;
    float value = 0;
};
struct AddGradientStop { MESK_MESSAGE(76, AddGradientStop); };
struct RemoveGradientStop { MESK_MESSAGE(77, RemoveGradientStop); };
// Together with CancelAdjustmentEdit this ends an edit whose single values were sent before.
// Neither has a payload, so both the edited values and whatever a cancel returns to have to be
// held by the receiver.
struct ApplyAdjustmentEdit { MESK_MESSAGE(78, ApplyAdjustmentEdit); };
struct CancelAdjustmentEdit { MESK_MESSAGE(79, CancelAdjustmentEdit); };
struct RemoveLayerAdjustment {
    MESK_MESSAGE(80, RemoveLayerAdjustment);
    std::uint64_t layer_id = 0;
};
// Sits in group::Adjustments although undo and redo are in group::History. The cursor is signed,
// so values below zero can be sent and the receiver has to account for them.
struct JumpToHistory {
    MESK_MESSAGE(81, JumpToHistory);
    std::int32_t cursor = 0;
};

// --- layer styles (handlers_layer_styles.cpp) ---
struct ToggleLayerStyle {
    MESK_MESSAGE(89, ToggleLayerStyle);
    // Thirty-two bits wide here, but std::size_t in the other style messages. Where std::size_t is
    // 64 bits, handing such a variable over in braces is narrowing and needs an explicit cast.
    std::uint32_t kind = 0;
};
struct SelectLayerStyleKind {
    MESK_MESSAGE(90, SelectLayerStyleKind);
    std::size_t value = 0;
};
struct ApplyLayerStyleDialog { MESK_MESSAGE(91, ApplyLayerStyleDialog); };
struct CancelLayerStyleDialog { MESK_MESSAGE(92, CancelLayerStyleDialog); };
// Serves many numeric style settings with one type: the field name selects the setting, the kind
// selects the style. A name that matches nothing still compiles, so the receiver has to handle
// that case.
struct SetLayerStyleNumber {
    MESK_MESSAGE(93, SetLayerStyleNumber);
    std::string field;
    std::size_t kind = 0;
    float value = 0;
};
struct SetLayerStyleBlendMode {
    MESK_MESSAGE(94, SetLayerStyleBlendMode);
    std::string mode;
    std::size_t kind = 0;
};
struct SetLayerStyleColor {
    MESK_MESSAGE(95, SetLayerStyleColor);
    std::size_t kind = 0;
    Rgba8 color{};
};
// Two strings stand side by side, field first and value second. Swapping them is not caught by the
// compiler; it would ask for a field named after the value.
struct SetBevelText {
    MESK_MESSAGE(96, SetBevelText);
    std::string field;
    std::string value;
    std::size_t kind = 0;
};
struct SetBevelShadowColor {
    MESK_MESSAGE(97, SetBevelShadowColor);
    std::size_t kind = 0;
    Rgba8 color{};
};
// The kind is the last field here but the first in SetBevelShadowColor and SetBevelShadowOpacity.
// Copying an initialiser from one to the other needs its fields reordered.
struct SetBevelShadowBlendMode {
    MESK_MESSAGE(98, SetBevelShadowBlendMode);
    std::string mode;
    std::size_t kind = 0;
};
struct SetBevelShadowOpacity {
    MESK_MESSAGE(99, SetBevelShadowOpacity);
    std::size_t kind = 0;
    float value = 0;
};
struct OpenLayerStyleDialog { MESK_MESSAGE(110, OpenLayerStyleDialog); };
struct LayerStyleAdd { MESK_MESSAGE(111, LayerStyleAdd); };

// --- colour pickers (handlers_colour_picker.cpp) ---
struct OpenStyleColorPicker {
    MESK_MESSAGE(100, OpenStyleColorPicker);
    std::size_t style_kind = 0;
};
struct OpenBevelShadowColorPicker {
    MESK_MESSAGE(101, OpenBevelShadowColorPicker);
    std::size_t style_kind = 0;
};
struct CloseStyleColorPicker { MESK_MESSAGE(102, CloseStyleColorPicker); };
struct OpenColorSelector {
    MESK_MESSAGE(103, OpenColorSelector);
    ColorPickerTarget target = ColorPickerTarget::None;
    // Filled whatever the target is. A default 0 looks just like an explicit style kind 0, so the
    // target has to be read first to know whether this number matters.
    std::size_t style_kind = 0;
    Rgba8 color{};
};
struct CloseColorSelector { MESK_MESSAGE(104, CloseColorSelector); };
struct SetColorSelectorMode {
    MESK_MESSAGE(105, SetColorSelectorMode);
    std::size_t value = 0;
};
struct ColorSelectorHexInput {
    MESK_MESSAGE(106, ColorSelectorHexInput);
    // Text as typed, so it may be incomplete or not a colour at all; ColorSelectorPick is the
    // message that brings a finished Rgba8.
    std::string text;
};
struct ColorSelectorPick {
    MESK_MESSAGE(107, ColorSelectorPick);
    Rgba8 color{};
};
struct ColorSelectorSetSecondary {
    MESK_MESSAGE(108, ColorSelectorSetSecondary);
    Rgba8 color{};
};
// Redirects a selector to another target without sending a colour, unlike OpenColorSelector, so
// the colour to show for the new target has to be looked up by the receiver.
struct ColorSelectorSwitchTarget {
    MESK_MESSAGE(109, ColorSelectorSwitchTarget);
    ColorPickerTarget target = ColorPickerTarget::None;
    std::size_t style_kind = 0;
};

// --- live filters and dialog opening (handlers_live_filters.cpp) ---
struct SelectFilter {
    MESK_MESSAGE(225, SelectFilter);
    FilterDialogKind kind = FilterDialogKind::None;
};
struct ApplyFilter { MESK_MESSAGE(226, ApplyFilter); };
struct ResetFilterParams { MESK_MESSAGE(227, ResetFilterParams); };
// One type for the parameters of all filters, with the key naming the parameter. The value is a
// shared pointer to const, so copies of the message refer to the same JSON value and must not
// alter it. It starts out null, so a receiver has to check it before use. Code that builds or
// reads the value must include the full JSON header.
struct SetFilterParam {
    MESK_MESSAGE(228, SetFilterParam);
    std::string key;
    // Shared so that the message header need not pull in the JSON library.
    std::shared_ptr<const nlohmann::json> value;
};
struct SetFilterPreview {
    MESK_MESSAGE(229, SetFilterPreview);
    bool on = false;
};
struct ApplyFilterAlias { MESK_MESSAGE(230, ApplyFilterAlias); };
struct CancelFilterPreview { MESK_MESSAGE(231, CancelFilterPreview); };
struct ToggleFilterGroup {
    MESK_MESSAGE(232, ToggleFilterGroup);
    std::string group;
};
struct OpenDialog {
    MESK_MESSAGE(233, OpenDialog);
    // Has no default, unlike the filter kind in SelectFilter, so the sender should name the dialog
    // when it builds the message.
    DialogKind dialog;
};

// --- image viewer, Enter key and sidebar (handlers_viewer.cpp) ---
struct EnterPressed { MESK_MESSAGE(456, EnterPressed); };
struct OpenViewer { MESK_MESSAGE(457, OpenViewer); };
struct ViewerSetSingleView {
    MESK_MESSAGE(458, ViewerSetSingleView);
    bool value = false;
};
struct ViewerSetDirectory {
    MESK_MESSAGE(459, ViewerSetDirectory);
    std::filesystem::path folder;
};
struct ViewerSelectFile {
    MESK_MESSAGE(460, ViewerSelectFile);
    std::filesystem::path file;
};
// Names the file itself, while ViewerEditCurrent has no payload and depends on which image the
// viewer is showing when the message is handled.
struct ViewerOpenInEditor {
    MESK_MESSAGE(461, ViewerOpenInEditor);
    std::filesystem::path file;
};
struct ViewerRefresh { MESK_MESSAGE(462, ViewerRefresh); };
struct ViewerSetFullscreen {
    MESK_MESSAGE(463, ViewerSetFullscreen);
    bool value = false;
};
struct ViewerPreviousImage { MESK_MESSAGE(464, ViewerPreviousImage); };
struct ViewerNextImage { MESK_MESSAGE(465, ViewerNextImage); };
struct ViewerEditCurrent { MESK_MESSAGE(466, ViewerEditCurrent); };
struct ViewerToggleFolder {
    MESK_MESSAGE(467, ViewerToggleFolder);
    std::filesystem::path folder;
};
// Number 487 is the highest in this header. No struct here uses 431 or 432, so a table indexed by
// number needs 488 slots and has to cope with those two being empty.
struct ToggleSidebar { MESK_MESSAGE(487, ToggleSidebar); };

// --- brush choice, categories and size (handlers_brushes.cpp) ---
struct SelectBrushStyle {
    MESK_MESSAGE(112, SelectBrushStyle);
    BrushType brush_type = BrushType::Default;
};
struct SelectBrushPreset {
    MESK_MESSAGE(113, SelectBrushPreset);
    // Held by value, so the message does not depend on the brush list staying unchanged. A variant
    // reserves room for its largest alternative, so a big payload like this can raise the size of
    // every Message, even one with no fields.
    brush_engine::BrushPreset preset;
};
struct ToggleBrushCategoryList { MESK_MESSAGE(114, ToggleBrushCategoryList); };
struct SelectBrushCategory {
    MESK_MESSAGE(115, SelectBrushCategory);
    std::uint8_t category = 0;
};
struct SetToolSize {
    MESK_MESSAGE(116, SetToolSize);
    float size = 0;
};
struct AdjustBrushSize {
    MESK_MESSAGE(117, AdjustBrushSize);
    // A float can be negative, so one message serves both directions; the default of 0 asks for no
    // change. SetToolSize above sends the size itself.
    float step = 0;
};

// --- tool settings (handlers_tool_settings.cpp) ---
struct SetBrushOpacity {
    MESK_MESSAGE(118, SetBrushOpacity);
    float value = 0;
};
struct SetBrushHardness {
    MESK_MESSAGE(119, SetBrushHardness);
    float value = 0;
};
struct SetBrushFlow {
    MESK_MESSAGE(120, SetBrushFlow);
    float value = 0;
};
struct SetBrushSpacing {
    MESK_MESSAGE(121, SetBrushSpacing);
    float value = 0;
};
struct SetBrushStabilizerSamples {
    MESK_MESSAGE(122, SetBrushStabilizerSamples);
    // Eight bits, so 0 to 255. Converting a larger number wraps: 300 becomes 300 - 256 = 44. A
    // sender with a wider type has to clamp first.
    std::uint8_t value = 0;
};
struct SetBrushVelocityPressure {
    MESK_MESSAGE(123, SetBrushVelocityPressure);
    float value = 0;
};
struct SetBrushVelocityAmount {
    MESK_MESSAGE(124, SetBrushVelocityAmount);
    float value = 0;
};
struct SetBrushColorVariant {
    MESK_MESSAGE(125, SetBrushColorVariant);
    float value = 0;
};
struct SetBrushVariantAmount {
    MESK_MESSAGE(126, SetBrushVariantAmount);
    float value = 0;
};
struct SetBrushAngle {
    MESK_MESSAGE(127, SetBrushAngle);
    float value = 0;
};
struct SetBrushSizeVariance {
    MESK_MESSAGE(128, SetBrushSizeVariance);
    float value = 0;
};
struct SetBrushAngleVariance {
    MESK_MESSAGE(129, SetBrushAngleVariance);
    float value = 0;
};
struct SetBrushCyclicColor {
    MESK_MESSAGE(130, SetBrushCyclicColor);
    float value = 0;
};
struct SetBrushCyclicSpeed {
    MESK_MESSAGE(131, SetBrushCyclicSpeed);
    float value = 0;
};
struct SetBrushJitter {
    // The brush numbers continue at 135 because 132 to 134 went to the brush editor messages in
    // group::CustomBrushes.
    MESK_MESSAGE(135, SetBrushJitter);
    float value = 0;
};
struct SetBrushScatter {
    MESK_MESSAGE(136, SetBrushScatter);
    float value = 0;
};
struct SetBrushDensity {
    MESK_MESSAGE(137, SetBrushDensity);
    float value = 0;
};
struct SetBrushDrawingAngle {
    MESK_MESSAGE(138, SetBrushDrawingAngle);
    float value = 0;
};
struct SetBrushRotationRandom {
    MESK_MESSAGE(139, SetBrushRotationRandom);
    float value = 0;
};
struct SetBrushTimeEnabled {
    MESK_MESSAGE(140, SetBrushTimeEnabled);
    // Some switches among the tool settings are floats, while those of the clone stamp below are
    // bool. A bool variable inside the braces is a narrowing conversion to float and does not
    // compile, so the sender has to write 1.0f or 0.0f or cast.
    float value = 0;
};
// Size, opacity and angle each come as a start and an end in two separate messages. While both are
// being changed, the receiver may for a moment hold a new start with an old end.
struct SetBrushTimeSizeStart {
    MESK_MESSAGE(141, SetBrushTimeSizeStart);
    float value = 0;
};
struct SetBrushTimeSizeEnd {
    MESK_MESSAGE(142, SetBrushTimeSizeEnd);
    float value = 0;
};
struct SetBrushTimeOpacityStart {
    MESK_MESSAGE(143, SetBrushTimeOpacityStart);
    float value = 0;
};
struct SetBrushTimeOpacityEnd {
    MESK_MESSAGE(144, SetBrushTimeOpacityEnd);
    float value = 0;
};
struct SetBrushTimeAngleStart {
    MESK_MESSAGE(145, SetBrushTimeAngleStart);
    float value = 0;
};
struct SetBrushTimeAngleEnd {
    MESK_MESSAGE(146, SetBrushTimeAngleEnd);
    float value = 0;
};
struct SetBrushSmudgeRate {
    MESK_MESSAGE(147, SetBrushSmudgeRate);
    float value = 0;
};
struct SetBrushColorRate {
    MESK_MESSAGE(148, SetBrushColorRate);
    float value = 0;
};
struct SetBrushPaintThickness {
    MESK_MESSAGE(149, SetBrushPaintThickness);
    float value = 0;
};
struct SetBrushImpastoDepth {
    MESK_MESSAGE(150, SetBrushImpastoDepth);
    float value = 0;
};
struct SetBrushImpastoAngle {
    MESK_MESSAGE(151, SetBrushImpastoAngle);
    float value = 0;
};
struct SetBrushImpastoAltitude {
    MESK_MESSAGE(152, SetBrushImpastoAltitude);
    float value = 0;
};
struct SetBrushWetnessDeposit {
    MESK_MESSAGE(153, SetBrushWetnessDeposit);
    float value = 0;
};
struct SetBrushPickupRate {
    MESK_MESSAGE(154, SetBrushPickupRate);
    float value = 0;
};
struct SetBrushPigmentMix {
    MESK_MESSAGE(155, SetBrushPigmentMix);
    float value = 0;
};
struct SetBrushStreakPreservation {
    MESK_MESSAGE(156, SetBrushStreakPreservation);
    float value = 0;
};
struct SetBrushDryingHalfLife {
    MESK_MESSAGE(157, SetBrushDryingHalfLife);
    float value = 0;
};
// A command among settings: it has no value and no layer id, so the layer it concerns has to be
// taken from the application's state.
struct DryPaintLayer { MESK_MESSAGE(158, DryPaintLayer); };
struct SetRecolorSize {
    MESK_MESSAGE(160, SetRecolorSize);
    float value = 0;
};
struct SetRecolorOpacity {
    MESK_MESSAGE(161, SetRecolorOpacity);
    float value = 0;
};
struct SetRecolorHardness {
    MESK_MESSAGE(162, SetRecolorHardness);
    float value = 0;
};
struct SetRecolorTolerance {
    MESK_MESSAGE(163, SetRecolorTolerance);
    float value = 0;
};
struct SetRecolorSampleSize {
    MESK_MESSAGE(164, SetRecolorSampleSize);
    // A whole number like the recolour mode, while the other recolour settings are floats,
    // including the ones that act as switches.
    std::uint32_t value = 0;
};
struct SetRecolorPreserveAlpha {
    MESK_MESSAGE(165, SetRecolorPreserveAlpha);
    float value = 0;
};
struct SetRecolorSingleSample {
    MESK_MESSAGE(166, SetRecolorSingleSample);
    float value = 0;
};
struct SetRecolorCompletePartial {
    MESK_MESSAGE(167, SetRecolorCompletePartial);
    float value = 0;
};
struct SetRecolorMode {
    MESK_MESSAGE(168, SetRecolorMode);
    std::uint32_t value = 0;
};
struct SetRecolorContiguous {
    MESK_MESSAGE(169, SetRecolorContiguous);
    float value = 0;
};
struct ClearRecolorSource { MESK_MESSAGE(170, ClearRecolorSource); };
struct SetRedEyeSize {
    MESK_MESSAGE(171, SetRedEyeSize);
    float value = 0;
};
struct SetRedEyeOpacity {
    MESK_MESSAGE(172, SetRedEyeOpacity);
    float value = 0;
};
struct SetRedEyeTolerance {
    MESK_MESSAGE(173, SetRedEyeTolerance);
    float value = 0;
};
struct SetSpotSize {
    MESK_MESSAGE(174, SetSpotSize);
    float value = 0;
};
struct SetSpotOpacity {
    MESK_MESSAGE(175, SetSpotOpacity);
    float value = 0;
};
// Does not say which tool is meant; the receiver has to take that from the current tool state.
struct ResetToolSettings { MESK_MESSAGE(180, ResetToolSettings); };
struct SetTolerance {
    MESK_MESSAGE(196, SetTolerance);
    // The three tolerances here are bytes from 0 to 255, whereas the recolour and red-eye
    // tolerances are floats. A fraction such as 0.5 cast to this type becomes 0, so a value must
    // not be passed from one scale to the other without conversion.
    std::uint8_t value = 0;
};
struct SetFloodFillTolerance {
    MESK_MESSAGE(197, SetFloodFillTolerance);
    std::uint8_t value = 0;
};
struct SetMagicWandTolerance {
    MESK_MESSAGE(198, SetMagicWandTolerance);
    std::uint8_t value = 0;
};
struct SetSelectionContiguous {
    MESK_MESSAGE(199, SetSelectionContiguous);
    float value = 0;
};
struct SetSelectionAntiAlias {
    // Belongs to the tool settings. ToggleSelectionAntiAlias in the preferences group is another
    // message with no value, handled elsewhere.
    MESK_MESSAGE(200, SetSelectionAntiAlias);
    float value = 0;
};
struct SetSelectFeather {
    MESK_MESSAGE(201, SetSelectFeather);
    float value = 0;
};
struct SetSprayParticleSize {
    MESK_MESSAGE(202, SetSprayParticleSize);
    float value = 0;
};
struct SetSprayDensity {
    MESK_MESSAGE(203, SetSprayDensity);
    std::uint32_t value = 0;
};
struct SetGradientType {
    MESK_MESSAGE(204, SetGradientType);
    std::uint32_t value = 0;
};

// --- custom brushes, brush editor and brush import (handlers_custom_brushes.cpp) ---
struct OpenBrushEditor { MESK_MESSAGE(132, OpenBrushEditor); };
struct CloseBrushEditor { MESK_MESSAGE(133, CloseBrushEditor); };
struct SelectBrushEditorTab {
    MESK_MESSAGE(134, SelectBrushEditorTab);
    std::size_t value = 0;
};
struct SaveCustomBrush {
    MESK_MESSAGE(159, SaveCustomBrush);
    std::string name;
};
// Reports the outcome of an import, either the presets or an error text. Success with an empty
// list is not the same as failure, so test has_value() before looking at the size. A default-built
// result counts as success with no presets.
struct BrushImportResult {
    MESK_MESSAGE(176, BrushImportResult);
    std::expected<std::vector<brush_engine::BrushPreset>, std::string> result;
};
// Carries a whole preset with the menu position, while DeleteCustomBrush needs just the id; the
// receiver has to keep the preset, or its id, while the menu is open.
struct OpenBrushContextMenu {
    MESK_MESSAGE(177, OpenBrushContextMenu);
    brush_engine::BrushPreset preset;
    float x = 0;
    float y = 0;
};
struct CloseBrushContextMenu { MESK_MESSAGE(178, CloseBrushContextMenu); };
struct DeleteCustomBrush {
    MESK_MESSAGE(179, DeleteCustomBrush);
    std::string preset_id;
};

// --- clone stamp settings and source (handlers_clone.cpp) ---
struct SetCloneSize {
    MESK_MESSAGE(181, SetCloneSize);
    float value = 0;
};
struct SetCloneOpacity {
    MESK_MESSAGE(182, SetCloneOpacity);
    float value = 0;
};
struct SetCloneHardness {
    MESK_MESSAGE(183, SetCloneHardness);
    float value = 0;
};
struct SetCloneSmooth {
    MESK_MESSAGE(184, SetCloneSmooth);
    float value = 0;
};
struct SetCloneAligned {
    // The on/off settings of the clone stamp are true bool fields that state the wanted value, so
    // sending the same message twice leaves the same setting.
    MESK_MESSAGE(185, SetCloneAligned);
    bool value = false;
};
struct SetCloneMirrorX {
    MESK_MESSAGE(186, SetCloneMirrorX);
    bool value = false;
};
struct SetCloneMirrorY {
    MESK_MESSAGE(187, SetCloneMirrorY);
    bool value = false;
};
struct SetCloneColorMatch {
    MESK_MESSAGE(188, SetCloneColorMatch);
    bool value = false;
};
struct SetCloneSnapshotOnCtrlAltOnly {
    MESK_MESSAGE(189, SetCloneSnapshotOnCtrlAltOnly);
    bool value = false;
};
struct SetCloneColorVariation {
    MESK_MESSAGE(190, SetCloneColorVariation);
    bool value = false;
};
struct SetCloneColorVariationAmount {
    MESK_MESSAGE(191, SetCloneColorVariationAmount);
    float value = 0;
};
struct ClearCloneSource { MESK_MESSAGE(192, ClearCloneSource); };
struct ChooseCloneSource { MESK_MESSAGE(193, ChooseCloneSource); };
// Success and failure of setting the source are two messages here and not one std::expected. This
// one has no payload, so the source itself has to be in the application's state already;
// CloneSourceFailed brings the reason as text.
struct CloneSourceSet { MESK_MESSAGE(194, CloneSourceSet); };
struct CloneSourceFailed {
    MESK_MESSAGE(195, CloneSourceFailed);
    std::string error;
};

// --- vector-shape tool settings (handlers_vector_settings.cpp) ---
struct SetVectorStrokeWidth {
    MESK_MESSAGE(205, SetVectorStrokeWidth);
    float value = 0;
};
struct SetVectorOpacity {
    MESK_MESSAGE(206, SetVectorOpacity);
    float value = 0;
};
struct SetVectorFill {
    MESK_MESSAGE(207, SetVectorFill);
    bool value = false;
};
struct SetVectorRadius {
    MESK_MESSAGE(208, SetVectorRadius);
    float value = 0;
};
struct SetVectorPoints {
    MESK_MESSAGE(209, SetVectorPoints);
    // Points and sides are unsigned counts that default to 0. No lower limit is enforced here, so
    // the receiver has to deal with counts too small to form a shape.
    std::uint32_t value = 0;
};
struct SetVectorSides {
    MESK_MESSAGE(210, SetVectorSides);
    std::uint32_t value = 0;
};
struct SetVectorAngle {
    MESK_MESSAGE(211, SetVectorAngle);
    // In degrees, while std::sin and std::cos take radians, so it has to be multiplied by pi / 180
    // before use there: 90 becomes about 1.5708.
    float degrees = 0;
};

// --- preferences and themes (handlers_preferences.cpp) ---
struct SelectThemePreset {
    MESK_MESSAGE(419, SelectThemePreset);
    std::uint8_t preset = 0;
};
// The general message for an event that must be answered but should have no effect, for widgets
// outside the canvas and the layer list, which have their own marked structs.
struct Ignored {
    MESK_MESSAGE(433, Ignored);
    static constexpr bool kChangesNothing = true;
};
struct SetUiFontSize {
    MESK_MESSAGE(434, SetUiFontSize);
    float value = 0;
};
struct SetPanelFontSize {
    MESK_MESSAGE(435, SetPanelFontSize);
    float value = 0;
};
struct SetUiFontFamily {
    MESK_MESSAGE(436, SetUiFontFamily);
    std::string text;
};
struct SetUiFontWeight {
    MESK_MESSAGE(437, SetUiFontWeight);
    std::string text;
};
struct ToggleNativeDecorations { MESK_MESSAGE(438, ToggleNativeDecorations); };
struct ToggleDebugMode { MESK_MESSAGE(439, ToggleDebugMode); };
struct SetComfyUrl {
    MESK_MESSAGE(440, SetComfyUrl);
    std::string text;
};
struct SetAiServerUrl {
    MESK_MESSAGE(441, SetAiServerUrl);
    std::string text;
};
struct ToggleAiAutoConnect { MESK_MESSAGE(442, ToggleAiAutoConnect); };
// Has the same payload as SelectThemePreset but is a separate type with number 443 instead of 419.
// The two can be handled differently, so one is not a drop-in replacement for the other.
struct SetThemePreset {
    MESK_MESSAGE(443, SetThemePreset);
    std::uint8_t preset = 0;
};
struct SelectPreferencesTab {
    MESK_MESSAGE(444, SelectPreferencesTab);
    std::size_t page = 0;
};
// A toggle carries no wanted state: the receiver derives the new one from the current one, and two
// toggles in a row cancel out. SetCanvasBg states its value and can be repeated without harm.
struct ToggleCanvasBg { MESK_MESSAGE(445, ToggleCanvasBg); };
struct TogglePressureSensitivity { MESK_MESSAGE(446, TogglePressureSensitivity); };
struct ToggleSelectionAntiAlias { MESK_MESSAGE(447, ToggleSelectionAntiAlias); };
struct SavePreferences { MESK_MESSAGE(448, SavePreferences); };
struct ToggleShowLayerNames { MESK_MESSAGE(449, ToggleShowLayerNames); };
struct SetCanvasBg {
    MESK_MESSAGE(450, SetCanvasBg);
    std::uint8_t value = 0;
};
struct SetAutoSaveInterval {
    MESK_MESSAGE(451, SetAutoSaveInterval);
    std::uint32_t value = 0;
};
struct ToggleScrollInvert { MESK_MESSAGE(452, ToggleScrollInvert); };
struct ResetPreferences { MESK_MESSAGE(453, ResetPreferences); };
struct ToggleTheme { MESK_MESSAGE(468, ToggleTheme); };

// --- dock layout profiles (handlers_dock_profiles.cpp) ---
struct SaveDockProfile {
    MESK_MESSAGE(420, SaveDockProfile);
    std::string name;
};
struct ApplyDockProfile {
    MESK_MESSAGE(421, ApplyDockProfile);
    std::string name;
};
// Both names are strings, old first and new second, so a swap compiles. It is complete in itself,
// unlike the step-by-step rename that StartDockProfileRename begins.
struct RenameDockProfile {
    MESK_MESSAGE(422, RenameDockProfile);
    std::string old_name;
    std::string new_name;
};
struct DeleteDockProfile {
    MESK_MESSAGE(423, DeleteDockProfile);
    std::string name;
};
struct StartDockProfileRename {
    MESK_MESSAGE(424, StartDockProfileRename);
    std::string name;
};
// The profile and its new name are not in the message. They come from StartDockProfileRename and
// the latest SetDockProfileRenameText, which the receiver has to have stored.
struct ConfirmDockProfileRename { MESK_MESSAGE(425, ConfirmDockProfileRename); };
struct CancelDockProfileRename { MESK_MESSAGE(426, CancelDockProfileRename); };
struct SetNewDockProfileName {
    MESK_MESSAGE(427, SetNewDockProfileName);
    std::string text;
};
struct SetDockProfileRenameText {
    MESK_MESSAGE(428, SetDockProfileRenameText);
    std::string text;
};
struct OpenDockProfiles { MESK_MESSAGE(429, OpenDockProfiles); };
struct CloseDockProfiles { MESK_MESSAGE(430, CloseDockProfiles); };

// --- Escape key and touch input (handlers_escape_touch.cpp) ---
struct TouchInput {
    MESK_MESSAGE(454, TouchInput);
    float x = 0;
    float y = 0;
    bool down = false;
};
struct EscapePressed { MESK_MESSAGE(455, EscapePressed); };

// --- selection commands (handlers_selection.cpp) ---
struct SelectRectStart {
    MESK_MESSAGE(272, SelectRectStart);
    float x = 0;
    float y = 0;
};
struct SelectRectDrag {
    MESK_MESSAGE(273, SelectRectDrag);
    float x = 0;
    float y = 0;
};
struct SelectRectEnd { MESK_MESSAGE(274, SelectRectEnd); };
struct SelectAll { MESK_MESSAGE(275, SelectAll); };
struct Deselect { MESK_MESSAGE(276, Deselect); };
struct InvertSelection { MESK_MESSAGE(277, InvertSelection); };
// Sets a mode and selects nothing itself, so it has to be handled before the selection it is meant
// to influence.
struct SetSelectionMode {
    MESK_MESSAGE(278, SetSelectionMode);
    std::uint8_t mode = 0;
};
struct SaveSelection { MESK_MESSAGE(279, SaveSelection); };
struct LoadSelection { MESK_MESSAGE(280, LoadSelection); };
struct SelectionToLayerMask { MESK_MESSAGE(281, SelectionToLayerMask); };
struct ToggleQuickMask { MESK_MESSAGE(282, ToggleQuickMask); };
struct ClearSelectedPixels { MESK_MESSAGE(283, ClearSelectedPixels); };

// --- transforms and the shape drag rectangle (handlers_transform.cpp) ---
struct TransformDragStart {
    MESK_MESSAGE(284, TransformDragStart);
    float x = 0;
    float y = 0;
};
struct TransformDrag {
    MESK_MESSAGE(285, TransformDrag);
    float x = 0;
    float y = 0;
};
struct TransformDragEnd { MESK_MESSAGE(286, TransformDragEnd); };
struct TransformApply { MESK_MESSAGE(287, TransformApply); };
struct TransformCancel { MESK_MESSAGE(288, TransformCancel); };
// Start and update of a shape drag are in group::Transform, but ShapeDragEnd is in group::Shapes.
// One gesture thus passes through two handler groups, which have to agree on the state kept
// between them.
struct ShapeDragStart {
    MESK_MESSAGE(289, ShapeDragStart);
    float x = 0;
    float y = 0;
};
struct ShapeDragUpdate {
    MESK_MESSAGE(290, ShapeDragUpdate);
    float x = 0;
    float y = 0;
};

// --- dialog closing, dragging and tone dialogs (handlers_dialogs.cpp) ---
struct CloseDialog { MESK_MESSAGE(234, CloseDialog); };
// Brings no position. The pointer's place comes from CursorMoved, so the receiver needs either the
// last known position or the next move as the reference point of the drag.
struct DialogDragStart { MESK_MESSAGE(237, DialogDragStart); };
struct CursorMoved {
    MESK_MESSAGE(238, CursorMoved);
    float x = 0;
    float y = 0;
};
struct RefreshLivePreview { MESK_MESSAGE(239, RefreshLivePreview); };
struct SetToneBrightness {
    MESK_MESSAGE(246, SetToneBrightness);
    float value = 0;
};
struct SetToneContrast {
    MESK_MESSAGE(247, SetToneContrast);
    float value = 0;
};
struct SetToneHue {
    MESK_MESSAGE(248, SetToneHue);
    float value = 0;
};
struct SetToneSaturation {
    MESK_MESSAGE(249, SetToneSaturation);
    float value = 0;
};
struct SetToneLightness {
    MESK_MESSAGE(250, SetToneLightness);
    float value = 0;
};
// States the wanted preview setting and is part of the tone dialog; the filter and curves dialogs
// have preview messages of their own.
struct SetTonePreview {
    MESK_MESSAGE(251, SetTonePreview);
    bool value = false;
};
struct ApplyToneDialog { MESK_MESSAGE(252, ApplyToneDialog); };

// --- image, canvas, new-image, operation, curves and selection-modify dialogs (handlers_image_dialogs.cpp) ---
struct DialogConfirm { MESK_MESSAGE(235, DialogConfirm); };
struct DialogAlternative { MESK_MESSAGE(236, DialogAlternative); };
struct SetNewImageName {
    MESK_MESSAGE(240, SetNewImageName);
    std::string text;
};
struct SetNewImageWidth {
    MESK_MESSAGE(241, SetNewImageWidth);
    // Zero can be sent and is the default, so the receiver has to handle it. Two such values
    // multiplied as std::uint32_t wrap at 2^32: 65536 times 65536 gives 0. Widen to 64 bits before
    // working out an area or a buffer size.
    std::uint32_t value = 0;
};
struct SetNewImageHeight {
    MESK_MESSAGE(242, SetNewImageHeight);
    std::uint32_t value = 0;
};
struct SetNewImageTransparent {
    MESK_MESSAGE(243, SetNewImageTransparent);
    bool value = false;
};
// Sets width and height in one message, so the receiver does not pass through a state with one new
// and one old dimension, as it may with the two single messages above.
struct SetNewImagePreset {
    MESK_MESSAGE(244, SetNewImagePreset);
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
struct CreateNewImage { MESK_MESSAGE(245, CreateNewImage); };
struct CurvesDialogMovePoint {
    MESK_MESSAGE(253, CurvesDialogMovePoint);
    std::size_t point = 0;
    float y = 0;
};
struct CurvesDialogAddPoint {
    MESK_MESSAGE(254, CurvesDialogAddPoint);
    float x = 0;
    float y = 0;
};
struct CurvesDialogRefresh { MESK_MESSAGE(255, CurvesDialogRefresh); };
struct CurvesDialogPreview {
    MESK_MESSAGE(256, CurvesDialogPreview);
    bool value = false;
};
struct CurvesDialogReset { MESK_MESSAGE(257, CurvesDialogReset); };
struct CurvesDialogApply { MESK_MESSAGE(258, CurvesDialogApply); };
struct SetSelectionModifyAmount {
    MESK_MESSAGE(259, SetSelectionModifyAmount);
    float value = 0;
};
struct ApplySelectionModify { MESK_MESSAGE(260, ApplySelectionModify); };
struct SetImageSizeWidth {
    MESK_MESSAGE(261, SetImageSizeWidth);
    std::uint32_t value = 0;
};
struct SetImageSizeHeight {
    MESK_MESSAGE(262, SetImageSizeHeight);
    std::uint32_t value = 0;
};
struct SetImageSizeConstrain {
    MESK_MESSAGE(263, SetImageSizeConstrain);
    // Concerns how width and height depend on each other, so its order relative to
    // SetImageSizeWidth and SetImageSizeHeight can matter to the result.
    bool value = false;
};
struct SetImageSizeResolution {
    MESK_MESSAGE(264, SetImageSizeResolution);
    float value = 0;
};
struct ApplyImageSize { MESK_MESSAGE(265, ApplyImageSize); };
struct SetCanvasSizeWidth {
    MESK_MESSAGE(266, SetCanvasSizeWidth);
    // Signed here, while the image size messages use unsigned values. A negative number can
    // therefore arrive and has to be caught before any conversion: -1 turned into std::uint32_t is
    // 4294967295.
    std::int32_t value = 0;
};
struct SetCanvasSizeHeight {
    MESK_MESSAGE(267, SetCanvasSizeHeight);
    std::int32_t value = 0;
};
struct SetCanvasSizeAnchor {
    MESK_MESSAGE(268, SetCanvasSizeAnchor);
    // Row comes before column, the reverse of the x, y order used by the coordinate messages.
    // SetCanvasSizeAnchor{0, 2} is the first row and the third column when counted from zero.
    std::uint64_t row = 0;
    std::uint64_t column = 0;
};
struct ApplyCanvasSize { MESK_MESSAGE(269, ApplyCanvasSize); };
struct SetImageDialogField {
    MESK_MESSAGE(270, SetImageDialogField);
    ImageDialogField field;
};
struct ApplyImageDialog { MESK_MESSAGE(271, ApplyImageDialog); };

// --- vector-shape selection, properties, arrangement and creation (handlers_shapes.cpp) ---
struct ShapeDragEnd { MESK_MESSAGE(291, ShapeDragEnd); };
struct VectorSelectPress {
    MESK_MESSAGE(292, VectorSelectPress);
    float x = 0;
    float y = 0;
};
// Gives just the pressed point, unlike TextBoxHandlePressed, which also names the handle. Which
// handle was meant has to be worked out from the position.
struct ShapeHandleDragStart {
    MESK_MESSAGE(293, ShapeHandleDragStart);
    float x = 0;
    float y = 0;
};
struct VectorSelectDrag {
    MESK_MESSAGE(294, VectorSelectDrag);
    float x = 0;
    float y = 0;
};
struct VectorSelectRelease { MESK_MESSAGE(295, VectorSelectRelease); };
struct DeleteSelectedShape { MESK_MESSAGE(296, DeleteSelectedShape); };
struct MoveShapeUp { MESK_MESSAGE(297, MoveShapeUp); };
struct MoveShapeDown { MESK_MESSAGE(298, MoveShapeDown); };
// Carries the shape and its new name together, so no rename state has to be kept between messages
// as it does for layers.
struct RenameShape {
    MESK_MESSAGE(299, RenameShape);
    std::size_t shape = 0;
    std::string name;
};
struct SelectShape {
    MESK_MESSAGE(300, SelectShape);
    // An empty optional says that no shape is selected. A bare number could not express that,
    // since 0 is itself a possible value. Test it before use; it is empty by default.
    std::optional<std::size_t> shape;
};
struct ApplyShapeEdit { MESK_MESSAGE(301, ApplyShapeEdit); };
struct CancelShapeEdit { MESK_MESSAGE(302, CancelShapeEdit); };
struct FlipShapeHorizontal { MESK_MESSAGE(303, FlipShapeHorizontal); };
struct FlipShapeVertical { MESK_MESSAGE(304, FlipShapeVertical); };
// The four shape coordinates are sent one at a time, so moving a corner in both directions takes
// two messages, with a half-moved shape in between.
struct SetShapeX1 {
    MESK_MESSAGE(305, SetShapeX1);
    float value = 0;
};
struct SetShapeY1 {
    MESK_MESSAGE(306, SetShapeY1);
    float value = 0;
};
struct SetShapeX2 {
    MESK_MESSAGE(307, SetShapeX2);
    float value = 0;
};
struct SetShapeY2 {
    MESK_MESSAGE(308, SetShapeY2);
    float value = 0;
};
struct SetShapeRotation {
    MESK_MESSAGE(309, SetShapeRotation);
    float degrees = 0;
};
struct SetShapeFill {
    MESK_MESSAGE(310, SetShapeFill);
    bool value = false;
};
struct SetShapeFillColor {
    MESK_MESSAGE(311, SetShapeFillColor);
    PackedColor rgba = 0;
};
struct SetShapeStrokeColor {
    MESK_MESSAGE(312, SetShapeStrokeColor);
    PackedColor rgba = 0;
};
struct SetShapeOpacity {
    MESK_MESSAGE(313, SetShapeOpacity);
    float value = 0;
};
struct SetShapeHardness {
    MESK_MESSAGE(314, SetShapeHardness);
    float value = 0;
};
struct SetBooleanOperandA {
    MESK_MESSAGE(315, SetBooleanOperandA);
    std::optional<std::size_t> shape;
};
struct SetBooleanOperandB {
    MESK_MESSAGE(316, SetBooleanOperandB);
    std::optional<std::size_t> shape;
};
// Names the operation but not the shapes. SetBooleanOperandA and SetBooleanOperandB have to come
// first, and since both are optional, the receiver has to cope with either being empty.
struct PathBoolean {
    MESK_MESSAGE(317, PathBoolean);
    std::uint8_t operation = 0;
};
struct SetShapeCapStart {
    MESK_MESSAGE(318, SetShapeCapStart);
    protocol::LineCap cap{};
};
struct SetShapeCapEnd {
    MESK_MESSAGE(319, SetShapeCapEnd);
    protocol::LineCap cap{};
};

// --- SVG node editor (handlers_svg_editor.cpp) ---
struct OpenSvgEditor {
    MESK_MESSAGE(469, OpenSvgEditor);
    std::uint64_t layer_id = 0;
    std::size_t shape = 0;
};
struct SvgEditorSelectPath {
    MESK_MESSAGE(470, SvgEditorSelectPath);
    std::size_t path = 0;
};
// A node is given by its path and its number within that path. Both are std::size_t, path first,
// so swapped values compile.
struct SvgEditorSelectNode {
    MESK_MESSAGE(471, SvgEditorSelectNode);
    std::size_t path = 0;
    std::size_t node = 0;
};
struct SvgEditorDeselectNode { MESK_MESSAGE(472, SvgEditorDeselectNode); };
// Names its node explicitly and does not depend on the selection, whereas SvgEditorSetNodeX and
// SvgEditorSetNodeY carry text alone and need a node chosen with SvgEditorSelectNode.
struct SvgEditorMoveNode {
    MESK_MESSAGE(473, SvgEditorMoveNode);
    std::size_t path = 0;
    std::size_t node = 0;
    float x = 0;
    float y = 0;
};
struct SvgEditorDragEnd {
    MESK_MESSAGE(474, SvgEditorDragEnd);
    // The end of a node drag is itself marked as changing nothing, so each SvgEditorMoveNode has
    // to be complete in its effect; nothing may be put off until this message.
    static constexpr bool kChangesNothing = true;
};
struct SvgEditorInsertMidpoint {
    MESK_MESSAGE(475, SvgEditorInsertMidpoint);
    std::size_t path = 0;
    std::size_t node = 0;
};
struct SvgEditorSetNodeX {
    MESK_MESSAGE(476, SvgEditorSetNodeX);
    std::string text;
};
struct SvgEditorSetNodeY {
    MESK_MESSAGE(477, SvgEditorSetNodeY);
    std::string text;
};
struct SvgEditorPan {
    // Two offsets, not a position, so successive messages add up and none may be skipped. The
    // defaults of 0 mean no movement.
    MESK_MESSAGE(478, SvgEditorPan);
    float dx = 0;
    float dy = 0;
};
struct SvgEditorZoom {
    MESK_MESSAGE(479, SvgEditorZoom);
    float factor = 1;
};
struct SvgEditorFit { MESK_MESSAGE(480, SvgEditorFit); };
struct SvgEditorSetSnap {
    MESK_MESSAGE(481, SvgEditorSetSnap);
    bool value = false;
};
struct SvgEditorSetGridStep {
    MESK_MESSAGE(482, SvgEditorSetGridStep);
    // Typed text, not a number. An empty field or a step of zero can arrive, and a zero step must
    // not be used as a divisor when snapping.
    std::string text;
};
struct SvgEditorInsertAfterSelected { MESK_MESSAGE(483, SvgEditorInsertAfterSelected); };
struct SvgEditorDeleteNode { MESK_MESSAGE(484, SvgEditorDeleteNode); };
struct SvgEditorApply { MESK_MESSAGE(485, SvgEditorApply); };
struct SvgEditorCancel { MESK_MESSAGE(486, SvgEditorCancel); };

// --- file dialogs and documents (handlers_files.cpp) ---
struct ShowOpenDialog { MESK_MESSAGE(372, ShowOpenDialog); };
struct SaveAs { MESK_MESSAGE(373, SaveAs); };
struct ShowExportDialog { MESK_MESSAGE(374, ShowExportDialog); };
struct ExportFinished {
    MESK_MESSAGE(375, ExportFinished);
    // Success has no value, and failure carries the text. A default-built std::expected<void,
    // std::string> counts as success, so ExportFinished{} reports a finished export; a failure has
    // to be given as std::unexpected.
    std::expected<void, std::string> result;
};
struct FileDialogResult {
    MESK_MESSAGE(376, FileDialogResult);
    // Empty when there is no path to act on, which is not an error and has no message text.
    // OpenFile below uses std::expected because it does need to report one.
    std::optional<std::filesystem::path> path;
};
struct NewDocument {
    MESK_MESSAGE(397, NewDocument);
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
struct SwitchDocument {
    MESK_MESSAGE(398, SwitchDocument);
    // A position in the list of documents, not a lasting identity. In a gapless list of three,
    // closing number 0 turns number 2 into number 1, so an index must not be kept across a close.
    std::size_t index = 0;
};
struct CloseDocument {
    MESK_MESSAGE(399, CloseDocument);
    std::size_t index = 0;
};
struct RequestOpen { MESK_MESSAGE(400, RequestOpen); };
struct OpenFile {
    MESK_MESSAGE(401, OpenFile);
    std::expected<std::filesystem::path, std::string> result;
};
struct Save { MESK_MESSAGE(402, Save); };

// --- menus and command search (handlers_menus.cpp) ---
struct ToggleMenu {
    MESK_MESSAGE(403, ToggleMenu);
    MenuId menu{};
};
struct Dismiss { MESK_MESSAGE(404, Dismiss); };
struct PaletteQueryChanged {
    MESK_MESSAGE(405, PaletteQueryChanged);
    std::string text;
};
struct OpenPalette { MESK_MESSAGE(406, OpenPalette); };
struct PaletteMoveSelection {
    MESK_MESSAGE(407, PaletteMoveSelection);
    // Signed, so the selection can move either way. Nothing here limits it to the length of the
    // list; stopping or wrapping at the ends is the receiver's task.
    std::int32_t step = 0;
};
// Has no index: what it activates is the entry that the query text and the PaletteMoveSelection
// messages have led to, so it has to be handled after them.
struct PaletteActivate { MESK_MESSAGE(408, PaletteActivate); };
struct RunMenuItem {
    MESK_MESSAGE(409, RunMenuItem);
    MenuAction action = MenuAction::None;
};
struct ClosePalette { MESK_MESSAGE(410, ClosePalette); };
// The same payload as RunMenuItem under another type and number, so a handler can treat a picked
// menu entry and a command that came by another way differently.
struct MenuCommand {
    MESK_MESSAGE(411, MenuCommand);
    MenuAction action = MenuAction::None;
};

// --- window operations, closing and screenshots (handlers_window.cpp) ---
struct WindowDrag { MESK_MESSAGE(412, WindowDrag); };
struct WindowMinimize { MESK_MESSAGE(413, WindowMinimize); };
struct WindowToggleMaximize { MESK_MESSAGE(414, WindowToggleMaximize); };
struct CloseWindow { MESK_MESSAGE(415, CloseWindow); };
struct WindowOpened {
    MESK_MESSAGE(416, WindowOpened);
    ui::WindowId id = 0;
};
struct CaptureScreenshot { MESK_MESSAGE(417, CaptureScreenshot); };
struct ScreenshotCaptured {
    // Brings the picture that was requested by CaptureScreenshot, which itself returns nothing.
    // The image may arrive after other messages, so the state at the time of the request should
    // not be assumed to hold still.
    MESK_MESSAGE(418, ScreenshotCaptured);
    ui::WindowScreenshot image;
};

// --- clipboard (handlers_clipboard.cpp) ---
struct Copy { MESK_MESSAGE(362, Copy); };
struct Cut { MESK_MESSAGE(363, Cut); };
struct Paste { MESK_MESSAGE(364, Paste); };
struct PasteAsNewLayer { MESK_MESSAGE(365, PasteAsNewLayer); };
struct CopyText {
    MESK_MESSAGE(366, CopyText);
    std::string text;
};
struct PasteText { MESK_MESSAGE(367, PasteText); };
struct PasteTextResult {
    MESK_MESSAGE(368, PasteTextResult);
    // Three outcomes are possible: an error text, success with nothing to paste, and success with
    // text. Check the expected first, then the optional inside it; the text is reached with two
    // dereferences, **result.
    std::expected<std::optional<std::string>, std::string> result;
};
struct ImageCopied {
    MESK_MESSAGE(369, ImageCopied);
    std::expected<void, std::string> result;
};
struct PasteResult {
    MESK_MESSAGE(370, PasteResult);
    std::expected<std::optional<RgbaPicture>, std::string> result;
};
// Has the same result type as PasteResult. What to do with the picture is known from the message
// type alone, so a task that reads the clipboard has to wrap its result in the struct that matches
// the request.
struct PasteAsNewLayerResult {
    MESK_MESSAGE(371, PasteAsNewLayerResult);
    std::expected<std::optional<RgbaPicture>, std::string> result;
};

// --- dock (handlers_dock.cpp) ---
struct DockFocusPane {
    // Docked panes are addressed by a 64-bit number, floating and hidden panels by PanelId. The
    // two kinds of key are not interchangeable, and a pane that starts to float is from then on
    // named by its panel.
    MESK_MESSAGE(377, DockFocusPane);
    std::uint64_t pane = 0;
};
struct DockDropPane {
    MESK_MESSAGE(378, DockDropPane);
    DockPaneDrag drag;
};
struct DockPanePressed {
    MESK_MESSAGE(379, DockPanePressed);
    std::uint64_t pane = 0;
};
struct DockSplitDragged {
    MESK_MESSAGE(380, DockSplitDragged);
    std::uint64_t split = 0;
    float position = 0;
};
struct DockClosePane {
    MESK_MESSAGE(381, DockClosePane);
    std::uint64_t pane = 0;
};
struct DockToggleMaximize {
    MESK_MESSAGE(382, DockToggleMaximize);
    std::uint64_t pane = 0;
};
struct DockAutoHidePane {
    MESK_MESSAGE(383, DockAutoHidePane);
    std::uint64_t pane = 0;
};
struct DockFloatPane {
    MESK_MESSAGE(384, DockFloatPane);
    std::uint64_t pane = 0;
};
struct DockFloatingPressed {
    MESK_MESSAGE(385, DockFloatingPressed);
    PanelId panel = PanelId::None;
};
struct DockRaiseFloating {
    MESK_MESSAGE(386, DockRaiseFloating);
    PanelId panel = PanelId::None;
};
struct DockRedockFloating {
    MESK_MESSAGE(387, DockRedockFloating);
    PanelId panel = PanelId::None;
};
struct DockAutoHideFloating {
    MESK_MESSAGE(388, DockAutoHideFloating);
    PanelId panel = PanelId::None;
};
struct DockCloseFloating {
    MESK_MESSAGE(389, DockCloseFloating);
    PanelId panel = PanelId::None;
};
// Carries just a position. The panel being moved was named in DockFloatingPressed and has to be
// remembered until the drop or until DockEndDrags.
struct DockFloatingDragged {
    MESK_MESSAGE(390, DockFloatingDragged);
    float x = 0;
    float y = 0;
};
struct DockFloatingDropped { MESK_MESSAGE(391, DockFloatingDropped); };
struct DockEndDrags { MESK_MESSAGE(392, DockEndDrags); };
// Handled in group::Dock although it concerns the whole window. CanvasViewportResized is the
// separate message for the size of the canvas area, and the two sizes must not be mixed up.
struct WindowResized {
    MESK_MESSAGE(393, WindowResized);
    float width = 0;
    float height = 0;
};
struct DockToggleFlyout {
    MESK_MESSAGE(394, DockToggleFlyout);
    PanelId panel = PanelId::None;
};
struct DockCloseFlyout { MESK_MESSAGE(395, DockCloseFlyout); };
struct DockShowHiddenPanel {
    MESK_MESSAGE(396, DockShowHiddenPanel);
    PanelId panel = PanelId::None;
};

// --- drawing scripts and the script generator (handlers_scripts.cpp) ---
struct RunScript { MESK_MESSAGE(334, RunScript); };
struct ClearScript { MESK_MESSAGE(335, ClearScript); };
struct ScriptGenPromptChanged {
    MESK_MESSAGE(352, ScriptGenPromptChanged);
    std::string text;
};
struct ScriptGenProviderSelected {
    MESK_MESSAGE(353, ScriptGenProviderSelected);
    std::string text;
};
struct ScriptGenModelChanged {
    MESK_MESSAGE(354, ScriptGenModelChanged);
    std::string text;
};
struct ScriptGenUrlChanged {
    MESK_MESSAGE(355, ScriptGenUrlChanged);
    std::string text;
};
struct GenerateScript { MESK_MESSAGE(356, GenerateScript); };
struct RunGeneratedScript { MESK_MESSAGE(357, RunGeneratedScript); };
struct SendGeneratedScriptToPanel { MESK_MESSAGE(358, SendGeneratedScriptToPanel); };
struct CopyGeneratedScript { MESK_MESSAGE(359, CopyGeneratedScript); };
struct ClearScriptGenerator { MESK_MESSAGE(360, ClearScriptGenerator); };
struct ScriptGenerated {
    MESK_MESSAGE(361, ScriptGenerated);
    // Value and error are both strings, so the type does not reveal a mix-up. Assigning a plain
    // string makes a success; a failure has to be wrapped in std::unexpected, or the error text
    // would be treated as a script.
    std::expected<std::string, std::string> result;
};

// --- assistant chat (handlers_chat.cpp) ---
struct ChatInputChanged {
    MESK_MESSAGE(336, ChatInputChanged);
    std::string text;
};
struct SendChat { MESK_MESSAGE(337, SendChat); };
struct NewChat { MESK_MESSAGE(338, NewChat); };
struct SelectChatProvider {
    MESK_MESSAGE(339, SelectChatProvider);
    std::string text;
};
struct ChatUrlChanged {
    MESK_MESSAGE(340, ChatUrlChanged);
    std::string text;
};
struct ChatModelChanged {
    MESK_MESSAGE(341, ChatModelChanged);
    std::string text;
};
// Called a toggle, but it states the wanted value, so the receiver should store it and not invert
// the current one. The same holds for ToggleChatCanvasContext.
struct ToggleChatReasoning {
    MESK_MESSAGE(342, ToggleChatReasoning);
    bool value = false;
};
struct ToggleChatCanvasContext {
    MESK_MESSAGE(343, ToggleChatCanvasContext);
    bool value = false;
};
struct SelectAiTab {
    MESK_MESSAGE(344, SelectAiTab);
    std::size_t tab = 0;
};
struct CheckImageServerStatus { MESK_MESSAGE(345, CheckImageServerStatus); };
struct ImageServerUrlChanged {
    MESK_MESSAGE(346, ImageServerUrlChanged);
    std::string text;
};
struct ChatStreamText {
    MESK_MESSAGE(347, ChatStreamText);
    std::string text;
};
// The same payload as ChatStreamText. Reply and thinking text are told apart by the message type,
// not by a marker in the string.
struct ChatStreamThinking {
    MESK_MESSAGE(348, ChatStreamThinking);
    std::string text;
};
struct ChatFinished {
    MESK_MESSAGE(349, ChatFinished);
    // Closes a reply with either a text or an error, again both strings, so errors need
    // std::unexpected. Parts sent earlier by the stream messages may already be on show when the
    // error comes.
    std::expected<std::string, std::string> result;
};
struct StopChat { MESK_MESSAGE(350, StopChat); };
struct CopyChatTranscript { MESK_MESSAGE(351, CopyChatTranscript); };

}  // namespace msg

#undef MESK_MESSAGE

// One variant per handler group.
namespace group {
using ToolChoice = std::variant<msg::SelectTool, msg::ToolShortcut, msg::SelectToolGroup, msg::ToggleToolFlyout>;
using Colours = std::variant<msg::DismissPopups, msg::SetPrimaryColor, msg::SetSecondaryColor, msg::PreviewPrimaryColor, msg::CommitPrimaryColor, msg::SwapColors, msg::ResetColors, msg::SetColorPaletteMode, msg::ToggleColorHistory, msg::RefreshCustomShapes>;
using Painting = std::variant<msg::CanvasPressed, msg::CanvasDragged, msg::CanvasReleased, msg::CanvasEventCaptured>;
using Ticks = std::variant<msg::TabletEvent, msg::TabletPoll, msg::ModifiersChanged, msg::SpaceHeld, msg::RequestRender, msg::RenderTick, msg::PollFinishedStrokes>;
using History = std::variant<msg::Undo, msg::Redo, msg::SelectLayer>;
using CanvasView = std::variant<msg::OpenCanvasContextMenu, msg::CloseCanvasContextMenu, msg::CanvasWheelZoom, msg::SetZoom, msg::ZoomBy, msg::ZoomToFit, msg::CanvasViewportResized, msg::PointerPixel>;
using ToolDrags = std::variant<msg::LassoPoint, msg::LassoFinish, msg::PolygonPoint, msg::PolygonFinish, msg::GradientDragStart, msg::GradientDrag, msg::GradientDragEnd, msg::CropDragStart, msg::CropDrag, msg::CropDragEnd, msg::ApplyCrop, msg::CancelCrop>;
using ScriptText = std::variant<msg::ScriptEditorAction, msg::SetScriptText>;
using Layers = std::variant<msg::LayerTargetSelect, msg::AddLayer, msg::DeleteLayer, msg::ToggleLayerVisibility, msg::ToggleLayerLock, msg::SetLayerOpacity, msg::MergeDown, msg::FlattenImage, msg::MoveLayerUp, msg::MoveLayerDown, msg::SetLayerBlendMode, msg::LayerIgnored, msg::GroupLayer, msg::RemoveLayerFromGroup, msg::UngroupGroup, msg::ToggleLayerCollapsed>;
using Masks = std::variant<msg::AddLayerMask, msg::RemoveLayerMask, msg::ToggleLayerMask, msg::OpenLayerContextMenu, msg::CloseLayerContextMenu>;
using Rename = std::variant<msg::LayerRenameStart, msg::LayerRenameInput, msg::LayerRenameConfirm, msg::LayerRenameCancel>;
using TextEdit = std::variant<msg::AcceptTextEdit, msg::CancelTextEdit, msg::EditTextLayer, msg::TextContentInput, msg::InlineTextEditorAction, msg::FocusInlineTextEditor, msg::CommitInlineText>;
using TextSettings = std::variant<msg::SetTextSize, msg::TextSizeInput, msg::SetTextColor, msg::SetTextAlignment, msg::SetTextFont, msg::SetTextAngle, msg::TextAngleInput, msg::SetTextOrigin, msg::SetTextOrientation, msg::SetToolApplyToNewLayer>;
using TextBox = std::variant<msg::TextBoxHandlePressed, msg::TextBoxDragged, msg::TextBoxReleased>;
using Adjustments = std::variant<msg::OpenAdjustmentPicker, msg::AddAdjustmentLayer, msg::LayerAdjustmentEdit, msg::SetAdjustmentHue, msg::SetAdjustmentSaturation, msg::SetAdjustmentLightness, msg::SetAdjustmentBrightness, msg::SetAdjustmentContrast, msg::SelectCurveChannel, msg::MoveCurvePoint, msg::AddCurvePoint, msg::CommitCurve, msg::SelectGradientStop, msg::SetGradientStopPosition, msg::SetGradientStopColor, msg::AddGradientStop, msg::RemoveGradientStop, msg::ApplyAdjustmentEdit, msg::CancelAdjustmentEdit, msg::RemoveLayerAdjustment, msg::JumpToHistory>;
using LayerStyles = std::variant<msg::ToggleLayerStyle, msg::SelectLayerStyleKind, msg::ApplyLayerStyleDialog, msg::CancelLayerStyleDialog, msg::SetLayerStyleNumber, msg::SetLayerStyleBlendMode, msg::SetLayerStyleColor, msg::SetBevelText, msg::SetBevelShadowColor, msg::SetBevelShadowBlendMode, msg::SetBevelShadowOpacity, msg::OpenLayerStyleDialog, msg::LayerStyleAdd>;
using ColourPicker = std::variant<msg::OpenStyleColorPicker, msg::OpenBevelShadowColorPicker, msg::CloseStyleColorPicker, msg::OpenColorSelector, msg::CloseColorSelector, msg::SetColorSelectorMode, msg::ColorSelectorHexInput, msg::ColorSelectorPick, msg::ColorSelectorSetSecondary, msg::ColorSelectorSwitchTarget>;
using LiveFilters = std::variant<msg::SelectFilter, msg::ApplyFilter, msg::ResetFilterParams, msg::SetFilterParam, msg::SetFilterPreview, msg::ApplyFilterAlias, msg::CancelFilterPreview, msg::ToggleFilterGroup, msg::OpenDialog>;
using Viewer = std::variant<msg::EnterPressed, msg::OpenViewer, msg::ViewerSetSingleView, msg::ViewerSetDirectory, msg::ViewerSelectFile, msg::ViewerOpenInEditor, msg::ViewerRefresh, msg::ViewerSetFullscreen, msg::ViewerPreviousImage, msg::ViewerNextImage, msg::ViewerEditCurrent, msg::ViewerToggleFolder, msg::ToggleSidebar>;
using Brushes = std::variant<msg::SelectBrushStyle, msg::SelectBrushPreset, msg::ToggleBrushCategoryList, msg::SelectBrushCategory, msg::SetToolSize, msg::AdjustBrushSize>;
using ToolSettings = std::variant<msg::SetBrushOpacity, msg::SetBrushHardness, msg::SetBrushFlow, msg::SetBrushSpacing, msg::SetBrushStabilizerSamples, msg::SetBrushVelocityPressure, msg::SetBrushVelocityAmount, msg::SetBrushColorVariant, msg::SetBrushVariantAmount, msg::SetBrushAngle, msg::SetBrushSizeVariance, msg::SetBrushAngleVariance, msg::SetBrushCyclicColor, msg::SetBrushCyclicSpeed, msg::SetBrushJitter, msg::SetBrushScatter, msg::SetBrushDensity, msg::SetBrushDrawingAngle, msg::SetBrushRotationRandom, msg::SetBrushTimeEnabled, msg::SetBrushTimeSizeStart, msg::SetBrushTimeSizeEnd, msg::SetBrushTimeOpacityStart, msg::SetBrushTimeOpacityEnd, msg::SetBrushTimeAngleStart, msg::SetBrushTimeAngleEnd, msg::SetBrushSmudgeRate, msg::SetBrushColorRate, msg::SetBrushPaintThickness, msg::SetBrushImpastoDepth, msg::SetBrushImpastoAngle, msg::SetBrushImpastoAltitude, msg::SetBrushWetnessDeposit, msg::SetBrushPickupRate, msg::SetBrushPigmentMix, msg::SetBrushStreakPreservation, msg::SetBrushDryingHalfLife, msg::DryPaintLayer, msg::SetRecolorSize, msg::SetRecolorOpacity, msg::SetRecolorHardness, msg::SetRecolorTolerance, msg::SetRecolorSampleSize, msg::SetRecolorPreserveAlpha, msg::SetRecolorSingleSample, msg::SetRecolorCompletePartial, msg::SetRecolorMode, msg::SetRecolorContiguous, msg::ClearRecolorSource, msg::SetRedEyeSize, msg::SetRedEyeOpacity, msg::SetRedEyeTolerance, msg::SetSpotSize, msg::SetSpotOpacity, msg::ResetToolSettings, msg::SetTolerance, msg::SetFloodFillTolerance, msg::SetMagicWandTolerance, msg::SetSelectionContiguous, msg::SetSelectionAntiAlias, msg::SetSelectFeather, msg::SetSprayParticleSize, msg::SetSprayDensity, msg::SetGradientType>;
using CustomBrushes = std::variant<msg::OpenBrushEditor, msg::CloseBrushEditor, msg::SelectBrushEditorTab, msg::SaveCustomBrush, msg::BrushImportResult, msg::OpenBrushContextMenu, msg::CloseBrushContextMenu, msg::DeleteCustomBrush>;
using Clone = std::variant<msg::SetCloneSize, msg::SetCloneOpacity, msg::SetCloneHardness, msg::SetCloneSmooth, msg::SetCloneAligned, msg::SetCloneMirrorX, msg::SetCloneMirrorY, msg::SetCloneColorMatch, msg::SetCloneSnapshotOnCtrlAltOnly, msg::SetCloneColorVariation, msg::SetCloneColorVariationAmount, msg::ClearCloneSource, msg::ChooseCloneSource, msg::CloneSourceSet, msg::CloneSourceFailed>;
using VectorSettings = std::variant<msg::SetVectorStrokeWidth, msg::SetVectorOpacity, msg::SetVectorFill, msg::SetVectorRadius, msg::SetVectorPoints, msg::SetVectorSides, msg::SetVectorAngle>;
using Preferences = std::variant<msg::SelectThemePreset, msg::Ignored, msg::SetUiFontSize, msg::SetPanelFontSize, msg::SetUiFontFamily, msg::SetUiFontWeight, msg::ToggleNativeDecorations, msg::ToggleDebugMode, msg::SetComfyUrl, msg::SetAiServerUrl, msg::ToggleAiAutoConnect, msg::SetThemePreset, msg::SelectPreferencesTab, msg::ToggleCanvasBg, msg::TogglePressureSensitivity, msg::ToggleSelectionAntiAlias, msg::SavePreferences, msg::ToggleShowLayerNames, msg::SetCanvasBg, msg::SetAutoSaveInterval, msg::ToggleScrollInvert, msg::ResetPreferences, msg::ToggleTheme>;
using DockProfiles = std::variant<msg::SaveDockProfile, msg::ApplyDockProfile, msg::RenameDockProfile, msg::DeleteDockProfile, msg::StartDockProfileRename, msg::ConfirmDockProfileRename, msg::CancelDockProfileRename, msg::SetNewDockProfileName, msg::SetDockProfileRenameText, msg::OpenDockProfiles, msg::CloseDockProfiles>;
using EscapeTouch = std::variant<msg::TouchInput, msg::EscapePressed>;
using Selection = std::variant<msg::SelectRectStart, msg::SelectRectDrag, msg::SelectRectEnd, msg::SelectAll, msg::Deselect, msg::InvertSelection, msg::SetSelectionMode, msg::SaveSelection, msg::LoadSelection, msg::SelectionToLayerMask, msg::ToggleQuickMask, msg::ClearSelectedPixels>;
using Transform = std::variant<msg::TransformDragStart, msg::TransformDrag, msg::TransformDragEnd, msg::TransformApply, msg::TransformCancel, msg::ShapeDragStart, msg::ShapeDragUpdate>;
using Dialogs = std::variant<msg::CloseDialog, msg::DialogDragStart, msg::CursorMoved, msg::RefreshLivePreview, msg::SetToneBrightness, msg::SetToneContrast, msg::SetToneHue, msg::SetToneSaturation, msg::SetToneLightness, msg::SetTonePreview, msg::ApplyToneDialog>;
using ImageDialogs = std::variant<msg::DialogConfirm, msg::DialogAlternative, msg::SetNewImageName, msg::SetNewImageWidth, msg::SetNewImageHeight, msg::SetNewImageTransparent, msg::SetNewImagePreset, msg::CreateNewImage, msg::CurvesDialogMovePoint, msg::CurvesDialogAddPoint, msg::CurvesDialogRefresh, msg::CurvesDialogPreview, msg::CurvesDialogReset, msg::CurvesDialogApply, msg::SetSelectionModifyAmount, msg::ApplySelectionModify, msg::SetImageSizeWidth, msg::SetImageSizeHeight, msg::SetImageSizeConstrain, msg::SetImageSizeResolution, msg::ApplyImageSize, msg::SetCanvasSizeWidth, msg::SetCanvasSizeHeight, msg::SetCanvasSizeAnchor, msg::ApplyCanvasSize, msg::SetImageDialogField, msg::ApplyImageDialog>;
using Shapes = std::variant<msg::ShapeDragEnd, msg::VectorSelectPress, msg::ShapeHandleDragStart, msg::VectorSelectDrag, msg::VectorSelectRelease, msg::DeleteSelectedShape, msg::MoveShapeUp, msg::MoveShapeDown, msg::RenameShape, msg::SelectShape, msg::ApplyShapeEdit, msg::CancelShapeEdit, msg::FlipShapeHorizontal, msg::FlipShapeVertical, msg::SetShapeX1, msg::SetShapeY1, msg::SetShapeX2, msg::SetShapeY2, msg::SetShapeRotation, msg::SetShapeFill, msg::SetShapeFillColor, msg::SetShapeStrokeColor, msg::SetShapeOpacity, msg::SetShapeHardness, msg::SetBooleanOperandA, msg::SetBooleanOperandB, msg::PathBoolean, msg::SetShapeCapStart, msg::SetShapeCapEnd>;
using SvgEditor = std::variant<msg::OpenSvgEditor, msg::SvgEditorSelectPath, msg::SvgEditorSelectNode, msg::SvgEditorDeselectNode, msg::SvgEditorMoveNode, msg::SvgEditorDragEnd, msg::SvgEditorInsertMidpoint, msg::SvgEditorSetNodeX, msg::SvgEditorSetNodeY, msg::SvgEditorPan, msg::SvgEditorZoom, msg::SvgEditorFit, msg::SvgEditorSetSnap, msg::SvgEditorSetGridStep, msg::SvgEditorInsertAfterSelected, msg::SvgEditorDeleteNode, msg::SvgEditorApply, msg::SvgEditorCancel>;
using Files = std::variant<msg::ShowOpenDialog, msg::SaveAs, msg::ShowExportDialog, msg::ExportFinished, msg::FileDialogResult, msg::NewDocument, msg::SwitchDocument, msg::CloseDocument, msg::RequestOpen, msg::OpenFile, msg::Save>;
using Menus = std::variant<msg::ToggleMenu, msg::Dismiss, msg::PaletteQueryChanged, msg::OpenPalette, msg::PaletteMoveSelection, msg::PaletteActivate, msg::RunMenuItem, msg::ClosePalette, msg::MenuCommand>;
using Window = std::variant<msg::WindowDrag, msg::WindowMinimize, msg::WindowToggleMaximize, msg::CloseWindow, msg::WindowOpened, msg::CaptureScreenshot, msg::ScreenshotCaptured>;
using Clipboard = std::variant<msg::Copy, msg::Cut, msg::Paste, msg::PasteAsNewLayer, msg::CopyText, msg::PasteText, msg::PasteTextResult, msg::ImageCopied, msg::PasteResult, msg::PasteAsNewLayerResult>;
using Dock = std::variant<msg::DockFocusPane, msg::DockDropPane, msg::DockPanePressed, msg::DockSplitDragged, msg::DockClosePane, msg::DockToggleMaximize, msg::DockAutoHidePane, msg::DockFloatPane, msg::DockFloatingPressed, msg::DockRaiseFloating, msg::DockRedockFloating, msg::DockAutoHideFloating, msg::DockCloseFloating, msg::DockFloatingDragged, msg::DockFloatingDropped, msg::DockEndDrags, msg::WindowResized, msg::DockToggleFlyout, msg::DockCloseFlyout, msg::DockShowHiddenPanel>;
using Scripts = std::variant<msg::RunScript, msg::ClearScript, msg::ScriptGenPromptChanged, msg::ScriptGenProviderSelected, msg::ScriptGenModelChanged, msg::ScriptGenUrlChanged, msg::GenerateScript, msg::RunGeneratedScript, msg::SendGeneratedScriptToPanel, msg::CopyGeneratedScript, msg::ClearScriptGenerator, msg::ScriptGenerated>;
using Chat = std::variant<msg::ChatInputChanged, msg::SendChat, msg::NewChat, msg::SelectChatProvider, msg::ChatUrlChanged, msg::ChatModelChanged, msg::ToggleChatReasoning, msg::ToggleChatCanvasContext, msg::SelectAiTab, msg::CheckImageServerStatus, msg::ImageServerUrlChanged, msg::ChatStreamText, msg::ChatStreamThinking, msg::ChatFinished, msg::StopChat, msg::CopyChatTranscript>;
}  // namespace group

using MessageGroups = std::variant<group::ToolChoice, group::Colours, group::Painting, group::Ticks, group::History, group::CanvasView, group::ToolDrags, group::ScriptText, group::Layers, group::Masks, group::Rename, group::TextEdit, group::TextSettings, group::TextBox, group::Adjustments, group::LayerStyles, group::ColourPicker, group::LiveFilters, group::Viewer, group::Brushes, group::ToolSettings, group::CustomBrushes, group::Clone, group::VectorSettings, group::Preferences, group::DockProfiles, group::EscapeTouch, group::Selection, group::Transform, group::Dialogs, group::ImageDialogs, group::Shapes, group::SvgEditor, group::Files, group::Menus, group::Window, group::Clipboard, group::Dock, group::Scripts, group::Chat>;
namespace detail {
// Tells whether M is one of the alternatives of V. This general case answers false, which also
// covers a V that is no variant.
template <class M, class V>
struct in_variant : std::false_type {};
// Compares M with each alternative and joins the answers with ||; for an empty list the result is
// false. The match is exact, so const msg::Undo or msg::Undo& does not count as msg::Undo.
template <class M, class... Ts>
struct in_variant<M, std::variant<Ts...>> : std::bool_constant<(std::is_same_v<M, Ts> || ...)> {};

// Finds the position of M's group. The general template is declared but not defined, so using it
// with something other than a variant of groups stops the compilation.
template <class M, class Groups>
struct group_index;
template <class M, class... Gs>
struct group_index<M, std::variant<Gs...>> {
    static constexpr std::size_t find() {
        // One flag per group, in the order of MessageGroups. For msg::Undo the first four are
        // false and the fifth, group::History, is true, so the loop returns 4. The first hit wins:
        // a struct must be listed in one group, as a second listing would not be reached.
        constexpr bool hits[] = {in_variant<M, Gs>::value...};
        for (std::size_t i = 0; i < sizeof...(Gs); ++i)
            if (hits[i]) return i;
        // No group contains M. The result is the number of groups, one past the last valid index,
        // which AnyMessage turns into false. With 40 groups, int yields 40, and 40 < 40 fails.
        return sizeof...(Gs);
    }
    // Worked out at compile time, so finding the group costs nothing at run time. Calling find()
    // here works because, in a template, this initialiser is instantiated on use, when the class
    // is complete.
    static constexpr std::size_t value = find();
};
}  // namespace detail

// A message of any group.
template <class M>
concept AnyMessage = detail::group_index<M, MessageGroups>::value < std::variant_size_v<MessageGroups>;

// Holds one message struct behind two variant levels, group outside and struct inside. The
// declared constructor leaves the class without a default one, so a Message cannot be created
// without a content.
class Message {
public:
    // Converts implicitly, so a function taking a Message can be called with msg::Undo{}. The
    // outer alternative is chosen by index and the group variant is then built from the struct.
    // The constraint keeps other types out, Message itself included, so copying and moving use the
    // normal constructors.
    template <AnyMessage M>
    Message(M m)  // NOLINT(google-explicit-constructor): messages convert like the variant they wrap
        : groups_(std::in_place_index<detail::group_index<M, MessageGroups>::value>, std::move(m)) {}

    // Calls f with the message struct itself.
    template <class F>
    decltype(auto) visit(F&& f) {
        // The outer visit finds the group, the inner one hands f the struct by reference, so f may
        // change it. std::visit demands one return type, so f has to accept every message struct
        // and return the same type for each. decltype(auto) keeps a returned reference a
        // reference.
        return std::visit([&](auto& g) -> decltype(auto) { return std::visit(f, g); }, groups_);
    }
    template <class F>
    decltype(auto) visit(F&& f) const {
        // As above, but f receives a const reference; a callable that takes its argument by
        // non-const reference will not compile here.
        return std::visit([&](const auto& g) -> decltype(auto) { return std::visit(f, g); }, groups_);
    }

    // The message's fixed number, the key of the dispatch.
    std::uint32_t number() const;
    std::string_view name() const;
    // True for the messages that the shared do-nothing handler takes.
    bool changes_nothing() const;

    // Returns a pointer to the stored struct, or null if the Message holds something else. Asking
    // for a type that is in no group is a compile error and not a null result. The pointer refers
    // into this object and must not be used after the Message is destroyed or assigned to.
    template <AnyMessage M>
    M* get_if() {
        // Null when the message belongs to another group. With msg::Undo stored, a request for
        // msg::Copy stops here, while one for msg::Redo gets past this line, since both are in
        // group::History, and gives null at the inner lookup.
        auto* g = std::get_if<detail::group_index<M, MessageGroups>::value>(&groups_);
        return g ? std::get_if<M>(g) : nullptr;
    }
    // Chosen for a const Message; the struct can be read through the result but not changed.
    template <AnyMessage M>
    const M* get_if() const {
        auto* g = std::get_if<detail::group_index<M, MessageGroups>::value>(&groups_);
        return g ? std::get_if<M>(g) : nullptr;
    }
    template <AnyMessage M>
    bool holds() const {
        // Does the same two-level lookup as get_if, so a caller that also needs the payload should
        // call get_if once and test the pointer.
        return get_if<M>() != nullptr;
    }

    // The message as its handler group's variant.
    MessageGroups& groups() { return groups_; }
    // Read access for dispatch code that handles whole groups. The non-const version above also
    // lets a caller replace the content, which makes pointers from an earlier get_if unusable.
    const MessageGroups& groups() const { return groups_; }

private:
    // The only data member. Its outer index is the group's place in MessageGroups and is unrelated
    // to kVariant: msg::Undo has number 33 but group index 4. Reordering the groups changes the
    // index, not the number.
    MessageGroups groups_;
};

}  // namespace mesk::ordra_gui
