// The two promises the history makes, tried on random sequences of the
// steps that change a document, each sent through App::update as the window
// sends it:
// - every step that changes what the document draws or stores is a history
//   entry: at every history position the document is exactly what it was
//   when that position was first reached, whether it is reached again by
//   undo, redo or a History jump;
// - the unsaved mark follows the history position of the last save (or the
//   start): a document that differs from its file is always marked, and the
//   saved position gives back exactly what was saved, unmarked.
#include "dispatch_fixture.hpp"
#include "finish_work.hpp"
#include "layer_record.hpp"
#include "menus/menu_action.hpp"

#include <mesk/protocol/layer_style.hpp>

#include <functional>
#include <map>
#include <random>
#include <string>
#include <string_view>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;

namespace {

using K = MenuAction::Kind;
using mesk::protocol::LineCap;

constexpr std::uint32_t W = 48, H = 40;

struct DocumentState {
    std::uint32_t width, height;
    std::vector<LayerRecord> layers;
    bool operator==(const DocumentState&) const = default;
};

DocumentState capture(App& app) {
    auto& engine = app.active_tab().engine;
    return {engine.document.width, engine.document.height, layer_records(engine)};
}

// Strokes are recorded once their finisher has queued them: wait for that.
void settle_strokes(App& app) {
    while (app.active_tab().engine.has_finished_strokes()) app.update(msg::PollFinishedStrokes{});
}

std::uint64_t active_id(App& app) { return app.active_tab().engine.document.active_layer_id().value_or(0); }

bool active_has_mask(App& app) {
    const auto& doc = app.active_tab().engine.document;
    return doc.active_layer < doc.layers.size() && doc.layers[doc.active_layer].mask.has_value();
}

bool active_line(App& app) {
    const auto& doc = app.active_tab().engine.document;
    if (doc.active_layer >= doc.layers.size()) return false;
    const auto* shapes = doc.layers[doc.active_layer].data.shapes();
    return shapes && !shapes->empty() && std::holds_alternative<mesk::protocol::shape::Line>((*shapes)[0]);
}

using Rng = std::mt19937;
float coord(Rng& rng, std::uint32_t size) { return float(std::uniform_int_distribution<std::uint32_t>(2, size - 3)(rng)); }
std::size_t pick(Rng& rng, std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); }

void stroke(App& app, Rng& rng, ToolKind tool) {
    app.update(msg::SelectTool{Tool{tool}});
    press(app, coord(rng, W), coord(rng, H));
    drag(app, coord(rng, W), coord(rng, H));
    drag(app, coord(rng, W), coord(rng, H));
    app.update(msg::CanvasReleased{});
    settle_strokes(app);
}

void menu(App& app, MenuAction action) { finish_work(app, app.update(msg::MenuCommand{std::move(action)})); }

struct Step {
    std::string_view name;
    std::function<void(App&, Rng&)> run;
    // A step the user took back (a cancelled dialog): it leaves the
    // document, its history up to the present position and the mark as they were.
    bool taken_back = false;
};

// The hue of the adjustment dialog's session moved a few times.
void move_hue(App& app, Rng& rng) {
    for (int i = 0; i < 3; ++i) app.update(msg::SetAdjustmentHue{std::int32_t(pick(rng, 90)) - 45});
}

// A new adjustment layer, its hue moved, then the dialog's `end` (Apply or Cancel).
void add_adjustment_layer(App& app, Rng& rng, mesk::ui::Msg end) {
    app.update(msg::OpenAdjustmentPicker{active_id(app)});
    app.update(msg::AddAdjustmentLayer{0});
    move_hue(app, rng);
    app.update(std::move(end));
}

// The first adjustment layer edited likewise, when there is one.
void edit_adjustment_layer(App& app, Rng& rng, mesk::ui::Msg end) {
    for (const auto& l : app.active_tab().engine.document.layers)
        if (l.adjustment) {
            app.update(msg::LayerAdjustmentEdit{l.id});
            move_hue(app, rng);
            app.update(std::move(end));
            return;
        }
}

