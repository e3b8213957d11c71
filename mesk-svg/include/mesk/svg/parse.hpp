#pragma once
// Reading SVG text (plain or gzip-compressed) into the tree of tree.hpp. The
// reader never loads anything from outside the given bytes: no external
// entities, no referenced files or URLs.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mesk/svg/tree.hpp"

namespace mesk::svg {

// More elements than this are refused; elements that references repeat count
// each time.
inline constexpr std::size_t kMaxElements = 1'000'000;
// More path segments than this, in all paths built, are refused.
inline constexpr std::size_t kMaxPathSegments = 2'000'000;
// A wider stroke is refused: no picture needs one, and drawing it would not end.
inline constexpr float kMaxStrokeWidth = 100'000.0f;
// Decompressed gzip data beyond this many bytes is refused as malformed.
inline constexpr std::size_t kMaxInflatedBytes = 256u << 20;

// The document, or one of the texts "provided data has not an UTF-8 encoding",
// "provided data has a malformed GZip content", "the maximum number of SVG
// elements has been reached", "the maximum number of SVG path segments has
// been reached", "SVG has an invalid size" or "SVG data parsing failed cause
// {}" with the XML reader's description or the number out of range. Numbers
// beyond ±1e9 (or not finite) are out of range.
std::expected<Document, std::string> parse(std::span<const std::uint8_t> bytes);
std::expected<Document, std::string> parse(std::string_view text);

// The document with the own `opacity` (0..1) of each of its groups and paths,
// which the paths' paint opacities already include: it applies to a group
// (or a path's outline over its fill) as a whole. One number per node, the
// root group's too, in the order a walk that meets each group after its
// children meets them.
struct OwnOpacities {
    Document document;
    std::vector<float> opacity;
};
std::expected<OwnOpacities, std::string> parse_with_opacities(std::span<const std::uint8_t> bytes);

// Path data ("M 0,0 L 1,1 Z") as segments in absolute coordinates; arcs become
// cubics, smooth and relative commands are resolved. Reading stops at the
// first error, keeping what came before it.
std::vector<Segment> parse_path_data(std::string_view d);
// The same, but a number out of range is an error rather than an end.
std::expected<std::vector<Segment>, std::string> read_path_data(std::string_view d);

// A transform list ("translate(10 20) rotate(45)"); identity on error.
Transform parse_transform(std::string_view text);

// A colour ("#f00", "#ff0000", "rgb(255,0,0)", "red"); nothing when unknown.
std::optional<Rgb> parse_color(std::string_view text);

}  // namespace mesk::svg
