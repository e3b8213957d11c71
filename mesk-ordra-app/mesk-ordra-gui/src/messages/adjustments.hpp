/*
 * Defines the requests that drive adjustment layers: choosing and adding one, editing its values,
 * curve or gradient, then applying, cancelling or removing. Widgets send a bare struct, the
 * Adjustments variant gathers the group's structs, and handle() receives that variant together
 * with the App. A new message needs an unused number, an entry in the variant and a case in the
 * handler.
 */
#pragma once
// Messages of one handler group: adjustment layers (handled in dialogs/adjustment_layer/update.cpp).

#include "messages/common.hpp"

namespace mesk::ordra_gui {

namespace msg {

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
// Carries only the new value, like the other Set messages here; the layer being edited has to come
// from the App's state.
struct SetAdjustmentHue {
    MESK_MESSAGE(64, SetAdjustmentHue);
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
// Only y travels with the point's index, so this message cannot ask for a change of x.
// AddCurvePoint gives both coordinates.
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
struct SelectGradientStop {
    MESK_MESSAGE(73, SelectGradientStop);
    std::size_t stop = 0;
};
// No stop index is sent, so the handler has to know the current stop already; SelectGradientStop
// is the message that names one.
struct SetGradientStopPosition {
    MESK_MESSAGE(74, SetGradientStopPosition);
    float value = 0;
};
// Changes one channel per message, so a whole new colour takes several.
struct SetGradientStopColor {
    MESK_MESSAGE(75, SetGradientStopColor);
    std::size_t channel = 0;
    float value = 0;
};
struct AddGradientStop { MESK_MESSAGE(76, AddGradientStop); };
struct RemoveGradientStop { MESK_MESSAGE(77, RemoveGradientStop); };
struct ApplyAdjustmentEdit { MESK_MESSAGE(78, ApplyAdjustmentEdit); };
struct CancelAdjustmentEdit { MESK_MESSAGE(79, CancelAdjustmentEdit); };
// Names its layer itself, whereas ApplyAdjustmentEdit and CancelAdjustmentEdit carry none.
struct RemoveLayerAdjustment {
    MESK_MESSAGE(80, RemoveLayerAdjustment);
    std::uint64_t layer_id = 0;
};

}  // namespace msg

namespace group {
using Adjustments = std::variant<msg::OpenAdjustmentPicker, msg::AddAdjustmentLayer, msg::LayerAdjustmentEdit, msg::SetAdjustmentHue, msg::SetAdjustmentSaturation, msg::SetAdjustmentLightness, msg::SetAdjustmentBrightness, msg::SetAdjustmentContrast, msg::SelectCurveChannel, msg::MoveCurvePoint, msg::AddCurvePoint, msg::CommitCurve, msg::SelectGradientStop, msg::SetGradientStopPosition, msg::SetGradientStopColor, msg::AddGradientStop, msg::RemoveGradientStop, msg::ApplyAdjustmentEdit, msg::CancelAdjustmentEdit, msg::RemoveLayerAdjustment>;
}  // namespace group

namespace handlers {
ui::Task handle(App& app, group::Adjustments& m);
}  // namespace handlers

}  // namespace mesk::ordra_gui
