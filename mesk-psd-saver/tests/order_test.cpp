/*
 * Checks how order_for_export turns a flat layer list into the record sequence: a divider, the
 * group's children, then the group itself. Nesting comes from parent_id alone, while siblings keep
 * their order in the list. Each result is flattened to short strings by names and compared whole;
 * further tests fix the refusal messages and the limit on the record count.
 */
#include <gtest/gtest.h>

#include "mesk/psd_saver/order.hpp"

namespace mesk::psd_saver {
namespace {

using protocol::Layer;
using protocol::LayerType;

// An empty parent puts the layer at the root. No pixels are needed, as only ids, links and types
// matter here.
Layer make(std::uint64_t id, std::string name, std::optional<std::uint64_t> parent = {}, bool group = false) {
    Layer l;
    l.id = id;
    l.name = std::move(name);
    l.parent_id = parent;
    if (group) l.layer_type = LayerType::Group;
    return l;
}

// A divider is shown as a slash and its id, which is the id of the group it opens: "/3" belongs to
// A.
std::vector<std::string> names(const std::vector<Layer>& records) {
    std::vector<std::string> out;
    for (const auto& r : records) out.push_back(r.is_section_divider ? "/" + std::to_string(r.id) : r.name);
    return out;
}

TEST(OrderForExport, BracketsGroupsByParentLinks) {
    // A (outer) holds B and S; B holds R.
    const std::vector<Layer> postorder{make(1, "R", 2), make(2, "B", 3, true), make(4, "S", 3), make(3, "A", {}, true)};
    auto out = order_for_export(postorder);
    ASSERT_TRUE(out);
    EXPECT_EQ(names(*out), (std::vector<std::string>{"/3", "/2", "R", "B", "S", "A"}));
    EXPECT_EQ((*out)[0].name, "</Layer group>");
    EXPECT_EQ((*out)[0].layer_type, LayerType::Group);
    EXPECT_FALSE((*out)[3].is_section_divider);

    // The same tree with S listed before B: the siblings swap places, but R stays between B's
    // divider and B.
    const std::vector<Layer> s_first{make(4, "S", 3), make(1, "R", 2), make(2, "B", 3, true), make(3, "A", {}, true)};
    EXPECT_EQ(names(*order_for_export(s_first)), (std::vector<std::string>{"/3", "S", "/2", "R", "B", "A"}));

    // Children listed above their group, an empty group, two roots, and the
    // document's own dividers dropped.
    Layer old_divider = make(9, "</Layer group>");
    old_divider.is_section_divider = true;
    const std::vector<Layer> odd{make(5, "Top"), old_divider, make(6, "Empty", {}, true), make(8, "Child", 7),
                                 make(7, "G", {}, true)};
    EXPECT_EQ(names(*order_for_export(odd)),
              (std::vector<std::string>{"Top", "/6", "Empty", "/7", "Child", "G"}));
    EXPECT_TRUE(order_for_export({})->empty());
    // Once its only divider is dropped the document is empty, which is a valid result and not an
    // error.
    EXPECT_TRUE(order_for_export(std::vector<Layer>{old_divider})->empty());
}

TEST(OrderForExport, RefusesHierarchiesItCannotWrite) {
    struct Case {
        std::vector<Layer> layers;
        const char* error;
    };
    // Its parent exists and is a group, so both parent checks pass; it is refused because no root
    // leads to it. The pair A and B below forms a longer loop of the same kind.
    Layer self_group = make(5, "Loop", 5, true);
    Layer divider_parent = make(8, "div", {}, true);
    // Typed as a group but also a divider, so it does not count as a parent: its child is reported
    // as having a missing one.
    divider_parent.is_section_divider = true;
    const Case cases[] = {
        // Duplicates are found before the parent problem of the first layer.
        {{make(1, "a", 99), make(1, "b")}, "Cannot export PSD hierarchy with duplicate layer id 1"},
        {{make(1, "a", 42)}, "Cannot export PSD layer 'a' with missing parent 42"},
        {{make(1, "a"), make(2, "b", 1)}, "Cannot export PSD layer 'b' because parent 1 is not a group"},
        {{make(3, "self", 3)}, "Cannot export PSD layer 'self' because parent 3 is not a group"},
        {{self_group}, "Cannot export PSD hierarchy because one or more layers are unreachable"},
        {{make(1, "A", 2, true), make(2, "B", 1, true)},
         "Cannot export PSD hierarchy because one or more layers are unreachable"},
        {{make(1, "c", 8), divider_parent}, "Cannot export PSD layer 'c' with missing parent 8"},
    };
    for (const auto& c : cases) {
        auto out = order_for_export(c.layers);
        ASSERT_FALSE(out) << c.error;
        EXPECT_EQ(out.error(), c.error);
    }
}

TEST(OrderForExport, CountsDividersAgainstTheRecordLimit) {
    // One group (two records) plus raster layers: 32767 records pass, 32768 fail.
    const auto build = [](std::size_t rasters) {
        std::vector<Layer> layers;
        // Ids start at 10 to stay clear of the group's id 1, since a duplicate would be refused
        // with a different error.
        for (std::size_t i = 0; i < rasters; ++i) layers.push_back(make(i + 10, "r"));
        layers.push_back(make(1, "g", {}, true));
        return layers;
    };
    // 32765 rasters, the group and its divider make 32767, the largest signed 16-bit value.
    auto ok = order_for_export(build(32765));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->size(), 32767u);
    auto too_many = order_for_export(build(32766));
    ASSERT_FALSE(too_many);
    EXPECT_EQ(too_many.error(), "PSD layer count exceeds the format's signed 16-bit limit");
}

}  // namespace
}  // namespace mesk::psd_saver
