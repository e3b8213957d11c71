#pragma once
// Reading SVG text (plain or gzip-compressed) into the tree of tree.hpp. The
// reader never loads anything from outside the given bytes: no external
// entities, no referenced files or URLs.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "mesk/svg/tree.hpp"

namespace mesk::svg {

// More elements than this are refused.
inline constexpr std::size_t kMaxElements = 1'000'000;
// Decompressed gzip data beyond this many bytes is refused as malformed.
inline constexpr std::size_t kMaxInflatedBytes = 256u << 20;

// The document, or one of the texts "provided data has not an UTF-8 encoding",
// "provided data has a malformed GZip content", "the maximum number of SVG
// elements has been reached", "SVG has an invalid size" or "SVG data parsing
// failed cause {}" with the XML reader's description.
std::expected<Document, std::string> parse(std::span<const std::uint8_t> bytes);
std::expected<Document, std::string> parse(std::string_view text);

// Path data ("M 0,0 L 1,1 Z") as segments in absolute coordinates; arcs become
// cubics, smooth and relative commands are resolved. Reading stops at the
// first error, keeping what came before it.
std::vector<Segment> parse_path_data(std::string_view d);

// A transform list ("translate(10 20) rotate(45)"); identity on error.
Transform parse_transform(std::string_view text);

// A colour ("#f00", "#ff0000", "rgb(255,0,0)", "red"); nothing when unknown.
std::optional<Rgb> parse_color(std::string_view text);

}  // namespace mesk::svg
