/*
 * Carries changes to the settings of the painting, retouching, selection, fill, spray and gradient
 * tools to one handler. Nearly every message holds one new value under a type of its own, and
 * since many payloads look alike, that type is what tells the handler which setting to change.
 * Values arrive singly, so settings that belong together can be out of step between two messages.
 * A new message needs its struct, an unused number and an entry in group::ToolSettings, because
 * the variant cannot hold a type it does not list.
 */
#pragma once
// Messages of one handler group: tool settings (handled in panels/tool_settings/update.cpp).

#include "messages/common.hpp"

namespace mesk::ordra_gui {

namespace msg {

struct SetBrushOpacity {
    MESK_MESSAGE(118, SetBrushOpacity);
    // The type sets no range, so negative, very large and NaN values all fit. NaN makes both value
    // < low and value > high false, so a range check written that way lets it through.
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
    // Holds 0 to 255. An unchecked conversion wraps instead of stopping at the end: 300 becomes
    // 300 - 256 = 44, so a sender must limit the number before narrowing it.
    std::uint8_t value = 0;
};
// The switch and its amount are separate messages, so an amount can arrive while the switch is
// off. The colour variant and cyclic colour settings are split in the same way.
struct SetBrushVelocityPressure {
    MESK_MESSAGE(123, SetBrushVelocityPressure);
    bool value = false;
};
struct SetBrushVelocityAmount {
    MESK_MESSAGE(124, SetBrushVelocityAmount);
    float value = 0;
};
struct SetBrushColorVariant {
    MESK_MESSAGE(125, SetBrushColorVariant);
    bool value = false;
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
    bool value = false;
};
struct SetBrushCyclicSpeed {
    MESK_MESSAGE(131, SetBrushCyclicSpeed);
    float value = 0;
};
// The numbers jump from 131 to 135 here, so a number cannot be turned into a variant index by
// subtraction: 135 - 118 is 17, but this type is at index 14 in group::ToolSettings.
struct SetBrushJitter {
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
    bool value = false;
};
struct SetBrushRotationRandom {
    MESK_MESSAGE(139, SetBrushRotationRandom);
    float value = 0;
};
struct SetBrushTimeEnabled {
    MESK_MESSAGE(140, SetBrushTimeEnabled);
    bool value = false;
};
// Start and end values are sent apart for size, opacity and angle. After the first of a pair, the
// handler holds a new start beside the old end, so a rule that links the two must accept that
// moment.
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
// A command among settings: it carries neither a value nor a layer id, so the layer has to come
// from the application's state.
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
    // A float, while the tolerances of SetTolerance, SetFloodFillTolerance and
    // SetMagicWandTolerance are bytes; do not pass a number from one kind to the other without
    // checking its scale.
    float value = 0;
};
struct SetRecolorSampleSize {
    MESK_MESSAGE(164, SetRecolorSampleSize);
    // Unsigned, so a negative number converted to it turns huge: -1 becomes 4294967295. Check the
    // sign before converting.
    std::uint32_t value = 0;
};
struct SetRecolorPreserveAlpha {
    MESK_MESSAGE(165, SetRecolorPreserveAlpha);
    bool value = false;
};
struct SetRecolorSingleSample {
    MESK_MESSAGE(166, SetRecolorSingleSample);
    bool value = false;
};
struct SetRecolorCompletePartial {
    MESK_MESSAGE(167, SetRecolorCompletePartial);
    bool value = false;
};
struct SetRecolorMode {
    MESK_MESSAGE(168, SetRecolorMode);
    // A plain number rather than an enum, so the compiler accepts values that match no mode.
    std::uint32_t value = 0;
};
struct SetRecolorContiguous {
    MESK_MESSAGE(169, SetRecolorContiguous);
    bool value = false;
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
// Does not say which tool to reset, so the handler has to take that from the application's state.
struct ResetToolSettings { MESK_MESSAGE(180, ResetToolSettings); };
// This message and the two after it have the same payload and differ only in type. Sending the
// wrong one compiles and changes another tolerance.
struct SetTolerance {
    MESK_MESSAGE(196, SetTolerance);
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
    bool value = false;
};
struct SetSelectionAntiAlias {
    MESK_MESSAGE(200, SetSelectionAntiAlias);
    bool value = false;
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
    // A whole number, unlike the float in SetBrushDensity: converting 2.7 drops the fraction and
    // gives 2.
    std::uint32_t value = 0;
};
// Its number lies outside the run around it, and group::ToolSettings lists it after
// SetGradientType, the reverse of the order here. Select alternatives by type, not by number or
// position.
struct SetGradientOpacity {
    MESK_MESSAGE(431, SetGradientOpacity);
    float value = 0;
};
struct SetGradientType {
    MESK_MESSAGE(204, SetGradientType);
    std::uint32_t value = 0;
};

}  // namespace msg

namespace group {
using ToolSettings = std::variant<msg::SetBrushOpacity, msg::SetBrushHardness, msg::SetBrushFlow, msg::SetBrushSpacing, msg::SetBrushStabilizerSamples, msg::SetBrushVelocityPressure, msg::SetBrushVelocityAmount, msg::SetBrushColorVariant, msg::SetBrushVariantAmount, msg::SetBrushAngle, msg::SetBrushSizeVariance, msg::SetBrushAngleVariance, msg::SetBrushCyclicColor, msg::SetBrushCyclicSpeed, msg::SetBrushJitter, msg::SetBrushScatter, msg::SetBrushDensity, msg::SetBrushDrawingAngle, msg::SetBrushRotationRandom, msg::SetBrushTimeEnabled, msg::SetBrushTimeSizeStart, msg::SetBrushTimeSizeEnd, msg::SetBrushTimeOpacityStart, msg::SetBrushTimeOpacityEnd, msg::SetBrushTimeAngleStart, msg::SetBrushTimeAngleEnd, msg::SetBrushSmudgeRate, msg::SetBrushColorRate, msg::SetBrushPaintThickness, msg::SetBrushImpastoDepth, msg::SetBrushImpastoAngle, msg::SetBrushImpastoAltitude, msg::SetBrushWetnessDeposit, msg::SetBrushPickupRate, msg::SetBrushPigmentMix, msg::SetBrushStreakPreservation, msg::SetBrushDryingHalfLife, msg::DryPaintLayer, msg::SetRecolorSize, msg::SetRecolorOpacity, msg::SetRecolorHardness, msg::SetRecolorTolerance, msg::SetRecolorSampleSize, msg::SetRecolorPreserveAlpha, msg::SetRecolorSingleSample, msg::SetRecolorCompletePartial, msg::SetRecolorMode, msg::SetRecolorContiguous, msg::ClearRecolorSource, msg::SetRedEyeSize, msg::SetRedEyeOpacity, msg::SetRedEyeTolerance, msg::SetSpotSize, msg::SetSpotOpacity, msg::ResetToolSettings, msg::SetTolerance, msg::SetFloodFillTolerance, msg::SetMagicWandTolerance, msg::SetSelectionContiguous, msg::SetSelectionAntiAlias, msg::SetSelectFeather, msg::SetSprayParticleSize, msg::SetSprayDensity, msg::SetGradientType, msg::SetGradientOpacity>;
}  // namespace group

namespace handlers {
// Overloads of handle are told apart by their variant type alone. Two groups with the same
// alternatives in the same order would be one type, and their declarations would name the same
// function.
ui::Task handle(App& app, group::ToolSettings& m);
}  // namespace handlers

}  // namespace mesk::ordra_gui
