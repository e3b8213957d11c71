/*
 * Appends descriptor parts to a byte buffer: ids, headers, tagged values and a few fixed objects
 * built from them. Bytes go out strictly in order and no count is patched afterwards, so the item
 * count given to write_descriptor_header must equal the number of items the caller then writes. An
 * item is a key from write_id, a four-character tag and the value.
 */
#include "mesk/fx/descriptor_writer.hpp"

#include "mesk/support/text.hpp"

namespace mesk::fx {

std::u16string to_utf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (char32_t cp : text::to_utf32(utf8)) {
        if (cp > 0xFFFF) {
            // U+1F600 leaves 0xF600 here, which gives the pair 0xD83D, 0xDE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

// Length 0 stands for a four-byte code: "null" is stored as 0 and its bytes, "patternFill" as 11
// and its bytes. The id must not be empty, as a reader takes four bytes after a 0.
void write_id(Bytes& out, std::string_view id) {
    put_u32(out, id.size() == 4 ? 0 : static_cast<std::uint32_t>(id.size()));
    put_chars(out, id);
}

void write_descriptor_header(Bytes& out, std::string_view class_id, std::uint32_t item_count) {
    // A class name of one zero unit; readers skip it by its length.
    put_u32(out, 1);
    put_u16(out, 0);
    write_id(out, class_id);
    put_u32(out, item_count);
}

void write_enum_value(Bytes& out, std::string_view type, std::string_view value) {
    put_chars(out, "enum");
    write_id(out, type);
    write_id(out, value);
}

// The unit is written without a length, so it must have exactly four characters.
void write_unit_float(Bytes& out, std::string_view unit, double value) {
    put_chars(out, "UntF");
    put_chars(out, unit);
    put_f64(out, value);
}

void write_unicode_string(Bytes& out, std::string_view utf8) {
    const auto units = to_utf16(utf8);
    // Counts UTF-16 units, not bytes or characters, and adds no terminator.
    put_u32(out, static_cast<std::uint32_t>(units.size()));
    for (char16_t u : units) put_u16(out, u);
}

namespace {
void double_item(Bytes& out, std::string_view key, double v) {
    write_id(out, key);
    put_chars(out, "doub");
    put_f64(out, v);
}
}  // namespace

void write_rgb_color(Bytes& out, const protocol::Color& color) {
    put_chars(out, "Objc");
    write_descriptor_header(out, "RGBC", 3);
    double_item(out, "Rd  ", color[0]);
    double_item(out, "Grn ", color[1]);
    double_item(out, "Bl  ", color[2]);
}

void write_zero_point(Bytes& out) {
    put_chars(out, "Objc");
    write_descriptor_header(out, "null", 2);
    for (std::string_view key : {"Hrzn", "Vrtc"}) {
        write_id(out, key);
        put_chars(out, "long");
        put_i32(out, 0);
    }
}

void write_curve_descriptor(Bytes& out, std::string_view key) {
    write_id(out, key);
    put_chars(out, "Objc");
    write_descriptor_header(out, "ShpC", 2);
    write_id(out, "Nm  ");
    put_chars(out, "TEXT");
    // The explicit length keeps the terminator, which a plain literal would lose.
    write_unicode_string(out, std::string_view("Linear\0", 7));
    write_id(out, "Crv ");
    put_chars(out, "VlLs");
    put_u32(out, 2);
    for (double v : {0.0, 255.0}) {
        put_chars(out, "Objc");
        write_descriptor_header(out, "CrPt", 2);
        double_item(out, "Hrzn", v);
        double_item(out, "Vrtc", v);
    }
}

}  // namespace mesk::fx
