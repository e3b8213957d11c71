// The fuzz targets start from small valid files under tests/data/fuzz. They
// are built here; with MESK_FX_WRITE_SEEDS set the test writes them afresh.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "bytes.hpp"
#include "mesk/fx/asl.hpp"
#include "mesk/fx/lfx2.hpp"
#include "mesk/fx/lrfx.hpp"

namespace mesk::fx {
namespace {

using test::Bytes;

// Builds four effect objects without an enclosing header, so both callers state the count 4
// themselves. The number given to each obj call has to equal the items that follow it: DrSh's 5
// covers enab, Md, Opct, lagl and Clr. named selects the encoding: lfx2_seed uses false, asl_seed
// true.
Bytes effect_items(bool named) {
    Bytes b;
    b.obj("DrSh", 5, named)
        .boolean("enab", true)
        .enm("Md  ", "BlnM", "Mltp")
        .untf("Opct", 75)
        .untf("lagl", 120)
        .rgb("Clr ", 10, 20, 30, named);
    b.obj("FrFX", 3, named).enm("Styl", "FStl", "CtrF").untf("Sz  ", 3).rgb("Clr ", 255, 0, 0, named);
    b.obj("ebbl", 3, named).enm("bvlS", "BESl", "Embs").untf("srgR", 100).rgb("hglC", 255, 255, 255, named);
    // Grad is the second of GrFl's two items, and its own single item is the Clrs list written
    // next.
    b.obj("GrFl", 2, named).untf("Angl", 45).obj("Grad", 1, named);
    b.key("Clrs").raw("VlLs").u32(2);
    // loc also sets the red channel: 0 stays 0, and 4096 / 16.06 gives about 255.
    for (const double loc : {0.0, 4096.0}) {
        b.raw("Objc");
        // Only the unnamed form has six zero bytes between the tag and the header.
        if (!named) b.zeros(6);
        b.header(2, named).doub("Lctn", loc).rgb("Clr ", loc / 16.06, 0, 0, named);
    }
    return b;
}

Bytes lfx2_seed() { return test::lfx2_payload(effect_items(false), 4); }

Bytes lrfx_seed() {
    Bytes b;
    b.u32(0).u16(6);
    b.raw("DrSn")
        .u16(0)
        .u8(1)
        .raw("Mltp")
        .u8(0)
        .u8(0)
        .u8(0)
        .u8(255)
        .u16(255)
        .i32(7864320)
        .i32(327680)
        .u16(0)
        .u16(32768)
        .zeros(24);
    // The one record with 8BIM ahead of its tag; it still counts towards the five the test
    // expects.
    b.raw("8BIM").raw("dsdw").zeros(45);
    b.raw("bevl").u16(0).zeros(62);
    b.raw("lagl").u16(0).u8(1).raw("Scrn").zeros(36);
    b.raw("FrFX").u16(0).u8(1).raw("Nrml").u16(255).u16(2).u16(0).u16(32768).u8(255).u8(0).u8(0).u8(255).zeros(10);
    return b;
}

Bytes asl_seed() {
    Bytes lib;
    lib.u16(2).raw("8BSL").u16(3).u32(0).u32(2);
    // The spaces around the second id check trimming: the test expects "second" back.
    for (const char16_t* id : {u"first", u" second "}) {
        Bytes body;
        body.u32(16).header(1, true).text("Idnt", id).u32(16).header(4, true).raw(effect_items(true));
        // The body is built apart because its length must precede it; that length excludes its own
        // four bytes.
        lib.u32(static_cast<std::uint32_t>(body.size())).raw(body);
    }
    return lib;
}

// The header's 7 counts top-level items only: the two list elements and the enum inside objc are
// not included.
Bytes descriptor_seed() {
    Bytes b;
    b.header(7, true)
        .boolean("flag", true)
        .lng("long", 7)
        .doub("doub", 2.5)
        .text("text", u"seed")
        .key("comp")
        .raw("comp")
        .u64(3)
        .key("list")
        .raw("VlLs")
        .u32(2)
        .raw("long")
        .u32(3)
        .raw("TEXT")
        .u32(1)
        .u16('a')
        .obj("objc", 1, true)
        .enm("Md  ", "BlnM", "Scrn");
    return b;
}

// A file that cannot be opened yields an empty vector, so a missing seed shows up as a mismatch
// below.
std::vector<std::uint8_t> read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(SeedCorpus, CommittedSeedsMatchTheBuildersAndParse) {
    const std::filesystem::path dir = std::filesystem::path(MESK_TEST_DATA_DIR) / "fuzz";
    const struct {
        const char* file;
        Bytes bytes;
    } seeds[] = {{"lfx2/effects.bin", lfx2_seed()},
                 {"lrfx/records.bin", lrfx_seed()},
                 {"asl/library.bin", asl_seed()},
                 {"descriptor/values.bin", descriptor_seed()}};
    // Writing comes before the comparison, which then reads the new files back. Each temporary
    // stream closes at the end of its statement, so the bytes are on file by then.
    if (std::getenv("MESK_FX_WRITE_SEEDS")) {
        for (const auto& s : seeds) {
            std::filesystem::create_directories((dir / s.file).parent_path());
            std::ofstream(dir / s.file, std::ios::binary)
                .write(reinterpret_cast<const char*>(s.bytes.b.data()), static_cast<std::streamsize>(s.bytes.size()));
        }
    }
    for (const auto& s : seeds) EXPECT_EQ(read_file(dir / s.file), s.bytes.b) << s.file;

    // Parsing uses freshly built bytes, not the files, so these checks hold even when a stored
    // seed differs.
    const auto lfx2 = parse_lfx2(lfx2_seed().b);
    ASSERT_TRUE(lfx2);
    EXPECT_EQ(lfx2->size(), 4u);
    const auto lrfx = parse_lrFX(lrfx_seed().b);
    ASSERT_TRUE(lrfx);
    EXPECT_EQ(lrfx->size(), 5u);
    const auto asl = parse_asl(asl_seed().b);
    ASSERT_TRUE(asl);
    ASSERT_EQ(asl->size(), 2u);
    EXPECT_EQ((*asl)[1].id, "second");
    EXPECT_EQ((*asl)[1].effects.size(), 4u);
    const auto desc = read_descriptor(descriptor_seed().b, 0, true);
    ASSERT_TRUE(desc);
    EXPECT_EQ(desc->items.size(), 7u);
}

}  // namespace
}  // namespace mesk::fx
