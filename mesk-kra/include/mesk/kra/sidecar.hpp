#pragma once
// The editor's own painting data that KRA cannot carry (height and wetness
// maps, impasto and drying settings, the unlit pixels), stored as extra
// entries beside a layer's files and listed in a small JSON manifest.

#include "mesk/protocol/layer_fwd.hpp"
#include "mesk/support/memory.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mesk::kra {

class ZipReader;

struct SidecarEntry {
    std::string kra_filename;
    std::uint64_t layer_id = 0;
    bool has_heightmap = false;
    bool has_wetness = false;
    bool operator==(const SidecarEntry&) const = default;
};

struct SidecarManifest {
    std::uint32_t version = 1;
    std::vector<SidecarEntry> entries;
    bool operator==(const SidecarManifest&) const = default;
};

inline constexpr std::string_view kSidecarManifestName = "mesk_sidecar_manifest.json";

namespace kra_import {
// The manifest in the named entry, or nothing when it cannot be read or parsed.
std::optional<SidecarManifest> read_sidecar_manifest(const ZipReader& archive, const std::string& name);
std::optional<SidecarManifest> parse_sidecar_manifest(std::string_view text);
// The id that names a layer's sidecars: the manifest's for the layer's file
// (its first entry), else the id drawn for the layer.
using SidecarIds = std::unordered_map<std::string, std::uint64_t>;
SidecarIds sidecar_ids(const std::optional<SidecarManifest>& manifest);
// Finds the layer's sidecars and applies them in order; every damaged or
// missing one leaves the field as it was. The maps are at most a canvas's
// bytes each and are booked in the budget: the only error is its refusal.
std::expected<void, std::string> apply_sidecars(protocol::Layer& layer, const ZipReader& archive, std::uint64_t id,
                                                std::string_view filename, std::uint32_t canvas_width,
                                                std::uint32_t canvas_height, memory::Budget& budget);
}  // namespace kra_import

namespace kra_export {
std::expected<std::string, std::string> write_sidecar_manifest(const SidecarManifest& manifest);
std::string impasto_text(const protocol::Layer& layer);
std::string physics_text(const protocol::Layer& layer);
}  // namespace kra_export

}  // namespace mesk::kra
