#pragma once
// The ten layer-effect kinds as the Layer Styles panel, the Layer Style
// dialog and their messages number them, the matching of kind names against
// style entries, each kind's starting values, and the option lists of the
// effect editor.

#include <mesk/blend/blend_modes.hpp>
#include <mesk/protocol/layer_style.hpp>

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace mesk::ordra_gui::layer_styles {

struct EffectKind {
    std::string_view name;   // the style variant's name, also the text matched
    std::string_view label;  // shown to the user
    std::array<float, 3> accent;
};

inline constexpr std::size_t kEffectKindCount = 10;

// The kinds by name; each one's number is its place in EFFECT_KINDS and the
// kind the messages carry.
enum class Effect : std::size_t {
    DropShadow, InnerShadow, OuterGlow, InnerGlow, BevelEmboss, Satin, ColorOverlay, GradientOverlay, PatternOverlay,
    Stroke,
};

inline constexpr std::array<EffectKind, kEffectKindCount> EFFECT_KINDS{{
    {"DropShadow", "Drop Shadow", {0.86f, 0.39f, 0.39f}},
    {"InnerShadow", "Inner Shadow", {0.71f, 0.47f, 0.47f}},
    {"OuterGlow", "Outer Glow", {0.86f, 0.86f, 0.39f}},
    {"InnerGlow", "Inner Glow", {0.71f, 0.71f, 0.39f}},
    {"BevelEmboss", "Bevel & Emboss", {0.39f, 0.71f, 0.86f}},
    {"Satin", "Satin", {0.71f, 0.55f, 0.86f}},
    {"ColorOverlay", "Color Overlay", {0.5f, 0.5f, 0.5f}},
    {"GradientOverlay", "Gradient Overlay", {0.5f, 0.5f, 0.5f}},
    {"PatternOverlay", "Pattern Overlay", {0.5f, 0.5f, 0.5f}},
    {"Stroke", "Stroke", {0.5f, 0.5f, 0.5f}},
}};

// True only when `name` is one of the ten kind names, exactly, and the entry is of that kind.
bool effect_name_matches(std::string_view name, const protocol::LayerStyle& entry);

// A cursor over a style list: each call returns the next entry of the named
// kind and moves past it; at the end (or for an unknown name) it returns
// nothing and stays at the end.
class EffectCursor {
public:
    explicit EffectCursor(std::span<const protocol::LayerStyle> list) : list_(list) {}
    std::size_t position() const { return pos_; }

private:
    friend const protocol::LayerStyle* find_next_effect_named(EffectCursor& cursor, std::string_view name);
    std::span<const protocol::LayerStyle> list_;
    std::size_t pos_ = 0;
};

const protocol::LayerStyle* find_next_effect_named(EffectCursor& cursor, std::string_view name);

// The first entry of kind `kind` (0..9), or none.
const protocol::LayerStyle* first_entry_of(std::span<const protocol::LayerStyle> list, std::size_t kind);
// Whether the first entry of the kind is enabled; no entry reads as off.
bool kind_enabled(std::span<const protocol::LayerStyle> list, std::size_t kind);

// The entry a kind is switched on with when the layer has none (enabled).
protocol::LayerStyle default_entry(std::size_t kind);

// Option lists of the effect editor.
inline constexpr const auto& BLEND_MODE_NAMES = blend::kEffectBlendModeLabels;

struct LabelledOption {
    std::string_view label;
    std::string_view stored;
};
inline constexpr std::array<LabelledOption, 5> BEVEL_STYLE_LABELS{{{"Inner Bevel", "InnerBevel"},
                                                                   {"Outer Bevel", "OuterBevel"},
                                                                   {"Emboss", "Emboss"},
                                                                   {"Pillow Emboss", "PillowEmboss"},
                                                                   {"Stroke Emboss", "StrokeEmboss"}}};
inline constexpr std::array<LabelledOption, 3> BEVEL_TECHNIQUE_LABELS{
    {{"Smooth", "Smooth"}, {"Chisel Hard", "ChiselHard"}, {"Chisel Soft", "ChiselSoft"}}};
inline constexpr std::array<std::string_view, 2> BEVEL_DIRECTIONS{"Up", "Down"};
inline constexpr std::array<std::string_view, 15> CONTOUR_NAMES{
    "Linear", "Cone",   "Cone-Inverted", "Gaussian", "Half Round",    "Round", "Ring",     "Ring-Double",
    "Sawtooth", "Square", "Valley",      "Shallow-Slope", "Wave", "Cove", "Washboard"};

// Stored bevel texts to their labels (unknown texts: the first label) and back
// (unknown labels: the first stored text).
std::string_view bevel_style_label(std::string_view stored);
std::string_view bevel_technique_label(std::string_view stored);
std::string_view bevel_style_stored(std::string_view label);
std::string_view bevel_technique_stored(std::string_view label);

}  // namespace mesk::ordra_gui::layer_styles
