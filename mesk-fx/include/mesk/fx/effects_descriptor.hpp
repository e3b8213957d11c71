#pragma once
// A layer's effects as the "lfx2" descriptor, and its comp settings as the
// "shmd" metadata block.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mesk/blend/blend_mode.hpp"
#include "mesk/fx/bytes.hpp"
#include "mesk/protocol/fx_effect.hpp"
#include "mesk/protocol/layer.hpp"
#include "mesk/protocol/pattern.hpp"

namespace mesk::fx {

// The two spellings of effect blend modes: PSD's, and the one KRA readers
// know (Divide is their own compositing id).
enum class BlendIds : std::uint8_t { Psd, Kra };

// The value of the descriptor blend-mode enumeration ("BlnM") for a mode.
std::string_view descriptor_blend_value(blend::BlendMode mode);

// The effects that are written, in the order they draw: every stored entry
// except the placeholder drop shadows that only mark a layer as styled, then
// the layer's styles.
std::vector<protocol::FxEffect> exportable_effects(const protocol::Layer& layer);

Bytes build_lfx2_content(const protocol::Layer& layer);
Bytes build_shmd_content(const protocol::Layer& layer);
// Pattern overlays that name a pattern the document lacks draw mid grey; a
// file names a mid-grey pattern it carries in their place, never one it lacks.
bool names_missing_pattern(const protocol::Layer& layer, std::span<const protocol::Pattern> patterns);
// Points the layer's overlays that name a missing pattern at the grey one.
void name_grey_pattern(protocol::Layer& layer, std::span<const protocol::Pattern> patterns);
// The patterns a file carries: the document's, once per id, and the grey one
// when some overlay names it.
std::vector<protocol::Pattern> carried_patterns(std::span<const protocol::Pattern> patterns, bool grey);

// One entry of a style library: the style's id and name, and the layer
// whose effects it holds.
struct LibraryStyle {
    std::string id;
    std::string name;
    const protocol::Layer* layer = nullptr;
};
// A style library ("8BSL", the form KRA archives keep their layer styles
// in): the patterns its overlays name, then per style its identity and its
// effects, blend modes with KRA's ids.
Bytes build_style_library(std::span<const LibraryStyle> styles, std::span<const protocol::Pattern> patterns);

// One effect item: its key, "Objc" and a descriptor of the same class, its
// blend modes named as PSD files or as KRA style libraries name them.
void write_effects_descriptor(Bytes& out, const protocol::FxEffect& effect, BlendIds ids = BlendIds::Psd);

}  // namespace mesk::fx
