#include <gtest/gtest.h>

#include "bytes.hpp"
#include "mesk/fx/descriptor.hpp"

namespace mesk::fx {
namespace {

namespace d = descriptor;
using test::Bytes;

TEST(Descriptor, ReadsEveryValueKind) {
    Bytes b;
    b.header(9, true)
        .boolean("flag", true)
        .lng("long", 0xFFFFFFFFu)
        .doub("doub", 2.5)
        .untf("untf", 75.0)
        .enm("enum", "BlnM", "Mltp")
        .text("text", std::u16string_view(u"ab\0", 3))
        .key("comp")
        .raw("comp")
        .u64(static_cast<std::uint64_t>(-7))
        .key("list")
        .raw("VlLs")
        .u32(2)
        .raw("long")
        .u32(3)
        .raw("comp")
        .u64(1)
        .key("objc")
        .raw("Objc")
        .header(1, true)
        .lng("in  ", 4);
    const auto desc = read_descriptor(b.b, 0, true);
    ASSERT_TRUE(desc);
    ASSERT_EQ(desc->items.size(), 9u);
    EXPECT_EQ(desc->end, b.size());
    const auto& it = desc->items;
    EXPECT_EQ(it[0].value, DescriptorValue{d::Bool{true}});
    EXPECT_EQ(it[1].value, DescriptorValue{d::Long{0xFFFFFFFFu}});
    EXPECT_EQ(it[2].value, DescriptorValue{d::Double{2.5}});
    EXPECT_EQ(it[3].value, (DescriptorValue{d::UnitFloat{fourcc("#Prc"), 75.0}}));
    EXPECT_EQ(it[4].value, (DescriptorValue{d::Enum{fourcc("BlnM"), fourcc("Mltp")}}));
    // A final NUL unit is a character of the text.
    EXPECT_EQ(it[5].value, DescriptorValue{d::Text{std::string("ab\0", 3)}});
    // "comp" is a Double as an item and skipped (8 bytes) inside a list.
    EXPECT_EQ(it[6].value, DescriptorValue{d::Double{-7.0}});
    EXPECT_EQ(it[7].value, (DescriptorValue{d::List{{d::Long{3}, d::Other{}}}}));
    const auto* inner = std::get_if<d::Object>(&it[8].value);
    ASSERT_TRUE(inner);
    ASSERT_EQ(inner->items.size(), 1u);
    EXPECT_EQ(inner->items[0].key, fourcc("in  "));
}

TEST(Descriptor, HeaderLimits) {
    Bytes ok;
    ok.u32(0).raw("null").u32(1000);
    const auto at_limit = read_descriptor(ok.b, 0, false);
    ASSERT_TRUE(at_limit);  // 1000 items announced, none present
    EXPECT_TRUE(at_limit->items.empty());
    EXPECT_EQ(at_limit->end, 12u);
    Bytes over;
    over.u32(0).raw("null").u32(1001);
    EXPECT_FALSE(read_descriptor(over.b, 0, false));

    // A class name running past the end gives nothing with class name; the
    // same bytes read from the class id on are a descriptor.
    Bytes named;
    named.u32(0).raw("null").u32(0);
    EXPECT_FALSE(read_descriptor(named.b, 0, true));
    EXPECT_TRUE(read_descriptor(named.b, 0, false));
    EXPECT_FALSE(read_descriptor(named.b, 100, false));

    // Class id lengths: 0 and 4 take 4 bytes, 9 takes 9.
    for (const std::uint32_t m : {0u, 4u, 9u}) {
        Bytes b;
        b.u32(m).zeros(m == 0 ? 4 : m).u32(0);
        const auto desc = read_descriptor(b.b, 0, false);
        ASSERT_TRUE(desc) << m;
        EXPECT_EQ(desc->end, b.size()) << m;
    }
}

TEST(Descriptor, KeysOddTagsAndShiftedEnums) {
    Bytes b;
    b.header(4);
    b.u32(11).raw("abcdefghijk").raw("long").u32(1);  // long key: first 4 bytes
    b.u32(2).raw("xy").raw("long").u32(2);            // short key: padded with zeros
    b.key("ref ").raw("obj ");                        // unknown tag: only the tag is consumed
    b.lng("next", 5);                                 // ... so this is read as the next item
    const auto desc = read_descriptor(b.b, 0, false);
    ASSERT_TRUE(desc);
    ASSERT_EQ(desc->items.size(), 4u);
    EXPECT_EQ(desc->items[0].key, fourcc("abcd"));
    EXPECT_EQ(desc->items[1].key, (FourCC{'x', 'y', 0, 0}));
    EXPECT_EQ(desc->items[2].value, DescriptorValue{d::Other{}});
    EXPECT_EQ(desc->items[3].key, fourcc("next"));

    // Enum ids are stored as keys are: length 0 for a 4-byte code, else that
    // many bytes, so a string id leaves the items after it in place.
    Bytes e;
    e.header(3).key("Md  ").raw("enum").u32(4).raw("BlnM").u32(0).raw("Dfrn");
    e.key("Md2 ").raw("enum").u32(0).raw("BlnM").u32(10).raw("linearBurn");
    e.lng("Opct", 40);
    const auto en = read_descriptor(e.b, 0, false);
    ASSERT_TRUE(en);
    ASSERT_EQ(en->items.size(), 3u);
    EXPECT_EQ(en->end, e.size());
    EXPECT_EQ(en->items[0].value, (DescriptorValue{d::Enum{fourcc("BlnM"), fourcc("Dfrn"), ""}}));
    EXPECT_EQ(en->items[1].value, (DescriptorValue{d::Enum{fourcc("BlnM"), fourcc("line"), "linearBurn"}}));
    EXPECT_EQ(en->items[2].value, DescriptorValue{d::Long{40}});

    // A value id running past the end ends the items there.
    Bytes cut;
    cut.header(2).lng("one ", 1).key("Md  ").raw("enum").u32(0).raw("BlnM").u32(10).raw("line");
    const auto short_id = read_descriptor(cut.b, 0, false);
    ASSERT_TRUE(short_id);
    EXPECT_EQ(short_id->items.size(), 1u);
}

TEST(Descriptor, TextDecoding) {
    Bytes b;
    b.header(2).text("txt1", u"h\xD83D\xDE00!").key("txt2").raw("TEXT").u32(2).u16(0xD800).u16('a');
    const auto desc = read_descriptor(b.b, 0, false);
    ASSERT_TRUE(desc);
    EXPECT_EQ(desc->items[0].value, DescriptorValue{d::Text{"h\xF0\x9F\x98\x80!"}});
    EXPECT_EQ(desc->items[1].value, DescriptorValue{d::Text{"\xEF\xBF\xBD"
                                                            "a"}});
}

TEST(Descriptor, TruncationKeepsTheItemsRead) {
    Bytes b;
    b.header(3).lng("one ", 1).lng("two ", 2);
    const std::size_t third = b.size();
    b.key("thr ").raw("doub").f64(1.0);
    struct Case {
        std::size_t cut;
        std::uint64_t end;
    };
    // Cut in the key length, in the key, in the type tag, in the value.
    for (const Case c : {Case{third + 2, third}, Case{third + 6, third + 4}, Case{third + 10, third + 8},
                         Case{third + 14, third + 12}}) {
        const std::span<const std::uint8_t> cut(b.b.data(), c.cut);
        const auto desc = read_descriptor(cut, 0, false);
        ASSERT_TRUE(desc) << c.cut;
        EXPECT_EQ(desc->items.size(), 2u) << c.cut;
        EXPECT_EQ(desc->end, c.end) << c.cut;
    }

    // A list cut short is kept with the elements read.
    Bytes l;
    l.header(1).key("list").raw("VlLs").u32(3).raw("long").u32(1).raw("long");
    const auto list = read_descriptor(l.b, 0, false);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->items.size(), 1u);
    EXPECT_EQ(list->items[0].value, (DescriptorValue{d::List{{d::Long{1}}}}));
    EXPECT_EQ(list->end, l.size());

