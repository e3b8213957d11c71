#pragma once
// SVG files as vector layers: every path of the document becomes one
// free-form path shape, with the document's transforms applied.

#include "mesk/protocol/layer.hpp"
#include "mesk/support/memory.hpp"

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace mesk::svg {
struct Group;
}

namespace mesk::io {

// The "SVG Import" vector layer of the document's size (plain or gzip SVG), bottom first; a translucent group whose
// shapes can cover one another (or a translucent path outlining its fill) comes as a layer of its own with that
// opacity, named by its id, so it shows as one; when something inside it needs a layer of its own too, it comes as a
// group of layers (a group layer after the layers it holds, which name it as their parent). Or the reader's error text,
// "SVG contains no convertible path elements", the budget's refusal of a layer's size, or "SVG cannot be drawn: {}" for
// shapes whose drawing would not end in reasonable time. The layers come without pixels: whoever draws them makes each
// buffer of width x height x 4 bytes then, so a file whose canvas is large costs nothing before that.
std::expected<std::vector<protocol::Layer>, std::string> import_svg(
    std::span<const std::uint8_t> bytes, std::uint64_t picture_budget = memory::picture_budget_bytes());

// Appends a free-form path shape for every path of the group, depth first.
void collect_svg_shapes(const svg::Group& group, std::vector<protocol::VectorShape>& shapes);

}  // namespace mesk::io
