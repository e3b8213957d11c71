/*
 * Checks how a CustomShapeLibrary fills its shape list from a folder of SVG files, and how single
 * shapes get their display names and drawing data. The folder tests each take their own directory,
 * put it in a chosen state (missing, holding user files, or blocked by a plain file) and call
 * refresh(), whose resulting list they then check. The last two tests call free functions and need
 * no folder.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine_fixture.hpp"

namespace mesk::engine_api {
namespace {

namespace fs = std::filesystem;

fs::path fresh_folder(const std::string& name) {
    const fs::path dir = testing::scratch_home() / "libraries" / name;
    // Removes what an earlier run left but does not create the folder, so a test that writes files
    // has to create it first.
    fs::remove_all(dir);
    return dir;
}

void write(const fs::path& p, std::string_view bytes) { std::ofstream(p, std::ios::binary) << bytes; }

std::vector<std::string> names(const CustomShapeLibrary& lib) {
    std::vector<std::string> out;
    for (const auto& s : lib.shapes) out.push_back(s.name);
    return out;
}

// The order matters: the fallback test compares the library's names with this list unsorted.
const std::vector<std::string> kBuiltins = {"arrow", "star",  "rhombus",  "cylinder", "heart", "bubble",
                                            "gear",  "cross", "crescent", "bolt",     "arrow4"};

TEST(CustomShapes, FirstRefreshSeedsTheFolder) {
    // None of seed, mesk and shapes exists yet, so refresh() has to create the whole nested path.
    CustomShapeLibrary lib{{}, fresh_folder("seed") / "mesk" / "shapes"};
    lib.refresh();
    ASSERT_EQ(lib.shapes.size(), 11u);
    auto got = names(lib);
    std::sort(got.begin(), got.end());
    auto want = kBuiltins;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    for (std::size_t i = 0; i < lib.shapes.size(); ++i) {
        EXPECT_EQ(lib.shapes[i].id, i);
        EXPECT_EQ(lib.shapes[i].svg, vector::preset_shape_svg(lib.shapes[i].name, {}));
        EXPECT_TRUE(fs::exists(lib.folder / (lib.shapes[i].name + ".svg")));
    }

    // A deleted built-in comes back on the next refresh.
    fs::remove(lib.folder / "gear.svg");
    lib.refresh();
    EXPECT_TRUE(fs::exists(lib.folder / "gear.svg"));
    EXPECT_EQ(lib.shapes.size(), 11u);
}

TEST(CustomShapes, UserFilesAreKeptAndFiltered) {
    const fs::path dir = fresh_folder("user");
    fs::create_directories(dir);
    write(dir / "star.svg", "<svg>mine</svg>");
    write(dir / "my_shape.svg", "<svg>ok</svg>");
    write(dir / "Shape.SVG", "<svg/>");
    write(dir / ".svg", "<svg/>");
    write(dir / "shape.svg.bak", "<svg/>");
    write(dir / "broken.svg", "\xff\xfe<svg/>");
    CustomShapeLibrary lib{{}, dir};
    lib.refresh();
    // 12 is the 11 built-in names, with star taken by the user's file, plus my_shape. The
    // upper-case extension, the bare .svg, the .bak ending and the file that is not valid UTF-8
    // add nothing.
    EXPECT_EQ(lib.shapes.size(), 12u);
    int stars = 0;
    for (const auto& s : lib.shapes) {
        EXPECT_NE(s.name, "Shape");
        EXPECT_NE(s.name, "broken");
        EXPECT_NE(s.name, "shape.svg");
        if (s.name == "star") {
            ++stars;
            EXPECT_EQ(s.svg, "<svg>mine</svg>");
        }
        if (s.name == "my_shape") {
            EXPECT_EQ(s.display_name, "My Shape");
        }
    }
    EXPECT_EQ(stars, 1);
    std::ifstream in(dir / "star.svg");
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "<svg>mine</svg>");
}

TEST(CustomShapes, UnusableFolderFallsBackOnTheBuiltins) {
    const fs::path dir = fresh_folder("blocked");
    fs::create_directories(dir.parent_path());
    // With a plain file at this path, the shapes folder below it cannot be created.
    write(dir, "a file where the folder should be");
    CustomShapeLibrary lib{{}, dir / "shapes"};
    lib.refresh();
    EXPECT_EQ(names(lib), kBuiltins);
    for (std::size_t i = 0; i < lib.shapes.size(); ++i) EXPECT_EQ(lib.shapes[i].id, i);
    EXPECT_EQ(lib.shapes[1].display_name, "Star");
}

TEST(CustomShapes, DisplayNames) {
    // Underscores become spaces one for one, and only the first letter of a word changes: tHE
    // becomes THE, and ß grows to SS.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"my_round star", "My Round Star"},
        {"arrow4", "Arrow4"},
        {"big__box", "Big  Box"},
        {"tHE_end", "THE End"},
        {"_lead", " Lead"},
        {"ßig élan", "SSig Élan"},
        {"", ""},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(shape_display_name(in), want) << in;
}

TEST(CustomShapes, BuildCustomShape) {
    const auto shape = build_custom_shape("star", 1, 2, 30, 40, {});
    const auto* s = std::get_if<protocol::shape::SvgShape>(&shape);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->kind, "star");
    EXPECT_EQ(s->svg, vector::star_svg(5, 0.5f));
    // 30 comes back as x2 unchanged, so it is an end coordinate; a width of 30 from a start of 1
    // would give 31.
    EXPECT_EQ(s->x2, 30.0f);
    EXPECT_EQ(s->stroke, 2.0f);
    EXPECT_EQ(s->color, (protocol::Color{0, 0, 0, 255}));
    EXPECT_EQ(s->fill_color, (protocol::Color{255, 255, 255, 255}));
    EXPECT_TRUE(s->fill);
    EXPECT_EQ(s->name, "");
    EXPECT_EQ(s->opacity, 1.0f);
    EXPECT_EQ(s->hardness, 1.0f);
}

}  // namespace
}  // namespace mesk::engine_api
