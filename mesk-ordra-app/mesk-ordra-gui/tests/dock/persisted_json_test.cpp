// The JSON form of the saved dock layout: the written text, the forms the
// reader accepts, one case per message of its table, and the nesting limit.
#include "dock/persisted_json.hpp"
#include "settings/app_settings.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace mesk;
using namespace mesk::ordra_gui;

namespace {

// Flattens the result to plain text: a structured read error becomes the string that
// `json::error_message` builds from it, so the tests below can compare messages directly. On
// success the layout is moved out of the local result, since returning `*read` alone would copy
// the whole tree.
std::expected<PersistedDockLayout, std::string> read_layout(std::string_view text) {
    auto read = json::from_text<PersistedDockLayout>(text);
    if (!read) return std::unexpected(json::error_message(read.error()));
    return std::move(*read);
}

// The layout of the worked example: Canvas on the left, Layers above History
// on the right, Brushes on the right rail, Color Palette floating.
PersistedDockLayout example_layout() {
    PersistedDockLayout l;
    l.revision = 1;
    // The ratio is the share of the first child, so the Canvas gets three quarters of the width.
    // Both ratios are exact in binary and therefore appear in the expected text as 0.75 and 0.5,
    // without rounding digits.
    l.tree = DockLayoutNode::split(
        SplitAxis::Vertical, 0.75f, DockLayoutNode::panel(PanelId::Canvas),
        DockLayoutNode::split(SplitAxis::Horizontal, 0.5f, DockLayoutNode::panel(PanelId::Layers),
                              DockLayoutNode::panel(PanelId::History)));
    l.auto_hidden = {{PanelId::Brushes, DockEdge::Right}};
    l.floating = {{PanelId::ColorPicker, {120, 96, 320, 420}}};
    l.focused = PanelId::Canvas;
    return l;
}

// A tree `levels` nodes deep: splits down the first child, panels aside.
std::string deep_tree(int levels) {
    std::string text;
    // Each round opens one split and stops right after `"first": `, so the next round or the final
    // panel becomes its value. "second" has to come before "first" here: the unfinished member is
    // then the last one, and closing a split takes nothing but a brace.
    for (int i = 1; i < levels; ++i) text += R"({"kind": "split", "axis": "vertical", "ratio": 0.5, "second": {"kind": "panel", "panel": "layers"}, "first": )";
    text += R"({"kind": "panel", "panel": "canvas"})";
    // One closing brace for each split opened above. With `levels` 3 there are two splits, the
    // canvas panel and then `}}`. `levels` must be at least 1, because 0 would turn into a huge
    // unsigned count.
    text.append(static_cast<std::size_t>(levels - 1), '}');
    return text;
}

}  // namespace

TEST(DockLayoutJson, WorkedExampleIsWrittenInsideThePanelLayout) {
    AppSettings s;
    s.panel_layout.dock_layout = example_layout();
    // The text starts at the indentation the block has inside the settings file, and it ends with
    // the brace and comma of the enclosing object. It therefore also fixes that "dock_layout" is
    // the last member there, and that whole-numbered floats are written with ".0".
    const std::string expected = R"(    "dock_layout": {
      "revision": 1,
      "tree": {
        "kind": "split",
        "axis": "vertical",
        "ratio": 0.75,
        "first": {
          "kind": "panel",
          "panel": "canvas"
        },
        "second": {
          "kind": "split",
          "axis": "horizontal",
          "ratio": 0.5,
          "first": {
            "kind": "panel",
            "panel": "layers"
          },
          "second": {
            "kind": "panel",
            "panel": "history"
          }
        }
      },
      "auto_hidden": [
        {
          "panel": "brushes",
          "edge": "right"
        }
      ],
      "floating": [
        {
          "panel": "color_picker",
          "rect": {
            "x": 120.0,
            "y": 96.0,
            "width": 320.0,
            "height": 420.0
          }
        }
      ],
      "focused": "canvas"
    }
  },)";
    const std::string text = s.to_pretty_json();
    // Searches for the block instead of comparing the whole file, so other settings can change
    // without touching this test. The full text is printed on failure, because a failed search
    // says nothing about where the difference lies.
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    auto back = AppSettings::from_json(text);
    ASSERT_TRUE(back) << back.error();
    // Reading the whole settings text back checks the other direction too: the layout must come
    // through unchanged when it is nested in the file, not just when it is read alone.
    EXPECT_EQ(back->panel_layout.dock_layout, example_layout());
}

