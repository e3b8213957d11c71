#pragma once
// The JSON form of the saved dock layout, the value of "dock_layout" in the
// settings file. A tree node is an object that starts with "kind" ("split" or
// "panel") followed by its variant's members; panels, edges and axes are
// written as their lower-case names. Include only where the settings file is
// read or written: it brings in the JSON codec.

#include "dock/persisted.hpp"

#include <mesk/support/json.hpp>

namespace mesk::ordra_gui::dock {

// Reads a whole layout at the reader's position: an object (members in any
// order, unknown ones skipped, every member optional) or an array of up to
// five values. A failed read keeps nothing.
json::Status read_persisted_layout(json::Reader& r, PersistedDockLayout& out);
void write_persisted_layout(json::Writer& w, const PersistedDockLayout& layout);

// One node and its subtree: "kind" first, then the variant's members, the
// first child's subtree before the second's.
void write_layout_node(json::Writer& w, const DockLayoutNode& node);

}  // namespace mesk::ordra_gui::dock

template <>
struct mesk::json::Codec<mesk::ordra_gui::PersistedDockLayout> {
    static Status read(Reader& r, mesk::ordra_gui::PersistedDockLayout& v) {
        return mesk::ordra_gui::dock::read_persisted_layout(r, v);
    }
    static void write(Writer& w, const mesk::ordra_gui::PersistedDockLayout& v) {
        mesk::ordra_gui::dock::write_persisted_layout(w, v);
    }
};
