#pragma once
// Strokes finished on background threads, waiting to become history entries.
// Each stroke gets a sequence number when it ends; records are recorded in
// that order, and the stroked layer is found again by its id.

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "mesk/document/commands.hpp"
#include "mesk/document/rect.hpp"
#include "mesk/protocol/vector_shape.hpp"

namespace mesk::engine_api {

struct FinishedStroke {
    document::Bytes before;  // region rows, or the whole buffer in whole mode
    document::Bytes after;   // region rows; empty in whole mode
    std::string label;
    std::optional<std::vector<protocol::VectorShape>> shapes_before;
    std::optional<document::Bytes> reuse_pixels_before;
    std::optional<document::Bytes> reuse_mask_before;
    std::optional<document::Bytes> reuse_wetness_before;
    std::optional<document::Bytes> reuse_heightmap_before;
    std::optional<document::MapPair> wetness_change;
    std::optional<document::MapPair> heightmap_change;
    std::uint64_t layer_id = 0;
    std::size_t layer_index = 0;  // where the layer was when the stroke ended
    document::ImpastoState impasto_before;
    document::ImpastoState impasto_after;
    bool region = false;
    document::Rect bounds;  // ends exclusive
    bool mask = false;
};

struct FinishedStrokeQueue {
    std::mutex mutex;
    std::condition_variable finished;  // signalled whenever a finisher is done
    // By sequence number; an empty entry is a stroke that changed nothing.
    std::map<std::uint64_t, std::optional<FinishedStroke>> ready;
    std::uint64_t next_sequence = 0;  // handed out on the main thread
    std::uint64_t next_to_record = 0;
    std::size_t in_flight = 0;
    // The running mask stroke's mask as it was before the stroke made it
    // canvas-sized (its bounds and default with it); main thread only.
    std::optional<document::MaskState> mask_reshaped_from;
};

}  // namespace mesk::engine_api
