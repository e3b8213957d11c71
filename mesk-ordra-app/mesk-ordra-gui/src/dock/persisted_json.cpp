// The JSON form of the saved dock layout.
//
// A tree node names its variant in "kind", which may stand anywhere among its
// members: the other members are set aside (their key and where their value
// starts) while the node is scanned, and read once the kind is known, each by
// a reader of the same text that starts at the value and keeps the nesting
// budget the value had where it stands. Child nodes are a little more lenient
// than the top node: their kind may also be the variant's index, and inside
// any node a panel or axis may be written {"name": {}}.
#include "dock/persisted_json.hpp"

#include <fmt/format.h>

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mesk::ordra_gui {

namespace {

using json::Error;
using json::Reader;
using json::Status;

// Filled at compile time in the order of kPanelNames. A position found here is cast straight to
// PanelId, so the name table must stay in enum order.
constexpr std::array<std::string_view, kPanelCount> kPanelKeys = [] {
    std::array<std::string_view, kPanelCount> keys{};
    for (std::size_t i = 0; i < kPanelCount; ++i) keys[i] = panel_detail::kPanelNames[i].key;
    return keys;
}();
constexpr std::array<std::string_view, kDockEdgeCount> kEdgeNames = {"left", "right", "top", "bottom"};
// The position is the SplitAxis value: read_split_field casts an index to the enum and
// write_layout_node indexes with the enum, so the order must match it.
constexpr std::array<std::string_view, 2> kAxisNames = {"horizontal", "vertical"};
// A child's kind may be given as a position in this list, so swapping the names would turn a
// stored 0 from a split into a panel. kSplitKind and write_layout_node rely on the same order.
constexpr std::array<std::string_view, 2> kKindNames = {"split", "panel"};
constexpr std::size_t kSplitKind = 0;

std::unexpected<Error> fail(Error e) { return std::unexpected(std::move(e)); }

bool lookup(std::span<const std::string_view> names, std::string_view key, std::size_t& index) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == key) {
            index = i;
            return true;
        }
    return false;
}

// A member set aside while its node was scanned: its key (empty in the
// array form) and the offset its value starts at.
struct Aside {
    std::string key;
    std::size_t offset = 0;
};

// A node's members once its kind is known, and the nesting budget inside it.
struct ScannedNode {
    std::size_t kind = 0;
    bool array_form = false;
    int depth = 0;
    std::vector<Aside> members;
};

// A reader over a value set aside; its errors carry their own position.
struct AsideReader {
    // Starts a second reader on the parent's text. The parent stays where the scan left it, past
    // the node, so members can be read in any order without moving it.
    AsideReader(const Reader& parent, int depth, std::size_t offset) : r(parent.text(), depth, offset) {}
    Status done(Status s) {
        if (!s) return fail(r.fix(std::move(s.error())));
        return s;
    }
    Reader r;
};

// The variant identifier: its name, or in a child node also its index.
Status read_kind(Reader& r, bool child, std::size_t& kind) {
    const int c = r.peek();
    if (c == '"') {
        std::string_view name;
        if (auto s = r.read_key(name); !s) return s;
        if (!lookup(kKindNames, name, kind))
            return fail(r.error_here(json::unknown_variant(name, kKindNames).message));
        return {};
    }
    // In a child, "kind": 0 is a split, 1 a panel and 2 out of range; at the top node a number
    // falls through to the type error below.
    if (child && (c == '-' || (c >= '0' && c <= '9'))) {
        json::Number n;
        if (auto s = r.read_number(n); !s) return s;
        if (n.kind != json::Number::Kind::U64)
            return fail(r.error_here(
                fmt::format("invalid type: {}, expected variant identifier", json::describe_number(n))));
        if (n.u >= kKindNames.size())
            return fail(r.error_here(fmt::format("invalid value: {}, expected variant index 0 <= i < 2",
                                                 json::describe_number(n))));
        kind = static_cast<std::size_t>(n.u);
        return {};
    }
    if (c < 0) return fail(r.error_at_peek("EOF while parsing a value"));
    return fail(r.invalid_type("variant identifier"));
}

