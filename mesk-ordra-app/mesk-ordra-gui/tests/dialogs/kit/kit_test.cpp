// The dialog kit: where a card sits, what the backdrop and the title bar do,
// and the button styles.
#include "../dialog_picture.hpp"
#include "../../test_support.hpp"
#include "dialogs/kit/kit.hpp"

#include <mesk/ui/inspect.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/mouse_area.hpp>
#include <mesk/ui/space.hpp>

#include <cmath>

using namespace mesk::ordra_gui;
using test::boot;
namespace ui = mesk::ui;

namespace {

// Every frame the tests here build directly is drawn with this one palette, so the brightness test
// in drawn_box depends on it.
const ThemePalette kPalette = ThemePalette::for_preset(std::uint8_t{0});

// The bounding box of the pixels that differ from the background.
struct Box {
    // The box starts inside out, so the first pixel found sets all four sides through min and max.
    // With no such pixel, right stays below left and the size checks fail.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
// Right and bottom are the last pixels drawn, not one past them, so a width is right - left + 1.
Box drawn_box(const ui::RgbaImage& img) {
    // The corner pixel stands for the whole background, so a card under test must not reach (0,
    // 0).
    const auto bg = img.at(0, 0);
    Box b;
    for (std::uint32_t y = 0; y < img.height; ++y)
        for (std::uint32_t x = 0; x < img.width; ++x) {
            // The channels are summed as signed ints, so a darker pixel gives a negative
            // difference and is skipped. A gain of 4 on each channel makes 12 and counts as card.
            const auto p = img.at(x, y);
            // The card is lighter than the window; its shadow only darkens.
            if (int(p[0]) + int(p[1]) + int(p[2]) - int(bg[0]) - int(bg[1]) - int(bg[2]) < 12) continue;
            b.left = std::min(b.left, int(x));
            b.top = std::min(b.top, int(y));
            b.right = std::max(b.right, int(x));
            b.bottom = std::max(b.bottom, int(y));
        }
    return b;
}

// Returns the first area, in the order of find_all, whose press message satisfies the predicate,
// or nullptr. Areas without a press message are passed over. The result points into root, so
// callers keep the element in a local for as long as they use it.
const ui::MouseArea* area_sending(const ui::Element& root, auto predicate) {
    for (const ui::MouseArea* a : ui::find_all<ui::MouseArea>(root))
        if (a->press_message() && predicate(*a->press_message())) return a;
    return nullptr;
}

TEST(DialogKit, TheCardSitsAtTheWindowCentrePlusTheOffset) {
    struct Case {
        float dx, dy;
    };
    for (const Case c : {Case{0, 0}, Case{40, 25}, Case{-60, -30}, Case{35, -45}}) {
        // A 120 by 80 card in a 400 by 300 window has its centre at (200, 150) before the offset
        // is added.
        const ui::Element frame = dialogs::dialog_fixed_frame("Card", ui::column(ui::text("x")), kPalette, 120.0f,
                                                              80.0f, c.dx, c.dy);
        // The offsets go into the name so that the cases don't overwrite each other's picture.
        const ui::RgbaImage img = test::write_dialog_picture(
            frame, {400, 300}, "kit-card-" + std::to_string(int(c.dx)) + "-" + std::to_string(int(c.dy)));
        const Box b = drawn_box(img);
        SCOPED_TRACE(testing::Message() << "dx " << c.dx << " dy " << c.dy);
        EXPECT_EQ(b.right - b.left + 1, 120);
        EXPECT_EQ(b.bottom - b.top + 1, 80);
        // With dx 40 the card covers columns 180 to 299, and (180 + 299 + 1) / 2 is 240, which is
        // 200 + 40. The half pixel allows for rounding to the pixel grid.
        EXPECT_NEAR((b.left + b.right + 1) / 2.0f, 200.0f + c.dx, 0.5f);
        EXPECT_NEAR((b.top + b.bottom + 1) / 2.0f, 150.0f + c.dy, 0.5f);
    }
}

TEST(DialogKit, AnOpeningOffsetHidesLeastOfWhatMustStayInSight) {
    const ui::Rect window{0, 0, 1280, 800}, canvas_area{74, 58, 1206, 713};
    const ui::Size card{520, 540};
    const float side = (1280 - 520) / 2.0f - 8;  // against an edge, 8 px inside the room
    // This comes to 335. Moved right by it, the card ends at 937 + 335 = 1272, which is 8 px short
    // of the area's right edge at 1280.
    const float area_side = (1206 - 520) / 2.0f - 8;
    struct Case {
        const char* what;
        ui::Rect room;
        ui::Rect keep;
        float dx;
    };
    // Centred in the window the card covers 380..900, moved right by 372 it covers 752..1272 and
    // moved left 8..528. The left picture spans 100..700, so only the right place clears it. The
    // small one at 600..680 is clear on both sides, and the right is taken. Where no place hides
    // less than the centre, the card stays. In a room 530 wide the side offset would be 5 - 8 =
    // -3, so there is no place beside it.
    for (const Case c : {Case{"picture on the left", window, {100, 100, 600, 600}, side},
                         Case{"picture on the right", window, {700, 100, 500, 600}, -side},
                         Case{"small picture in the middle", window, {600, 380, 80, 40}, side},
                         Case{"picture clear of the centred card", window, {0, 0, 100, 100}, 0},
                         Case{"picture under every place", window, {0, 0, 1280, 800}, 0},
                         Case{"no room beside the card", {0, 0, 530, 800}, {0, 0, 200, 200}, 0},
                         // Centred in the canvas area the card covers 417..937 across (the
                         // window's centre would give 380..900).
                         Case{"picture by the centre of the canvas area", canvas_area, {400, 300, 100, 100}, area_side},
                         Case{"picture right of the area's centre", canvas_area, {900, 300, 100, 100}, -area_side}}) {
        // The offset counts from the centre of the room, not of the window. The last case tells
        // them apart: a picture starting at 900 lies under a card covering 417..937, but only
        // touches one covering 380..900, which would then stay put.
        const auto [dx, dy] = dialogs::offset_clear_of(c.room, card, c.keep);
        EXPECT_FLOAT_EQ(dx, c.dx) << c.what;
        EXPECT_FLOAT_EQ(dy, 0.0f) << c.what;
    }
}

TEST(DialogKit, FramesCarryTheTitleBarDragHandleAndTheBackdrop) {
    const ui::Element frame = dialogs::image_menu_dialog_frame("Trim", ui::text("body"), kPalette, 0, 0);
    EXPECT_TRUE(area_sending(frame, [](const ui::Msg& m) { return m.as<msg::DialogDragStart>() != nullptr; }));
    // The backdrop is recognised only by its message, so another area sending Ignored earlier in
    // the tree would be taken for it.
    const ui::MouseArea* backdrop =
        area_sending(frame, [](const ui::Msg& m) { return m.as<msg::Ignored>() != nullptr; });
    ASSERT_TRUE(backdrop);
    ASSERT_TRUE(backdrop->right_press_message());
    EXPECT_TRUE(backdrop->right_press_message()->as<msg::Ignored>());
    // The texts come joined by spaces in tree order, so this also fixes the order of the parts:
    // title, body, Cancel, Apply.
    EXPECT_EQ(ui::text_content(frame), "Trim body Cancel Apply");
    ASSERT_TRUE(ui::find_button(frame, "Cancel"));
    EXPECT_TRUE(ui::find_button(frame, "Cancel")->message()->as<msg::CloseDialog>());
    EXPECT_TRUE(ui::find_button(frame, "Apply")->message()->as<msg::ApplyImageDialog>());
}

TEST(DialogKit, ABackdropPressChangesNothing) {
    App app = boot();
    app.update(msg::OpenDialog{DialogKind::NewImage});
    // An offset other than zero shows up a press that would put the card back in the centre.
    app.dialog_offset = {12.0f, -7.0f};
    // The view has to outlive both updates, because backdrop points into it and its messages are
    // read from there.
    const ui::Element view = app.view();
    const ui::MouseArea* backdrop = area_sending(view, [](const ui::Msg& m) { return m.as<msg::Ignored>() != nullptr; });
    ASSERT_TRUE(backdrop);
    app.update(*backdrop->press_message());
    app.update(*backdrop->right_press_message());
    EXPECT_EQ(app.open_dialog, DialogKind::NewImage);
    EXPECT_EQ(app.dialog_offset, (std::pair<float, float>{12.0f, -7.0f}));
    EXPECT_FALSE(app.dialog_dragging);
    EXPECT_EQ(app.documents.size(), 1u);
}

TEST(DialogKit, DraggingTheTitleBarMovesTheCardByExactlyThePointerMovement) {
    App app = boot();
    app.update(msg::OpenDialog{DialogKind::About});
    // The pointer's position is reported before the press because DialogDragStart carries none.
    // The drag is measured from the last position known, here (300, 200).
    app.update(msg::DockFloatingDragged{300.0f, 200.0f});
    const ui::Element view = app.view();
    const ui::MouseArea* title =
        area_sending(view, [](const ui::Msg& m) { return m.as<msg::DialogDragStart>() != nullptr; });
    ASSERT_TRUE(title);
    app.update(*title->press_message());
    EXPECT_EQ(app.dialog_offset, (std::pair<float, float>{0.0f, 0.0f}));  // a press alone moves nothing
    app.update(msg::DockFloatingDragged{310.0f, 195.0f});
    // The offset is the latest position less the one at the press: 337.5 - 300 = 37.5 and 220 -
    // 200 = 20. The stop at (310, 195) leaves no trace in it.
    app.update(msg::DockFloatingDragged{337.5f, 220.0f});
    app.update(msg::DockFloatingDropped{});
    EXPECT_EQ(app.dialog_offset, (std::pair<float, float>{37.5f, 20.0f}));
    EXPECT_FALSE(app.dialog_dragging);
    app.update(msg::DockFloatingDragged{500.0f, 500.0f});  // after the release the card stays
    EXPECT_EQ(app.dialog_offset, (std::pair<float, float>{37.5f, 20.0f}));
    // Opening a dialog puts it back in the centre.
    app.update(msg::CloseDialog{});
    app.update(msg::OpenDialog{DialogKind::NewImage});
    EXPECT_EQ(app.dialog_offset, (std::pair<float, float>{0.0f, 0.0f}));
}

// A drag past the window's edge stops the card where the pointer left the
// window, so its title bar stays within reach.
TEST(DialogKit, ADragPastTheWindowsEdgeKeepsTheTitleBarInside) {
    App app = boot();
    const float w = app.settings.window.width, h = app.settings.window.height;
    // The drag starts at (100, 50), which has to lie inside the window for the sums below to hold.
    ASSERT_GT(w, 100.0f);
    ASSERT_GT(h, 100.0f);
    app.update(msg::OpenDialog{DialogKind::About});
    app.update(msg::DockFloatingDragged{100.0f, 50.0f});
    app.update(msg::DialogDragStart{});
    // The pointer is held to the window before the anchor is taken off: x becomes 0, giving 0 -
    // 100, and y becomes h, giving h - 50.
    app.update(msg::DockFloatingDragged{-4000.0f, h + 4000.0f});
    EXPECT_EQ(app.dialog_offset, (std::pair<float, float>{-100.0f, h - 50.0f}));
    // The anchor is still (100, 50) after the overshoot, so x is held to w and gives w - 100,
    // while y is inside and gives 60 - 50 = 10.
    app.update(msg::DockFloatingDragged{w + 10.0f, 60.0f});
    EXPECT_EQ(app.dialog_offset, (std::pair<float, float>{w - 100.0f, 10.0f}));
    app.update(msg::DockFloatingDropped{});
}

TEST(DialogKit, CloseDialogEndsTheDialogTheDragAndThePendingClose) {
    App app = boot();
    app.update(msg::OpenDialog{DialogKind::UnsavedChanges});
    // An optional holding 0 still counts as set, so the check below passes only if CloseDialog
    // empties it.
    app.pending_close = 0;
    app.update(msg::DialogDragStart{});
    app.update(msg::CloseDialog{});
    EXPECT_FALSE(app.open_dialog.is_open());
    EXPECT_FALSE(app.pending_close);
    EXPECT_FALSE(app.dialog_dragging);
    // The anchor has to go along with the flag, or a later drag could be measured from an old
    // position.
    EXPECT_FALSE(app.dialog_drag_anchor);
}

// The styles blend colours in float, so the channels are compared with a small tolerance instead
// of exactly.
void expect_color(ui::Color got, ui::Color want) {
    EXPECT_NEAR(got.r, want.r, 1e-5f);
    EXPECT_NEAR(got.g, want.g, 1e-5f);
    EXPECT_NEAR(got.b, want.b, 1e-5f);
    EXPECT_NEAR(got.a, want.a, 1e-5f);
}

TEST(DialogKit, PrimaryButtonLightensWhenHoveredAndDarkensWhenPressed) {
    using S = ui::ButtonStatus;
    struct Case {
        ui::Color accent;
        S status;
        ui::Color want;
    };
    // Hovering goes 15 % of the way to white: 0.29 + 0.71 * 0.15 = 0.3965. Pressing scales by
    // 0.85: 0.29 * 0.85 = 0.2465. The alpha of 0.8 shows that neither touches it. White can't get
    // lighter, so its hovered fill equals the resting one.
    const ui::Color blue = ui::Color::rgba(0.29f, 0.62f, 1.0f, 0.8f);
    const ui::Color white = ui::Color::rgb(1, 1, 1);
    for (const Case& c : {Case{blue, S::Active, blue}, Case{blue, S::Disabled, blue},
                          Case{blue, S::Hovered, ui::Color::rgba(0.3965f, 0.677f, 1.0f, 0.8f)},
                          Case{blue, S::Pressed, ui::Color::rgba(0.2465f, 0.527f, 0.85f, 0.8f)},
                          Case{white, S::Hovered, white}, Case{white, S::Pressed, ui::Color::rgb(0.85f, 0.85f, 0.85f)}}) {
        const ui::ButtonStyle s = dialogs::dialog_primary_button_style(c.accent, c.status);
        ASSERT_TRUE(s.background);
        expect_color(*s.background, c.want);
        // The label reads on the fill: black on the light blue and on white.
        expect_color(s.text_color, ui::Color::rgb(0, 0, 0));
        EXPECT_GE(contrast_ratio(s.text_color, *s.background), kReadableContrast);
        EXPECT_EQ(s.border.width, 0.0f);
        EXPECT_EQ(s.border.radius, ui::Radius(6.0f));
    }
}

TEST(DialogKit, SecondaryButtonFillsOnlyWhenHoveredOrPressed) {
    using S = ui::ButtonStatus;
    const ui::Color control = ui::Color::rgba(0.22f, 0.22f, 0.22f, 0.8f);
    const ui::Color border = ui::Color::rgb(0.25f, 0.25f, 0.25f);
    const ui::Color text = ui::Color::rgb(0.9f, 0.9f, 0.9f);
    // At rest the background is set but fully transparent, so it can be dereferenced here without
    // a check.
    expect_color(*dialogs::dialog_secondary_button_style(control, border, text, S::Active).background,
                 ui::Color::rgba(0, 0, 0, 0));
    expect_color(*dialogs::dialog_secondary_button_style(control, border, text, S::Hovered).background,
                 control.with_alpha(0.4f));
    // Pressed uses the control colour with its own alpha of 0.8, twice the 0.4 of the hovered
    // fill.
    expect_color(*dialogs::dialog_secondary_button_style(control, border, text, S::Pressed).background, control);
    // Disabled looks like the resting button: the same text colour and the same 1 px border.
    const ui::ButtonStyle rest = dialogs::dialog_secondary_button_style(control, border, text, S::Disabled);
    expect_color(rest.text_color, text);
    EXPECT_EQ(rest.border, (ui::Border{border, 1.0f, ui::Radius(6.0f)}));
}

TEST(DialogKit, OptionButtonShowsSelectionOverAnyStatus) {
    using S = ui::ButtonStatus;
    // The seven colours are filled in by position and differ in red by 0.1, far more than
    // expect_color tolerates, so a style that takes the wrong field fails.
    const dialogs::OptionColors c{ui::Color::rgb(0.1f, 0, 0), ui::Color::rgb(0.2f, 0, 0), ui::Color::rgb(0.3f, 0, 0),
                                  ui::Color::rgb(0.4f, 0, 0), ui::Color::rgb(0.5f, 0, 0), ui::Color::rgb(0.6f, 0, 0),
                                  ui::Color::rgb(0.7f, 0, 0)};
    for (S status : {S::Active, S::Hovered, S::Pressed}) {
        const ui::ButtonStyle s = dialogs::option_button_style(c, true, status);
        expect_color(*s.background, c.selected_fill);
        // The white of a selected label is fixed in the style and is none of the colours passed
        // in.
        expect_color(s.text_color, ui::Color::rgb(1, 1, 1));
        EXPECT_EQ(s.border.width, 0.0f);
    }
    const ui::ButtonStyle hovered = dialogs::option_button_style(c, false, S::Hovered);
    expect_color(*hovered.background, c.hover_fill);
    expect_color(hovered.text_color, c.hover_text);
    EXPECT_EQ(hovered.border, (ui::Border{c.hover_border, 1.0f, ui::Radius(0.0f)}));
    // An unselected option that is pressed falls back to the resting colours instead of keeping
    // the hovered ones.
    const ui::ButtonStyle pressed = dialogs::option_button_style(c, false, S::Pressed);
    expect_color(*pressed.background, c.rest_fill);
    expect_color(pressed.text_color, c.rest_text);
    EXPECT_EQ(pressed.border, (ui::Border{c.rest_border, 1.0f, ui::Radius(0.0f)}));
}

}  // namespace
