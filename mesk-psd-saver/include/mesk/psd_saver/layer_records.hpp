#pragma once
// The layer info of a PSD file: the record count, one layer record per entry
// of an ordered record sequence, then every record's channel image data.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mesk/protocol/layer.hpp"
#include "mesk/protocol/text_metrics.hpp"
#include "mesk/psd_saver/bytes.hpp"
#include "mesk/psd_saver/order.hpp"
#include "mesk/psd_saver/pack_bits.hpp"

namespace mesk::psd_saver {

// The format's limit on canvas, layer and mask sizes.
inline constexpr std::uint32_t kMaxPsdDimension = 30000;

// `records` come from order_for_export; `document_layers` are the caller's own
// layers, whose unlit pixels and painting maps go into the painting-data block.
std::expected<Bytes, std::string> write_layer_records(std::span<const protocol::Layer> records,
                                                      std::span<const protocol::Layer> document_layers,
                                                      std::uint32_t canvas_width, std::uint32_t canvas_height);

// The same layer info kept in its parts, so that a writer copies each part
// once: the record count and every record, then each channel's packed data
// (written behind compression 1), then a pad byte to an even length.
struct LayerInfo {
    Bytes records;
    std::vector<RlePlane> channels;
    bool pad = false;

    std::uint64_t channel_bytes() const;
    std::uint64_t size() const;
    void append_to(Bytes& out) const;
};
// `records` from order_records; the pixel work runs on the data-parallel pool.
// `text_metrics`, where given, holds one entry for each document layer.
std::expected<LayerInfo, std::string> write_layer_info(std::span<const ExportRecord> records,
                                                       std::span<const protocol::Layer> document_layers,
                                                       std::uint32_t canvas_width, std::uint32_t canvas_height,
                                                       std::span<const protocol::TextMetrics> text_metrics = {});

// "8BIM", the key, the even-rounded length, the data and a pad byte if odd.
void write_tagged_block(Bytes& out, std::string_view key, std::span<const std::uint8_t> data);

}  // namespace mesk::psd_saver
