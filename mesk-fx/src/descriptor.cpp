#include "mesk/fx/descriptor.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "mesk/support/text.hpp"

namespace mesk::fx {

bool descriptor::Object::operator==(const Object& o) const { return items == o.items; }
bool descriptor::List::operator==(const List& o) const { return values == o.values; }

namespace {

namespace d = descriptor;

constexpr std::uint32_t kMaxItems = 1000;
constexpr std::uint32_t kMaxIdName = 64;

class Reader {
public:
    Reader(std::span<const std::uint8_t> buf, DescriptorBudget& budget) : buf_(buf), budget_(budget) {}

    std::optional<ActionDescriptor> descriptor(std::uint64_t p, bool with_class_name, std::uint32_t depth) {
        const std::uint64_t L = buf_.size();
        if (with_class_name) {
            if (!fits(p, 4)) return std::nullopt;
            p = p + 4 + 2 * static_cast<std::uint64_t>(u32(p));
            if (p > L) return std::nullopt;
        }
        if (!fits(p, 4)) return std::nullopt;
        const std::uint32_t m = u32(p);
        p = m == 0 ? p + 8 : p + 4 + m;
        if (p > L) return std::nullopt;
        if (!fits(p, 4)) return std::nullopt;
        const std::uint32_t count = u32(p);
        if (count > kMaxItems) return std::nullopt;
        p += 4;
        ActionDescriptor out;
        // Every item needs at least 12 bytes (key length, key, type tag).
        out.items.reserve(std::min<std::uint64_t>(count, (L - p) / 12));
        for (std::uint32_t i = 0; i < count; ++i) {
            if (!spend()) break;
            const auto key = read_key(p);
            if (!key || !fits(p, 4)) break;
            const FourCC tag = code(p);
            p += 4;
            DescriptorValue value;
            const bool complete = item_value(tag, p, with_class_name, depth, value);
            // A list cut short is kept, and reading goes on where it stopped.
            if (!complete && !std::holds_alternative<d::List>(value)) break;
            out.items.push_back({*key, std::move(value)});
        }
        out.end = p;
        return out;
    }

private:
    std::span<const std::uint8_t> buf_;
    DescriptorBudget& budget_;

    bool fits(std::uint64_t p, std::uint64_t n) const { return p <= buf_.size() && n <= buf_.size() - p; }
    std::uint32_t u32(std::uint64_t p) const {
        return static_cast<std::uint32_t>(buf_[p]) << 24 | static_cast<std::uint32_t>(buf_[p + 1]) << 16 |
               static_cast<std::uint32_t>(buf_[p + 2]) << 8 | static_cast<std::uint32_t>(buf_[p + 3]);
    }
    std::uint64_t u64(std::uint64_t p) const { return static_cast<std::uint64_t>(u32(p)) << 32 | u32(p + 4); }
    double f64(std::uint64_t p) const { return std::bit_cast<double>(u64(p)); }
    FourCC code(std::uint64_t p) const { return {buf_[p], buf_[p + 1], buf_[p + 2], buf_[p + 3]}; }
    bool spend() {
        if (budget_.work_left == 0) return false;
        --budget_.work_left;
        return true;
    }

    // The key at p, with p moved past it; nothing when it does not fit, p
    // then at the field that did not fit (its length or its bytes).
    std::optional<FourCC> read_key(std::uint64_t& p) const {
        if (!fits(p, 4)) return std::nullopt;
        const std::uint32_t n = u32(p);
        const std::uint64_t size = n == 0 ? 4 : n;
        if (!fits(p + 4, size)) {
            p += 4;
            return std::nullopt;
        }
        FourCC key{};
        std::memcpy(key.data(), buf_.data() + p + 4, std::min<std::uint64_t>(size, 4));
        p += 4 + size;
        return key;
    }

    // An enum id at p, with p moved past it: the code (its first 4 bytes,
    // padded with zeros) and, when stored with a length, its bytes as a name
    // (at most kMaxIdName of them; longer names match nothing). False, p at
    // the field that did not fit, when it does not fit.
    bool read_id(std::uint64_t& p, FourCC& id, std::string& name) const {
        const std::uint64_t start = p;
        const auto key = read_key(p);
        if (!key) return false;
        id = *key;
        const std::uint32_t n = u32(start);
        name.assign(reinterpret_cast<const char*>(buf_.data() + start + 4), n == 0 ? 0 : std::min(n, kMaxIdName));
        return true;
    }