// Scans a node: reads its kind and sets the other members aside.
Status scan_node(Reader& r, bool child, ScannedNode& out) {
    const int c = r.peek();
    if (c != '{' && c != '[') {
        if (c < 0) return fail(r.error_at_peek("EOF while parsing a value"));
        return fail(r.invalid_type("internally tagged enum DockLayoutNode"));
    }
    if (auto s = r.enter(); !s) return s;
    // Taken after enter(), so it is the budget of the node's members: a value read again from its
    // offset meets the same nesting limit as in place.
    out.depth = r.depth_left();
    out.array_form = c == '[';
    // Errors in the loops are kept in st and go out by break, not return, so that leave() below
    // runs after each successful enter() and the nesting count stays balanced.
    Status st;
    bool first = true;
    bool have_kind = false;
    if (c == '{') {
        for (;;) {
            auto more = r.map_has_next_key(first);
            if (!more) {
                st = fail(std::move(more.error()));
                break;
            }
            if (!*more) break;
            std::string_view key_view;
            if (st = r.read_key(key_view); !st) break;
            const bool is_kind = key_view == "kind";
            std::string key(key_view);
            // A second kind fails at its key, before its value is looked at. Other repeated keys
            // pass here; read_body refuses them only if the variant uses them.
            if (is_kind && have_kind) {
                st = fail(r.error_here("duplicate field `kind`"));
                break;
            }
            if (st = r.read_colon(); !st) break;
            if (is_kind) {
                if (st = read_kind(r, child, out.kind); !st) break;
                have_kind = true;
                continue;
            }
            // Called for its side effect: it moves past white space, so offset() gives the first
            // character of the value.
            r.peek();
            out.members.push_back({std::move(key), r.offset()});
            // A nested subtree is skipped once by each node above it before it is read, so the
            // cost grows with the depth of the tree as well as its length.
            if (st = r.skip_value(); !st) break;
        }
        if (st) st = r.end_map();
    } else {
        // Without keys the first element has to be the kind and the rest go by position: ["split",
        // "horizontal", 0.5, A, B], with nodes A and B, gives kind 0 and four members with empty
        // keys.
        for (;;) {
            auto more = r.seq_has_next(first);
            if (!more) {
                st = fail(std::move(more.error()));
                break;
            }
            if (!*more) break;
            if (!have_kind) {
                if (st = read_kind(r, child, out.kind); !st) break;
                have_kind = true;
                continue;
            }
            r.peek();
            out.members.push_back({std::string(), r.offset()});
            if (st = r.skip_value(); !st) break;
        }
        if (st) st = r.end_seq();
    }
    r.leave();
    if (!st) return st;
    // {} and [] end here too, since neither loop then finds a kind.
    if (!have_kind) return fail(r.error_here("missing field `kind`"));
    return {};
}

// A panel or axis inside a node: its name, or an object with one member
// whose key is the name and whose value is null or {}.
Status read_node_enum(Reader& r, std::span<const std::string_view> names, std::size_t& index) {
    const int c = r.peek();
    if (c == '"') {
        std::string_view name;
        if (auto s = r.read_key(name); !s) return s;
        if (!lookup(names, name, index)) return fail(r.error_here(json::unknown_variant(name, names).message));
        return {};
    }
    if (c != '{') {
        if (c < 0) return fail(r.error_at_peek("EOF while parsing a value"));
        return fail(r.invalid_type("string or map"));
    }
    if (auto s = r.enter(); !s) return s;
    const int depth = r.depth_left();
    std::string key;
    std::size_t value_offset = 0;
    std::size_t count = 0;
    bool first = true;
    Status st;
    for (;;) {
        auto more = r.map_has_next_key(first);
        if (!more) {
            st = fail(std::move(more.error()));
            break;
        }
        if (!*more) break;
        std::string_view key_view;
        if (st = r.read_key(key_view); !st) break;
        // Only the first member is remembered. The others are still walked so that the reader ends
        // past the object and count is right: {"a": null, "b": null} gives 2 and is refused below,
        // as is {} with 0.
        if (count == 0) key = key_view;
        if (st = r.read_colon(); !st) break;
        r.peek();
        if (count == 0) value_offset = r.offset();
        if (st = r.skip_value(); !st) break;
        ++count;
    }
    if (st) st = r.end_map();
    r.leave();
    if (!st) return st;
    if (count != 1) return fail(r.error_here("invalid value: map, expected map with a single key"));
    if (!lookup(names, key, index)) return fail(r.error_here(json::unknown_variant(key, names).message));
    AsideReader value(r, depth, value_offset);
    Reader& v = value.r;
    if (v.peek() == 'n') return value.done(v.read_unit());
    if (v.peek() == '{') {
        if (auto s = v.enter(); !s) return value.done(s);
        // The closing brace is not consumed: v is dropped here and r already stands past the
        // object. {"vertical": {}} passes, while {"vertical": {"x": 1}} gets the error below.
        if (v.peek() == '}') return {};
        return fail(v.error_at_peek("invalid type: map, expected unit"));
    }
    return value.done(fail(v.invalid_type("unit")));
}

