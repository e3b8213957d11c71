// Every slider that edits a document: the moves of one drag are one history
// entry, the next drag is another, and a drag that comes back to where it
// began leaves no entry, no redo step and no unsaved mark.
#include "dispatch_fixture.hpp"

#include <mesk/protocol/layer_style.hpp>

#include <functional>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;
namespace st = mesk::protocol::style;
namespace shape = mesk::protocol::shape;

namespace {

struct Slider {
    const char* name;
    // Makes the document the slider edits (its start is saved).
    std::function<void(App&)> setup;
    std::function<mesk::ui::Msg(App&, float)> move;
    std::function<float(App&)> value;
};

const mesk::protocol::Layer& active(App& app) {
    const auto& doc = app.active_tab().engine.document;
    return doc.layers[doc.active_layer];
}

const shape::Rect& selected_rect(App& app) { return std::get<shape::Rect>(active(app).data.shapes()->at(0)); }

void with_shape(App& app) {
    app.active_tab().engine.add_vector_shape(shape::Rect{.x1 = 4, .y1 = 4, .x2 = 20, .y2 = 20, .stroke = 2});
    app.tool_state.tool = Tool{ToolKind::VectorSelect};
    app.update(msg::SelectShape{std::size_t{0}});
}

const Slider kSliders[] = {
    {"layer opacity", [](App&) {},
     [](App& app, float v) { return mesk::ui::Msg(msg::SetLayerOpacity{active(app).id, v}); },
     [](App& app) { return active(app).opacity; }},
    {"drop shadow distance", [](App& app) { app.update(msg::ToggleLayerStyle{0}); },
     [](App&, float v) { return mesk::ui::Msg(msg::SetLayerStyleNumber{"distance", 0, v * 64.0f}); },
     [](App& app) { return std::get<st::DropShadow>(active(app).styles.at(0)).distance / 64.0f; }},
    {"bevel shadow opacity", [](App& app) { app.update(msg::ToggleLayerStyle{4}); },
     [](App&, float v) { return mesk::ui::Msg(msg::SetBevelShadowOpacity{4, v}); },
     [](App& app) { return std::get<st::BevelEmboss>(active(app).styles.at(0)).shadow_opacity; }},
    {"shape opacity (Geometry)", with_shape,
     [](App&, float v) { return mesk::ui::Msg(msg::SetShapeOpacity{v}); },
     [](App& app) { return selected_rect(app).opacity; }},
    {"shape corner (Geometry)", with_shape,
     [](App&, float v) { return mesk::ui::Msg(msg::SetShapeX1{v * 8.0f}); },
     [](App& app) { return selected_rect(app).x1 / 8.0f; }},
    {"shape opacity (tool settings)", with_shape,
     [](App&, float v) { return mesk::ui::Msg(msg::SetVectorOpacity{v}); },
     [](App& app) { return selected_rect(app).opacity; }},
};

App app_for(const Slider& s) {
    App app = app_with_canvas(24, 24);
    s.setup(app);
    app.active_tab().mark_saved();
    return app;
}

void drag(App& app, const Slider& s, std::initializer_list<float> values) {
    for (float v : values) app.update(s.move(app, v));
    app.update(msg::SliderReleased{});
}

std::size_t entries(App& app) { return app.active_tab().engine.document.history.size(); }

}  // namespace

TEST(SliderSteps, EachDragIsOneEntryThatUndoTakesBackWhole) {
    for (const Slider& s : kSliders) {
        SCOPED_TRACE(s.name);
        App app = app_for(s);
        const float start = s.value(app);
        const std::size_t before = entries(app);
        drag(app, s, {0.9f, 0.8f, 0.7f});
        EXPECT_EQ(entries(app), before + 1);
        drag(app, s, {0.6f, 0.4f});
        drag(app, s, {0.3f});  // a stepper click or a typed value
        EXPECT_EQ(entries(app), before + 3);
        EXPECT_FLOAT_EQ(s.value(app), 0.3f);
        app.update(msg::Undo{});
        EXPECT_FLOAT_EQ(s.value(app), 0.4f);
        app.update(msg::Undo{});
        EXPECT_FLOAT_EQ(s.value(app), 0.7f);
        app.update(msg::Undo{});
        EXPECT_FLOAT_EQ(s.value(app), start);
        EXPECT_FALSE(app.active_tab().unsaved());
        app.update(msg::Redo{});
        EXPECT_FLOAT_EQ(s.value(app), 0.7f);
        EXPECT_TRUE(app.active_tab().unsaved());
    }
}

TEST(SliderSteps, ADragBackToItsStartLeavesNothing) {
    for (const Slider& s : kSliders) {
        SCOPED_TRACE(s.name);
        App app = app_for(s);
        const float start = s.value(app);
        const std::size_t before = entries(app);
        drag(app, s, {0.5f, 0.25f, start});
        EXPECT_FLOAT_EQ(s.value(app), start);
        EXPECT_EQ(entries(app), before);
        EXPECT_FALSE(app.active_tab().engine.document.history.can_redo());
        EXPECT_FALSE(app.active_tab().unsaved());
        // The drag goes on past its start: one entry again.
        drag(app, s, {0.625f});
        EXPECT_EQ(entries(app), before + 1);
    }
}

// A drag never takes back an entry it did not make: not another slider's,
// and not after an undo.
TEST(SliderSteps, ADragJoinsOnlyItsOwnNewestEntry) {
    const Slider& opacity = kSliders[0];
    const Slider& distance = kSliders[1];
    App app = app_for(distance);
    const float distance_start = distance.value(app);
    const std::size_t before = entries(app);
    // The release of one slider lost: the next slider still starts its own entry.
    app.update(opacity.move(app, 0.5f));
    app.update(distance.move(app, 0.5f));
    EXPECT_EQ(entries(app), before + 2);
    // An undo in the middle of a drag: the next move is a new entry and the
    // undone one is gone, as after any new step.
    app.update(msg::Undo{});
    app.update(distance.move(app, 0.25f));
    EXPECT_EQ(entries(app), before + 2);
    app.update(msg::Undo{});
    EXPECT_FLOAT_EQ(distance.value(app), distance_start);
    EXPECT_FLOAT_EQ(opacity.value(app), 0.5f);
}
