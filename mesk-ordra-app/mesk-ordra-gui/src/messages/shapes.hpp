/*
 * Carries vector-shape input to one handler: pointer presses and drags, edits of a single
 * property, and commands that take no data. The property messages name no shape, so their target
 * has to come from state kept between messages. Renaming, selecting and choosing boolean operands
 * do carry a shape number.
 */
#pragma once
// Messages of one handler group: vector-shape selection, properties, arrangement and creation (handled in shapes/update.cpp).

#include "messages/common.hpp"
#include <mesk/protocol/vector_shape.hpp>

namespace mesk::ordra_gui {

namespace msg {

// Closes the drag whose ShapeDragStart and ShapeDragUpdate belong to group::Transform. The two
// handlers have to agree on the drag's state, so a change to how it begins must be matched here.
struct ShapeDragEnd { MESK_MESSAGE(291, ShapeDragEnd); };
struct VectorSelectPress {
    MESK_MESSAGE(292, VectorSelectPress);
    float x = 0;
    float y = 0;
};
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
struct RenameShape {
    MESK_MESSAGE(299, RenameShape);
    // Has no empty state: a sender that leaves it unset addresses shape 0.
    std::size_t shape = 0;
    std::string name;
};
struct SelectShape {
    MESK_MESSAGE(300, SelectShape);
    // An empty optional is distinct from a held 0. Test has_value() first, as value_or(0) would
    // merge the two cases.
    std::optional<std::size_t> shape;
};
struct ApplyShapeEdit { MESK_MESSAGE(301, ApplyShapeEdit); };
struct CancelShapeEdit { MESK_MESSAGE(302, CancelShapeEdit); };
struct FlipShapeHorizontal { MESK_MESSAGE(303, FlipShapeHorizontal); };
struct FlipShapeVertical { MESK_MESSAGE(304, FlipShapeVertical); };
// The four coordinates arrive one at a time, so the handler meets states in between: with x1 = 10
// and x2 = 20, setting x1 to 30 leaves x1 above x2 until SetShapeX2 follows.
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
    // Red is in the lowest byte: pack_rgba(255, 0, 0, 255) gives 0xFF0000FF. The default 0 is
    // black with alpha 0, so an unset colour is fully transparent.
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
// Carries only the operation, so both operands must have been chosen earlier through
// SetBooleanOperandA and SetBooleanOperandB, and either of those can be empty.
struct PathBoolean {
    MESK_MESSAGE(317, PathBoolean);
    std::uint8_t operation = 0;
};
struct SetShapeCapStart {
    MESK_MESSAGE(318, SetShapeCapStart);
    // The braces value-initialise the cap, so a message built without one still holds a defined
    // value.
    protocol::LineCap cap{};
};
struct SetShapeCapEnd {
    MESK_MESSAGE(319, SetShapeCapEnd);
    protocol::LineCap cap{};
};

}  // namespace msg

namespace group {
using Shapes = std::variant<msg::ShapeDragEnd, msg::VectorSelectPress, msg::ShapeHandleDragStart, msg::VectorSelectDrag, msg::VectorSelectRelease, msg::DeleteSelectedShape, msg::MoveShapeUp, msg::MoveShapeDown, msg::RenameShape, msg::SelectShape, msg::ApplyShapeEdit, msg::CancelShapeEdit, msg::FlipShapeHorizontal, msg::FlipShapeVertical, msg::SetShapeX1, msg::SetShapeY1, msg::SetShapeX2, msg::SetShapeY2, msg::SetShapeRotation, msg::SetShapeFill, msg::SetShapeFillColor, msg::SetShapeStrokeColor, msg::SetShapeOpacity, msg::SetShapeHardness, msg::SetBooleanOperandA, msg::SetBooleanOperandB, msg::PathBoolean, msg::SetShapeCapStart, msg::SetShapeCapEnd>;
}  // namespace group

namespace handlers {
ui::Task handle(App& app, group::Shapes& m);
}  // namespace handlers

}  // namespace mesk::ordra_gui
