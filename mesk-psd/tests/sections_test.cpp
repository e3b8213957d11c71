/*
 * Builds small PSD files in memory and checks what parse_psd_sections makes of them: the layers,
 * groups and slices it returns, or the error it reports. A test fills a BFile with BLayer records,
 * turns it into bytes with build_psd, sometimes alters single bytes, and parses the result. Layer
 * records are written bottom first while the parsed layers come out top first, so input and output
 * indices run in opposite directions. Several error texts are compared in full, line breaks
 * included.
 */
#include <gtest/gtest.h>

#include <functional>

#include "mesk/psd/sections.hpp"
#include "psd_builder.hpp"

namespace mesk::psd {
namespace {

using namespace test;

// The 2 by 2 rectangle needs four bytes per channel at 8 bits, hence Bytes(4, value). The channels
// stand in the order -1, 0, 1, 2, so a test that replaces channels[0] changes alpha and one that
// replaces channels[1] changes red.
BLayer plain(const std::string& name, std::uint8_t value = 100) {
    BLayer l;
    l.top = 0;
    l.left = 0;
    l.bottom = 2;
    l.right = 2;
    l.name = name;
    for (std::int16_t id : {-1, 0, 1, 2}) l.channels.push_back(raw_channel(id, Bytes(4, value)));
    return l;
}

// A group is an ordinary layer record with an lsct block: type 1 or 2 marks the folder itself,
// type 3 the divider that ends it. In flags, 2 means hidden.
BLayer folder(const std::string& name, std::uint32_t type = 1, std::uint8_t flags = 0) {
    BLayer l;
    l.name = name;
    l.flags = flags;
    l.blocks.push_back(lsct(type));
    return l;
}

// In the bottom-first file order the divider comes before the group's members and the folder
// record after them.
BLayer divider(std::uint8_t opacity = 255, std::uint8_t flags = 0) {
    BLayer l = folder("</Layer group>", 3, flags);
    l.opacity = opacity;
    return l;
}

TEST(Sections, HeaderChecksInOrder) {
    struct Case {
        std::size_t offset;
        std::vector<std::uint8_t> bytes;
        std::string text;
    };
    // Header numbers are big-endian, so 0x75, 0x31 is 30001, one more than the limit. For the
    // channel bytes 1, 57 the expected text names 57, the second byte alone, and not 313, the
    // value of both together.
    const Case cases[] = {
        {0, {'8', 'B', 'P', 'X'}, "Failed to parse PSD header: 'The first four bytes (indices 0-3) of a PSD must always equal [56, 66, 80, 83],\n         which in string form is '8BPS'.'."},
        {4, {0, 2}, "Failed to parse PSD header: 'Bytes 5 and 6 (indices 4-5) must always be [0, 1], Representing a PSD version of 1.'."},
        {8, {1}, "Failed to parse PSD header: 'Bytes 7-12 (indices 6-11) must be zeroes'."},
        {12, {1, 57}, "Failed to parse PSD header: 'Invalid channel count: 57. Must be 1 <= channel count <= 56'."},
        // Bad height and width: the height is reported.
        {14, {0, 0, 0, 0, 0, 0, 0x75, 0x31}, "Failed to parse PSD header: 'Invalid height: 0. Must be 1 <= height <= 30,000'."},
        {18, {0, 0, 0x75, 0x31}, "Failed to parse PSD header: 'Invalid width: 30001. Must be 1 <= width <= 30,000'."},
        {22, {0, 12}, "Failed to parse PSD header: 'Depth 12 is invalid. Must be 1, 8, 16 or 32'."},
        {24, {0, 5}, "Failed to parse PSD header: 'Invalid color mode 5. Must be 0, 1, 2, 3, 4, 7, 8 or 9'."},
    };
    for (const auto& c : cases) {
        // The file is rebuilt for each case, so a patch from an earlier case cannot trigger an
        // error first.
        BFile f;
        f.layers.push_back(plain("a"));
        Bytes b = build_psd(f);
        std::copy(c.bytes.begin(), c.bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(c.offset));
        auto r = parse_psd_sections(b);
        ASSERT_FALSE(r) << c.text;
        EXPECT_EQ(r.error().message(), c.text);
    }
    // These bytes are all zero, so the signature is wrong too. Getting the length message shows
    // that the size is checked before any field.
    EXPECT_EQ(parse_psd_sections(Bytes(25, 0)).error().message(),
              "Failed to parse PSD header: 'A file section header is comprised of 26 bytes, you provided 25 bytes.'.");
    // Section lengths that run past the end are refused, not read.
    BFile f;
    f.layers.push_back(plain("a"));
    Bytes b = build_psd(f);
    // The 26-byte header is followed by the four-byte colour mode length, which is zero here, and
    // then by this length in bytes 30 to 33. Setting its lowest byte claims 255 bytes of
    // resources.
    b[33] = 0xFF;  // image resources length
    EXPECT_FALSE(parse_psd_sections(b));
    // Only two bytes remain after the header, half of the colour mode length field.
    b.resize(28);
    EXPECT_FALSE(parse_psd_sections(b));
}

TEST(Sections, GroupsNestAndTakeTheirFlagsFromTheDivider) {
    // Top to bottom: A { C { c }, a }, B { b }. File order is bottom first.
    BFile f;
    // Read from the end, this list gives A, C, c, the end of C, a, the end of A, B, b, the end of
    // B. A is of type 2 and has the hidden flag.
    f.layers = {divider(), plain("b"), folder("B"), divider(128), plain("a"), divider(), plain("c"), folder("C"),
                folder("A", 2, 2)};
    auto s = parse_psd_sections(build_psd(f));
    ASSERT_TRUE(s) << s.error().message();
    ASSERT_EQ(s->layers.size(), 3u);
    EXPECT_EQ(s->layers[0].name, "c");
    EXPECT_EQ(s->layers[1].name, "a");
    EXPECT_EQ(s->layers[2].name, "b");
    // Ids are given as folders are met from the top: A is 1, C is 2, B is 3. The order lists
    // groups as they close, so the nested C comes before A.
    EXPECT_EQ(s->group_order, (std::vector<std::uint32_t>{2, 1, 3}));
    const PsdGroup& a = s->groups.at(1);
    const PsdGroup& c = s->groups.at(2);
    const PsdGroup& b = s->groups.at(3);
    EXPECT_EQ(a.name, "A");
    EXPECT_FALSE(a.hidden);  // the folder record is hidden, the divider is not
    EXPECT_EQ(a.opacity, 128);
    // Layer ranges are half open and include nested groups: A covers layers 0 and 1, although
    // layer 0 belongs directly to C, whose range is 0 to 1.
    EXPECT_EQ(a.first_layer, 0u);
    EXPECT_EQ(a.end_layer, 2u);
    EXPECT_EQ(c.parent_group_id, 1u);
    EXPECT_EQ(c.end_layer, 1u);
    // A group at the top level has no parent id at all, rather than an id of zero.
    EXPECT_FALSE(b.parent_group_id);
    EXPECT_EQ(b.first_layer, 2u);
    // A layer names its innermost group only: c points to C, and A is reached through C's own
    // parent id.
    EXPECT_EQ(s->layers[0].parent_group_id, 2u);
    EXPECT_EQ(s->layers[1].parent_group_id, 1u);
    EXPECT_EQ(s->layers[2].parent_group_id, 3u);
}

TEST(Sections, LayerRecordFields) {
    BFile f;
    BLayer l = plain("plain-name");
    l.blend_key = "SmT ";
    l.flags = 2;
    l.clipping = 1;
    l.opacity = 77;
    l.blocks.push_back(unicode_name(u"Ünïcode"));
    // Index 1 is channel id 0, the red one.
    l.channels[1] = rle_channel(0, {{1, 2}, {3, 4}});
    f.layers = {l};
    // A negative count is taken by its magnitude, so -1 still yields one layer.
    f.layer_count = -1;
    // A named buffer is needed because red.data() is read at the end of the test; a temporary
    // would be gone by then.
    const Bytes file = build_psd(f);  // the channels view it
    auto s = parse_psd_sections(file);
    ASSERT_TRUE(s) << s.error().message();
    const PsdLayer& p = s->layers.at(0);
    // The Unicode name block takes precedence over the record's own name, "plain-name".
    EXPECT_EQ(p.name, "Ünïcode");
    EXPECT_EQ(p.blend_mode, PsdBlendMode::Luminosity);

    // Names stored with their string terminator (as some editors write them)
    // lose it, in both name fields.
    BFile nul;
    // The explicit length of 7 keeps the zero byte; without it the string would stop at "pascal"
    // and test nothing.
    BLayer a = plain(std::string("pascal\0", 7));
    BLayer b = plain("x");
    b.blocks.push_back(unicode_name(std::u16string(u"Ink") + u'\0'));
    nul.layers = {a, b};
    auto names = parse_psd_sections(build_psd(nul));
    ASSERT_TRUE(names) << names.error().message();
    // The first record in the file is the lowest layer, so "pascal" comes out at index 1.
    EXPECT_EQ(names->layers.at(1).name, "pascal");
    EXPECT_EQ(names->layers.at(0).name, "Ink");
    EXPECT_TRUE(p.hidden);
    EXPECT_FALSE(p.clipping_base);
    EXPECT_EQ(p.opacity, 77);
    // Parsed edges are inclusive: the record stores bottom and right as 2, one past the last
    // pixel, and the parser returns 1.
    EXPECT_EQ(p.bottom, 1);
    EXPECT_EQ(p.right, 1);
    const auto& red = p.channel_data.at(PsdChannelKind::Red);
    EXPECT_EQ(red.form, ChannelBytes::Form::Rle);
    // Each row of two literal bytes is packed as a count byte of 1 followed by the bytes, so 1, 2
    // becomes 1, 1, 2. The table taken off the front held two 16-bit row lengths.
    EXPECT_EQ(Bytes(red.data().begin(), red.data().end()), (Bytes{1, 1, 2, 1, 3, 4}));  // row table removed
}

TEST(Sections, LayerErrors) {
    struct Case {
        std::function<void(BLayer&)> change;
        std::string text;
    };
    // Each change breaks one thing in an otherwise good layer named "x". Blend keys are
    // case-sensitive, so "Norm" is unknown, and the error lists its bytes one per line.
    const Case cases[] = {
        {[](BLayer& l) { l.channels[0].id = 3; },
         "Failed to parse PSD layer: '3 is an invalid channel id, must be 0, 1, 2, -1, -2, or -3.'."},
        {[](BLayer& l) { l.blend_key = "Norm"; },
         "Failed to parse PSD layer: 'Unknown blending mode: [\n    78,\n    111,\n    114,\n    109,\n]'."},
        {[](BLayer& l) { l.channels[0] = BChannel{-1, 7, {}}; },
         "Failed to parse PSD layer: '7 is an invalid layer channel compression. Must be 0, 1, 2 or 3'."},
        {[](BLayer& l) { l.channels[0] = BChannel{-1, 3, {1, 2, 3, 4}}; },
         "Failed to parse PSD layer: 'Layer 'x': ZIP channel data is damaged or too short'."},
    };
    for (const auto& c : cases) {
        BFile f;
        BLayer l = plain("x");
        c.change(l);
        f.layers = {l};
        auto r = parse_psd_sections(build_psd(f));
        ASSERT_FALSE(r) << c.text;
        EXPECT_EQ(r.error().message(), c.text);
    }
    // A ZIP-coded channel without data is plain empty data.
    BFile f;
    BLayer l = plain("x");
    // Compression 2 with no bytes has nothing to inflate and is accepted, unlike the four bytes in
    // the last case above, which are not a valid stream.
    l.channels[0] = BChannel{-1, 2, {}};
    f.layers = {l};
    EXPECT_TRUE(parse_psd_sections(build_psd(f)));
}

TEST(Sections, KindsThatCannotBeImportedAreNamed) {
    // The reason names the file's mode or depth, with or without layers, and
    // comes before any layer record is looked at (a CMYK record lists channel 3).
    const struct {
        std::uint16_t mode, depth;
        const char* text;
    } cases[] = {
        {4, 8, "Cannot open this PSD: it is in CMYK colour mode. MESK opens RGB and Grayscale PSD files; convert it "
               "to RGB in the program that made it."},
        {9, 16, "Cannot open this PSD: it is in Lab colour mode."},
        {7, 8, "it is in Multichannel colour mode."},
        {0, 1, "it is in Bitmap colour mode."},
        {3, 32, "Cannot open this PSD: it has 32 bits per channel. MESK opens 8- and 16-bit PSD files."},
        {1, 32, "it has 32 bits per channel."},
    };
    for (const auto& c : cases)
        for (bool layers : {true, false}) {
            BFile f;
            f.mode = c.mode;
            f.depth = c.depth;
            if (layers) {
                BLayer l = plain("x");
                // On its own this id gives the layer error tested in LayerErrors, so the
                // Unsupported kind below proves which check runs first.
                l.channels.push_back(BChannel{3, 0, {}});
                f.layers = {l};
            } else {
                f.no_layer_section = true;
            }
            f.image_data = Bytes{0, 1};
            auto r = parse_psd_sections(build_psd(f));
            ASSERT_FALSE(r) << c.mode << " " << c.depth;
            EXPECT_EQ(r.error().kind, PsdError::Kind::Unsupported);
            // A substring search is used because some table entries hold only the part of the
            // message that differs.
            EXPECT_NE(r.error().message().find(c.text), std::string::npos) << r.error().message();
        }
    // Grayscale and RGB at 8 and 16 bits pass.
    for (std::uint16_t mode : {1, 3})
        for (std::uint16_t depth : {8, 16}) {
            BFile f;
            f.mode = mode;
            f.depth = depth;
            f.no_layer_section = true;
            f.image_data = Bytes{0, 1};
            EXPECT_TRUE(parse_psd_sections(build_psd(f))) << mode << " " << depth;
        }
}

TEST(Sections, ImageResources) {
    BFile f;
    f.layers = {plain("x")};
    // One block with an empty name (2 bytes) and 3 bytes of data (padded to 4).
    f.resources = {'8', 'B', 'I', 'M', 0x03, 0xED, 0, 0, 0, 0, 0, 3, 1, 2, 3, 0};
    EXPECT_TRUE(parse_psd_sections(build_psd(f)));
    // Index 3 is the 'M' of the block's "8BIM" signature.
    f.resources[3] = 'X';
    auto bad = parse_psd_sections(build_psd(f));
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message(),
              "Failed to parse PSD resource section: 'The first four bytes (indices 0-3) must always equal [56, 66, "
              "73, 77],\n         which in string form is '8BIM'.'.");
    // A layer fault is reported before a resource fault.
    f.layers[0].blend_key = "????";
    // The resource signature is still broken here, so both faults are present and the kind tells
    // which one wins.
    EXPECT_EQ(parse_psd_sections(build_psd(f)).error().kind, PsdError::Kind::LayerParse);
}

TEST(UnicodeString, AlignmentStep) {
    // The count of 3 includes the terminating zero unit. The two 0xEE bytes are filler that only
    // the padded read steps over.
    const std::uint8_t bytes[] = {0, 0, 0, 3, 0, 'a', 0, 'b', 0, 0, 0xEE, 0xEE};
    PsdReader r(bytes);
    auto s = read_unicode_string(r, 1);
    ASSERT_TRUE(s);
    // The reader itself keeps the terminator; dropping it from layer names happens outside this
    // function.
    EXPECT_EQ(*s, std::string("ab\0", 3));
    EXPECT_EQ(r.position(), 10u);
    PsdReader r4(bytes);
    ASSERT_TRUE(read_unicode_string(r4, 4));
    // Four count bytes and three units of two bytes end at 10, which a step of 4 rounds up to 12.
    EXPECT_EQ(r4.position(), 12u);
}

}  // namespace
}  // namespace mesk::psd