    // Decodes n big-endian UTF-16 code units at p (known to fit).
    std::string utf16(std::uint64_t p, std::uint32_t n) const {
        std::string out;
        out.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint64_t at = p + 2 * static_cast<std::uint64_t>(i);
            const char32_t u = static_cast<char32_t>(buf_[at]) << 8 | buf_[at + 1];
            if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n) {
                const char32_t lo = static_cast<char32_t>(buf_[at + 2]) << 8 | buf_[at + 3];
                if (lo >= 0xDC00 && lo <= 0xDFFF) {
                    text::append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                    ++i;
                    continue;
                }
            }
            text::append_utf8(out, u >= 0xD800 && u <= 0xDFFF ? char32_t{0xFFFD} : u);
        }
        return out;
    }

    // Skips a u32 length and that many bytes; false (p at the field that did
    // not fit) when they do not fit.
    bool skip_counted(std::uint64_t& p, bool four_when_zero) const {
        if (!fits(p, 4)) return false;
        std::uint64_t n = u32(p);
        if (n == 0 && four_when_zero) n = 4;
        if (!fits(p + 4, n)) {
            p += 4;
            return false;
        }
        p += 4 + n;
        return true;
    }

    // A nested descriptor. Without class name as an item, up to five offsets
    // are tried and the one with the most items (1..100) wins.
    DescriptorValue nested(std::uint64_t& p, bool with_class_name, std::uint32_t depth, bool as_element) {
        if (depth >= budget_.max_depth) return d::Other{};
        if (with_class_name) {
            if (!spend()) return d::Other{};
            auto inner = descriptor(p, true, depth + 1);
            if (!inner) return d::Other{};
            p = inner->end;
            return d::Object{std::move(inner->items)};
        }
        // Nested objects carry a class name even where the outer descriptor is
        // read without one; names longer than a unit or two ("Gradient") are
        // only found by reading it.
        if (as_element) {
            if (!spend()) return d::Other{};
            auto inner = descriptor(p, true, depth + 1);
            if (!inner || inner->items.empty()) {
                if (!spend()) return d::Other{};
                inner = descriptor(p + 6, false, depth + 1);
            }
            if (!inner) return d::Other{};
            p = inner->end;
            return d::Object{std::move(inner->items)};
        }
        std::optional<ActionDescriptor> choice;
        if (spend()) {
            auto named = descriptor(p, true, depth + 1);
            if (named && !named->items.empty() && named->items.size() <= 100) choice = std::move(named);
        }
        for (const std::uint64_t shift : {0u, 2u, 4u, 6u, 8u}) {
            if (!spend()) break;
            auto inner = descriptor(p + shift, false, depth + 1);
            if (!inner || inner->items.empty() || inner->items.size() > 100) continue;
            if (!choice || inner->items.size() > choice->items.size()) choice = std::move(inner);
        }
        if (!choice) return d::Other{};
        p = choice->end;
        return d::Object{std::move(choice->items)};
    }

    // Reads the value after `tag` at p into `out`. False when a field did not
    // fit (p then at that field); a list cut short is still a List.
    bool item_value(const FourCC& tag, std::uint64_t& p, bool with_class_name, std::uint32_t depth,
                    DescriptorValue& out) {
        if (tag == fourcc("VlLs")) {
            if (!fits(p, 4)) return false;
            const std::uint32_t k = u32(p);
            p += 4;
            d::List list;
            list.values.reserve(std::min<std::uint64_t>(k, (buf_.size() - p) / 4));
            bool complete = true;
            for (std::uint32_t i = 0; i < k; ++i) {
                if (!spend() || !fits(p, 4)) {
                    complete = false;
                    break;
                }
                const FourCC etag = code(p);
                p += 4;
                DescriptorValue v;
                if (!element_value(etag, p, with_class_name, depth, v)) {
                    complete = false;
                    break;
                }
                list.values.push_back(std::move(v));
            }
            out = std::move(list);
            return complete;
        }
        if (tag == fourcc("comp")) {
            if (!fits(p, 8)) return false;
            out = d::Double{static_cast<double>(static_cast<std::int64_t>(u64(p)))};
            p += 8;
            return true;
        }
        if (tag == fourcc("TEXT")) {
            if (!fits(p, 4)) return false;
            const std::uint32_t n = u32(p);
            if (!fits(p + 4, 2 * static_cast<std::uint64_t>(n))) {
                p += 4;
                return false;
            }
            out = d::Text{utf16(p + 4, n)};
            p += 4 + 2 * static_cast<std::uint64_t>(n);
            return true;
        }
        return common_value(tag, p, with_class_name, depth, false, out);
    }

