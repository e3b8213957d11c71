#pragma once
// The document's layers: one flat list in postorder, index 0 the bottom of
// the stack. History commands work on it.

#include "mesk/history/command.hpp"
#include "mesk/history/history.hpp"
#include "mesk/protocol/layer.hpp"

#include <cstdint>
#include <vector>

namespace mesk::document {

using protocol::Layer;
using LayerList = std::vector<Layer>;
// Pixel, mask and snapshot buffers, kept in the same storage as a layer's.
using Bytes = PixelBytes;

using HistoryCommand = history::Command<LayerList>;
using History = history::History<LayerList>;

}  // namespace mesk::document
