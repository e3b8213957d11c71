#pragma once
// Appending descriptor pieces (keyed, typed object trees) to a byte buffer.

#include <cstdint>
#include <string_view>

#include "mesk/fx/bytes.hpp"
#include "mesk/protocol/color.hpp"

namespace mesk::fx {

// A key, class ID or enumeration word: length 0 and the four characters for
// four-character IDs, else the byte length and the characters.
void write_id(Bytes& out, std::string_view id);
// Name (one zero unit), class ID and item count.
void write_descriptor_header(Bytes& out, std::string_view class_id, std::uint32_t item_count);
void write_enum_value(Bytes& out, std::string_view type, std::string_view value);
void write_unit_float(Bytes& out, std::string_view unit, double value);
// UTF-16 unit count and big-endian units, no terminator.
void write_unicode_string(Bytes& out, std::string_view utf8);
// "Objc" of class "RGBC" with the red, green and blue bytes as doubles.
void write_rgb_color(Bytes& out, const protocol::Color& color);
// "Objc" of class "null" with "Hrzn" and "Vrtc" long 0.
void write_zero_point(Bytes& out);
// A whole item: the key and the straight "Linear" contour from (0,0) to (255,255).
void write_curve_descriptor(Bytes& out, std::string_view key);

// The UTF-16 code units of UTF-8 text (surrogate pairs above U+FFFF).
std::u16string to_utf16(std::string_view utf8);

}  // namespace mesk::fx
