// The Canvas panel through App and its view: the upload cells, the combine
// mode, the shape action bar, the status bar, the inline text editor and
// placements that follow the reported viewport.
#include "test_support.hpp"

#include "painting/inline_text_editor.hpp"
#include "panels/canvas/input.hpp"
#include "panels/canvas/view.hpp"
#include "settings/ui_metrics.hpp"
#include "ui_driver.hpp"
#include "view_pictures.hpp"

#include <mesk/support/log.hpp>
#include <mesk/text/default_font.hpp>
#include <mesk/ui/button.hpp>
#include <mesk/ui/inspect.hpp>
#include <mesk/ui/layout_audit.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/text_editor_content.hpp>

#include <map>

using namespace mesk::ordra_gui;
using test::boot;
using mesk::protocol::Tool;
using mesk::protocol::ToolKind;
namespace ui = mesk::ui;
namespace shape = mesk::protocol::shape;

namespace {

ui::Element view(App& app) { return canvas::canvas_panel_view(canvas::panel_input(app)); }

std::string all_text(const ui::Element& e) { return ui::text_content(e); }

}  // namespace

TEST(CanvasPanel, CellsAreTakenOnceAndAFailedPackUploadsEverythingNext) {
    App app = boot();
    DocumentTab& tab = app.active_tab();
    view(app);  // the first frame takes the initial full upload
    EXPECT_FALSE(tab.full_upload);
    tab.upload_ticket->store(true);  // and reached the screen

    // A rectangle past the canvas cannot be packed: logged, and the next frame uploads all.
    tab.dirty_region = DirtyRect{700, 500, 900, 700};
    {
        mesk::log::Capture logs;
        view(app);
        EXPECT_TRUE(logs.contains("failed to pack canvas texture update: "));
    }
    EXPECT_FALSE(tab.dirty_region);
    EXPECT_TRUE(tab.full_upload);
    tab.upload_ticket->store(true);
    auto next = canvas::shader_canvas_for(canvas::panel_input(app));
    EXPECT_TRUE(next.full_upload);
    EXPECT_FALSE(next.texture_update);

    // A rectangle with a full-upload request: no update, and it is not packed later.
    next.upload_ticket->store(true);
    tab.dirty_region = DirtyRect{0, 0, 10, 10};
    tab.full_upload = true;
    auto both = canvas::shader_canvas_for(canvas::panel_input(app));
    EXPECT_TRUE(both.full_upload);
    EXPECT_FALSE(both.texture_update);
    both.upload_ticket->store(true);
    auto later = canvas::shader_canvas_for(canvas::panel_input(app));
    EXPECT_FALSE(later.texture_update);
    EXPECT_FALSE(later.full_upload);
}

// A change over most of the canvas goes up from the composite when the frame
// is drawn, not as a packed copy; a small one is packed alone.
TEST(CanvasPanel, AChangeOverMostOfTheCanvasIsAFullUploadNotAPackedCopy) {
    App app = boot();
    DocumentTab& tab = app.active_tab();
    view(app);
    const std::uint32_t w = tab.engine.document.width, h = tab.engine.document.height;
    struct Case {
        DirtyRect rect;
        bool full;
    } cases[] = {
        {DirtyRect{0, 0, w, h}, true},
        {DirtyRect{0, 0, w, h / 2 + 1}, true},
        {DirtyRect{0, 0, w / 2, h / 2}, false},
        {DirtyRect{1, 1, 9, 9}, false},
    };
    for (const Case& c : cases) {
        tab.upload_ticket->store(true);
        tab.dirty_region = c.rect;
        auto frame = canvas::shader_canvas_for(canvas::panel_input(app));
        EXPECT_EQ(frame.full_upload, c.full) << c.rect.x1 << "x" << c.rect.y1;
        EXPECT_EQ(frame.texture_update.has_value(), !c.full);
    }
}

