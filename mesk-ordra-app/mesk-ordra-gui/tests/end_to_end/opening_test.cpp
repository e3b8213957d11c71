// Opening files: a failure is told in the window, and a damaged native file
// never opens as if whole, so no save can write over it.
#include "roads.hpp"

#include <mesk/native/native_document.hpp>
#include <mesk/support/files.hpp>

#include <gtest/gtest.h>

#include <fstream>

namespace mesk::end_to_end {
namespace {

// A native document of two 200 x 150 layers of noise, about 240 KB.
void write_native(const std::filesystem::path& path) {
    native::NativeDocument doc;
    doc.name = "noise";
    doc.canvas_width = 200;
    doc.canvas_height = 150;
    std::uint32_t seed = 7;
    for (std::uint64_t id : {1, 2}) {
        protocol::Layer layer;
        layer.id = id;
        layer.name = id == 1 ? "Background" : "Top";
        layer.width = 200;
        layer.height = 150;
        layer.pixels.resize(200 * 150 * 4, 0);
        for (auto& b : layer.pixels) b = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
        doc.layers.push_back(std::move(layer));
    }
    ASSERT_TRUE(native::save_native_document(doc, std::nullopt, path));
}

TEST(EndToEndOpening, ATruncatedNativeFileIsRefusedAndNeverReplaced) {
    Display display;
    Mesk mesk(display, test_name(), file_run("cut.mesk", [](const std::filesystem::path& path) {
                  write_native(path);
                  auto bytes = files::read_file(path, 1 << 20);
                  ASSERT_TRUE(bytes);
                  bytes->resize(bytes->size() / 3);
                  ASSERT_TRUE(files::atomic_write(path, std::span<const std::uint8_t>(*bytes)));
              }));
    const auto original = file_bytes(mesk.home() / "cut.mesk");
    ASSERT_FALSE(original.empty());
    mesk.wait_picture(status_warning_shown, "the reason in the status bar");
    EXPECT_NE(mesk.log().find("cut short"), std::string::npos) << mesk.log();

    // The window holds a new document: saving asks for a name.
    mesk.key("s", kControl);
    const Window dialog = mesk.wait_window_titled("Save As");
    mesk.focus(dialog);
    mesk.key("Escape");
    ASSERT_TRUE(wait_for([&] { return mesk.window_gone(dialog.id); }));
    EXPECT_EQ(file_bytes(mesk.home() / "cut.mesk"), original);
}

TEST(EndToEndOpening, ADamagedFileFromTheOpenDialogShowsWhy) {
    Display display;
    Mesk::Options options;
    options.prepare = [](const std::filesystem::path& home) {
        std::ofstream(home / "broken.psd", std::ios::binary) << "8BPS damaged";
    };
    Mesk mesk(display, test_name(), options);
    EXPECT_FALSE(status_warning_shown(mesk.capture()));
    mesk.key("o", kControl);
    mesk.answer_file_dialog("Open Image", mesk.home() / "broken.psd");
    mesk.wait_picture(status_warning_shown, "the reason in the status bar");
}

}  // namespace
}  // namespace mesk::end_to_end