// Every step that changes the document, as the window sends it.
const std::vector<Step>& edits() {
    static const std::vector<Step> steps = {
        {"brush stroke", [](App& app, Rng& rng) { stroke(app, rng, ToolKind::Brush); }},
        {"eraser stroke", [](App& app, Rng& rng) { stroke(app, rng, ToolKind::Eraser); }},
        {"fill",
         [](App& app, Rng& rng) {
             app.update(msg::SelectTool{Tool{ToolKind::FloodFill}});
             app.set_primary_color(pack_rgba(std::uint8_t(pick(rng, 256)), 40, 90, 255));
             press(app, coord(rng, W), coord(rng, H));
             app.update(msg::CanvasReleased{});
         }},
        {"spot removal",
         [](App& app, Rng& rng) {
             app.update(msg::SelectTool{Tool{ToolKind::SpotRemoval}});
             press(app, coord(rng, W), coord(rng, H));
             drag(app, coord(rng, W), coord(rng, H));
             app.update(msg::CanvasReleased{});
         }},
        {"filter", [](App& app, Rng&) { menu(app, MenuAction::filter(K::StylizeFilter, "emboss")); }},
        {"invert", [](App& app, Rng&) { menu(app, K::InvertNegative); }},
        {"flip", [](App& app, Rng&) { menu(app, K::FlipHorizontal); }},
        {"rotate", [](App& app, Rng&) { menu(app, K::Rotate90Cw); }},
        {"clear a selection",
         [](App& app, Rng& rng) {
             const float x = coord(rng, W), y = coord(rng, H);
             app.update(msg::SelectRectStart{x, y});
             app.update(msg::SelectRectDrag{x + 6, y + 5});
             app.update(msg::SelectRectEnd{});
             app.update(msg::ClearSelectedPixels{});
             app.update(msg::Deselect{});
         }},
        {"opacity",
         [](App& app, Rng& rng) { app.update(msg::SetLayerOpacity{active_id(app), 0.2f + 0.1f * float(pick(rng, 8))}); }},
        {"visibility", [](App& app, Rng&) { app.update(msg::ToggleLayerVisibility{active_id(app)}); }},
        {"blend mode",
         [](App& app, Rng& rng) {
             const mesk::blend::BlendMode modes[] = {mesk::blend::BlendMode::Multiply, mesk::blend::BlendMode::Screen,
                                                     mesk::blend::BlendMode::Normal};
             app.update(msg::SetLayerBlendMode{active_id(app), modes[pick(rng, 3)]});
         }},
        {"opacity slider drag",
         [](App& app, Rng& rng) {
             const auto& doc = app.active_tab().engine.document;
             const float start = doc.active_layer < doc.layers.size() ? doc.layers[doc.active_layer].opacity : 1.0f;
             for (int i = 0; i < 3; ++i)
                 app.update(msg::SetLayerOpacity{active_id(app), 0.3f + 0.2f * float(pick(rng, 4))});
             // Sometimes let go where the drag began.
             if (pick(rng, 3) == 0) app.update(msg::SetLayerOpacity{active_id(app), start});
             app.update(msg::SliderReleased{});
         }},
        {"layer style slider drag",
         [](App& app, Rng& rng) {
             for (int i = 0; i < 3; ++i)
                 app.update(msg::SetLayerStyleNumber{"distance", 0, 4.0f * float(pick(rng, 5))});
             app.update(msg::SliderReleased{});
         }},
        {"duplicate layer", [](App& app, Rng&) { menu(app, K::DuplicateLayer); }},
        {"adjustment layer added", [](App& app, Rng& rng) { add_adjustment_layer(app, rng, msg::ApplyAdjustmentEdit{}); }},
        {"adjustment layer edited", [](App& app, Rng& rng) { edit_adjustment_layer(app, rng, msg::ApplyAdjustmentEdit{}); }},
        {"adjustment layer added and cancelled",
         [](App& app, Rng& rng) { add_adjustment_layer(app, rng, msg::CancelAdjustmentEdit{}); }, true},
        {"adjustment edit cancelled", [](App& app, Rng& rng) { edit_adjustment_layer(app, rng, msg::CloseDialog{}); },
         true},
        {"script sets layer properties",
         [](App& app, Rng& rng) {
             const char* scripts[] = {"layer_opacity 0.4\n", "blend screen\n", "layer_opacity 0.7\nblend multiply\n"};
             app.update(msg::SetScriptText{scripts[pick(rng, 3)]});
             finish_work(app, app.update(msg::RunScript{}));
         }},
        {"rename layer",
         [](App& app, Rng& rng) {
             app.update(msg::LayerRenameStart{active_id(app)});
             app.update(msg::LayerRenameInput{"Name " + std::to_string(pick(rng, 4))});
             app.update(msg::LayerRenameConfirm{});
         }},
        {"add layer", [](App& app, Rng&) { app.update(msg::AddLayer{}); }},
        {"delete layer",
         [](App& app, Rng&) {
             if (app.active_tab().engine.document.layers.size() > 1) app.update(msg::DeleteLayer{active_id(app)});
         }},
        {"move layer", [](App& app, Rng& rng) {
             if (pick(rng, 2)) app.update(msg::MoveLayerUp{active_id(app)});
             else app.update(msg::MoveLayerDown{active_id(app)});
         }},
        {"layer style from the panel",
         [](App& app, Rng& rng) { app.update(msg::ToggleLayerStyle{std::uint32_t(pick(rng, 10))}); }},
        {"layer style from the dialog",
         [](App& app, Rng& rng) {
             app.update(msg::OpenLayerStyleDialog{});
             app.update(msg::ToggleLayerStyle{std::uint32_t(pick(rng, 10))});
             app.update(msg::ToggleLayerStyle{std::uint32_t(pick(rng, 10))});
             app.update(msg::ApplyLayerStyleDialog{});
         }},
        {"layer style dialog cancelled",
         [](App& app, Rng& rng) {
             app.update(msg::OpenLayerStyleDialog{});
             app.update(msg::ToggleLayerStyle{std::uint32_t(pick(rng, 10))});
             app.update(msg::CancelLayerStyleDialog{});
         }},
        {"mask",
         [](App& app, Rng& rng) {
             const std::uint64_t id = active_id(app);
             if (!active_has_mask(app)) {
                 app.update(msg::AddLayerMask{id});
                 return;
             }
             app.update(msg::LayerTargetSelect{id, LayerEditTarget::Mask});
             stroke(app, rng, ToolKind::Brush);
             app.update(msg::LayerTargetSelect{id, LayerEditTarget::Pixels});
         }},
        {"vector line",
         [](App& app, Rng& rng) {
             app.update(msg::SelectTool{Tool{ToolKind::VectorLine}});
             const float x = coord(rng, W), y = coord(rng, H);
             app.update(msg::ShapeDragStart{x, y});
             app.update(msg::ShapeDragUpdate{x + 9, y + 7});
             app.update(msg::ShapeDragEnd{});
         }},
        {"line opacity and caps",
         [](App& app, Rng& rng) {
             if (!active_line(app)) return;
             app.update(msg::SelectTool{Tool{ToolKind::VectorSelect}});
             app.update(msg::SelectShape{0});
             if (pick(rng, 2)) app.update(msg::SetShapeOpacity{0.25f * float(1 + pick(rng, 4))});
             const LineCap caps[] = {LineCap::Arrow, LineCap::Flat, LineCap::Round};
             app.update(msg::SetShapeCapEnd{caps[pick(rng, 3)]});
             app.update(msg::SelectShape{std::nullopt});
         }},
        {"shape slider drags",
         [](App& app, Rng& rng) {
             if (!active_line(app)) return;
             app.update(msg::SelectTool{Tool{ToolKind::VectorSelect}});
             app.update(msg::SelectShape{0});
             for (int i = 0; i < 3; ++i) app.update(msg::SetShapeHardness{0.25f * float(pick(rng, 5))});
             app.update(msg::SliderReleased{});
             for (int i = 0; i < 2; ++i) app.update(msg::SetShapeX1{coord(rng, W)});
             app.update(msg::SliderReleased{});
             app.update(msg::SelectShape{std::nullopt});
         }},
        {"text",
         [](App& app, Rng& rng) {
             app.update(msg::SelectTool{Tool{ToolKind::Text}});
             press(app, coord(rng, W), coord(rng, H));
             app.update(msg::CanvasReleased{});
             app.update(msg::InlineTextEditorAction{mesk::ui::EditorAction::Insert{"Hi"}});
             app.update(msg::AcceptTextEdit{});
         }},
    };
    return steps;
}