TEST(DockLayoutJson, AcceptedFormsBesidesTheWrittenOne) {
    const auto panel = [](PanelId p) { return DockLayoutNode::panel(p); };
    const auto split = [](SplitAxis a, float r, DockLayoutNode x, DockLayoutNode y) {
        return DockLayoutNode::split(a, r, std::move(x), std::move(y));
    };
    // Leaves every member but the tree at its default. The matching inputs name only "tree", so
    // the comparison also checks that omitted members keep their defaults.
    const auto with_tree = [](DockLayoutNode n) {
        PersistedDockLayout l;
        l.tree = std::move(n);
        return l;
    };
    PersistedDockLayout revision_one;
    revision_one.revision = 1;
    PersistedDockLayout largest_revision;
    // 4294967295 is 2^32 - 1, the largest value a 32-bit unsigned revision can hold; the matching
    // input also carries an unknown member, which has to be skipped.
    largest_revision.revision = 4294967295u;
    PersistedDockLayout focused_layers;
    focused_layers.focused = PanelId::Layers;
    PersistedDockLayout rails;
    rails.auto_hidden = {{PanelId::Layers, DockEdge::Left}, {PanelId::History, DockEdge::Bottom}};
    rails.floating = {{PanelId::Filters, {1, 2, 3, 4}}};
    // Each text is paired with the complete layout it must produce. In the array form the members
    // are taken by position and missing ones at the end keep their defaults: `[1]` sets the
    // revision alone, and `[]` gives the same layout as `{}`.
    const struct {
        const char* text;
        PersistedDockLayout expected;
    } cases[] = {
        {"{}", {}},
        {"[]", {}},
        {"[1]", revision_one},
        {R"({"revision": 4294967295, "other": [{"x": 1}]})", largest_revision},
        {R"({"focused": {"layers": null}})", focused_layers},
        {R"({"auto_hidden": [["layers", "left"], {"edge": {"bottom": null}, "panel": "history"}],
             "floating": [{"rect": [1, 2, 3, 4], "panel": "filters"}]})", rails},
        // "kind" last, members of both variants, a ratio given as an integer
        {R"({"tree": {"panel": "layers", "axis": "horizontal", "ratio": 1, "first": {"panel": "canvas", "kind": "panel"},
             "second": {"kind": "panel", "panel": "history"}, "kind": "split"}})",
         with_tree(split(SplitAxis::Horizontal, 1.0f, panel(PanelId::Canvas), panel(PanelId::History)))},
        // the array form, and the integer kind of a child node
        {R"({"tree": ["split", "vertical", 0.75, ["panel", "canvas"], {"kind": 1, "panel": "layers"}]})",
         with_tree(split(SplitAxis::Vertical, 0.75f, panel(PanelId::Canvas), panel(PanelId::Layers)))},
        // one-member objects for names inside a node, null or {} as the value;
        // a ratio out of range is read as it is (the rebuild clamps it)
        {R"({"tree": {"kind": "split", "axis": {"vertical": {}}, "ratio": 5, "first": {"kind": 0, "axis": "horizontal",
             "ratio": 0.25, "first": {"kind": "panel", "panel": {"layers": null}}, "second": {"kind": "panel",
             "panel": {"history": {}}}}, "second": {"kind": "panel", "panel": "canvas"}}})",
         with_tree(split(SplitAxis::Vertical, 5.0f,
                         split(SplitAxis::Horizontal, 0.25f, panel(PanelId::Layers), panel(PanelId::History)),
                         panel(PanelId::Canvas)))},
    };
    for (const auto& c : cases) {
        auto read = read_layout(c.text);
        // Stops the test on a failed read, because the next line dereferences the result, which
        // holds no layout in that case.
        ASSERT_TRUE(read) << c.text << "\n" << read.error();
        EXPECT_EQ(*read, c.expected) << c.text;
    }
}

