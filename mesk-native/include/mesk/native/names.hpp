/*
 * Supplies the compile-time tables that tie names in the header text to numbers in memory. The
 * record tables in header.cpp pass the layer type, colour mode and bit depth lists to UnitEnum as
 * template arguments, so they have to stay constant expressions. Files hold the names, so
 * reordering a list changes the number that an already saved name gives.
 */
#pragma once
// The names the native header uses for enumerations and tagged records, in
// value order: a value's number is its position in its list. Names are
// matched exactly, case included.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace mesk::native {

inline constexpr std::array<std::string_view, 5> kLayerTypeNames = {"Raster", "Vector", "Text", "Mask", "Group"};
inline constexpr std::array<std::string_view, 5> kColorModeNames = {"Rgb", "Grayscale", "Indexed", "Bitmap", "Cmyk"};
// The number is a position, not a bit count: "Sixteen" is stored in bits_per_channel as 1.
inline constexpr std::array<std::string_view, 3> kBitsPerChannelNames = {"Eight", "Sixteen", "ThirtyTwo"};
// Shorter than kLayerTypeNames: "Mask" and "Group" have no content kind of their own name here.
inline constexpr std::array<std::string_view, 3> kLayerDataNames = {"Raster", "Vector", "Text"};
inline constexpr std::array<std::string_view, 4> kAdjustmentNames = {"Curves", "GradientMap", "HueSaturation",
                                                                     "BrightnessContrast"};
inline constexpr std::array<std::string_view, 10> kEffectKindNames = {
    "DropShadow", "InnerShadow",  "OuterGlow",       "InnerGlow",      "BevelEmboss",
    "Satin",      "ColorOverlay", "GradientOverlay", "PatternOverlay", "Stroke"};
// "Arrow" is 3 here but 2 in kLineCapNames, so a position means something only within its own
// list. A size raised without a new name would leave an empty last entry.
inline constexpr std::array<std::string_view, 17> kShapeKindNames = {
    "Line",  "Rect",  "Circle", "Arrow",    "Star", "Polygon", "Rhombus", "Cylinder", "Heart",
    "Bubble", "Gear", "Cross",  "Crescent", "Bolt", "Arrow4",  "SvgShape", "FreePath"};
inline constexpr std::array<std::string_view, 4> kLineCapNames = {"Round", "Square", "Arrow", "Flat"};
inline constexpr std::array<std::string_view, 4> kTextAlignmentNames = {"Left", "Center", "Right", "Justify"};
inline constexpr std::array<std::string_view, 2> kTextOrientationNames = {"Horizontal", "Vertical"};
inline constexpr std::array<std::string_view, 3> kTextEffectNames = {"Rotation", "Warp", "Extrude3D"};
inline constexpr std::array<std::string_view, 5> kBevelStyleNames = {"InnerBevel", "OuterBevel", "Emboss",
                                                                     "PillowEmboss", "StrokeEmboss"};
inline constexpr std::array<std::string_view, 3> kBevelTechniqueNames = {"Smooth", "ChiselHard", "ChiselSoft"};
inline constexpr std::array<std::string_view, 2> kBevelDirectionNames = {"Up", "Down"};
inline constexpr std::array<std::string_view, 3> kStrokePositionNames = {"Inside", "Center", "Outside"};
inline constexpr std::array<std::string_view, 3> kStrokeFillTypeNames = {"Color", "Gradient", "Pattern"};

}  // namespace mesk::native