    // A list inside a list is Other: its count is read as the next tag.
    Bytes n;
    n.header(1).key("list").raw("VlLs").u32(2).raw("VlLs").raw("long").u32(9);
    const auto nested = read_descriptor(n.b, 0, false);
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->items[0].value, (DescriptorValue{d::List{{d::Other{}, d::Long{9}}}}));
}

TEST(Descriptor, NestedObjectsWithoutClassNameTryFiveOffsets) {
    // From q + 0 the bytes read as a descriptor without items, which does not
    // count; from q + 4 as one with two items, which is taken.
    Bytes b;
    b.header(2).key("objc").raw("Objc");
    const std::size_t q = b.size();
    b.u32(0).u32(0).u32(0).u32(2).lng("one ", 1).lng("two ", 2);
    const std::size_t after = b.size();
    b.lng("last", 3);
    const auto desc = read_descriptor(b.b, 0, false);
    ASSERT_TRUE(desc);
    ASSERT_EQ(desc->items.size(), 2u);
    const auto* o = std::get_if<d::Object>(&desc->items[0].value);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->items.size(), 2u);
    EXPECT_EQ(desc->items[1].key, fourcc("last"));
    EXPECT_EQ(desc->end, after + 16);
    (void)q;

    // A nested object whose only parse has 101 items is Other, and its bytes
    // are then read as further items of the outer descriptor.
    Bytes big;
    big.header(1).key("objc").raw("Objc");
    const std::size_t q2 = big.size();
    big.header(101);
    for (int i = 0; i < 101; ++i) big.lng("zzzz", 0x7F7F7F7Fu);
    const auto other = read_descriptor(big.b, 0, false);
    ASSERT_TRUE(other);
    ASSERT_EQ(other->items.size(), 1u);
    EXPECT_EQ(other->items[0].value, DescriptorValue{d::Other{}});
    EXPECT_EQ(other->end, q2);

    // As a list element only q + 6 is tried, and any item count is taken.
    Bytes el;
    el.header(1).key("list").raw("VlLs").u32(1).raw("Objc").zeros(6).header(1).lng("in  ", 7);
    const auto list = read_descriptor(el.b, 0, false);
    ASSERT_TRUE(list);
    const auto& values = std::get<d::List>(list->items[0].value).values;
    ASSERT_EQ(values.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<d::Object>(values[0]));
    EXPECT_EQ(list->end, el.size());
}

