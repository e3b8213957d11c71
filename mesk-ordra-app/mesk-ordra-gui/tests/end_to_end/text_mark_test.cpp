// The unsaved mark of a text typed in the real window: a save while the text
// is typed keeps it, and walking the caret of a saved text afterwards
// changes nothing, so closing the window asks nothing.
#include "roads.hpp"

#include <mesk/native/native_document.hpp>

#include <gtest/gtest.h>

namespace mesk::end_to_end {
namespace {

TEST(EndToEndTextMark, CaretKeysInASavedTextLeaveNothingToSave) {
    Display display;
    const Mesk::Options options = file_run("picture.mesk", [](const std::filesystem::path& path) {
        write_document(plain_document(kRed, 400, 300), path);
    });
    Mesk mesk(display, test_name(), logged(options));
    const Box picture = find_picture(mesk, kRed);
    pick_text_tool(mesk);

    const Point at{picture.x + 40, picture.y + picture.height / 2};
    mesk.click(at);
    mesk.type("Hello");
    mesk.wait_picture([&](const Picture& p) { return p.count(picture, [](Rgb c) { return !near(c, kRed); }) > 100; },
                      "the text drawn on the picture");
    // Saved while it is typed: the file holds the text.
    const std::filesystem::path file = mesk.home() / "picture.mesk";
    save_in_place(mesk, file);
    const auto doc = native::load_native_document(file);
    ASSERT_TRUE(doc);
    std::vector<std::string> texts;
    for (const protocol::Layer& layer : doc->layers)
        if (const auto* text = layer.data.text()) texts.push_back(text->text);
    EXPECT_EQ(texts, std::vector<std::string>{"Hello"});

    // The text opened again and its caret walked, a word selected.
    const Box around{at.x - 10, at.y - 60, 160, 120};
    const auto ink = mesk.capture().bounds(around, [](Rgb c) { return c.r < 60 && c.g < 60 && c.b < 60; });
    ASSERT_TRUE(ink) << "no text on the picture";
    const Picture saved = mesk.capture();
    mesk.click(ink->centre());
    // The text's box shows: the editor has the keys.
    mesk.wait_picture([&](const Picture& p) { return !same_pixels(p, saved, picture); }, "the text opened again");
    for (const char* key : {"Left", "Left", "Home", "End"}) mesk.key(key);
    mesk.key("Left", kShift | kControl);
    mesk.click(layout::kCloseButton);
    EXPECT_EQ(mesk.wait_exit(), 0) << "closing asked, or the window stayed; kept in "
                                   << mesk.keep_picture("not-closed");
}

}  // namespace
}  // namespace mesk::end_to_end
