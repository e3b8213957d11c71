// The script and assistant panels drawn offscreen: where their coloured
// parts land. With MESK_PANEL_PICTURES set to a folder, the pictures are
// also written there as PNG files to be looked at.
#include "panels/ai_assistant/view.hpp"
#include "panels/ai_script/view.hpp"
#include "panels/script/view.hpp"

#include <mesk/io/codec.hpp>
#include <mesk/script/default_script.hpp>
#include <mesk/ui/offscreen.hpp>
#include <mesk/ui/text_editor_content.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace mesk::ordra_gui;
namespace ui = mesk::ui;

namespace {

// Draws the script, assistant and generator panels offscreen and checks where their colours land
// by counting matching pixels in vertical bands. A test builds a view from literal input, passes
// it to draw, and hands the returned image to count, which judges pixels through near. The palette
// is shared by the views and by the background that draw paints, so a theme colour looked for in a
// picture is the one the view was given. The scrolling test instead compares two pictures pixel by
// pixel.
const ThemePalette kPalette = ThemePalette::for_preset(ThemePreset::Photopea);

// Renders at scale 1, so the columns of the image are the same units as the width passed in. The
// image returned is the same whether or not a PNG is written.
ui::RgbaImage draw(const ui::Element& e, float w, float h, const std::string& name) {
    // Called on every draw, so no test depends on another one having run first.
    ui::ensure_gui_application();
    ui::RgbaImage image = ui::render_element(e, {w, h}, 1.0f, kPalette.window_bg);
    // Writing the PNG has no say in the test's result: a picture that cannot be encoded is
    // skipped. The folder has to exist already, as opening the file does not create it.
    if (const char* dir = std::getenv("MESK_PANEL_PICTURES")) {
        auto png = mesk::io::encode_picture(image.pixels.data(), image.width, image.height, mesk::io::ImageFormat::Png);
        if (png) std::ofstream(std::filesystem::path(dir) / (name + ".png"), std::ios::binary)
                     .write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
    }
    return image;
}

// Scales each channel to a byte before comparing and allows 2 steps either way: 0.86 becomes 219,
// so 217 to 221 match. Alpha is ignored.
bool near(std::array<std::uint8_t, 4> px, ui::Color c) {
    auto ch = [](float v) { return int(std::lround(v * 255.0f)); };
    return std::abs(px[0] - ch(c.r)) <= 2 && std::abs(px[1] - ch(c.g)) <= 2 && std::abs(px[2] - ch(c.b)) <= 2;
}

// How many pixels of the colour lie in columns [x0, x1).
int count(const ui::RgbaImage& img, ui::Color c, std::uint32_t x0, std::uint32_t x1) {
    int n = 0;
    // The right bound is cut to the image width, so a band may reach past the edge; a band that
    // starts past it counts zero.
    for (std::uint32_t y = 0; y < img.height; ++y)
        for (std::uint32_t x = x0; x < std::min(x1, img.width); ++x) n += near(img.at(x, y), c);
    return n;
}

}  // namespace

// The second drawing has no error, and its zero count shows that the red in the first comes from
// the error and not from the panel's fixed parts.
TEST(PanelPictures, ScriptPanelWithAnError) {
    ui::TextEditorContent editor("layer A\ncolor #FF0000\nrect 10,10\n");
    const std::optional<std::string> error = "Line 3: rect needs 2 points";
    // The message and the line number are separate inputs; the view is told of the error and the
    // test runs no script.
    const ui::RgbaImage img = draw(panels::script::view({}, {editor, error, 3u, false, kPalette, {}}), 460, 900, "script-error");
    // The error text and the gutter's mark are red; the offending line sits
    // on its translucent red box.
    EXPECT_GT(count(img, ui::Color::rgb(0.86f, 0.24f, 0.24f), 0, img.width), 20);

    ui::TextEditorContent example{std::string(mesk::script::kDefaultScript)};
    const std::optional<std::string> none;
    // The great height brings more of the scrolled content into the picture, so the zero below
    // covers more than the top rows.
    const ui::RgbaImage start = draw(panels::script::view({}, {example, none, std::nullopt, false, kPalette, {}}), 460,
                                     2400, "script");
    EXPECT_EQ(count(start, ui::Color::rgb(0.86f, 0.24f, 0.24f), 0, start.width), 0);
}