    bool element_value(const FourCC& tag, std::uint64_t& p, bool with_class_name, std::uint32_t depth,
                       DescriptorValue& out) {
        if (tag == fourcc("comp")) {
            if (!fits(p, 8)) return false;
            p += 8;
            out = d::Other{};
            return true;
        }
        if (tag == fourcc("TEXT")) {
            if (!fits(p, 4)) return false;
            const std::uint64_t n = u32(p);
            if (!fits(p + 4, 2 * n)) {
                p += 4;
                return false;
            }
            p += 4 + 2 * n;
            out = d::Other{};
            return true;
        }
        if (tag == fourcc("VlLs")) {  // lists do not nest: only the tag is consumed
            out = d::Other{};
            return true;
        }
        return common_value(tag, p, with_class_name, depth, true, out);
    }

    bool common_value(const FourCC& tag, std::uint64_t& p, bool with_class_name, std::uint32_t depth, bool as_element,
                      DescriptorValue& out) {
        if (tag == fourcc("bool")) {
            if (!fits(p, 1)) return false;
            out = d::Bool{buf_[p] != 0};
            p += 1;
            return true;
        }
        if (tag == fourcc("long")) {
            if (!fits(p, 4)) return false;
            out = d::Long{u32(p)};
            p += 4;
            return true;
        }
        if (tag == fourcc("doub")) {
            if (!fits(p, 8)) return false;
            out = d::Double{f64(p)};
            p += 8;
            return true;
        }
        if (tag == fourcc("UntF")) {
            if (!fits(p, 4)) return false;
            const FourCC unit = code(p);
            if (!fits(p + 4, 8)) {
                p += 4;
                return false;
            }
            out = d::UnitFloat{unit, f64(p + 4)};
            p += 12;
            return true;
        }
        if (tag == fourcc("enum")) {
            // Each id is stored as a key is: length 0 for a 4-byte code, else
            // that many bytes ("linearBurn"); reading them as 4 bytes would
            // shift every later item of the descriptor.
            d::Enum e;
            std::string name;
            if (!read_id(p, e.type_id, name) || !read_id(p, e.value_id, name)) return false;
            e.value_name = std::move(name);
            out = std::move(e);
            return true;
        }
        if (tag == fourcc("Objc") || tag == fourcc("GlbO")) {
            out = nested(p, with_class_name, depth, as_element);
            return true;
        }
        if (tag == fourcc("tdta") || tag == fourcc("alis") || tag == fourcc("rawD") || tag == fourcc("Pth ")) {
            out = d::Other{};
            return skip_counted(p, false);
        }
        if (tag == fourcc("type") || tag == fourcc("GlbC")) {
            out = d::Other{};
            return skip_counted(p, true);
        }
        out = d::Other{};  // unknown tag: only the tag was consumed
        return true;
    }
};

}  // namespace

std::optional<ActionDescriptor> read_descriptor(std::span<const std::uint8_t> buffer, std::uint64_t offset,
                                                bool with_class_name, DescriptorBudget& budget) {
    Reader reader(buffer, budget);
    return reader.descriptor(offset, with_class_name, 0);
}

std::optional<ActionDescriptor> read_descriptor(std::span<const std::uint8_t> buffer, std::uint64_t offset,
                                                bool with_class_name) {
    DescriptorBudget budget;
    return read_descriptor(buffer, offset, with_class_name, budget);
}

}  // namespace mesk::fx
