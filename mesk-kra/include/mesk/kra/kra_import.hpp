#pragma once
// The KRA reader: archive opening, the document walk and the layer records.

#include "mesk/kra/shape_layer.hpp"
#include "mesk/kra/sidecar.hpp"
#include "mesk/protocol/layer_effect.hpp"
#include "mesk/protocol/layer.hpp"
#include "mesk/protocol/pattern.hpp"
#include "mesk/support/memory.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mesk::kra {

class ZipReader;

struct KraLayerNode {
    std::string name;
    std::string filename;
    std::string node_type;
    std::string composite_op = "normal";
    std::string layer_style;
    std::string filter_name;
    std::string color_space;  // "colorspacename"; empty when the node names none
    std::optional<std::string> parent_filename;
    float opacity = 1.0f;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t filter_version = 0;
    bool visible = true;
    bool collapsed = false;
    bool locked = false;
    bool pass_through = false;
    bool inherit_alpha = false;  // Krita's channel flags switch the alpha off
    // Our own attributes, which other programs neither write nor keep.
    std::optional<bool> clipping;
    std::optional<float> fill_opacity;
    std::optional<float> exact_opacity;  // the opacity when the one shown folds in the fill
    bool clip_group = false;             // holds a base and its clipped layers, written so for Krita
};

struct KraImportContext {
    ZipReader* archive = nullptr;
    memory::Budget* budget = nullptr;  // books masks and painting maps as they are read
    std::uint32_t canvas_width = 800;
    std::uint32_t canvas_height = 600;
    // The most a layer's data entry may inflate to: what tiles covering the
    // canvas can take, not what a zip entry declares.
    std::uint64_t max_layer_entry_bytes = 0;
    std::map<std::string, std::uint64_t, std::less<>> id_map;
    kra_import::SidecarIds sidecar_ids;
    std::map<std::string, std::vector<protocol::LayerEffect>, std::less<>> style_map;
    kra_import::TextAscent text_ascent;  // see KraLoadLimits
};

namespace kra_import {

// What the layer buffers of one document may take together: every layer is
// canvas-sized, and no file gets more than the machine allows one picture.
struct KraLoadLimits {
    std::uint64_t max_total_bytes = memory::picture_budget_bytes();
    // Not a limit but how text layers are read: with it, a text is placed by
    // its top as the editor draws it (see parse_text_elements).
    TextAscent text_ascent;
};

// A read document: its layers in postorder (every group after its
// children), never empty, the patterns its style library carries for
// pattern overlays, and the resolution its image names when usable (1 and
// above).
struct KraDocument {
    std::vector<protocol::Layer> layers;
    std::vector<protocol::Pattern> patterns;
    std::optional<float> resolution_ppi;
    // One line for each layer whose data could not be read or that was left
    // out, top layer first ("layer 'P' opened empty: its pixel data could not
    // be read (...)", "filter layer 'F' was left out: ..."), for the window:
    // the rest of the document opens.
    std::vector<std::string> warnings;
};

std::expected<KraDocument, std::string> open_kra_document(const std::filesystem::path& path,
                                                         const KraLoadLimits& limits = {});

// The layers alone, or an error text.
std::expected<std::vector<protocol::Layer>, std::string> open_kra(const std::filesystem::path& path,
                                                                 const KraLoadLimits& limits = {});
// The same over an archive in memory (used by tests and fuzzing).
std::expected<std::vector<protocol::Layer>, std::string> open_kra_memory(std::span<const std::uint8_t> bytes,
                                                                        const KraLoadLimits& limits = {});
std::expected<KraDocument, std::string> open_kra_document_memory(std::span<const std::uint8_t> bytes,
                                                                const KraLoadLimits& limits = {});

// The layers of an open archive; empty when it has no document entry.
std::expected<std::vector<protocol::Layer>, std::string> import_kra_archive(ZipReader& archive,
                                                                           const KraLoadLimits& limits = {});

// The node's data entry: the first entry, in archive order, named the node's
// file, ending with "/" and that name, or with the name and ".png", ".tiff" or
// ".tif" (shape layers also ".shapelayer/content.svg").
std::optional<std::string> find_layer_entry(const ZipReader& archive, std::string_view filename,
                                            std::string_view node_type);

// One node's layer. Its pixels are filled only when the node carries picture
// data; import_kra_archive gives every other layer its empty canvas at the end.
// A data layer whose data is damaged or unreadable comes without pixels, and
// one whose data is missing not at all; an adjustment layer whose filter no
// adjustment holds (or whose configuration cannot be read) is left out, never
// drawn otherwise. `warning`, when given, then says so; `refusal` takes, for
// an adjustment layer left out, the error of an open that has nothing else.
std::expected<std::optional<protocol::Layer>, std::string> layer_from_node(const KraImportContext& context,
                                                                           const KraLayerNode& node,
                                                                           std::string* warning = nullptr,
                                                                           std::string* refusal = nullptr);

}  // namespace kra_import
}  // namespace mesk::kra
