// The caret and the selection of a text being typed on the canvas, driven
// through App::update and read from the overlay the canvas panel builds:
// they follow the arrows, Home and End across lines, a click and a
// selection, and the overlay draws them at the zoom of the view.
#include "dispatch_fixture.hpp"

#include "panels/canvas/input.hpp"
#include "panels/canvas/overlay.hpp"
#include "panels/canvas/overlay_geometry.hpp"
#include "text/inline_edit.hpp"

#include <mesk/ui/geometry_frame.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;
namespace ui = mesk::ui;
using A = ui::EditorAction;
using ui::Motion;

namespace {

constexpr float kX = 40.0f, kY = 50.0f;

// A new text "ab" over "cd" typed at (kX, kY), the caret at its end.
App typed_app() {
    App app = app_with_canvas(300, 200);
    app.update(msg::SelectTool{Tool{ToolKind::Text}});
    app.update(msg::SetTextSize{30.0f});
    press(app, kX, kY);
    app.update(msg::CanvasReleased{});
    app.update(msg::InlineTextEditorAction{A::Insert{"ab\ncd"}});
    return app;
}

TextCaret caret(const App& app) {
    const auto c = canvas::panel_input(app).overlay.text_caret;
    EXPECT_TRUE(c);
    return c.value_or(TextCaret{});
}

float line_height(const App& app) {
    const auto& edit = *app.active_tab().text_edit;
    return app.active_tab().engine.text_metrics(edit.font, edit.size).line_height;
}

}  // namespace

TEST(TextCaret, FollowsTheKeysAndAClickAcrossLines) {
    App app = typed_app();
    const float line = line_height(app);
    ASSERT_GT(line, 10.0f);
    const TextCaret end = caret(app);
    // At the end of the second line: upright, one line high, right of the anchor.
    EXPECT_FLOAT_EQ(end.line[0].second, kY + line);
    EXPECT_FLOAT_EQ(end.line[1].second, kY + 2 * line);
    EXPECT_FLOAT_EQ(end.line[0].first, end.line[1].first);
    EXPECT_GT(end.line[0].first, kX + 10.0f);
    EXPECT_TRUE(end.bands.empty());

    // Each step: the key, then the line the caret is on and where along it.
    enum class At { Start, Inside, End };
    const struct {
        const char* name;
        A action;
        int line;
        At at;
    } steps[] = {
        {"Left", A{A::Move{Motion::Left}}, 1, At::Inside},
        {"Left", A{A::Move{Motion::Left}}, 1, At::Start},
        {"Left over the break", A{A::Move{Motion::Left}}, 0, At::End},
        {"Home", A{A::Move{Motion::Home}}, 0, At::Start},
        {"Right", A{A::Move{Motion::Right}}, 0, At::Inside},
        {"End", A{A::Move{Motion::End}}, 0, At::End},
        {"Right over the break", A{A::Move{Motion::Right}}, 1, At::Start},
        {"End", A{A::Move{Motion::End}}, 1, At::End},
        {"a click between a and b", A{A::Click{1}}, 0, At::Inside},
        {"a click at the start of cd", A{A::Click{3}}, 1, At::Start},
    };
    // Where the lines end, the first as the caret meets it.
    float line_end[] = {0.0f, end.line[0].first};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        app.update(msg::InlineTextEditorAction{s.action});
        const TextCaret c = caret(app);
        const float x = c.line[0].first;
        EXPECT_FLOAT_EQ(c.line[0].second, kY + static_cast<float>(s.line) * line);
        EXPECT_FLOAT_EQ(c.line[1].second, kY + static_cast<float>(s.line + 1) * line);
        switch (s.at) {
            case At::Start: EXPECT_FLOAT_EQ(x, kX); break;
            case At::Inside:
                EXPECT_GT(x, kX + 5.0f);
                EXPECT_LT(x, line_end[s.line] - 5.0f);
                break;
            case At::End:
                if (s.line == 0) line_end[0] = x;
                EXPECT_GT(x, kX + 10.0f);
                EXPECT_FLOAT_EQ(x, line_end[s.line]);
                break;
        }
    }
}

