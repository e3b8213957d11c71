// Every panel fits the pane it is given: each is laid out as a docked pane
// at its least size, at 240 x 320 and at 480 x 720, with interface font
// sizes 12, 14, 18 and 24, and the toolkit's layout audit must find nothing
// drawn outside the pane, no text runs on top of each other, no text larger
// than its box and every scrolled row reachable.
#include "app/app.hpp"
#include "app/chrome_views.hpp"
#include "dialogs/filter_dialog_kind.hpp"
#include "dock/geometry.hpp"
#include "dock/views.hpp"
#include "document/document_tab.hpp"
#include "messages/dock.hpp"
#include "messages/layers.hpp"
#include "shown_runs.hpp"
#include "text/inline_edit.hpp"
#include "theme/shared_theme.hpp"

#include <mesk/ui/flex.hpp>
#include <mesk/ui/layout_audit.hpp>
#include <mesk/ui/offscreen.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/user_interface.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

namespace mesk::ordra_gui::dock {
namespace {

using test::shown_runs;
using test::shown_whole;
using test::ShownRun;

using mesk::protocol::shape::Rect;

// A document with what the panels show at their fullest: several layers,
// one with a long name, a vector layer with a shape (active), a text layer,
// a conversation and a generated script.
App busy_app() {
    App app = std::move(App::create(std::nullopt, std::nullopt).first);
    auto& engine = app.active_tab().engine;
    app.update(msg::AddLayer{});
    engine.rename_layer(engine.document.layers.back().id, "Shading and highlights of the far mountain range");
    engine.create_text_layer("A caption with several words", "default", 24.0f, 40.0f, 40.0f, 0xFF000000u, 0.0f,
                             protocol::TextAlignment::Left, protocol::TextOrientation::Horizontal, {});
    engine.add_vector_shape(Rect{.x1 = 10, .y1 = 10, .x2 = 200, .y2 = 120, .stroke = 3, .fill = true});
    // A file may carry ids up to the top of their range: the active layer
    // shows a twenty-digit one.
    engine.document.layers[engine.document.active_layer].id = 18446744073709551614ull;
    app.invalidate_panels();
    app.refresh_marked();
    app.ai_chat.messages = {{"user", "Paint a sunset over a lake with a small boat near the shore", false},
                            {"assistant", "I added a gradient sky, a darker water layer and a boat shape.", false}};
    app.ai_script_output = "canvas 800 600\nlayer \"Sky\"\nfill 120 160 220\nrect 10 10 200 120 color 200 40 40\n";
    app.ai_script_status = "Generated script validated and is ready to run.";
    return app;
}

struct PaneSize {
    const char* name;
    float width, height;
};

std::vector<PaneSize> sizes_for(PanelId panel) {
    const PanelSizeLimits limits = panel_size_limits(panel);
    return {{"least", limits.width.min, limits.height.min}, {"240x320", 240, 320}, {"480x720", 480, 720}};
}

// The panel alone in a dock area of the pane's size, as the window shows it.
std::vector<ui::LayoutFault> audit_pane(App& app, PanelId panel, ui::Size size) {
    app.dock = DockState();
    app.dock.grid = DockState::Grid(panel);
    app.dock.focus = app.dock.grid.layout().panes().front();
    const ThemePalette palette = current_theme_palette(app.theme);
    static auto renderer = ui::make_measuring_renderer();
    ui::UserInterface ui(size);
    ui.rebuild(chrome::dock_area(app, palette, chrome::ui_metrics(app)), *renderer);
    return ui::audit_layout(ui.layout(), {0, 0, size.width, size.height});
}

// What a panel shows changes with the current tool (Tool Settings,
// Properties, also while a text is being typed), the shapes (Geometry) and
// the assistant's tab: each variant is laid out.
std::vector<std::pair<std::string, std::function<void(App&)>>> variants_of(PanelId panel) {
    std::vector<std::pair<std::string, std::function<void(App&)>>> out;
    if (panel == PanelId::ToolSettings || panel == PanelId::Properties) {
        for (std::uint8_t k = 0; k <= static_cast<std::uint8_t>(protocol::ToolKind::CustomShape); ++k) {
            const auto kind = static_cast<protocol::ToolKind>(k);
            out.emplace_back("tool " + std::to_string(k), [kind](App& a) { a.tool_state.tool = protocol::Tool{kind}; });
        }
        out.emplace_back("text being typed", [](App& a) {
            a.tool_state.tool = protocol::Tool{protocol::ToolKind::Text};
            InlineTextEdit edit;
            edit.text = "A caption being typed";
            edit.new_layer_id = a.active_tab().engine.document.layers.back().id;
            a.active_tab().text_edit = edit;
        });
        out.emplace_back("no text being typed", [](App& a) { a.active_tab().text_edit.reset(); });
    } else if (panel == PanelId::Geometry) {
        // The one shape, then several with a line chosen: its caps show, and
        // the path boolean section.
        out.emplace_back("one shape", [](App&) {});
        out.emplace_back("several shapes", [](App& a) {
            auto& engine = a.active_tab().engine;
            namespace shape = protocol::shape;
            engine.add_vector_shape(shape::Circle{.x1 = 20, .y1 = 20, .x2 = 120, .y2 = 90, .stroke = 2});
            engine.add_vector_shape(shape::Star{.x1 = 30, .y1 = 30, .x2 = 160, .y2 = 150, .stroke = 2});
            engine.add_vector_shape(shape::Line{.x1 = -1500, .y1 = 10, .x2 = 4000, .y2 = 3000, .stroke = 3});
            a.active_tab().selected_shape = 3;
            a.invalidate_panels();
        });
        out.emplace_back("back to one shape", [](App& a) {
            auto& engine = a.active_tab().engine;
            if (auto* shapes = engine.document.layers[engine.document.active_layer].data.shapes()) shapes->resize(1);
            a.active_tab().selected_shape = 0;
            a.invalidate_panels();
        });
    } else if (panel == PanelId::Filters) {
        // Each filter's form, then a layer that takes no filter.
        for (std::uint8_t k = 0; k < kFilterDialogKindCount; ++k) {
            const auto kind = static_cast<FilterDialogKind>(k);
            out.emplace_back("filter " + std::to_string(k), [kind](App& a) {
                a.selected_filter = kind;
                a.filter_params = std::make_shared<nlohmann::json>(nlohmann::json::object());
            });
        }
        out.emplace_back("locked layer", [](App& a) {
            a.selected_filter = FilterDialogKind::None;
            a.active_tab().engine.document.layers[a.active_tab().engine.document.active_layer].locked = true;
        });
    } else if (panel == PanelId::CustomShapes) {
        // The stored shapes, then a library with none.
        out.emplace_back("stored shapes", [](App& a) { a.active_tab().engine.custom_shapes.refresh(); });
        out.emplace_back("no shapes", [](App& a) { a.active_tab().engine.custom_shapes.shapes.clear(); });
    } else if (panel == PanelId::ColorPicker) {
        // The recent colours come from the stored settings: none, then a full row.
        out.emplace_back("no recent colours", [](App& a) { a.recent_colors.clear(); });
        out.emplace_back("recent colours", [](App& a) {
            a.recent_colors.clear();
            for (std::uint8_t i = 0; i < 8; ++i)
                a.recent_colors.push_back(pack_rgba(std::uint8_t(30 * i), 80, 200, 255));
        });
    } else if (panel == PanelId::AiChat) {
        for (std::uint64_t tab : {0u, 1u})
            out.emplace_back("tab " + std::to_string(tab), [tab](App& a) { a.ai_assistant_tab = tab; });
    } else {
        out.emplace_back("", [](App&) {});
    }
    return out;
}

// The data folder as deep as a build in a long checkout path puts it, so
// that panels showing it are laid out with a long path wherever the tests
// run.
class DeepDataFolder {
public:
    DeepDataFolder() {
        const char* data = std::getenv("XDG_DATA_HOME");
        if (data) saved_ = data;
        const std::string base = data ? data : std::filesystem::temp_directory_path().string();
        ::setenv("XDG_DATA_HOME", (base + "/home/builder/checkouts/image-editor-project/build/a-long-test-folder")
                                      .c_str(), 1);
    }
    ~DeepDataFolder() {
        if (saved_) ::setenv("XDG_DATA_HOME", saved_->c_str(), 1);
        else ::unsetenv("XDG_DATA_HOME");
    }
    DeepDataFolder(const DeepDataFolder&) = delete;
    DeepDataFolder& operator=(const DeepDataFolder&) = delete;

private:
    std::optional<std::string> saved_;
};

// With text 24, Tool Settings keeps every tool's settings reachable in its
// least pane: "Reset to Defaults" wrapped and left them no height.
TEST(PanelFit, ToolSettingsKeepsItsSettingsReachableInItsLeastPaneWithLargeText) {
    App app = busy_app();
    app.settings.ui_font_size = 24;
    app.settings.panel_font_size = 24;
    const PanelSizeLimits limits = panel_size_limits(PanelId::ToolSettings);
    for (const auto& [variant, set_up] : variants_of(PanelId::ToolSettings)) {
        set_up(app);
        auto faults = audit_pane(app, PanelId::ToolSettings, {limits.width.min, limits.height.min});
        std::erase_if(faults, [](const ui::LayoutFault& f) { return f.kind != ui::LayoutFault::Kind::Unreachable; });
        EXPECT_TRUE(faults.empty()) << variant << ":\n" << ui::describe(faults);
    }
}

TEST(PanelFit, EveryPanelFitsItsPaneAtEverySizeAndFontSize) {
    const DeepDataFolder deep;
    App app = busy_app();
    for (float font : {12.0f, 14.0f, 18.0f, 24.0f}) {
        app.settings.ui_font_size = font;
        app.settings.panel_font_size = font;
        for (std::uint8_t i = 0; i < kPanelCount; ++i) {
            const auto panel = static_cast<PanelId>(i);
            if (panel == PanelId::Canvas) continue;
            for (const auto& [variant, set_up] : variants_of(panel)) {
                set_up(app);
                for (const PaneSize& s : sizes_for(panel)) {
                    auto faults = audit_pane(app, panel, {s.width, s.height});
                    EXPECT_TRUE(faults.empty()) << title(panel) << " " << variant << " at " << s.name << ", font "
                                                << font << ":\n"
                                                << ui::describe(faults);
                }
            }
        }
    }
}

// The default dock in a low window keeps each panel's main controls in view
// without scrolling: Tool Settings the brush's Size, Opacity and Flow rows
// at 1024 x 640, and Filters the header and first two filters of its first
// group over Apply and Reset at 1280 x 800; with text 24 Filters keeps its
// first group's header over Apply and Reset, which it cut off.
TEST(PanelFit, TheDefaultDockKeepsTheMainControlsOfToolSettingsAndFiltersInView) {
    struct Case {
        float width, height, font;  // the interface and panel text size, 0 for the default ones
        PanelId panel;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {1024, 640, 0, PanelId::ToolSettings, {"Size", "Opacity", "Flow"}},
        {1280, 800, 0, PanelId::Filters, {"Blur", "Box Blur", "Gaussian Blur", "Apply", "Reset"}},
        {1024, 640, 24, PanelId::Filters, {"Blur", "Apply", "Reset"}},
        {1280, 800, 24, PanelId::Filters, {"Blur", "Apply", "Reset"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(title(c.panel)) + " at " + std::to_string(int(c.width)) + ", font " +
                     std::to_string(int(c.font)));
        App app = std::move(App::create(std::nullopt, std::nullopt).first);
        app.dock = DockState::default_layout();
        if (c.font > 0) {
            app.settings.ui_font_size = c.font;
            app.settings.panel_font_size = c.font;
        }
        app.update(msg::WindowResized{c.width, c.height});
        static auto renderer = ui::make_measuring_renderer();
        ui::UserInterface ui({c.width, c.height});
        ui.rebuild(app.view(), *renderer);
        const auto runs = shown_runs(ui.layout(), {0, 0, c.width, c.height});
        const auto pane = app.dock.pane_of(c.panel);
        ASSERT_TRUE(pane);
        ui::Rect rect = app.dock.pane_rects(*app.dock.last_viewport).at(*pane);
        rect.x += app.dock.last_origin->x;
        rect.y += app.dock.last_origin->y;
        // A run in the pane that starts with the text and is drawn whole
        // where its scrolled area shows it.
        for (const std::string& text : c.shown)
            EXPECT_TRUE(std::ranges::any_of(
                runs, [&](const ShownRun& run) { return run.content.starts_with(text) && shown_whole(run, rect); }))
                << text << " is not in view in the pane at " << rect.x << "," << rect.y << " " << rect.width << " x "
                << rect.height;
    }
}

}  // namespace
}  // namespace mesk::ordra_gui::dock