// Messages that change the document on purpose without a history entry, and
// why; none of them is among the steps above.
// - ToggleLayerLock: the lock guards a layer against edits; it is a property
//   of the record, not an edit, so it marks the document but records nothing.
// - ToggleLayerCollapsed: how the Layers panel shows a group.
// - The selection messages (SelectRect*, Lasso*, MagicWand, Deselect ...): the
//   selection is not stored in the file and has its own undo steps.
// - The previews of the filter, tone and Layer Style dialogs: they write to the
//   layer until OK records one entry or Cancel puts the layer back.

struct Checker {
    App& app;
    std::map<std::int32_t, std::optional<DocumentState>> at_position;
    DocumentState saved;

    std::int32_t cursor() { return app.active_tab().engine.document.history.cursor(); }

    // The mark follows the history position of the last save: a document
    // that differs from its file is marked, and the saved position holds
    // exactly what was saved. (Another road to the same pixels, such as two
    // inversions, is a different position and keeps the mark.)
    void expect_mark(const DocumentState& now, std::string_view after) {
        const bool differs = now != saved;
        if (differs) {
            EXPECT_TRUE(app.active_tab().unsaved()) << "unmarked changes after " << after;
        }
        if (app.active_tab().engine.document.history.at_saved()) {
            EXPECT_FALSE(differs) << "the saved position lost what was saved, after " << after;
            EXPECT_FALSE(app.active_tab().unsaved()) << "marked at the saved position after " << after;
        }
    }