// The panel is usually shorter than its content: it scrolls, so a short
// panel shows the same top rows (title, editor, buttons) as a tall one
// instead of squeezing the editor and the rules away.
TEST(PanelPictures, AShortScriptPanelShowsTheTopOfATallOne) {
    ui::TextEditorContent empty;
    const std::optional<std::string> none;
    // Builds a new element from the same content for each drawing, which leaves the height as the
    // only difference.
    const auto view = [&] { return panels::script::view({}, {empty, none, std::nullopt, false, kPalette, {}}); };
    const ui::RgbaImage tall = draw(view(), 460, 2400, "script-tall");
    const ui::RgbaImage small = draw(view(), 460, 400, "script-short");
    // Counted and checked once, so a mismatch gives one number instead of up to 167200 failures.
    // The comparison is exact and does not go through near.
    std::size_t differing = 0;
    // Leaves out the last 20 rows and the right 20 columns, since the edges of the panel may
    // rightly differ with its height.
    for (std::uint32_t y = 0; y < 380; ++y)
        for (std::uint32_t x = 0; x < 440; ++x) differing += small.at(x, y) != tall.at(x, y);
    EXPECT_EQ(differing, 0u);
}

TEST(PanelPictures, AssistantConversationBubblesSitLeftAndRight) {
    mesk::assistant::AiChatState chat = mesk::assistant::ai_assistant_defaults();
    chat.messages = {{"user", "Paint a sunset over the lake", false},
                     {"tool", "\xF0\x9F\x94\xA7 create_layer: Created layer 'Sunset'", false},
                     {"tool", "\xE2\x96\xB6 Automatically executed AI procedural drawing script.", false},
                     {"assistant", "I added a Sunset layer with a warm gradient.", false},
                     {"assistant", "The user wants warm colours near the horizon.", true},
                     {"user", "Now some birds", false}};
    // With the flag and both streaming texts set, the picture holds a reply under way besides the
    // stored messages.
    chat.is_streaming = true;
    chat.show_reasoning = true;
    chat.streaming_reasoning = "Birds are small dark strokes";
    chat.streaming_content = "Adding a few birds";
    const float w = 560;
    const ui::RgbaImage img = draw(panels::ai_assistant::view({}, {chat, 1, kComfyUiDefaultUrl, ComfyUiStatus::Unknown,
                                                                   kPalette, default_ui_metrics()}),
                                   w, 760, "assistant-chat");
    const auto half = std::uint32_t(w / 2);
    const ui::Color user = ui::Color::rgb(0.16f, 0.33f, 0.58f);
    const ui::Color ai = ui::Color::rgb(0.18f, 0.22f, 0.28f);
    // The allowance grows with stray matches at the left edge: 5 of them there demand more than
    // 150 in the right half.
    EXPECT_GT(count(img, user, half, img.width), 10 * count(img, user, 0, 60) + 100);
    EXPECT_GT(count(img, ai, 0, half), 100);
    // Columns 500 to 559 must be free of the assistant's colour, so its bubbles stop short of the
    // right edge.
    EXPECT_EQ(count(img, ai, img.width - 60, img.width), 0);
    EXPECT_GT(count(img, ui::Color::rgb(0.15f, 0.12f, 0.08f), 0, img.width), 100);  // the live reasoning card

    const ui::RgbaImage welcome = draw(panels::ai_assistant::view({}, {mesk::assistant::ai_assistant_defaults(), 1,
                                                                       kComfyUiDefaultUrl, ComfyUiStatus::Unknown,
                                                                       kPalette, default_ui_metrics()}),
                                       w, 520, "assistant-start");
    EXPECT_GT(count(welcome, kPalette.hover_bg, 0, welcome.width), 1000);  // the welcome card
    const ui::RgbaImage comfy = draw(panels::ai_assistant::view({}, {mesk::assistant::ai_assistant_defaults(), 0,
                                                                     kComfyUiDefaultUrl, ComfyUiStatus::Running,
                                                                     kPalette, default_ui_metrics()}),
                                     w, 360, "assistant-comfyui");
    // The bound is low because thin letters have few pixels of the pure colour; their smoothed
    // edges blend into the background and do not match.
    EXPECT_GT(count(comfy, kPalette.success, 0, comfy.width), 5);  // "Running"
}

TEST(PanelPictures, GeneratorWithAScript) {
    const std::string prompt = "a lake at dusk", output = "layer Sky\ngradient 0,0 800,400 #203060 #F08040 24\n\nlayer Lake\ncolor #3A7CC3\nrect 0,380 800,600";
    const std::string base = "http://127.0.0.1:11434", model = "qwen2.5:7b";
    const std::optional<std::string> error, status = "Generated script validated and is ready to run.";
    const ui::RgbaImage img = draw(panels::ai_script::view({}, {prompt, output, base, model, false, error, status,
                                                               kPalette, {}, 13}),
                                   420, 560, "generator");
    EXPECT_GT(count(img, kPalette.window_bg, 0, img.width), 2000);  // the output well
    // Only columns 0 and 1 are searched. In a picture 560 rows high, more than 100 matches there
    // mean a line running down the edge, not a stray dot.
    EXPECT_GT(count(img, kPalette.border, 0, 2), 100);              // the frame's left edge
}