TEST(DockLayoutJson, EveryMessageOfTheTable) {
    // The full list of panel names as the reader prints it, in its order. It is shared by the
    // cases with an unknown panel name, so adding or renaming a panel means changing this text.
    const std::string panels =
        "expected one of `canvas`, `layers`, `history`, `brushes`, `filters`, `color_picker`, `properties`, "
        "`script`, `ai_chat`, `layer_details`, `geometry`, `tool_settings`, `ai_script`, `custom_shapes`, "
        "`layer_styles`";
    const auto tree = [](std::string node) { return "{\"tree\": " + node + "}"; };
    // Places the node as the second child of an otherwise valid split. The top node and a child
    // differ in how they take "kind": at the top the integer 1 is refused as a wrong type, while a
    // child accepts 0 and 1 and refuses 2 as a wrong value.
    const auto child = [](std::string node) {
        return R"({"tree": {"kind": "split", "axis": "vertical", "ratio": 0.5, "first": {"kind": "panel", "panel": "canvas"}, "second": )" +
               node + "}}";
    };
    // For a node in array form the reported length leaves out the leading kind: `["panel"]` has
    // length 0, and a split with axis, ratio and one child has length 3. Surplus elements are also
    // counted for nodes, whereas the plain structs and the layout itself answer them with
    // "trailing characters".
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {tree(R"({"panel": "canvas"})"), "missing field `kind`"},
        {tree("[]"), "missing field `kind`"},
        {tree(R"({"kind": "panel", "kind": "panel", "panel": "canvas"})"), "duplicate field `kind`"},
        {tree(R"({"kind": "Panel", "panel": "canvas"})"), "unknown variant `Panel`, expected `split` or `panel`"},
        {tree(R"({"kind": 1, "panel": "layers"})"), "invalid type: integer `1`, expected variant identifier"},
        {child(R"({"kind": true, "panel": "layers"})"), "invalid type: boolean `true`, expected variant identifier"},
        {child(R"({"kind": -1, "panel": "layers"})"), "invalid type: integer `-1`, expected variant identifier"},
        {child(R"({"kind": 2, "panel": "layers"})"), "invalid value: integer `2`, expected variant index 0 <= i < 2"},
        {tree("5"), "invalid type: integer `5`, expected internally tagged enum DockLayoutNode"},
        {child("null"), "invalid type: null, expected internally tagged enum DockLayoutNode"},
        {tree(R"({"kind": "split", "axis": "vertical", "first": {"kind": "panel", "panel": "canvas"}})"),
         "missing field `ratio`"},
        {tree(R"({"kind": "panel"})"), "missing field `panel`"},
        {tree(R"({"kind": "panel", "panel": "canvas", "panel": "layers"})"), "duplicate field `panel`"},
        {tree(R"(["split", "vertical", 0.5, ["panel", "canvas"]])"),
         "invalid length 3, expected struct variant DockLayoutNode::Split with 4 elements"},
        {tree(R"(["panel"])"), "invalid length 0, expected struct variant DockLayoutNode::Panel with 1 element"},
        {tree(R"(["split", "vertical", 0.5, ["panel", "canvas"], ["panel", "layers"], 1])"),
         "invalid length 5, expected 4 elements in sequence"},
        {tree(R"(["panel", "canvas", "layers"])"), "invalid length 2, expected 1 element in sequence"},
        {tree(R"(["split", "diagonal", 0.5, ["panel", "canvas"], ["panel", "layers"]])"),
         "unknown variant `diagonal`, expected `horizontal` or `vertical`"},
        {tree(R"({"kind": "panel", "panel": "Canvas"})"), "unknown variant `Canvas`, " + panels},
        {R"({"focused": "none"})", "unknown variant `none`, " + panels},
        {R"({"auto_hidden": [{"panel": "layers", "edge": "middle"}]})",
         "unknown variant `middle`, expected one of `left`, `right`, `top`, `bottom`"},
        {tree(R"(["split", "vertical", "0.5", ["panel", "canvas"], ["panel", "layers"]])"),
         "invalid type: string \"0.5\", expected f32"},
        {R"({"floating": [{"panel": "layers", "rect": [1, 2, true, 4]}]})", "invalid type: boolean `true`, expected f32"},
        {tree(R"({"kind": "panel", "panel": 3})"), "invalid type: integer `3`, expected string or map"},
        {tree(R"({"kind": "panel", "panel": {}})"), "invalid value: map, expected map with a single key"},
        {tree(R"({"kind": "panel", "panel": {"layers": null, "canvas": null}})"),
         "invalid value: map, expected map with a single key"},
        {tree(R"({"kind": "panel", "panel": {"layers": 1}})"), "invalid type: integer `1`, expected unit"},
        {R"({"focused": {"layers": {}}})", "invalid type: map, expected unit"},
        {R"({"focused": 3})", "expected value"},
        {R"({"revision": 1, "revision": 1})", "duplicate field `revision`"},
        {R"({"auto_hidden": [{"panel": "layers"}]})", "missing field `edge`"},
        {R"({"floating": [{"panel": "layers", "rect": {"x": 1, "y": 2, "width": 3}}]})", "missing field `height`"},
        {R"({"auto_hidden": [["layers"]]})", "invalid length 1, expected struct PersistedAutoHiddenPanel with 2 elements"},
        {R"({"floating": [["layers"]]})", "invalid length 1, expected struct PersistedFloatingPanel with 2 elements"},
        {R"({"floating": [["layers", [1, 2, 3]]]})", "invalid length 3, expected struct DockRect with 4 elements"},
        {R"({"auto_hidden": [["layers", "left", 1]]})", "trailing characters"},
        {"[1, null, [], [], null, 6]", "trailing characters"},
        {"true", "invalid type: boolean `true`, expected struct PersistedDockLayout"},
        {R"({"auto_hidden": [5]})", "invalid type: integer `5`, expected struct PersistedAutoHiddenPanel"},
        {R"({"floating": ["x"]})", "invalid type: string \"x\", expected struct PersistedFloatingPanel"},
        {R"({"floating": [{"panel": "layers", "rect": null}]})", "invalid type: null, expected struct DockRect"},
        {R"({"auto_hidden": null})", "invalid type: null, expected a sequence"},
        {R"({"revision": -1})", "invalid value: integer `-1`, expected u32"},
        {R"({"revision": 1.5})", "invalid type: floating point `1.5`, expected u32"},
    };
    for (const auto& c : cases) {
        auto read = read_layout(c.text);
        // Has to stop the test when a text is accepted, since `read.error()` may not be called on
        // a result that holds a value.
        ASSERT_FALSE(read) << c.text;
        // The " at line " suffix makes sure the message ends where the table says it does; a
        // longer message with the same beginning would fail. The position after it is not checked.
        EXPECT_TRUE(read.error().starts_with(c.message + " at line ")) << c.text << "\n  got: " << read.error();
    }
}

