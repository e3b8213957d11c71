#pragma once
// Several vector layers added at once, as an import brings them.

#include "mesk/protocol/layer.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace mesk::engine_api {

class Engine;

// Adds the drawn vector layers on top of the document, bottom first, each
// with its name, size, opacity, shapes and pixels, as one history entry
// labelled `label`; `source` (the file they were read from) is kept for each.
// The last becomes the active layer. The new ids, none when no id is left.
std::vector<std::uint64_t> add_vector_layers(Engine& engine, std::vector<protocol::Layer> layers,
                                             const std::vector<std::uint8_t>& source, std::string label);

}  // namespace mesk::engine_api
