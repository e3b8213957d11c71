// Layer > Duplicate Layer on every kind of layer through the real window: the
// copy stands directly above its source, of the same kind, in the saved
// file too, and one undo takes it away again.
#include "roads.hpp"

#include <mesk/protocol/adjustment.hpp>

#include <gtest/gtest.h>

namespace mesk::end_to_end {
namespace {

constexpr std::uint32_t kWidth = 200, kHeight = 150;
constexpr std::uint64_t kText = 2, kShape = 3, kAdjustment = 4, kInside = 5, kGroup = 6;

protocol::Layer blank(std::uint64_t id, std::string name) {
    protocol::Layer layer;
    layer.id = id;
    layer.name = std::move(name);
    layer.width = kWidth;
    layer.height = kHeight;
    layer.pixels.resize(std::size_t(kWidth) * kHeight * 4, 0);
    return layer;
}

// Over a red picture: a text layer, a shape layer, an adjustment layer and a
// group holding a layer; `active` is the active one.
native::NativeDocument kinds_document(std::uint64_t active) {
    native::NativeDocument doc = plain_document(kRed, kWidth, kHeight);
    protocol::Layer text = blank(kText, "Title");
    text.layer_type = protocol::LayerType::Text;
    protocol::layer_data::Text words;
    words.text = "MESK";
    words.font = "default";
    words.size = 24.0f;
    words.color = {0, 0, 0, 255};
    words.x = 20.0f;
    words.y = 20.0f;
    text.data = words;
    protocol::Layer shape = blank(kShape, "Box");
    shape.layer_type = protocol::LayerType::Vector;
    protocol::shape::Rect rect;
    rect.x1 = 120.0f, rect.y1 = 80.0f, rect.x2 = 180.0f, rect.y2 = 130.0f;
    rect.stroke = 2.0f;
    rect.color = {0, 0, 0, 255};
    rect.fill = true;
    rect.fill_color = {30, 60, 220, 255};
    shape.data = protocol::layer_data::Vector{{protocol::VectorShape(rect)}};
    protocol::Layer adjustment = blank(kAdjustment, "Tint");
    adjustment.adjustment = protocol::Adjustment(protocol::adjustment::HueSaturation{0, 0, 0});
    protocol::Layer inside = blank(kInside, "Inside");
    inside.parent_id = kGroup;
    protocol::Layer group;
    group.id = kGroup;
    group.name = "Group";
    group.layer_type = protocol::LayerType::Group;
    for (auto* layer : {&text, &shape, &adjustment, &inside, &group}) doc.layers.push_back(std::move(*layer));
    doc.active_layer_id = active;
    return doc;
}

// What the saved layers are: their names, kinds and parents' names, in order.
struct Entry {
    std::string name;
    protocol::LayerType kind;
    bool adjustment;
    std::string parent;
    friend bool operator==(const Entry&, const Entry&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Entry& e) {
        return out << e.name << " (" << int(e.kind) << (e.adjustment ? ", adjustment" : "") << ") in \"" << e.parent
                   << "\"";
    }
};

std::vector<Entry> entries(const std::vector<protocol::Layer>& layers) {
    std::vector<Entry> out;
    for (const auto& layer : layers) {
        std::string parent;
        for (const auto& other : layers)
            if (layer.parent_id && other.id == *layer.parent_id) parent = other.name;
        out.push_back({layer.name, layer.layer_type, layer.adjustment.has_value(), parent});
    }
    return out;
}

// The Layers panel, whose rows show a new layer.
constexpr Box kLayersPanel{1040, 280, 240, 470};

TEST(EndToEndDuplicateLayer, EveryKindIsCopiedAboveItsSourceAsOneUndoStep) {
    struct Case {
        const char* what;
        std::uint64_t source;
        // The layers after the copy, by name, the copies among them.
        std::vector<const char*> after;
    };
    const Case cases[] = {
        {"a text layer", kText, {"Background", "Title", "Title copy", "Box", "Tint", "Inside", "Group"}},
        {"a shape layer", kShape, {"Background", "Title", "Box", "Box copy", "Tint", "Inside", "Group"}},
        {"an adjustment layer", kAdjustment, {"Background", "Title", "Box", "Tint", "Tint copy", "Inside", "Group"}},
        {"a group", kGroup, {"Background", "Title", "Box", "Tint", "Inside", "Group", "Inside", "Group copy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const native::NativeDocument fixture = kinds_document(c.source);
        const std::vector<Entry> original = entries(fixture.layers);
        Display display;
        Mesk mesk(
            display, test_name(),
            logged(file_run("kinds.mesk", [&](const std::filesystem::path& path) { write_document(fixture, path); })));
        const std::filesystem::path file = mesk.home() / "kinds.mesk";
        find_picture(mesk, kRed);
        const Picture before = mesk.capture();
        run_command(mesk, "Duplicate Layer");
        const Picture after = mesk.wait_picture(
            [&](const Picture& p) { return !same_pixels(p, before, kLayersPanel) || status_warning_shown(p); },
            "a new row in the Layers panel");
        ASSERT_FALSE(status_warning_shown(after)) << "no copy; window kept in " << mesk.keep_picture("refused");

        // The copy directly above its source, of its kind and in its group;
        // a group's copy holds a copy of what is inside it.
        const native::NativeDocument saved = save_and_read_document(mesk, file);
        std::vector<Entry> expected;
        for (std::string name : c.after) {
            const std::string copied = name.ends_with(" copy") ? name.substr(0, name.size() - 5) : name;
            Entry entry = *std::ranges::find(original, copied, &Entry::name);
            entry.name = name;
            expected.push_back(entry);
        }
        if (c.source == kGroup) expected[6].parent = "Group copy";
        EXPECT_EQ(entries(saved.layers), expected);
        const protocol::Layer& source = fixture.layers[c.source - 1];
        const auto copy = std::ranges::find(saved.layers, source.name + " copy", &protocol::Layer::name);
        ASSERT_NE(copy, saved.layers.end());
        EXPECT_TRUE(copy->data == source.data) << "the copy's text or shapes differ";
        EXPECT_EQ(copy->adjustment, source.adjustment);
        EXPECT_EQ(saved.active_layer_id, copy->id) << "the copy is not the active layer";

        // One undo takes the copy away: saved again, the file holds the
        // layers it opened with.
        mesk.key("z", kControl);
        const native::NativeDocument undone = save_and_read_document(mesk, file);
        EXPECT_EQ(entries(undone.layers), original);
    }
}

}  // namespace
}  // namespace mesk::end_to_end