TEST(DockLayoutJson, NestingLimitInsideTheSettingsFile) {
    // The top node stands at the fourth level of settings.json; the reader
    // allows 127 levels.
    const auto settings_with_tree = [](int levels) {
        // Starts from default settings, whose written form must contain `"tree": null`. If that
        // text ever changes, `find` returns `npos` and `replace` throws, so the test cannot pass
        // on a file without the deep tree.
        std::string text = AppSettings{}.to_pretty_json();
        const std::string from = "\"tree\": null";
        text.replace(text.find(from), from.size(), "\"tree\": " + deep_tree(levels));
        return text;
    };
    // Three levels enclose the top node, so 124 tree levels reach exactly 3 + 124 = 127, the last
    // depth that is still read.
    auto read = AppSettings::from_json(settings_with_tree(124));
    ASSERT_TRUE(read) << read.error();
    const DockLayoutNode* node = &*read->panel_layout.dock_layout.tree;
    int depth = 1;
    // Follows the first children, the side on which `deep_tree` nests, until a node is not a
    // split. `depth` starts at 1 for the top node, so the final panel is counted as well and the
    // result must equal the number of levels asked for.
    while (const auto* s = std::get_if<DockLayoutSplit>(&node->value)) {
        node = s->first.get();
        ++depth;
    }
    EXPECT_EQ(depth, 124);
    // One level more makes 3 + 125 = 128, which must give an error rather than a shortened tree.
    auto deeper = AppSettings::from_json(settings_with_tree(125));
    ASSERT_FALSE(deeper);
    EXPECT_TRUE(deeper.error().starts_with("recursion limit exceeded at line ")) << deeper.error();
}

TEST(DockLayoutJson, LayoutsWithFiniteFloatsRoundTrip) {
    PersistedDockLayout l = example_layout();
    // A negative number, a very small one, a very large one and 0.1f, which has no exact binary
    // form. The final comparison is exact, so the writer must put out enough digits to get the
    // same float back.
    l.floating.push_back({PanelId::Script, {-12.25f, 1e-7f, 2.5e13f, 0.1f}});
    // An empty focus has to survive the trip as well, and must not come back as some panel.
    l.focused.reset();
    // Copies the old tree into the first child of a new split before the result is assigned back,
    // which gives three nested splits with the example's ratios below 0.66.
    l.tree = DockLayoutNode::split(SplitAxis::Horizontal, 0.66f, *l.tree, DockLayoutNode::panel(PanelId::Filters));
    json::Writer w(json::Writer::Layout::Pretty);
    json::Codec<PersistedDockLayout>::write(w, l);
    auto back = read_layout(w.out());
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, l);
}