TEST(TextCaret, ASelectionGivesABandPerLine) {
    App app = typed_app();
    const float line = line_height(app);
    app.update(msg::InlineTextEditorAction{A::Click{1}});
    const float b_start = caret(app).line[0].first;
    app.update(msg::InlineTextEditorAction{A::Move{Motion::End}});
    const float b_end = caret(app).line[0].first;
    app.update(msg::InlineTextEditorAction{A::Move{Motion::DocumentEnd}});
    const float d_end = caret(app).line[0].first;

    // From between a and b to the end: the rest of the first line and all
    // of the second, the caret at the end.
    app.update(msg::InlineTextEditorAction{A::Click{1}});
    app.update(msg::InlineTextEditorAction{A::Select{Motion::DocumentEnd}});
    TextCaret c = caret(app);
    EXPECT_FLOAT_EQ(c.line[0].first, d_end);
    ASSERT_EQ(c.bands.size(), 2u);
    const auto& first = c.bands[0];
    EXPECT_FLOAT_EQ(first[0].first, b_start);
    EXPECT_FLOAT_EQ(first[1].first, b_end);
    EXPECT_FLOAT_EQ(first[0].second, kY);
    EXPECT_FLOAT_EQ(first[2].second, kY + line);
    const auto& second = c.bands[1];
    EXPECT_FLOAT_EQ(second[0].first, kX);
    EXPECT_FLOAT_EQ(second[1].first, d_end);
    EXPECT_FLOAT_EQ(second[0].second, kY + line);
    EXPECT_FLOAT_EQ(second[3].second, kY + 2 * line);

    // Selecting back over the same letters gives the same bands; a caret
    // with nothing selected gives none.
    app.update(msg::InlineTextEditorAction{A::Move{Motion::DocumentEnd}});
    app.update(msg::InlineTextEditorAction{A::Select{Motion::Left}});
    app.update(msg::InlineTextEditorAction{A::Select{Motion::Left}});
    c = caret(app);
    ASSERT_EQ(c.bands.size(), 1u);
    EXPECT_FLOAT_EQ(c.bands[0][0].first, kX);
    EXPECT_FLOAT_EQ(c.bands[0][1].first, d_end);
    app.update(msg::InlineTextEditorAction{A::Move{Motion::Right}});
    EXPECT_TRUE(caret(app).bands.empty());

    // Accepting the text ends the edit: no caret is left on the canvas.
    app.update(msg::AcceptTextEdit{});
    EXPECT_FALSE(canvas::panel_input(app).overlay.text_caret);
}

// The overlay draws the caret as a black line edged in white and the
// selection as translucent bands, where the text lies, at 100 %, 200 %,
// 300 % and 33 %, in a canvas whose corner lies at a fraction of a window
// pixel too. The upright caret stands in the middle of a column of window
// pixels and the bands' edges on pixel edges, so that the 1 px black line is
// one column of black, not two of grey.
TEST(TextCaret, TheOverlayDrawsItAtTheViewsZoomOnWholePixels) {
    const auto fraction = [](float v) { return v - std::floor(v); };
    for (const float zoom : {1.0f, 2.0f, 3.0f, 0.33f})
        for (const ui::Point corner : {ui::Point{0, 0}, ui::Point{120.4f, 36.7f}}) {
            SCOPED_TRACE(::testing::Message() << "zoom " << zoom << ", corner " << corner.x << ", " << corner.y);
            App app = typed_app();
            app.active_tab().zoom = zoom;
            app.update(msg::InlineTextEditorAction{A::Click{3}});
            app.update(msg::InlineTextEditorAction{A::Select{Motion::End}});
            const canvas::CanvasProgram o = canvas::panel_input(app).overlay;
            ASSERT_TRUE(o.text_caret);
            const ui::Rect bounds{corner.x, corner.y, 1200, 900};
            ui::Frame f({bounds.width, bounds.height});
            o.draw_main_layer(f, {}, bounds);
            const ui::Geometry g = std::move(f).into_geometry();
            const auto r = o.canvas_rect(bounds.width, bounds.height);
            // Where a point of the canvas lies in the window, exactly.
            const auto window = [&](TextCaret::Point p) {
                return ui::Point{corner.x + r[0] + p.first * zoom, corner.y + r[1] + p.second * zoom};
            };

            const auto all = strokes(g);
            const auto black = std::find_if(all.begin(), all.end(), [](const auto& s) {
                return s.stroke.color == ui::Color::Black && points(s.path).size() == 2 && s.stroke.width == 1.0f;
            });
            ASSERT_NE(black, all.end());
            const auto ends = points(black->path);
            const ui::Point top = window(o.text_caret->line[0]), bottom = window(o.text_caret->line[1]);
            const ui::Point drawn_top{corner.x + ends[0].x, corner.y + ends[0].y};
            const ui::Point drawn_bottom{corner.x + ends[1].x, corner.y + ends[1].y};
            EXPECT_NEAR(fraction(drawn_top.x), 0.5f, 1e-3f) << drawn_top.x;
            EXPECT_NEAR(drawn_bottom.x, drawn_top.x, 1e-3f);
            EXPECT_NEAR(drawn_top.x, top.x, 0.5f + 1e-3f);
            for (const auto& [drawn, exact] : {std::pair{drawn_top.y, top.y}, std::pair{drawn_bottom.y, bottom.y}}) {
                EXPECT_NEAR(drawn, std::round(drawn), 1e-3f) << drawn;
                EXPECT_NEAR(drawn, exact, 0.5f + 1e-3f);
            }
            EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const auto& s) {
                return s.stroke.color == ui::Color::White && s.stroke.width > 1.0f && points(s.path) == ends;
            }));

            const auto translucent = fills(g);
            const auto band = std::find_if(translucent.begin(), translucent.end(),
                                           [](const auto& x) { return x.color.a > 0.1f && x.color.a < 0.9f; });
            ASSERT_NE(band, translucent.end());
            ASSERT_EQ(o.text_caret->bands.size(), 1u);
            const auto e = extent(band->path);
            const auto& exact = o.text_caret->bands[0];
            const float edges[][2] = {{corner.x + e[0], window(exact[0]).x},
                                      {corner.y + e[1], window(exact[0]).y},
                                      {corner.x + e[2], window(exact[1]).x},
                                      {corner.y + e[3], window(exact[2]).y}};
            for (const auto& [drawn, wanted] : edges) {
                EXPECT_NEAR(drawn, std::round(drawn), 1e-3f) << drawn;
                EXPECT_NEAR(drawn, wanted, 0.5f + 1e-3f);
            }
        }
}
