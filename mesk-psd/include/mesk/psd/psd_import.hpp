#pragma once
// PSD import: a PSD file (version 1) as the editor's layer records, bottom
// first in postorder, with the file's colour mode.

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mesk/document/color_mode.hpp"
#include "mesk/protocol/layer.hpp"
#include "mesk/protocol/pattern.hpp"
#include "mesk/protocol/text_metrics.hpp"
#include "mesk/support/memory.hpp"

namespace mesk::psd {

struct PsdImport {
    // Canvas-sized, except that a layer whose rectangle is empty has no
    // pixels at all (it holds none); the document makes its buffer.
    std::vector<protocol::Layer> layers;
    document::ColorMode color_mode = document::ColorMode::Rgb;
    std::vector<protocol::Pattern> patterns;  // the document's pattern blocks
    std::optional<float> resolution_ppi;      // from the resolution resource, 1 and above
    // An Indexed file's colours, the layers already painted in them; empty
    // in every other mode.
    std::vector<std::array<std::uint8_t, 3>> palette;
};

struct ImportLimits {
    // Every layer and group owns a canvas-sized buffer; masks and inflated
    // channels count too. No more than the machine allows one picture,
    // whatever the file declares.
    std::uint64_t max_total_bytes = memory::picture_budget_bytes();
    std::uint64_t max_file_bytes = 3ULL << 30;
    // Not a limit but how text layers are read: PSD places a horizontal text
    // by its first baseline and a vertical one by the centre line of its
    // first column; with the distances from a text's top to its first
    // baseline and from one line to the next in a font at a size, a text is
    // placed by its top as the editor draws it. Without them the text's
    // place is the point as written.
    std::function<protocol::TextMetrics(std::string_view font, float size)> text_metrics;
};

std::expected<PsdImport, std::string> import_psd(std::span<const std::uint8_t> data, const ImportLimits& limits = {});
std::expected<PsdImport, std::string> import_psd_file(const std::filesystem::path& path,
                                                      const ImportLimits& limits = {});

}  // namespace mesk::psd
