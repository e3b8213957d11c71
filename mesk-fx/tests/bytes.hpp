#pragma once
// Builds big-endian descriptor bytes for the reader tests and seed files.

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mesk::fx::test {

struct Bytes {
    std::vector<std::uint8_t> b;

    Bytes& u8(std::uint8_t v) {
        b.push_back(v);
        return *this;
    }
    Bytes& u16(std::uint16_t v) { return u8(static_cast<std::uint8_t>(v >> 8)).u8(static_cast<std::uint8_t>(v)); }
    Bytes& u32(std::uint32_t v) { return u16(static_cast<std::uint16_t>(v >> 16)).u16(static_cast<std::uint16_t>(v)); }
    Bytes& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
    Bytes& u64(std::uint64_t v) { return u32(static_cast<std::uint32_t>(v >> 32)).u32(static_cast<std::uint32_t>(v)); }
    Bytes& f64(double v) { return u64(std::bit_cast<std::uint64_t>(v)); }
    Bytes& raw(std::string_view s) {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& raw(const Bytes& o) {
        b.insert(b.end(), o.b.begin(), o.b.end());
        return *this;
    }
    Bytes& zeros(std::size_t n) {
        b.insert(b.end(), n, 0);
        return *this;
    }
    std::size_t size() const { return b.size(); }

    // A descriptor header: optional class name (UTF-16 units), class id of
    // length 0 (4 bytes follow), item count.
    Bytes& header(std::uint32_t count, bool with_class_name = false) {
        if (with_class_name) u32(1).u16('x');
        return u32(0).raw("null").u32(count);
    }
    // An item key stored with length 0.
    Bytes& key(std::string_view k) { return u32(0).raw(k); }
    Bytes& doub(std::string_view k, double v) { return key(k).raw("doub").f64(v); }
    Bytes& untf(std::string_view k, double v) { return key(k).raw("UntF").raw("#Prc").f64(v); }
    Bytes& lng(std::string_view k, std::uint32_t v) { return key(k).raw("long").u32(v); }
    Bytes& boolean(std::string_view k, bool v) { return key(k).raw("bool").u8(v ? 1 : 0); }
    Bytes& enm(std::string_view k, std::string_view type, std::string_view value) {
        return key(k).raw("enum").u32(0).raw(type).u32(0).raw(value);
    }
    Bytes& text(std::string_view k, std::u16string_view s) {
        key(k).raw("TEXT").u32(static_cast<std::uint32_t>(s.size()));
        for (char16_t c : s) u16(static_cast<std::uint16_t>(c));
        return *this;
    }
    // An object item: the nested descriptor header follows (class id "null").
    Bytes& obj(std::string_view k, std::uint32_t count, bool with_class_name = false) {
        return key(k).raw("Objc").header(count, with_class_name);
    }
    Bytes& rgb(std::string_view k, double r, double g, double bl, bool with_class_name = false) {
        return obj(k, 3, with_class_name).doub("Rd  ", r).doub("Grn ", g).doub("Bl  ", bl);
    }
};

// An lfx2 payload: two version words, then the descriptor at offset 8 + the
// class name (an empty class name puts the class id at offset 12).
inline Bytes lfx2_payload(const Bytes& descriptor_items, std::uint32_t count) {
    Bytes p;
    p.u32(0).u32(16).u32(0);  // versions, empty class name
    p.u32(0).raw("null").u32(count).raw(descriptor_items);
    return p;
}

}  // namespace mesk::fx::test
