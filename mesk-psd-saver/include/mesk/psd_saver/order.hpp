#pragma once
// The PSD record sequence of a document's layers: bottom to top, each group
// bracketed by a closing divider record before its contents and its own
// record after them.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "mesk/protocol/layer.hpp"

namespace mesk::psd_saver {

inline constexpr std::size_t kMaxPsdRecords = 32767;

// Drops the document's own section dividers, checks ids and parents, and
// orders the layers; error texts name the offending layer or id.
std::expected<std::vector<protocol::Layer>, std::string> order_for_export(std::span<const protocol::Layer> layers);

// Appends the records of export_list[index] (its whole subtree for a group).
void order_layers(std::size_t index, std::span<const protocol::Layer> export_list,
                  std::unordered_set<std::uint64_t>& ordered, std::vector<protocol::Layer>& output);

}  // namespace mesk::psd_saver
