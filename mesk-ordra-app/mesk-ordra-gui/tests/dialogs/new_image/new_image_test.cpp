// The New Image dialog driven as a user would: each control's message is
// taken from the view and fed back to App::update.
#include "../../laid_out_texts.hpp"
#include "../../test_support.hpp"
#include "../../ui_driver.hpp"
#include "../dialog_picture.hpp"
#include "dialogs/hosting.hpp"
#include "dialogs/new_image/view.hpp"

#include <mesk/ui/checkbox.hpp>
#include <mesk/ui/inspect.hpp>
#include <mesk/ui/layout_audit.hpp>
#include <mesk/ui/text_input.hpp>
#include <mesk/ui/value_slider.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

using namespace mesk::ordra_gui;
using test::boot;
namespace ui = mesk::ui;

namespace {

// The open dialog alone: the window around it has inputs and sliders of its own.
ui::Element dialog_of(const App& app) {
    // With no dialog open there is no layer, and the empty element makes lookups come up empty in
    // the caller.
    auto layer = dialogs::dialog_layer(app);
    return layer ? std::move(*layer) : ui::Element();
}

// Presses the button labelled `label` in the open dialog.
void press(App& app, std::string_view label) {
    // The view is built anew for each press, so the button reflects the app's present state. It is
    // held in a local because b points into it. A failed ASSERT leaves only this helper, and the
    // calling test goes on.
    const ui::Element view = dialog_of(app);
    const ui::Button* b = ui::find_button(view, label);
    ASSERT_TRUE(b) << label;
    ASSERT_TRUE(b->message()) << label;
    app.update(*b->message());
}

// Width comes first and height second, and the tests index on that order. The pointers are good
// only while view lives.
std::vector<const ui::ValueSlider*> sliders(const ui::Element& view) { return ui::find_all<ui::ValueSlider>(view); }

TEST(NewImageDialog, PresetSetsBothSizesAndNothingElse) {
    App app = boot();
    app.update(msg::OpenDialog{DialogKind::NewImage});
    // Both fields are set by hand first, so a preset that wrote to either of them would be
    // noticed.
    app.new_image_name = "Poster";
    app.new_image_transparent = false;
    press(app, "Full HD (1920\u00d71080)");
    EXPECT_EQ(app.new_image_width, 1920u);
    EXPECT_EQ(app.new_image_height, 1080u);
    EXPECT_EQ(app.new_image_name, "Poster");
    EXPECT_FALSE(app.new_image_transparent);
    EXPECT_EQ(app.open_dialog, DialogKind::NewImage);
    test::write_dialog_picture(app.view(), {1280, 800}, "new-image");
}

TEST(NewImageDialog, ControlsSendTheirValues) {
    App app = boot();
    app.update(msg::OpenDialog{DialogKind::NewImage});
    const ui::Element view = dialog_of(app);
    const auto inputs = ui::find_all<ui::TextInput>(view);
    ASSERT_EQ(inputs.size(), 1u);
    const auto s = sliders(view);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_TRUE(s[0]->logarithmic());
    // The slider's value becomes a u32 by truncation, saturating, NaN as 0.
    struct Case {
        float value;
        std::uint32_t want;
    };
    // Casting a negative value below -1, a NaN or 1e12 straight to a u32 is undefined in C++, so
    // the range has to be dealt with before the cast.
    for (const Case c : {Case{640.9f, 640}, Case{-3.0f, 0}, Case{std::numeric_limits<float>::quiet_NaN(), 0},
                         Case{1e12f, 4294967295u}}) {
        // message_for only builds the message. Nothing reaches the app until update is called with
        // it.
        const ui::Msg m = s[0]->message_for(c.value);
        ASSERT_TRUE(m.as<msg::SetNewImageWidth>());
        EXPECT_EQ(m.as<msg::SetNewImageWidth>()->value, c.want);
    }
    app.update(s[1]->message_for(333.0f));
    EXPECT_EQ(app.new_image_height, 333u);
    // The width is still the initial 800, since the width messages built above were never sent.
    EXPECT_EQ(app.new_image_width, 800u);
    const auto boxes = ui::find_all<ui::Checkbox>(view);
    ASSERT_EQ(boxes.size(), 1u);
}

TEST(NewImageDialog, ZeroSizeShowsAnInertCreateAndCreateIsRefused) {
    App app = boot();
    app.update(msg::OpenDialog{DialogKind::NewImage});
    // The zero is written straight into the app, so the dialog has to cope with a size its slider
    // doesn't show.
    app.new_image_width = 0;
    const ui::Element view = dialog_of(app);
    // The word Create is still drawn, but no button carries it, so there is nothing to press.
    EXPECT_EQ(ui::find_button(view, "Create"), nullptr);
    EXPECT_NE(ui::text_content(view).find("Create"), std::string::npos);
    // A logarithmic scale has no place for 0, so the slider shows 1 while the app's width stays 0.
    EXPECT_EQ(sliders(view)[0]->value(), 1.0f);
    // The message is sent past the view, so update has to refuse the zero width by itself and
    // can't rely on the inert button.
    app.update(msg::CreateNewImage{});
    EXPECT_EQ(app.open_dialog, DialogKind::NewImage);
    EXPECT_EQ(app.documents.size(), 1u);
    // A preset makes Create pressable again.
    press(app, "640\u00d7480");
    press(app, "Create");
    // The welcome flag isn't raised here, so the new image joins the document that was there from
    // the start.
    EXPECT_EQ(app.documents.size(), 2u);
    EXPECT_FALSE(app.open_dialog.is_open());
}

TEST(NewImageDialog, AnImageTooLargeToHoldIsRefusedWithAWord) {
    App app = boot();
    app.update(msg::OpenDialog{DialogKind::NewImage});
    // This is 10,000,000,000 pixels, more than a u32 can count, and at four bytes each about 40
    // GB.
    app.update(msg::SetNewImagePreset{100000, 100000});
    app.update(msg::CreateNewImage{});
    // The dialog stays open after the refusal, so the size can be changed and tried again.
    EXPECT_EQ(app.open_dialog, DialogKind::NewImage);
    EXPECT_EQ(app.documents.size(), 1u);
    ASSERT_TRUE(app.status_message);
    EXPECT_TRUE(app.status_message->warning);
    // Only the start of the message is compared, and the reason after the colon is left open.
    EXPECT_TRUE(app.status_message->text.starts_with("Could not create a 100000\u00d7100000 image: "))
        << app.status_message->text;
}

TEST(NewImageDialog, CreateReplacesTheWelcomePlaceholderOtherwiseAppendsAndActivates) {
    App app = boot();
    // With the welcome flag up, the single document counts as a placeholder: Create puts the new
    // image in its place, so the count stays at 1.
    app.show_welcome = true;
    app.update(msg::OpenDialog{DialogKind::NewImage});
    press(app, "Square (1024\u00d71024)");
    app.update(msg::SetNewImageName{"Tile"});
    press(app, "Create");
    ASSERT_EQ(app.documents.size(), 1u);
    EXPECT_EQ(app.active_document, 0u);
    EXPECT_EQ(app.active_tab().name, "Tile");
    EXPECT_EQ(app.active_tab().engine.document.width, 1024u);
    EXPECT_FALSE(app.show_welcome);
    EXPECT_FALSE(app.open_dialog.is_open());

    // The flag is down from here on, so each Create appends and activates the last: two documents
    // after this round and three after the next.
    app.update(msg::OpenDialog{DialogKind::NewImage});
    app.update(msg::SetNewImageName{""});  // an empty name is accepted
    app.update(msg::SetNewImageTransparent{false});
    app.update(msg::SetNewImagePreset{3, 2});
    app.update(msg::CreateNewImage{});
    app.update(msg::OpenDialog{DialogKind::NewImage});
    // Nothing is entered this time, so the third image is made from the values left by the second.
    app.update(msg::CreateNewImage{});
    ASSERT_EQ(app.documents.size(), 3u);
    EXPECT_EQ(app.active_document, 2u);
    EXPECT_EQ(app.documents[1].name, "");
    // An opaque background is white; the transparent one is empty.
    const auto pixels = app.documents[1].engine.layer_pixels(app.documents[1].engine.document.layers.at(0).id);
    ASSERT_TRUE(pixels);
    // Pixels are four bytes each with alpha last, so index 0 is the first pixel's red and index 3
    // its alpha.
    EXPECT_EQ((*pixels)[0], 255);
    EXPECT_EQ((*pixels)[3], 255);
    // The first image was made without touching the transparency setting, so this also shows that
    // transparent is the default.
    const auto first = app.documents[0].engine.layer_pixels(app.documents[0].engine.document.layers.at(0).id);
    ASSERT_TRUE(first);
    EXPECT_EQ((*first)[3], 0);
}

TEST(NewImageDialog, ReopeningShowsTheLastValues) {
    App app = boot();
    app.update(msg::OpenDialog{DialogKind::NewImage});
    app.update(msg::SetNewImageName{"Banner"});
    press(app, "Full HD (1920\u00d71080)");
    app.update(msg::SetNewImageTransparent{true});
    press(app, "Create");
    // No field is set after this, so what the view shows is what the app kept through Create and
    // the reopening.
    app.update(msg::OpenDialog{DialogKind::NewImage});
    const ui::Element view = dialog_of(app);
    EXPECT_EQ(ui::find_all<ui::TextInput>(view).at(0)->value(), "Banner");
    // Whole numbers of this size are exact in a float, so plain equality is enough.
    EXPECT_EQ(sliders(view)[0]->value(), 1920.0f);
    EXPECT_EQ(sliders(view)[1]->value(), 1080.0f);
    EXPECT_TRUE(ui::find_all<ui::Checkbox>(view).at(0)->is_checked());
}

TEST(NewImageDialog, CancelClosesWithoutADocument) {
    App app = boot();
    app.update(msg::OpenDialog{DialogKind::NewImage});
    press(app, "Cancel");
    EXPECT_FALSE(app.open_dialog.is_open());
    EXPECT_EQ(app.documents.size(), 1u);
}

// The card is as tall as what it holds: it had an empty band of about 90 px
// under its buttons. Every preset shows without scrolling, and in a window
// lower than the card the card keeps within it.
TEST(NewImageDialog, TheCardIsAsTallAsItsContent) {
    App app = boot();
    app.update(msg::OpenDialog{DialogKind::NewImage});
    for (const ui::Size window : {ui::Size{1280, 800}, ui::Size{1024, 640}, ui::Size{800, 420}}) {
        // The dialog is laid out afresh for each window size, from the same app state.
        test::UiDriver driver(window, dialog_of(app));
        const auto runs = test::laid_out_texts(driver.ui.layout());
        // The card: the outermost node of the card's width.
        std::optional<ui::Rect> card;
        // Positions are relative to the parent, so the walk adds them up on its way down. A node
        // is tested before its children and only the first match is kept, which makes it the
        // outermost. The std::function lets the lambda call itself.
        const std::function<void(const ui::Node&, ui::Point)> walk = [&](const ui::Node& n, ui::Point at) {
            const ui::Point here{at.x + n.position.x, at.y + n.position.y};
            if (!card && n.size.width == dialogs::new_image::kCardWidth) card = ui::Rect::from(here, n.size);
            for (const ui::Node& c : n.children) walk(c, here);
        };
        walk(driver.ui.layout(), {0, 0});
        ASSERT_TRUE(card) << window.height;
        // A text that isn't found fails the test but returns an empty rectangle, so the remaining
        // checks still run.
        const auto find = [&](std::string_view text) {
            const auto it = std::ranges::find(runs, text, &std::pair<std::string, ui::Rect>::first);
            EXPECT_NE(it, runs.end()) << text;
            return it == runs.end() ? ui::Rect{} : it->second;
        };
        EXPECT_LE(card->bottom(), window.height) << window.height;
        // In the 420 px window only the fit is checked, as the card is squeezed there and the
        // spacing below describes its full height.
        if (window.height < 500) continue;
        // Under the buttons: their padding (8) and the content's (16).
        const ui::Rect cancel = find("Cancel");
        // The rectangle is that of the word Cancel, not of its button, hence the tolerance: 20 to
        // 28 px pass, and an empty band of 90 px would not.
        EXPECT_NEAR(card->bottom() - cancel.bottom(), 8.0f + 16.0f, 4.0f) << window.height;
        // The chosen preset has to end above the Cancel label, which shows that the two don't
        // overlap.
        EXPECT_LE(find("640\u00d7480").bottom(), find("Cancel").y) << window.height;
        // The audit runs a second time only when it has found something, to put its findings in
        // the failure message.
        EXPECT_TRUE(ui::audit_layout(driver.ui.layout(), {0, 0, window.width, window.height}).empty())
            << ui::describe(ui::audit_layout(driver.ui.layout(), {0, 0, window.width, window.height}));
    }
}

}  // namespace
