#pragma once
// The one entry to every filter: a filter is named by its id and takes its
// parameters as a JSON value; an optional selection limits it to the selected
// pixels. Ids are matched byte for byte.

#include "mesk/filter/image.hpp"
#include "mesk/protocol/layer_fwd.hpp"

#include <nlohmann/json_fwd.hpp>

#include <expected>
#include <string>
#include <string_view>

namespace mesk::filter {

// Runs filter `id` on the layer's pixels. Pixels whose mask byte is 0 are put
// back as they were and partly selected ones mixed by the mask
// (blend_by_selection). Returns whether any byte changed and sets the layer's
// `dirty` flag when one did, or returns "malformed filter mask: expected {}
// bytes, got {}", "Unknown filter: {}" or the filter's own error text.
std::expected<bool, std::string> apply_filter(protocol::Layer& layer, std::string_view id,
                                              const nlohmann::json& params, Mask mask);

// apply_filter without a mask; an error becomes a warning under the target
// "mesk_filter" and leaves the pixels as they were. Marks the layer dirty
// whatever the outcome.
void apply_filter_or_log(protocol::Layer& layer, std::string_view id, const nlohmann::json& params);

// The same two on a bare buffer, with the flag to set given by the caller.
std::expected<bool, std::string> apply_filter(Image image, bool& dirty, std::string_view id,
                                              const nlohmann::json& params, Mask mask);

void apply_filter_or_log(Image image, bool& dirty, std::string_view id, const nlohmann::json& params);

}  // namespace mesk::filter