TEST(CanvasPanel, ShapeActionBarPlacement) {
    struct Case {
        canvas::Quad shape;
        std::pair<float, float> view;
        std::pair<float, float> expected;
    } cases[] = {
        {{10, 10, 90, 40}, {1000, 700}, {357, 350}},
        {{80, 10, 100, 40}, {300, 700}, {10, 350}},  // at the right edge of a narrow view
        {{80, 10, 100, 40}, {290, 700}, {4, 350}},   // narrower than 294: stays at 4
        {{10, 10, 90, 690}, {1000, 700}, {357, 668}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(canvas::shape_action_bar_position(c.shape, 1, c.view, 100, 100, {0, 0}, {286, 28}), c.expected);
}

// The action bar's labels take the interface font at the panel text size, and
// the room kept for the bar holds it: in a small pane at font 18 the whole bar,
// under a shape at the pane's corner, stays inside the canvas area.
TEST(CanvasPanel, ActionBarFollowsTheFontSettingAndStaysInsideTheView) {
    for (const float font : {12.0f, 18.0f}) {
        App app = boot();
        app.settings.ui_font_size = font;
        app.settings.panel_font_size = font;
        shape::Rect r;
        r.x1 = 700, r.y1 = 520, r.x2 = 790, r.y2 = 590;
        app.active_tab().floating_shape = r;
        app.update(msg::CanvasViewportResized{470, 300});
        const auto in = canvas::panel_input(app);
        EXPECT_EQ(in.text_size, app.settings.ui_metrics().panel_text_size);
        test::UiDriver d({470, 340}, canvas::canvas_panel_view(in));
        std::vector<ui::Rect> labels;
        const auto look = [&](const auto& self, const ui::Node& n, ui::Point at) -> void {
            const ui::Point here{at.x + n.position.x, at.y + n.position.y};
            for (const char* label : {"Apply", "Cancel", "Flip H", "Flip V", "Delete"})
                if ((n.flags & ui::TextRun) && n.label && *n.label == label)
                    labels.push_back({here.x + n.ink.x, here.y + n.ink.y, n.ink.width, n.ink.height});
            for (const auto& c : n.children) self(self, c, here);
        };
        look(look, d.ui.layout(), {0, 0});
        ASSERT_EQ(labels.size(), 5u) << font;
        const float left = labels.front().x - 9, right = labels.back().right() + 9;
        for (const ui::Rect& l : labels) {
            EXPECT_GE(l.height, in.text_size) << font;
            EXPECT_GE(l.x, 4) << font;
            EXPECT_LE(l.right(), 470 - 4) << font;
            EXPECT_LE(l.bottom(), 300 - 4) << font;
        }
        // The measured bar fits the room its placement keeps for it.
        EXPECT_LE(right - left, canvas::shape_action_bar_size(in.text_size).first) << font;
        if (font == 18.0f) {
            auto image = test::draw_view(d.ui, ui::Cursor::unavailable(), ui::Color::rgb(0.2f, 0.2f, 0.2f));
            test::write_rgba_png(image, "canvas_action_bar_font_18");
        }
    }
}

TEST(CanvasPanel, ActionBarButtonsAndTheViewportThatPlacesThem) {
    App app = boot();
    DocumentTab& tab = app.active_tab();
    shape::Rect r;
    r.x1 = 10, r.y1 = 10, r.x2 = 90, r.y2 = 40;
    tab.floating_shape = r;
    ui::Element e = view(app);
    const std::pair<const char*, std::uint32_t> buttons[] = {
        {"Apply", 301}, {"Cancel", 302}, {"Flip H", 303}, {"Flip V", 304}, {"Delete", 296}};
    for (const auto& [label, variant] : buttons) {
        const ui::Button* b = ui::find_button(e, label);
        ASSERT_TRUE(b) << label;
        ASSERT_TRUE(b->message()) << label;
        std::uint32_t got = 0;
        if (b->message()->as<msg::ApplyShapeEdit>()) got = 301;
        if (b->message()->as<msg::CancelShapeEdit>()) got = 302;
        if (b->message()->as<msg::FlipShapeHorizontal>()) got = 303;
        if (b->message()->as<msg::FlipShapeVertical>()) got = 304;
        if (b->message()->as<msg::DeleteSelectedShape>()) got = 296;
        EXPECT_EQ(got, variant) << label;
    }
    // The bar takes the theme's panel colours and reads in every theme.
    for (std::uint8_t preset = 0; preset < kThemePresetCount; ++preset) {
        auto themed = canvas::panel_input(app);
        themed.palette = ThemePalette::for_preset(preset);
        const ui::ButtonStyle st =
            ui::find_button(canvas::canvas_panel_view(themed), "Apply")->style_for(ui::ButtonStatus::Active);
        EXPECT_EQ(*st.background, themed.palette.panel_bg) << int(preset);
        EXPECT_GE(contrast_ratio(st.text_color, *st.background), kReadableContrast) << int(preset);
    }
    // The bar follows the viewport the canvas reports: 800 x 600 document, 1400 x 900 view.
    EXPECT_EQ(canvas::panel_input(app).viewport_size, (std::pair{800.0f, 600.0f}));
    app.update(msg::CanvasViewportResized{1400, 900});
    auto in = canvas::panel_input(app);
    EXPECT_EQ(in.viewport_size, (std::pair{1400.0f, 900.0f}));
    const auto pos =
        canvas::shape_action_bar_position(*in.shape_bounds, in.zoom, in.viewport_size, 800, 600, {0, 0}, {286, 28});
    EXPECT_EQ(pos, (std::pair{50.0f + 300 - 143, 50.0f + 150}));

    // Without a shape there is no bar.
    tab.floating_shape.reset();
    EXPECT_FALSE(ui::find_button(view(app), "Apply"));
}

TEST(CanvasPanel, StatusBarTexts) {
    struct Case {
        std::optional<canvas::Quad> sel, shape;
        const char* expected;
    } cases[] = {
        // The selection holds both corner pixels: columns 0..10, rows 0..5.
        {canvas::Quad{10.7f, 5, 0, 0}, std::nullopt, "Selection: 11×6"},
        {canvas::Quad{10.7f, 5, 0, 0}, canvas::Quad{0, 0, 20, 30}, "Selection: 11×6 | Shape: 20×30"},
        {canvas::Quad{-4, -4, 90, 90}, std::nullopt, "Selection: 64×48"},  // clipped to the canvas
        {canvas::Quad{3, 3, 3, 9}, std::nullopt, "Selection: 0×0"},        // a line selects nothing
        {std::nullopt, canvas::Quad{0, 0, std::nanf(""), 30}, "Shape: 0×30"},
        {std::nullopt, std::nullopt, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(canvas::drag_size_text(c.sel, c.shape, 64, 48), c.expected);

    App app = boot();
    app.tool_state.tool = Tool::custom(3);
    EXPECT_NE(all_text(view(app)).find("CustomShape(3)"), std::string::npos);
    app.tool_state.tool = Tool{ToolKind::Brush};
    EXPECT_EQ(all_text(view(app)).find("MASK EDITING"), std::string::npos);

    // The badge while editing a mask, the notice below it when there is one.
    app.active_tab().engine.set_editing_mask(true);
    std::string shown = all_text(view(app));
    EXPECT_NE(shown.find("MASK EDITING"), std::string::npos);
    EXPECT_NE(shown.find("Brush"), std::string::npos);
    app.tool_notice = "Brush is unavailable while MASK EDITING is active";
    EXPECT_NE(all_text(view(app)).find("Brush is unavailable"), std::string::npos);
    app.active_tab().engine.set_editing_mask(false);
    shown = all_text(view(app));
    EXPECT_EQ(shown.find("MASK EDITING"), std::string::npos);
    EXPECT_EQ(shown.find("unavailable"), std::string::npos);
}

// The status line's texts follow the font setting: at a large setting each is
// larger than at the default, in the interface font, and the panel still
// shows every text whole.
TEST(CanvasPanel, StatusLineFollowsTheFontSetting) {
    const std::vector<std::string> texts = {"Brush", "MASK EDITING",
                                            "Brush is unavailable while MASK EDITING is active"};
    std::map<std::string, float> at_default;
    for (const float font : {14.0f, 18.0f}) {
        App app = boot();
        app.settings.ui_font_size = font;
        app.settings.panel_font_size = font == 14.0f ? 13.0f : 16.0f;
        app.tool_state.tool = Tool{ToolKind::Brush};
        app.active_tab().engine.set_editing_mask(true);
        app.tool_notice = texts[2];
        app.update(msg::CanvasViewportResized{470, 300});
        const auto in = canvas::panel_input(app);
        const ui::Element shown = canvas::canvas_panel_view(in);
        for (const std::string& t : texts) {
            const ui::Text* found = nullptr;
            for (const ui::Text* candidate : ui::find_all<ui::Text>(shown))
                if (candidate->content() == t) found = candidate;
            ASSERT_NE(found, nullptr) << t;
            EXPECT_EQ(found->text_font(), std::optional<ui::Font>(in.font)) << t;
            const float size = found->text_size().value_or(0);
            if (font == 14.0f) at_default[t] = size;
            else EXPECT_GT(size, at_default[t]) << t;
        }
        test::UiDriver d({470, 340}, shown);
        const auto faults = ui::audit_layout(d.ui.layout(), {0, 0, 470, 340});
        EXPECT_TRUE(faults.empty()) << font << ":\n" << ui::describe(faults);
    }
    // The default setting keeps the sizes the line has always had.
    EXPECT_EQ(at_default["Brush"], 11.0f);
    EXPECT_EQ(at_default["MASK EDITING"], 10.0f);
}

TEST(CanvasPanel, InlineEditorPlacement) {
    App app = boot();
    DocumentTab& tab = app.active_tab();
    ASSERT_TRUE(tab.engine.load_font("default", mesk::text::default_font_bytes()));
    const auto id = tab.engine.create_text_layer("Hi", "default", 20, 10, 20, 0xFF000000u, 0,
                                                 mesk::protocol::TextAlignment::Left,
                                                 mesk::protocol::TextOrientation::Horizontal, {});
    ASSERT_NE(id, 0u);
    EXPECT_FALSE(canvas::inline_editor_input(tab));
    InlineTextEdit edit;
    edit.new_layer_id = id;
    edit.x = 10, edit.y = 20;
    tab.text_edit = std::move(edit);
    // 800 x 600 document at zoom 0.125 in an 800 x 600 view: origin (350, 262.5).
    tab.zoom = 0.125f;
    auto at = canvas::inline_editor_input(tab);
    ASSERT_TRUE(at);
    EXPECT_FLOAT_EQ(at->x, 350 + 10 * 0.125f);
    EXPECT_FLOAT_EQ(at->y, 262.5f + 20 * 0.125f);
    // Far outside: the nearest point of the view.
    tab.text_edit->x = 1e6f, tab.text_edit->y = -1e6f;
    at = canvas::inline_editor_input(tab);
    EXPECT_EQ(at->x, 799);
    EXPECT_EQ(at->y, 0);
    // A 1400 x 900 view moves it with the canvas.
    app.update(msg::CanvasViewportResized{1400, 900});
    tab.text_edit->x = 10, tab.text_edit->y = 20;
    at = canvas::inline_editor_input(tab);
    EXPECT_FLOAT_EQ(at->x, 650 + 10 * 0.125f);
    EXPECT_FLOAT_EQ(at->y, 412.5f + 20 * 0.125f);
    // The text box comes with it, and the view holds the editor.
    EXPECT_TRUE(canvas::panel_input(app).overlay.text_box);
    // A vanished layer gives no editor.
    tab.text_edit->new_layer_id = 999999;
    EXPECT_FALSE(canvas::inline_editor_input(tab));
}

TEST(CanvasPanel, InlineEditorKeysNeedTheFocus) {
    ui::TextEditorContent content("ab");
    auto build = [&] { return canvas::inline_text_editor_element({&content, 30, 40}); };
    test::UiDriver d({200, 100}, build());
    auto key = [&](ui::NamedKey k, ui::Modifiers m = {}) {
        d.messages.clear();
        d.send(ui::keyboard::KeyPressed{ui::Key::from_named(k), m, {}, false});
        return std::exchange(d.messages, {});
    };
    // Without focus no key arrives.
    EXPECT_TRUE(key(ui::NamedKey::Enter).empty());
    EXPECT_TRUE(key(ui::NamedKey::Escape).empty());
    // The focus task focuses it.
    auto task = canvas::focus_inline_text_editor();
    bool ran = false;
    for (auto& entry : task.entries())
        if (auto* op = std::get_if<ui::Task::WidgetOperation>(&entry.action)) {
            auto o = op->make();
            d.ui.operate(*d.renderer, *o);
            ran = true;
        }
    ASSERT_TRUE(ran);
    auto enter = key(ui::NamedKey::Enter);
    ASSERT_EQ(enter.size(), 1u);
    EXPECT_TRUE(enter[0].as<msg::AcceptTextEdit>());
    auto shift_enter = key(ui::NamedKey::Enter, ui::Modifiers{ui::Modifiers::Shift});
    ASSERT_EQ(shift_enter.size(), 1u);
    ASSERT_TRUE(shift_enter[0].as<msg::InlineTextEditorAction>());
    auto escape = key(ui::NamedKey::Escape, ui::Modifiers{ui::Modifiers::Control});
    ASSERT_EQ(escape.size(), 1u);
    EXPECT_TRUE(escape[0].as<msg::CancelTextEdit>());
}

TEST(CanvasPanel, PictureOfTheToolsOverlay) {
    App app = boot();
    DocumentTab& tab = app.active_tab();
    tab.zoom = 0.8f;
    tab.selection_rect_drag = PointDrag{{40, 40}, {300, 200}};
    TransformBox t;
    t.pixels.assign(8 * 8 * 4, 200);
    t.source_width = t.source_height = 8;
    t.x = 420, t.y = 60, t.width = 200, t.height = 120, t.angle = 0.2f;
    tab.transform = t;
    shape::Star star;
    star.x1 = 80, star.y1 = 300, star.x2 = 260, star.y2 = 460;
    tab.floating_shape = star;
    tab.crop.rect = SelectionRect{20, 20, 760, 560};
    tab.crop.visible = true;
    ASSERT_TRUE(tab.engine.load_font("default", mesk::text::default_font_bytes()));
    const auto id = tab.engine.create_text_layer("MESK", "default", 48, 420, 320, 0xFF2020E0u, 0,
                                                 mesk::protocol::TextAlignment::Left,
                                                 mesk::protocol::TextOrientation::Horizontal, {});
    ASSERT_NE(id, 0u);
    InlineTextEdit edit;
    edit.new_layer_id = id;
    edit.x = 420, edit.y = 320;
    tab.text_edit = std::move(edit);
    app.update(msg::CanvasViewportResized{900, 640});
    tab.render_composite_region();
    test::UiDriver d({900, 664}, view(app));
    d.move(300, 300);
    auto image = test::draw_view(d.ui, d.cursor, ui::Color::rgb(0.2f, 0.2f, 0.2f));
    test::write_rgba_png(image, "canvas_panel_tools");
    EXPECT_EQ(image.width, 900u);
}

TEST(CanvasPanel, MarchingAntsTimeWrapsEverySixSeconds) {
    App app = boot();
    std::vector<std::uint8_t> mask(800 * 600, 255);
    app.active_tab().set_selection(mask);
    app.selection_phase = 0.9f;
    app.last_update_instant = std::chrono::steady_clock::now() - std::chrono::milliseconds(400);
    app.update(msg::RenderTick{});
    // The phase wrapped once: the time passed on is 2 x (1 + phase), past 2 s,
    // so the dashes move on instead of jumping back.
    EXPECT_EQ(app.selection_phase_turns, 1);
    auto in = canvas::panel_input(app);
    const float t = canvas::shader_canvas_for(in).anim_time;
    EXPECT_GT(t, 2.0f);
    EXPECT_LT(t, 2.5f);
    app.selection_phase_turns = 2;
    app.selection_phase = 0.99f;
    EXPECT_NEAR(canvas::shader_canvas_for(canvas::panel_input(app)).anim_time, 5.98f, 1e-4);
}