// Declared early because the readers are recursive: read_node calls read_body, which reaches
// read_split_field, which calls read_node for a child.
Status read_node(Reader& r, bool child, DockLayoutNode& out);

// field is a position in kSplitFields: 0 axis, 1 ratio, 2 first, 3 second. That list and this
// switch have to change together.
Status read_split_field(Reader& parent, int depth, std::size_t offset, std::size_t field, DockLayoutSplit& split) {
    AsideReader value(parent, depth, offset);
    Reader& v = value.r;
    switch (field) {
        case 0: {
            std::size_t axis = 0;
            auto s = read_node_enum(v, kAxisNames, axis);
            if (s) split.axis = static_cast<SplitAxis>(axis);
            return value.done(s);
        }
        case 1: return value.done(v.read_f32(split.ratio));
        default: {
            // The child is read into a node of its own and handed to the split only on success, so
            // a failed read frees it and the split never holds a half-read subtree.
            auto node = std::make_unique<DockLayoutNode>();
            auto s = read_node(v, true, *node);
            if (s) (field == 2 ? split.first : split.second) = std::move(node);
            return value.done(s);
        }
    }
}

Status read_panel_field(Reader& parent, int depth, std::size_t offset, DockLayoutPanel& panel) {
    AsideReader value(parent, depth, offset);
    std::size_t index = 0;
    auto s = read_node_enum(value.r, kPanelKeys, index);
    if (s) panel.panel = static_cast<PanelId>(index);
    return value.done(s);
}

// Reads the variant's members from what the scan set aside.
Status read_body(Reader& r, const ScannedNode& scan, DockLayoutNode& out) {
    static constexpr std::array<std::string_view, 4> kSplitFields = {"axis", "ratio", "first", "second"};
    static constexpr std::array<std::string_view, 1> kPanelFields = {"panel"};
    const bool is_split = scan.kind == kSplitKind;
    const std::span<const std::string_view> fields =
        is_split ? std::span<const std::string_view>(kSplitFields) : std::span<const std::string_view>(kPanelFields);
    // Only the one that matches the kind is filled. Both are locals, so a failed read leaves out
    // as it was.
    DockLayoutSplit split;
    DockLayoutPanel panel;
    const auto read_field = [&](std::size_t field, std::size_t offset) {
        return is_split ? read_split_field(r, scan.depth, offset, field, split)
                        : read_panel_field(r, scan.depth, offset, panel);
    };
    if (scan.array_form) {
        const std::size_t n = scan.members.size();
        // Members are read before a shortage is noticed: ["split", "horizontal"] has n = 1, reads
        // the axis, then fails at i = 1 with "invalid length 1". A bad axis would be reported
        // first.
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i >= n)
                return fail(r.error_here(fmt::format(
                    "invalid length {}, expected {}", n,
                    is_split ? "struct variant DockLayoutNode::Split with 4 elements"
                             : "struct variant DockLayoutNode::Panel with 1 element")));
            if (auto s = read_field(i, scan.members[i].offset); !s) return s;
        }
        // Surplus values fail only in the array form; an object's unknown members are skipped. n
        // leaves out the kind, so a panel with two values reports length 2.
        if (n > fields.size())
            return fail(r.error_here(fmt::format("invalid length {}, expected {}", n,
                                                 is_split ? "4 elements in sequence" : "1 element in sequence")));
    } else {
        std::array<bool, 4> seen{};
        for (const Aside& m : scan.members) {
            std::size_t field = 0;
            if (!lookup(fields, m.key, field)) continue;  // the other variant's members, and unknown ones
            // Only this variant's fields get this far, so a panel node may repeat "axis" without
            // error. A repeated field is refused before its second value is read.
            if (seen[field]) return fail(r.error_here(fmt::format("duplicate field `{}`", m.key)));
            if (auto s = read_field(field, m.offset); !s) return s;
            seen[field] = true;
        }
        // No member of a node has a default. The first absent one in the order of the field list
        // is reported, whatever order the text used.
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (!seen[i]) return fail(r.error_here(fmt::format("missing field `{}`", fields[i])));
    }
    if (is_split) out.value = std::move(split);
    else out.value = panel;
    return {};
}

