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

}  // namespace
}  // namespace mesk::end_to_end