namespace mesk::psd {
namespace {

using namespace test;

// The length field holds the unpadded size: 3 bytes of data are stored as length 3 followed by 4
// bytes.
Bytes resource_block(std::uint16_t id, const Bytes& data) {
    Bytes b;
    put_str(b, "8BIM");
    put16(b, id);
    put16(b, 0);  // empty name, padded
    put32(b, static_cast<std::uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    if (data.size() % 2) b.push_back(0);
    return b;
}

// The count is in UTF-16 units, so a surrogate pair counts as two. No terminator or padding is
// added.
void put_unicode(Bytes& b, const std::u16string& s) {
    put32(b, static_cast<std::uint32_t>(s.size()));
    for (char16_t c : s) put16(b, c);
}

// Writes a descriptor with a single text item. A zero before "null" and before "Nm  " stands where
// a key length would be and means that a four-character key follows.
Bytes descriptor(const std::u16string& name) {
    Bytes d;
    put_unicode(d, name);
    put32(d, 0);
    put_str(d, "null");
    put32(d, 1);
    put32(d, 0);
    put_str(d, "Nm  ");
    put_str(d, "TEXT");
    put_unicode(d, u"cell");
    return d;
}

TEST(Sections, SlicesResources) {
    Bytes v7;
    put32(v7, 7);
    put32(v7, 16);
    const Bytes d = descriptor(u"Slices");
    v7.insert(v7.end(), d.begin(), d.end());

    Bytes v6;
    put32(v6, 6);
    v6.insert(v6.end(), 16, 0);
    put_unicode(v6, u"Group");
    put32(v6, 2);
    // The two origins produce different layouts: origin 1 has a layer id and no descriptor, origin
    // 0 has a descriptor and no layer id. A reader that missed either difference would lose its
    // place in the bytes that follow.
    for (std::uint32_t origin : {1u, 0u}) {
        v6.insert(v6.end(), 8, 0);
        put32(v6, origin);
        if (origin == 1) put32(v6, 99);  // associated layer id
        put_unicode(v6, u"slice");
        v6.insert(v6.end(), 20, 0);
        for (int s = 0; s < 4; ++s) put_unicode(v6, u"");
        v6.push_back(0);
        put_unicode(v6, u"");
        v6.insert(v6.end(), 12, 0);
        if (origin == 0) {
            put32(v6, 16);
            const Bytes sd = descriptor(u"");
            v6.insert(v6.end(), sd.begin(), sd.end());
        }
    }

    BFile f;
    BLayer l;
    l.bottom = 1;
    l.right = 1;
    l.channels.push_back(raw_channel(0, {1}));
    f.layers = {l};
    f.resources = resource_block(1050, v7);
    const Bytes more = resource_block(1050, v6);
    // Both blocks carry id 1050, and each must give its own entry in file order instead of the
    // later one replacing the earlier.
    f.resources.insert(f.resources.end(), more.begin(), more.end());
    auto s = parse_psd_sections(build_psd(f));
    ASSERT_TRUE(s) << s.error().message();
    ASSERT_EQ(s->slices.size(), 2u);
    EXPECT_EQ(s->slices[0].name, "Slices");
    ASSERT_EQ(s->slices[0].descriptors.size(), 1u);
    EXPECT_TRUE(s->slices[0].descriptors[0]);
    EXPECT_EQ(s->slices[1].name, "Group");
    ASSERT_EQ(s->slices[1].descriptors.size(), 2u);
    // A slice without a descriptor still takes a place in the list as an empty entry, so list
    // positions match slice positions.
    EXPECT_FALSE(s->slices[1].descriptors[0]);
    EXPECT_TRUE(s->slices[1].descriptors[1]);

    // A slices resource cut short fails the import with the resource frame.
    Bytes cut(v6.begin(), v6.begin() + 40);
    // Version, 16 zero bytes, the name "Group" and the count take 4 + 16 + 14 + 4 = 38 bytes, so
    // the cut falls two bytes into the first slice. The block's own length is 40 and correct; only
    // its content is short.
    f.resources = resource_block(1050, cut);
    auto bad = parse_psd_sections(build_psd(f));
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().kind, PsdError::Kind::Resource);
    EXPECT_NE(bad.error().message().find("Invalid resource descriptor: "), std::string::npos);
}

}  // namespace
}  // namespace mesk::psd
