#pragma once
// The PSD record sequence of a document's layers: bottom to top, each group
// bracketed by a closing divider record before its contents and its own
// record after them.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "mesk/protocol/layer.hpp"

namespace mesk::psd_saver {

inline constexpr std::size_t kMaxPsdRecords = 32767;

// Drops the document's own section dividers, checks ids and parents, and
// orders the layers; error texts name the offending layer or id.
std::expected<std::vector<protocol::Layer>, std::string> order_for_export(std::span<const protocol::Layer> layers);

// One record of that sequence without copying a layer: the layer it shows,
// and whether it is the closing divider of that group (a record of its own
// named "</Layer group>" and marked as a section divider).
struct ExportRecord {
    const protocol::Layer* layer = nullptr;
    bool divider = false;
    std::string_view name;  // the record's name
};
// order_for_export on the layers pointed to; the records point into them.
std::expected<std::vector<ExportRecord>, std::string> order_records(std::span<const protocol::Layer* const> layers);

// Appends the records of export_list[index] (its whole subtree for a group).
void order_layers(std::size_t index, std::span<const protocol::Layer> export_list,
                  std::unordered_set<std::uint64_t>& ordered, std::vector<protocol::Layer>& output);

}  // namespace mesk::psd_saver
