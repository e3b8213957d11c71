#pragma once
// Layer ids: one process-wide u64 counter shared by every open document. It
// starts at 1 and only ever moves up; it never wraps.

#include <cstdint>
#include <optional>
#include <span>

#include "mesk/protocol/layer_fwd.hpp"

namespace mesk::protocol {

// The largest u64 is never handed out: it marks the counter as used up.
inline constexpr std::uint64_t kLayerIdExhausted = UINT64_MAX;

// A fresh id for a layer about to join a document holding `layers`: the counter
// is first raised above the largest id among them, so a new id never collides
// with ids loaded from a file. Nothing when no id is left (a document already
// holds an id at the top of the range); the caller must then refuse the layer.
std::optional<std::uint64_t> allocate_layer_id(std::span<const Layer> layers);

// The same, given the largest id of the document (or nothing for no layers).
std::optional<std::uint64_t> allocate_layer_id_above(std::optional<std::uint64_t> largest_id);

// The value the next allocation would start from (for logs and tests).
std::uint64_t peek_layer_id_counter();

// Sets the counter. Tests use it to start from a known value; nothing else should.
void reset_layer_id_counter_for_tests(std::uint64_t value);

}  // namespace mesk::protocol
