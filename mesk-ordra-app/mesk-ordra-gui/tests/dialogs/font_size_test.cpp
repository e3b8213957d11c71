// Dialog texts follow the interface text size set in Preferences: the kit's
// titles and buttons, New Image, Image Size, Canvas Size, Curves, the
// Image-menu dialogs, the Brush Editor, Layer Style, Levels, the tone and save
// dialogs, Open Documents, Expand Canvas, Unsaved Changes, the selection
// modify dialogs, About, Rename Layer, Dock Layout Profiles and the texts of
// fields, lists and checkboxes stayed at the sizes made for the default
// text.
#include "../theme/drawn_texts.hpp"
#include "test_support.hpp"

#include "app/app.hpp"
#include "curves_graph/curves_graph.hpp"
#include "dialogs/dock_profiles/view.hpp"
#include "dialogs/hosting.hpp"
#include "dialogs/kit/frame.hpp"
#include "dialogs/rename_layer/view.hpp"
#include "document/document_tab.hpp"
#include "messages/all.hpp"
#include "theme/shared_theme.hpp"

#include <mesk/ui/canvas.hpp>
#include <mesk/ui/inspect.hpp>
#include <mesk/ui/offscreen.hpp>
#include <mesk/ui/user_interface.hpp>
#include <mesk/ui/value_slider.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace mesk::ordra_gui::dialogs {
namespace {

std::vector<test::DrawnText> drawn(const App& app, const ui::Element& layer) {
    const ThemePalette p = current_theme_palette(app.theme);
    test::TextRecorder recorder(p.window_bg);
    ui::UserInterface ui({1920, 1400});
    ui.rebuild(layer, recorder);
    ui.draw(recorder, ui::DrawStyle{p.text}, ui::Cursor::unavailable());
    return recorder.texts;
}

TEST(DialogFontSize, TitlesButtonsAndEveryTextOfTheDialogsFollowIt) {
    struct Dialog {
        DialogKind kind;
        const char* title;
        const char* button;
        float button_size;  // at the default text size
        bool sliders = true;  // its sliders' texts are checked too
    };
    for (const float font : {14.0f, 18.0f, 24.0f}) {
        App app = test::boot();
        app.settings.ui_font_size = font;
        const float scale = font / 14.0f;
        for (const Dialog& d :
             {Dialog{DialogKind::NewImage, "New Image", "Cancel", 12.0f},
              Dialog{DialogKind::ImageResize, "Image Size", "Apply", 12.0f},
              Dialog{DialogKind::CanvasSize, "Canvas Size", "Apply", 12.0f},
              Dialog{DialogKind::Curves, "Curves", "Reset", 12.0f}, Dialog{DialogKind::Trim, "Trim", "Apply", 12.0f},
              Dialog{DialogKind::Wavelet, "Wavelet", "Apply", 12.0f},
              Dialog{DialogKind::BrushEditor, "Brush Editor", "Close", 12.0f},
              Dialog{DialogKind::LayerStyle, "Layer Style", "Cancel", 13.0f, false},
              Dialog{DialogKind::LiveFilter, "Levels", "Reset", 12.0f},
              Dialog{DialogKind::BrightnessContrast, "Brightness / Contrast", "Apply", 12.0f},
              Dialog{DialogKind::HueSaturation, "Hue / Saturation / Lightness", "Cancel", 12.0f},
              Dialog{DialogKind::SaveError, "Save Error", "Try Again", 12.0f},
              Dialog{DialogKind::SaveCheck, "Replace Damaged File?", "Cancel", 12.0f},
              Dialog{DialogKind::OpenDocuments, "Open Documents", "Close", 12.0f},
              Dialog{DialogKind::expand_canvas({1600, 1200, 800, 600}), "Expand Canvas", "Cancel", 12.0f},
              Dialog{DialogKind::UnsavedChanges, "Unsaved Changes", "Discard", 12.0f},
              Dialog{DialogKind::selection_modify("Feather"), "Feather", "Cancel", 12.0f},
              Dialog{DialogKind::About, "About", "OK", 12.0f}}) {
            SCOPED_TRACE(std::string(d.title) + ", font " + std::to_string(int(font)));
            app.save_failure = SaveFailure{"Save", "/a/folder/picture.png", "disk full", "/home/user/picture_copy.png"};
            app.active_tab().open_losses = {"layer 'A' opened empty"};
            app.save_check = PendingSaveCheck{SaveQuestion::OpenedIncompletely, app.active_tab().serial};
            app.update(msg::OpenDialog{d.kind});
            app.open_dialog = d.kind;
            const auto layer = dialog_layer(app);
            ASSERT_TRUE(layer);
            const auto texts = drawn(app, *layer);
            const auto size_of = [&](std::string_view content) {
                const auto it = std::ranges::find(texts, content, &test::DrawnText::content);
                return it == texts.end() ? 0.0f : it->size;
            };
            EXPECT_FLOAT_EQ(size_of(d.title), 15.0f * scale);
            EXPECT_FLOAT_EQ(size_of(d.button), d.button_size * scale);
            // No text stays under the smallest default size scaled, the
            // texts of text fields, lists and checkboxes included.
            for (const test::DrawnText& t : texts) EXPECT_GE(t.size, 12.0f * scale - 0.01f) << t.content;
            // The sliders draw their own texts, grown with their bars.
            if (d.sliders)
                for (const ui::ValueSlider* slider : ui::find_all<ui::ValueSlider>(*layer)) {
                    EXPECT_GE(slider->style().text_size, 12.0f * scale - 0.01f) << slider->label();
                    EXPECT_GE(slider->style().height, 20.0f * scale - 0.01f) << slider->label();
                }
            app.update(msg::CloseDialog{});
        }
    }
}

// The Layer Style dialog with each kind of effect chosen: the sliders' names
// and values grow with the rest of the editor, and are never fitted down
// below the smallest text of the dialog.
TEST(DialogFontSize, TheLayerStyleSlidersFollowIt) {
    for (const float font : {14.0f, 22.0f}) {
        App app = test::boot();
        app.settings.ui_font_size = font;
        const float scale = font / 14.0f;
        app.update(msg::OpenDialog{DialogKind::LayerStyle});
        app.open_dialog = DialogKind::LayerStyle;
        for (std::size_t kind = 0; kind < 10; ++kind) {
            SCOPED_TRACE("kind " + std::to_string(kind) + ", font " + std::to_string(int(font)));
            app.update(msg::SelectLayerStyleKind{kind});
            const auto layer = dialog_layer(app);
            ASSERT_TRUE(layer);
            const auto sliders = ui::find_all<ui::ValueSlider>(*layer);
            ASSERT_FALSE(sliders.empty());
            for (const ui::ValueSlider* slider : sliders) {
                EXPECT_FLOAT_EQ(slider->style().text_size, 13.0f * scale) << slider->label();
                EXPECT_GE(slider->style().min_text_size, 12.0f * scale - 0.01f) << slider->label();
                EXPECT_GE(slider->style().height, 25.0f * scale - 0.01f) << slider->label();
            }
            for (const test::DrawnText& t : drawn(app, *layer)) EXPECT_GE(t.size, 12.0f * scale - 0.01f) << t.content;
        }
    }
}

// The Layer Style dialog's colour chips, 28 x 16 beside their names at the
// default text, grow with the text: they stayed that small at any size.
TEST(DialogFontSize, TheLayerStyleColourChipsFollowIt) {
    static auto renderer = ui::make_measuring_renderer();
    for (const float font : {14.0f, 24.0f}) {
        App app = test::boot();
        app.settings.ui_font_size = font;
        const float scale = font / 14.0f;
        app.update(msg::OpenDialog{DialogKind::LayerStyle});
        app.open_dialog = DialogKind::LayerStyle;
        // Drop Shadow's colour, then Bevel & Emboss's two.
        for (const auto& [kind, names] : {std::pair<std::size_t, std::vector<const char*>>{0, {"Color"}},
                                          {4, {"Shadow Color", "Highlight Color"}}}) {
            app.update(msg::SelectLayerStyleKind{kind});
            const auto layer = dialog_layer(app);
            ASSERT_TRUE(layer);
            for (const char* name : names) {
                SCOPED_TRACE(std::string(name) + ", font " + std::to_string(int(font)));
                const ui::Button* swatch = ui::find_button(*layer, name);
                ASSERT_TRUE(swatch);
                ui::UserInterface ui({800, 200});
                ui.rebuild(ui::Element(*swatch), *renderer);
                // The button's row: the chip, then the name.
                ASSERT_FALSE(ui.layout().children.empty());
                ASSERT_GE(ui.layout().children[0].children.size(), 2u);
                const ui::Size chip = ui.layout().children[0].children[0].size;
                EXPECT_NEAR(chip.width, 28.0f * scale, 0.5f);
                EXPECT_NEAR(chip.height, 16.0f * scale, 0.5f);
            }
        }
    }
}

// Rename Layer and Dock Layout Profiles, the dialogs App stacks of their own,
// the latter with an applied profile and with a rename under way.
TEST(DialogFontSize, RenameLayerAndDockLayoutProfilesFollowIt) {
    const std::vector<std::string> names{"Painting", "Review"};
    struct Dialog {
        const char* title;
        const char* button;
        float button_size;  // at the default text size
        std::function<ui::Element(const Frame&)> view;
    };
    const Dialog dialogs[] = {
        {"Rename Layer", "Cancel", 12.0f, [](const Frame& f) { return rename_layer::view({f, "Background"}); }},
        {"Dock Layout Profiles", "Close", 13.0f,
         [&names](const Frame& f) {
             dock_profiles::Input in{f};
             in.names = names;
             in.applied = "Painting";
             in.new_name = "Mine";
             return dock_profiles::view(in);
         }},
        {"Dock Layout Profiles", "Cancel", 11.0f,
         [&names](const Frame& f) {
             dock_profiles::Input in{f};
             in.names = names;
             in.renaming = 1;
             in.rename_text = "Review two";
             return dock_profiles::view(in);
         }},
    };
    for (const float font : {14.0f, 18.0f, 24.0f})
        for (const Dialog& d : dialogs) {
            SCOPED_TRACE(std::string(d.title) + " with " + d.button + ", font " + std::to_string(int(font)));
            App app = test::boot();
            app.settings.ui_font_size = font;
            const float scale = font / 14.0f;
            const Frame frame = dialog_frame_of(app);
            const ui::Element layer = with_control_text(d.view(frame), frame);
            const auto texts = drawn(app, layer);
            const auto size_of = [&](std::string_view content) {
                const auto it = std::ranges::find(texts, content, &test::DrawnText::content);
                return it == texts.end() ? 0.0f : it->size;
            };
            EXPECT_FLOAT_EQ(size_of(d.title), 15.0f * scale);
            EXPECT_FLOAT_EQ(size_of(d.button), d.button_size * scale);
            // The profile rows' small buttons are the least, 11 at the default text.
            for (const test::DrawnText& t : texts) EXPECT_GE(t.size, 11.0f * scale - 0.01f) << t.content;
        }
}

// The Curves dialog and the editor of a Curves adjustment layer: the graph's
// axis labels and, in the editor, every text.
TEST(DialogFontSize, TheCurvesAxisLabelsFollowIt) {
    struct Road {
        const char* name;
        void (*open)(App&);
    };
    const Road roads[] = {
        {"Curves dialog", [](App& app) { app.update(msg::OpenDialog{DialogKind::Curves}); }},
        {"Curves adjustment layer",
         [](App& app) {
             app.update(msg::OpenAdjustmentPicker{app.active_tab().engine.document.layers.at(0).id});
             app.update(msg::AddAdjustmentLayer{1});
             ASSERT_EQ(app.open_dialog, DialogKind::AdjustmentLayer);
         }},
    };
    for (const Road& road : roads)
        for (const float font : {14.0f, 24.0f}) {
            SCOPED_TRACE(std::string(road.name) + ", font " + std::to_string(int(font)));
            App app = test::boot();
            app.settings.ui_font_size = font;
            road.open(app);
            const auto layer = dialog_layer(app);
            ASSERT_TRUE(layer);
            const auto graphs = ui::find_all<ui::Canvas<CurvesGraph>>(*layer);
            ASSERT_EQ(graphs.size(), 1u);
            std::vector<std::string> labels;
            for (const auto& command : curves_graph::draw(graphs[0]->program(), {488, 360}).commands)
                if (const auto* t = std::get_if<ui::Geometry::TextCmd>(&command)) {
                    labels.push_back(t->text.content);
                    EXPECT_FLOAT_EQ(t->text.size, 11.0f * font / 14.0f) << t->text.content;
                }
            EXPECT_EQ(labels, (std::vector<std::string>{"Input (0-255)", "Output (0-255)"}));
            for (const test::DrawnText& t : drawn(app, *layer))
                EXPECT_GE(t.size, 12.0f * font / 14.0f - 0.01f) << t.content;
        }
}

}  // namespace
}  // namespace mesk::ordra_gui::dialogs
