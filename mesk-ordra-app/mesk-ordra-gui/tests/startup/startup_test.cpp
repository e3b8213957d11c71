/*
 * Picks interface font files from a list of faces and formats the renderer diagnostics, with the
 * file reader and the environment values passed in, so neither installed fonts nor the real
 * environment matter.
 */
#include "startup/startup.hpp"

#include <gtest/gtest.h>

using namespace mesk::ordra_gui;

namespace {

// The bytes of a file are its own name, so a result shows which file was read. Two names differ:
// one fails, and one repeats the bytes of "r".
std::optional<std::vector<std::uint8_t>> read_by_name(const std::string& file) {
    if (file == "unreadable") return std::nullopt;
    if (file == "copy-of-regular") return std::vector<std::uint8_t>{'r'};
    return std::vector<std::uint8_t>(file.begin(), file.end());
}

TEST(UiFont, NearestUprightWeightsOfTheFamily) {
    std::vector<FontFace> faces = {
        {"DejaVu Sans", "dejavu", 400, true},
        {"segoe ui", "italic", 400, false},
        {"Segoe UI", "bold", 700, true},
        {"segoe ui", "r", 400, true},
        {"Segoe UI", "medium", 500, true},
    };
    // The family matches in any case. The italic face is passed over, and 400 and 500 are taken
    // rather than 700.
    UiFont f = resolve_ui_font_from(faces, read_by_name);
    EXPECT_EQ(f.family, "segoe ui");  // as the nearest face writes it
    ASSERT_EQ(f.files.size(), 2u);
    EXPECT_EQ(f.files[0], (std::vector<std::uint8_t>{'r'}));
    EXPECT_EQ(f.files[1], (std::vector<std::uint8_t>{'m', 'e', 'd', 'i', 'u', 'm'}));
}

TEST(UiFont, DuplicateBytesUnreadableFilesAndNoFamily) {
    UiFont same = resolve_ui_font_from({{"Segoe UI", "r", 400, true}, {"Segoe UI", "copy-of-regular", 500, true}},
                                       read_by_name);
    // The second file has the same bytes as the first, so it is dropped.
    EXPECT_EQ(same.files.size(), 1u);
    UiFont unreadable = resolve_ui_font_from({{"Segoe UI", "unreadable", 400, true}}, read_by_name);
    EXPECT_TRUE(unreadable.files.empty());
    // The family was found even though its file could not be read, so the name is kept.
    EXPECT_EQ(unreadable.family, "Segoe UI");
    UiFont none = resolve_ui_font_from({{"Noto Sans", "n", 400, true}}, read_by_name);
    EXPECT_FALSE(none.family);
}

TEST(RendererDiagnostics, AbsentAndInvalidValuesShowAsDefault) {
    std::string text = renderer_diagnostics_text(nullptr, "\xff", "1");
    // Searching backwards from position 0 can match just at the start. The null pointer is an
    // absent value, and the byte 0xff is not valid UTF-8.
    EXPECT_EQ(text.rfind("renderer diagnostics enabled: QT_QPA_PLATFORM=<default> QT_OPENGL=<default> DRI_PRIME=1", 0),
              0u)
        << text;
}

}  // namespace
