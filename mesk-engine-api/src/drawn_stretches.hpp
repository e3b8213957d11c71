#pragma once
// Huge pages for the drawn parts of a composite about to be written.

#include <cstdint>
#include <optional>
#include <span>

#include "mesk/protocol/layer.hpp"
#include "mesk/tile/tiled_layer.hpp"

namespace mesk::engine_api {

// Before a composite of `layers` is written over the whole of `out` (a
// canvas-sized buffer that reads as zeros where it was never written): the
// 2 MiB stretches of it whose every tile some visible layer draws on are
// asked to come as huge pages, as a buffer written whole would be. Zeros are
// made as small pages so that an empty canvas costs nothing, but a drawn
// canvas would then fault in 4 KiB at a time. Only a hint.
void advise_drawn_stretches(std::span<std::uint8_t> out, std::uint32_t width, std::uint32_t height,
                            std::span<const protocol::Layer> layers,
                            std::span<const std::optional<tile::TiledLayer>> tiles);

}  // namespace mesk::engine_api
