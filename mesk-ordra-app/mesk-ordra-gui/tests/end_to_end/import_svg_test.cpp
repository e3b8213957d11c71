// File > Import SVG: the shapes arrive drawn on their layer.
#include "roads.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace mesk::end_to_end {
namespace {

TEST(EndToEndImportSvg, TheImportedShapesArePainted) {
    Display display;
    Mesk::Options options;
    options.prepare = [](const std::filesystem::path& home) {
        std::ofstream(home / "icon.svg")
            << R"(<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256">)"
               R"(<path d="M 16 16 L 240 16 L 240 240 L 16 240 Z" fill="#dc1e1e"/></svg>)";
    };
    Mesk mesk(display, test_name(), options);
    run_command(mesk, "Import SVG...");
    mesk.answer_file_dialog("", mesk.home() / "icon.svg");
    // The 224-pixel square, in its red.
    mesk.wait_picture(
        [](const Picture& p) { return p.count(layout::kCanvasArea, [](Rgb c) { return near(c, kRed, 6); }) > 150 * 150; },
        "the imported square on the canvas");
}

// Two blue squares overlapping in a half-opaque group inside a half-opaque
// group, over white: on the canvas the pair is one even light blue (a
// quarter of blue over white), its overlap no darker.
TEST(EndToEndImportSvg, AGroupInsideATranslucentGroupShowsAsOne) {
    Display display;
    Mesk::Options options;
    options.prepare = [](const std::filesystem::path& home) {
        std::ofstream(home / "nested.svg")
            << R"(<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256">)"
               R"(<rect width="256" height="256" fill="#ffffff"/><g opacity="0.5"><g opacity="0.5">)"
               R"(<rect x="16" y="16" width="140" height="140" fill="#0000ff"/>)"
               R"(<rect x="100" y="100" width="140" height="140" fill="#0000ff"/></g></g></svg>)";
    };
    Mesk mesk(display, test_name(), options);
    run_command(mesk, "Import SVG...");
    mesk.answer_file_dialog("", mesk.home() / "nested.svg");
    // Drawn shape by shape in one layer, the overlap would come out at
    // three eighths of blue over white.
    const Rgb light{191, 191, 255}, darker{159, 159, 255};
    const Picture shown = mesk.wait_picture(
        [&](const Picture& p) {
            return p.count(layout::kCanvasArea, [&](Rgb c) { return near(c, light, 6); }) > 100 * 100;
        },
        "the light blue pair on the canvas");
    EXPECT_EQ(shown.count(layout::kCanvasArea, [&](Rgb c) { return near(c, darker, 10); }), 0u)
        << "the overlap shows darker: " << mesk.keep_picture("overlap").string();
}

}  // namespace
}  // namespace mesk::end_to_end
