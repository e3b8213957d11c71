#pragma once
// The edit commands on the mask being edited: Fill, Clear, Cut's clearing
// and Invert change the mask's greys instead of the layer's pixels, each as
// one history entry; the layer's pixels stay as they are.

#include <mesk/support/pixel_bytes.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace mesk::engine_api {
class Engine;
}

namespace mesk::ordra_gui {
struct DocumentTab;
}

namespace mesk::ordra_gui::raster {

// The active layer's mask is the one being edited (chosen in the Layers
// panel): the edit commands, the Move tool and Free Transform work on its
// greys.
bool mask_is_edited(const DocumentTab& tab);

// The selected part of the active layer's mask (all of it without a
// selection) takes the grey of `rgba` (its luma times its alpha); a partly
// selected pixel moves toward it by the selection's strength. True when an
// entry was recorded.
bool fill_mask(engine_api::Engine& engine, const std::uint8_t (&rgba)[4],
               std::optional<std::span<const std::uint8_t>> selection, const std::string& label);

// The selected part of the mask (all of it without a selection) goes back
// to the value the mask has beyond its edges, as the hole the Move tool
// leaves. True when an entry was recorded.
bool clear_mask(engine_api::Engine& engine, std::optional<std::span<const std::uint8_t>> selection,
                const std::string& label);

// The selected part of the mask (all of it without a selection) turns to
// its negative: what it showed it hides and the other way round. True when
// an entry was recorded.
bool invert_mask(engine_api::Engine& engine, std::optional<std::span<const std::uint8_t>> selection,
                 const std::string& label);

}  // namespace mesk::ordra_gui::raster