    // A history move must land on the document as it was at that position.
    void expect_history_state(std::string_view after) {
        EXPECT_FALSE(app.active_tab().unrecorded_change) << "a change held outside the history after " << after;
        const DocumentState now = capture(app);
        const auto& known = at_position[cursor()];
        if (known) {
            EXPECT_TRUE(now == *known) << "the document at position " << cursor() << " after " << after;
        }
        expect_mark(now, after);
    }
};

TEST(HistoryInvariants, EveryStepIsUndoneAndRedoneWholeAndTheMarkFollowsTheSave) {
    const auto dir = scratch_dir("history-invariants");
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Rng rng(seed);
        App app = app_with_canvas(W, H);
        app.active_tab().path = dir / ("doc" + std::to_string(seed) + ".mesk");
        finish_work(app, app.update(msg::Save{}));
        ASSERT_FALSE(app.active_tab().unsaved());
        Checker check{app, {}, capture(app)};
        check.at_position[-1] = check.saved;
        std::string trail;

        for (int n = 0; n < 28; ++n) {
            const std::size_t roll = pick(rng, 20);
            if (roll < 3) {
                trail += "undo; ";
                app.update(msg::Undo{});
                check.expect_history_state(trail);
                continue;
            }
            if (roll < 5) {
                trail += "redo; ";
                app.update(msg::Redo{});
                check.expect_history_state(trail);
                continue;
            }
            if (roll == 5) {
                const auto size = std::int32_t(app.active_tab().engine.document.history.size());
                const std::int32_t to = std::int32_t(pick(rng, std::size_t(size) + 1)) - 1;
                trail += "jump to " + std::to_string(to) + "; ";
                app.update(msg::JumpToHistory{to});
                check.expect_history_state(trail);
                continue;
            }
            if (roll == 6) {
                trail += "save; ";
                finish_work(app, app.update(msg::Save{}));
                check.saved = capture(app);
                EXPECT_FALSE(app.active_tab().unsaved()) << trail;
                continue;
            }
            const Step& step = edits()[pick(rng, edits().size())];
            trail += std::string(step.name) + "; ";
            const std::int32_t c0 = check.cursor();
            const auto pushes = app.active_tab().engine.document.history.pushes();
            const auto names = app.active_tab().engine.document.history.names();
            const DocumentState before = capture(app);
            const bool marked = app.active_tab().unsaved();
            step.run(app, rng);
            const DocumentState after = capture(app);
            const std::int32_t c1 = check.cursor();
            if (step.taken_back) {
                EXPECT_TRUE(after == before) << "a step taken back changed the document: " << trail;
                EXPECT_EQ(c1, c0) << "a step taken back moved the history: " << trail;
                const auto& history = app.active_tab().engine.document.history;
                // No entry is left; the redo steps may go, as after any step that writes.
                EXPECT_TRUE(history.size() == names.size() || history.size() == std::size_t(c1 + 1))
                    << "a step taken back left entries: " << trail;
                for (std::int32_t i = 0; i <= c1; ++i)
                    EXPECT_EQ(history.entry(std::size_t(i)).name(), names[std::size_t(i)]) << trail;
                EXPECT_EQ(app.active_tab().unsaved(), marked) << "a step taken back moved the mark: " << trail;
                if (history.size() != names.size())
                    check.at_position.erase(check.at_position.upper_bound(c0), check.at_position.end());
            } else if (app.active_tab().engine.document.history.pushes() == pushes) {
                EXPECT_TRUE(after == before) << "a change without a history entry: " << trail;
                EXPECT_EQ(app.active_tab().unsaved(), marked) << "a step that changed nothing moved the mark: " << trail;
            } else {
                // The redo tail is gone; positions a multi-entry step passed
                // through are not known.
                check.at_position.erase(check.at_position.upper_bound(c0), check.at_position.end());
                for (std::int32_t c = c0 + 1; c < c1; ++c) check.at_position[c].reset();
                check.at_position[c1] = after;
            }
            EXPECT_FALSE(app.active_tab().unrecorded_change) << "a change held outside the history: " << trail;
            check.expect_mark(after, trail);
        }

        // Everything undone gives the start, everything redone the newest state.
        while (app.active_tab().engine.document.history.can_undo()) {
            app.update(msg::Undo{});
            check.expect_history_state(trail + " / undo all");
        }
        EXPECT_TRUE(capture(app) == check.at_position[-1]) << trail;
        while (app.active_tab().engine.document.history.can_redo()) {
            app.update(msg::Redo{});
            check.expect_history_state(trail + " / redo all");
        }
        if (HasFailure()) return;
    }
}

}  // namespace
