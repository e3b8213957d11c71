#pragma once
// A layer's effects as the "lfx2" descriptor, and its comp settings as the
// "shmd" metadata block.

#include <vector>

#include "mesk/protocol/fx_effect.hpp"
#include "mesk/protocol/layer.hpp"
#include "mesk/psd_saver/bytes.hpp"

namespace mesk::psd_saver {

// The effects that are written: every entry except the placeholder drop
// shadows that only mark a layer as styled.
std::vector<protocol::FxEffect> exportable_effects(const protocol::Layer& layer);

Bytes build_lfx2_content(const protocol::Layer& layer);
Bytes build_shmd_content(const protocol::Layer& layer);
// One effect item: its key, "Objc" and a descriptor of the same class.
void write_effects_descriptor(Bytes& out, const protocol::FxEffect& effect);

}  // namespace mesk::psd_saver
