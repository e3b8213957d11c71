#pragma once
// Entry points of subsystems that sit above the engine core: the text
// renderer, the vector rasteriser and the stroke finisher install themselves
// here at start-up. While one is not installed the engine leaves that content
// as it is.

#include <expected>
#include <string>

#include "mesk/protocol/layer_fwd.hpp"

namespace mesk::text {
class FontCache;
}

namespace mesk::engine_api {

class Engine;

struct EngineHooks {
    // Renders a Text layer again from its content (pixels, size and placement).
    std::expected<void, std::string> (*rerender_text_layer)(text::FontCache* fonts, protocol::Layer& layer) = nullptr;
    // Draws a Vector layer's shapes into its pixels, which the caller has cleared.
    void (*rasterize_vector_shapes)(protocol::Layer& layer) = nullptr;
    // Records the strokes that finished in the background as history entries.
    void (*apply_finished_strokes)(Engine& engine) = nullptr;
};

// The process-wide hooks; set on the main thread before engines are used.
EngineHooks& engine_hooks();

}  // namespace mesk::engine_api
