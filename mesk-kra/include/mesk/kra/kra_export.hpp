#pragma once
// The KRA writer: maindoc.xml, the layer entries and the archive itself.

#include "mesk/kra/adjustments.hpp"
#include "mesk/protocol/layer_fwd.hpp"
#include "mesk/protocol/pattern.hpp"
#include "mesk/protocol/text_metrics.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mesk::kra::kra_export {

// Writes the document as a KRA archive, atomically: a failure leaves any
// existing file at `path` untouched. The image carries `resolution_ppi`.
// The document's patterns travel in the
// archive's style library. Clipping and fill opacity, which the format has no
// attributes for, are kept in attributes of our own ("mesk-clipping",
// "mesk-fillopacity", "mesk-opacity"); Krita is shown inherit alpha where it
// draws as our clipping, and the fill folded into the opacity of layers
// without effects. `text_metrics`, one for each layer, places the text of text
// layers by its baselines, as SVG does (see kra_export::text_layer_svg); a
// layer without them is written by its top.
std::expected<void, std::string> export_kra(std::span<const protocol::Layer> layers, std::uint32_t width,
                                            std::uint32_t height, std::span<const std::uint8_t> composite,
                                            const std::filesystem::path& path,
                                            std::span<const protocol::Pattern> patterns = {},
                                            float resolution_ppi = 72.0f,
                                            std::span<const protocol::TextMetrics> text_metrics = {});

// What the writer decided for a layer beyond its record.
struct KraLayerNotes {
    std::string style_id;        // the layer's style in the archive's library; empty for none
    bool inherit_alpha = false;  // its clipping written as Krita's inherit alpha
    // A base written in a group of our own with the layers clipped to it
    // (indices, bottom first), which are not written among its siblings.
    std::vector<std::size_t> clipped;
    bool wrapped = false;  // one of those layers
    // Clipped where inherit alpha cannot say it: a transparency mask of our
    // own holds the alpha of the base (list position; none: draws nothing).
    bool clip_mask = false;
    std::optional<std::size_t> clip_mask_base;
};

// The attribute that marks a group holding a base and its clipped layers,
// which our reader replaces by its layers.
inline constexpr std::string_view kClipGroupAttribute = "mesk-clipgroup";
// The attribute that marks such a transparency mask, which our reader leaves
// out: the layer's clipping travels in its own attribute.
inline constexpr std::string_view kClipMaskAttribute = "mesk-clipmask";

// Appends the element of layer `index` and its subtree to `xml` (a base with
// clipped layers in its group of our own; nothing for a layer written there).
std::expected<void, std::string> write_layer_xml(std::string& xml, std::span<const protocol::Layer* const> layers,
                                                 std::span<const std::optional<KraFilterConfig>> configs,
                                                 std::span<const KraLayerNotes> notes, std::size_t index,
                                                 std::size_t depth,
                                                 std::set<std::uint64_t>& visiting_ids,
                                                 std::set<std::uint64_t>& written_ids);

// The folder name of the layer entries: the file stem with every character
// that could leave the folder or break an entry name replaced.
std::string document_name(const std::filesystem::path& path);

std::uint8_t opacity_byte(float opacity);

// The built-in sRGB display profile written beside every paint layer.
const std::vector<std::uint8_t>& builtin_profile();
inline constexpr std::string_view kProfileName = "mesk-srgb.icc";
inline constexpr std::string_view kGrayProfileName = "mesk-gray.icc";

}  // namespace mesk::kra::kra_export
