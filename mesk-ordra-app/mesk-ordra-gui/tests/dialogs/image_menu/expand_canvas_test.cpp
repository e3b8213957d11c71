// Expand Canvas: a pasted picture larger than the canvas asks first; Expand
// grows the canvas where the picture is larger, Cancel still pastes.
#include "fixture.hpp"

#include <mesk/support/large_buffer.hpp>
#include <mesk/support/memory.hpp>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;
namespace ui = mesk::ui;

namespace {

// A w x h picture of one opaque colour.
RgbaPicture picture(std::uint32_t w, std::uint32_t h) {
    RgbaPicture p;
    p.width = w;
    p.height = h;
    p.pixels.assign(std::size_t(w) * h * 4, 0);
    for (std::size_t i = 0; i < p.pixels.size(); i += 4) p.pixels[i] = 250, p.pixels[i + 2] = 5, p.pixels[i + 3] = 255;
    return p;
}

TEST(ExpandCanvas, ExpandGrowsOnlyWhereThePictureIsLargerAndFloatsIt) {
    App app = app_with_canvas(80, 60);
    const Pixels before = layer_pixels(app);
    app.update(msg::PasteResult{std::optional(picture(100, 30))});
    ASSERT_EQ(app.open_dialog, DialogKind::ExpandCanvas);
    EXPECT_EQ(app.open_dialog.expand_sizes(), (ExpandCanvasSizes{100, 30, 80, 60}));
    EXPECT_NE(ui::text_content(dialog_of(app)).find("Pasted image (100x30) is larger than the canvas (80x60)."),
              std::string::npos);
    press(app, "Expand");
    EXPECT_FALSE(app.open_dialog.is_open());
    const auto& doc = app.active_tab().engine.document;
    EXPECT_EQ(doc.width, 100u);
    EXPECT_EQ(doc.height, 60u);
    // The old image keeps the top-left corner.
    EXPECT_EQ(pixel(layer_pixels(app), 100, 79, 59), pixel(before, 80, 79, 59));
    EXPECT_EQ(pixel(layer_pixels(app), 100, 90, 10)[3], 0);
    // The picture floats as a paste transform, centred on the new canvas.
    ASSERT_TRUE(app.active_tab().transform);
    EXPECT_EQ(app.active_tab().transform->x, 0.0f);
    EXPECT_EQ(app.active_tab().transform->y, 15.0f);
    EXPECT_FALSE(app.active_tab().pending_paste);
}

TEST(ExpandCanvas, CancelAfterPasteAsNewLayerPlacesItCentredAndClipped) {
    App app = app_with_canvas(80, 60);
    const std::size_t layers = app.active_tab().engine.document.layers.size();
    app.update(msg::PasteAsNewLayerResult{std::optional(picture(120, 20))});
    ASSERT_EQ(app.open_dialog, DialogKind::ExpandCanvas);
    press(app, "Cancel");
    EXPECT_FALSE(app.open_dialog.is_open());
    const auto& doc = app.active_tab().engine.document;
    EXPECT_EQ(doc.width, 80u);
    ASSERT_EQ(doc.layers.size(), layers + 1);
    EXPECT_EQ(doc.layers.back().name, "Pasted Layer");
    EXPECT_EQ(doc.active_layer_id(), doc.layers.back().id);
    const Pixels& pasted = doc.layers.back().pixels;
    EXPECT_EQ(pixel(pasted, 80, 0, 20)[0], 250);   // rows 20..39 hold the picture
    EXPECT_EQ(pixel(pasted, 80, 39, 39)[3], 255);
    EXPECT_EQ(pixel(pasted, 80, 0, 19)[3], 0);
    EXPECT_EQ(pixel(pasted, 80, 0, 40)[3], 0);
    EXPECT_TRUE(app.active_tab().unsaved());
}

// A canvas too large for the memory budget is not made: the user is told
// so, with the sizes, and the picture is pasted onto the canvas as it is.
TEST(ExpandCanvas, AnExpansionPastTheMemoryBudgetSaysSoAndStillPastes) {
    App app = app_with_canvas(3000, 2000);
    for (int i = 0; i < 3; ++i) app.update(msg::AddLayer{});
    app.update(msg::PasteResult{std::optional(picture(4000, 10))});
    ASSERT_EQ(app.open_dialog, DialogKind::ExpandCanvas);
    app.status_message.reset();
    auto& account = mesk::memory::Account::process();
    const std::uint64_t limit = account.limit();
    mesk::large_buffer::trim();
    account.set_limit(mesk::memory::resident_bytes() + (32ULL << 20));
    press(app, "Expand");
    account.set_limit(limit);
    EXPECT_FALSE(app.open_dialog.is_open());
    EXPECT_EQ(app.active_tab().engine.document.width, 3000u);
    ASSERT_TRUE(app.status_message);
    EXPECT_TRUE(app.status_message->text.starts_with("The layers of 4000 × 2000 pixels need"))
        << app.status_message->text;
    EXPECT_TRUE(app.active_tab().transform);
}

TEST(ExpandCanvas, APictureThatFitsOpensNoDialog) {
    App app = app_with_canvas(80, 60);
    app.update(msg::PasteResult{std::optional(picture(80, 60))});
    EXPECT_FALSE(app.open_dialog.is_open());
    EXPECT_TRUE(app.active_tab().transform);
}

}  // namespace
