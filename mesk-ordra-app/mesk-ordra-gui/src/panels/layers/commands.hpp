#pragma once
// What the layer, mask and rename handlers share (they alone include it).

#include "messages/types.hpp"

#include <mesk/ui/fwd.hpp>

#include <cstdint>
#include <string_view>

namespace mesk::protocol {
class Layer;
}
namespace mesk::engine_api {
class Engine;
}
namespace mesk::ordra_gui {

class App;
struct DocumentTab;

namespace panels::layers {

// "Pixels" or "Mask", as the log records name a target.
std::string_view target_name(LayerEditTarget target);
// The first layer record with the id, or none.
const protocol::Layer* find_layer(const engine_api::Engine& engine, std::uint64_t id);
bool layer_has_mask(const engine_api::Engine& engine, std::uint64_t id);
// The id of the document's active layer; 0 when its index is out of range.
std::uint64_t active_layer_id(const engine_api::Engine& engine);
// The cached layer rows from the document, nothing else.
void refresh_rows(DocumentTab& tab);
// Recomposite and refresh the panels once the message is handled, and
// render once more.
ui::Task refresh_tail(App& app);

}  // namespace panels::layers
}  // namespace mesk::ordra_gui
