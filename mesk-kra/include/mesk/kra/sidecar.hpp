#pragma once
// The editor's own painting data that KRA cannot carry (height and wetness
// maps, impasto and drying settings, the unlit pixels), stored as extra
// entries beside a layer's files and listed in a small JSON manifest.

#include "mesk/protocol/layer_fwd.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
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
// Finds the layer's sidecars and applies them in order; every failure leaves
// the field as it was.
void apply_sidecars(protocol::Layer& layer, const ZipReader& archive, const std::vector<std::string>& names,
                    const std::optional<SidecarManifest>& manifest, std::string_view filename,
                    std::uint64_t drawn_id, std::uint32_t canvas_width, std::uint32_t canvas_height);
}  // namespace kra_import

namespace kra_export {
std::expected<std::string, std::string> write_sidecar_manifest(const SidecarManifest& manifest);
std::string impasto_text(const protocol::Layer& layer);
std::string physics_text(const protocol::Layer& layer);
}  // namespace kra_export

}  // namespace mesk::kra
