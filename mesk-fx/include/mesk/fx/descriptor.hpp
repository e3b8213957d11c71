#pragma once
// Action descriptors: self-describing trees of keyed, typed values (big-endian)
// in which PSD effect blocks and style libraries store layer styles. The
// reader is lenient: it returns what it could read and never reads outside the
// buffer; nesting depth and total work are bounded.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace mesk::fx {

using FourCC = std::array<std::uint8_t, 4>;

// "Md  " and friends as a code.
constexpr FourCC fourcc(const char (&s)[5]) {
    return {static_cast<std::uint8_t>(s[0]), static_cast<std::uint8_t>(s[1]), static_cast<std::uint8_t>(s[2]),
            static_cast<std::uint8_t>(s[3])};
}

struct DescriptorItem;
struct DescriptorValue;

namespace descriptor {
struct Bool {
    bool value = false;
    bool operator==(const Bool&) const = default;
};
struct Enum {
    FourCC type_id{};
    FourCC value_id{};  // an id stored with a length: its first 4 bytes
    // The value id as stored when it was stored with a length (a string id
    // such as "linearBurn"); empty for a 4-byte code.
    std::string value_name;
    bool operator==(const Enum&) const = default;
};
struct UnitFloat {
    FourCC unit{};
    double value = 0.0;
    bool operator==(const UnitFloat&) const = default;
};
struct Double {
    double value = 0.0;
    bool operator==(const Double&) const = default;
};
struct Long {
    std::uint32_t bits = 0;  // as read; number readers take it unsigned
    bool operator==(const Long&) const = default;
};
struct Text {
    std::string value;  // UTF-8
    bool operator==(const Text&) const = default;
};
struct Object {
    std::vector<DescriptorItem> items;
    bool operator==(const Object&) const;
};
struct List {
    std::vector<DescriptorValue> values;
    bool operator==(const List&) const;
};
// A value the reader skips or whose type it does not know.
struct Other {
    bool operator==(const Other&) const = default;
};
}  // namespace descriptor

// Alternatives in tag order: Bool 0 ... Other 8.
struct DescriptorValue
    : std::variant<descriptor::Bool, descriptor::Enum, descriptor::UnitFloat, descriptor::Double, descriptor::Long,
                   descriptor::Text, descriptor::Object, descriptor::List, descriptor::Other> {
    using variant::variant;
    bool operator==(const DescriptorValue& o) const {
        return static_cast<const variant&>(*this) == static_cast<const variant&>(o);
    }
};

struct DescriptorItem {
    FourCC key{};
    DescriptorValue value;
    bool operator==(const DescriptorItem&) const = default;
};

struct ActionDescriptor {
    std::vector<DescriptorItem> items;
    std::uint64_t end = 0;  // first byte not consumed
};

// Bounds shared by every descriptor read within one parse of a file block, so
// hostile nesting cannot multiply the work.
struct DescriptorBudget {
    std::uint64_t work_left = 4'000'000;  // items, list elements and nested tries
    std::uint32_t max_depth = 32;         // nested objects below the root
};

// Reads one descriptor at `offset`: with its class name (style libraries) or
// starting at its class id. Nothing when the header does not fit or announces
// more than 1000 items.
std::optional<ActionDescriptor> read_descriptor(std::span<const std::uint8_t> buffer, std::uint64_t offset,
                                                bool with_class_name);
std::optional<ActionDescriptor> read_descriptor(std::span<const std::uint8_t> buffer, std::uint64_t offset,
                                                bool with_class_name, DescriptorBudget& budget);

}  // namespace mesk::fx
