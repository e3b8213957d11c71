// A picture paste that finds nothing to place says so in the window.
#include "dispatch_fixture.hpp"

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;

TEST(PastePicture, NothingToPlaceIsSaidInTheStatusLine) {
    const struct {
        const char* what;
        bool as_layer;
        bool failed;
        const char* text;
    } cases[] = {
        {"paste, empty", false, false, "Nothing to paste: the clipboard holds no picture"},
        {"paste, unreadable", false, true, "Could not paste: no owner"},
        {"new layer, empty", true, false, "Nothing to paste: the clipboard holds no picture"},
        {"new layer, unreadable", true, true, "Could not paste: no owner"},
    };
    // Each case gets a fresh app, so a status message left by one case cannot satisfy the next.
    for (const auto& c : cases) {
        App app = app_with_canvas(32, 32);
        const auto layers = app.active_tab().engine.document.layers.size();
        // The answer has three states: an error, a successful read without a picture, and a
        // picture. Spelling out the full type in the first branch lets the empty optional in the
        // other convert to it.
        std::expected<std::optional<RgbaPicture>, std::string> answer =
            c.failed ? std::expected<std::optional<RgbaPicture>, std::string>(std::unexpected(std::string("no owner")))
                     : std::optional<RgbaPicture>();
        if (c.as_layer) app.update(msg::PasteAsNewLayerResult{answer});
        else app.update(msg::PasteResult{answer});
        ASSERT_TRUE(app.status_message) << c.what;
        EXPECT_TRUE(app.status_message->warning) << c.what;
        EXPECT_EQ(app.status_message->text, c.text) << c.what;
        // Neither failure may leave a floating transform or an extra layer behind.
        EXPECT_FALSE(app.active_tab().transform) << c.what;
        EXPECT_EQ(app.active_tab().engine.document.layers.size(), layers) << c.what;
    }
}

TEST(PastePicture, TheDocumentsOwnCopyStillPastesWhenTheClipboardHasNone) {
    App app = app_with_canvas(32, 32);
    // Copy needs a selection to take pixels from; the paste below then has the document's own copy
    // to fall back on.
    select_square(app);
    app.update(msg::Copy{});
    app.update(msg::PasteResult{std::optional<RgbaPicture>()});
    EXPECT_TRUE(app.active_tab().transform);
    // The text is streamed only when the check fails, and then the condition has already shown
    // that a message exists.
    EXPECT_FALSE(app.status_message && app.status_message->warning) << app.status_message->text;
}