TEST(Descriptor, HostileNestingIsBounded) {
    // Every level is a valid nested object: without class name each level
    // would be tried five times over, and the depth is only bounded by the data.
    const int levels = 2000;
    for (const bool named : {false, true}) {
        Bytes b;
        for (int i = 0; i < levels; ++i) b.header(1, named).key("objc").raw("Objc");
        b.header(0, named);
        DescriptorBudget budget;
        const auto desc = read_descriptor(b.b, 0, named, budget);
        {
            ASSERT_TRUE(desc);
            int depth = 0;
            const std::vector<DescriptorItem>* items = &desc->items;
            while (!items->empty()) {
                const auto* o = std::get_if<d::Object>(&(*items)[0].value);
                if (!o) break;
                items = &o->items;
                ++depth;
            }
            EXPECT_LE(depth, static_cast<int>(DescriptorBudget{}.max_depth));
        }
        EXPECT_LT(budget.work_left, DescriptorBudget{}.work_left);
    }
    // A huge list count reserves no more than the bytes can hold.
    Bytes l;
    l.header(1).key("list").raw("VlLs").u32(0xFFFFFFFFu).raw("long").u32(1);
    const auto list = read_descriptor(l.b, 0, false);
    ASSERT_TRUE(list);
    EXPECT_EQ(std::get<d::List>(list->items[0].value).values.size(), 1u);
}

}  // namespace
}  // namespace mesk::fx
