/*
 * Builds ten enabled layer effects with fixed values, for tests that write effects out and compare
 * what they read back. The effects are filled first, some by position and some field by field,
 * then copied into one list in the same order, so a test can rely on both the values and the
 * order.
 */
#pragma once
// One enabled entry of every effect kind, with values that survive a file round trip.

#include <vector>

#include "mesk/protocol/layer_effect.hpp"

namespace mesk::testing {

inline std::vector<protocol::LayerEffect> every_effect_kind() {
    using namespace protocol;
    std::vector<LayerEffect> out;
    // Values go in by position, so a field added or moved in one of these structs shifts what
    // follows, and two neighbouring floats can swap without a type error.
    effect::DropShadow ds{true, "multiply", {10, 20, 30, 255}, 0.75f, 120.0f, 5.0f, 2.0f, 7.0f, 10.0f, {}};
    effect::InnerShadow is{true, "screen", {200, 100, 50, 255}, 0.5f, 30.0f, 3.0f, 1.0f, 4.0f, 0.0f, {}};
    effect::OuterGlow og{true, "linear dodge", {255, 255, 0, 255}, 0.6f, 3.0f, 9.0f, 0.0f, {}};
    effect::InnerGlow ig{true, "overlay", {0, 255, 0, 255}, 0.4f, 2.0f, 6.0f, 0.0f, {}, 1};
    // Value-initialised first, so a field not set below still holds a definite value.
    effect::BevelEmboss be{};
    be.enabled = true;
    be.style = BevelStyle::Emboss;
    be.technique = BevelTechnique::ChiselHard;
    be.depth = 250.0f;
    be.direction = BevelDirection::Down;
    be.size = 6.0f;
    be.soften = 1.0f;
    be.angle = 60.0f;
    be.altitude = 40.0f;
    be.highlight_blend = "screen";
    be.highlight_color = {255, 255, 255, 255};
    be.highlight_opacity = 0.8f;
    be.shadow_blend = "multiply";
    be.shadow_color = {0, 0, 0, 255};
    be.shadow_opacity = 0.6f;
    effect::Satin sa{true, "multiply", {40, 0, 80, 255}, 0.5f, 19.0f, 11.0f, 14.0f, true, {}};
    effect::ColorOverlay co{true, "color", {255, 0, 128, 255}, 0.25f};
    effect::GradientOverlay go{};
    go.enabled = true;
    go.blend_mode = "normal";
    go.opacity = 0.9f;
    go.angle = 45.0f;
    go.scale = 80.0f;
    go.gradient.gradient_type = 1;
    go.gradient.color_stops = {{0, {0, 0, 0, 255}}, {4096, {255, 128, 0, 255}}};
    // The far stop is partly transparent, 51 of 255 or one fifth, so a lost transparency ramp
    // shows up.
    go.gradient.transparency_stops = {{0, 255}, {4096, 51}};
    effect::PatternOverlay po{true, "normal", 0.5f, 100.0f, "pattern-id-1"};
    effect::Stroke st{true, StrokePosition::Outside, StrokeFillType::Color, "normal", 1.0f, 3.0f, {255, 0, 0, 255}};
    out.emplace_back(ds);
    out.emplace_back(is);
    out.emplace_back(og);
    out.emplace_back(ig);
    out.emplace_back(be);
    out.emplace_back(sa);
    out.emplace_back(co);
    out.emplace_back(go);
    out.emplace_back(po);
    out.emplace_back(st);
    return out;
}

}  // namespace mesk::testing