Status read_node(Reader& r, bool child, DockLayoutNode& out) {
    ScannedNode scan;
    if (auto s = scan_node(r, child, scan); !s) return s;
    return read_body(r, scan, out);
}

// "tree": null for no tree, else the top node.
struct TreeCodec {
    static Status read(Reader& r, std::optional<DockLayoutNode>& v) {
        auto null = r.read_null();
        if (!null) return fail(std::move(null.error()));
        if (*null) {
            v.reset();
            return {};
        }
        DockLayoutNode node;
        // child is false, so the top node's kind must be a name. The node is a local, so v changes
        // only after the whole tree has been read.
        if (auto s = read_node(r, false, node); !s) return s;
        v = std::move(node);
        return {};
    }
    static void write(json::Writer& w, const std::optional<DockLayoutNode>& v) {
        if (v) dock::write_layout_node(w, *v);
        else w.null();
    }
};

using PanelName = json::UnitEnum<kPanelKeys>;
using EdgeName = json::UnitEnum<kEdgeNames>;

}  // namespace
}  // namespace mesk::ordra_gui

namespace mesk::json {

MESK_JSON_RECORD(mesk::ordra_gui::DockRect, "struct DockRect", field<&T::x>("x"), field<&T::y>("y"),
                 field<&T::width>("width"), field<&T::height>("height"));

MESK_JSON_RECORD(mesk::ordra_gui::PersistedAutoHiddenPanel, "struct PersistedAutoHiddenPanel",
                 field<&T::panel, mesk::ordra_gui::PanelName>("panel"),
                 field<&T::edge, mesk::ordra_gui::EdgeName>("edge"));

MESK_JSON_RECORD(mesk::ordra_gui::PersistedFloatingPanel, "struct PersistedFloatingPanel",
                 field<&T::panel, mesk::ordra_gui::PanelName>("panel"), field<&T::rect>("rect"));

}  // namespace mesk::json

namespace mesk::ordra_gui::dock {

namespace {

// Reader and writer share this one form, so a member added here is both read and saved. It is
// built on the first call; f is static and declared before rf so that whatever rf keeps of it
// stays valid.
const json::RecordForm<PersistedDockLayout>& layout_form() {
    using L = PersistedDockLayout;
    using json::Absent;
    static const json::Field<L> f[] = {
        json::field<&L::revision>("revision", Absent::Default),
        json::field<&L::tree, TreeCodec>("tree", Absent::Default),
        json::field<&L::auto_hidden>("auto_hidden", Absent::Default),
        json::field<&L::floating>("floating", Absent::Default),
        json::field<&L::focused, json::OptionalOf<PanelName>>("focused", Absent::Default),
    };
    static const json::RecordForm<L> rf{"struct PersistedDockLayout", f};
    return rf;
}

}  // namespace

json::Status read_persisted_layout(json::Reader& r, PersistedDockLayout& out) {
    // Starts from defaults, not from out: a member absent from the text ends up with its default
    // rather than the value out held before.
    PersistedDockLayout layout;
    if (auto s = json::read_record(r, layout_form(), layout); !s) return s;
    out = std::move(layout);
    return {};
}

void write_persisted_layout(json::Writer& w, const PersistedDockLayout& layout) {
    json::write_record(w, layout_form(), layout);
}

void write_layout_node(json::Writer& w, const DockLayoutNode& node) {
    w.begin_object();
    w.key("kind");
    if (const auto* split = std::get_if<DockLayoutSplit>(&node.value)) {
        w.string(kKindNames[0]);
        w.key("axis");
        // The mask keeps the index inside the two names whatever the enum holds; a 2, for example,
        // would be written as "horizontal".
        w.string(kAxisNames[static_cast<std::size_t>(split->axis) & 1]);
        w.key("ratio");
        w.f32(split->ratio, 0.5f);
        w.key("first");
        if (split->first) write_layout_node(w, *split->first);
        else w.null();
        w.key("second");
        if (split->second) write_layout_node(w, *split->second);
        else w.null();
    } else {
        w.string(kKindNames[1]);
        w.key("panel");
        const PanelId panel = std::get<DockLayoutPanel>(node.value).panel;
        // A value outside the panel table is saved as the Canvas, so the file still gets a panel's
        // name.
        w.string(is_panel(panel) ? as_str(panel) : as_str(PanelId::Canvas));
    }
    w.end_object();
}

}  // namespace mesk::ordra_gui::dock
