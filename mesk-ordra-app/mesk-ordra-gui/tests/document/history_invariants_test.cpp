// The two promises the history makes, tried on random sequences of the
// steps that change a document, each sent through App::update as the window
// sends it:
// - every step that changes what the document draws or stores is a history
//   entry: at every history position the document is exactly what it was
//   when that position was first reached, whether it is reached again by
//   undo, redo or a History jump;
// - the unsaved mark follows the history position of the last save (or the
//   start): a document that differs from its file is always marked, and the
//   saved position gives back exactly what was saved, unmarked. The file is
//   what a fresh open of it gives, layers and picture: a save that opens
//   other than the document it wrote is caught where it was made.
#include "dialogs/dialog_kind.hpp"
#include "dispatch_fixture.hpp"
#include "document/open_file.hpp"
#include "filter_param.hpp"
#include "finish_work.hpp"
#include "layer_record.hpp"
#include "menus/menu_action.hpp"
#include "test_environment.hpp"

#include <mesk/native/native_document.hpp>
#include <mesk/protocol/layer_style.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;

namespace {

using K = MenuAction::Kind;
using mesk::protocol::LineCap;

constexpr std::uint32_t W = 48, H = 40;

struct DocumentState {
    std::uint32_t width, height;
    mesk::document::ColorMode color_mode;
    mesk::document::BitsPerChannel bits_per_channel;
    mesk::document::Palette palette;
    float resolution_ppi;
    std::vector<LayerRecord> layers;
    Pixels picture;  // the composite
    bool operator==(const DocumentState&) const = default;
};

// What differs between two states, for a failure's message.
std::string difference(const DocumentState& a, const DocumentState& b) {
    if (a.width != b.width || a.height != b.height)
        return fmt::format("size {}x{} / {}x{}", a.width, a.height, b.width, b.height);
    if (a.color_mode != b.color_mode || a.bits_per_channel != b.bits_per_channel || a.palette != b.palette ||
        a.resolution_ppi != b.resolution_ppi)
        return fmt::format("mode {} / {}, {} / {} palette entries", int(a.color_mode), int(b.color_mode),
                           a.palette.size(), b.palette.size());
    if (a.layers.size() != b.layers.size()) return fmt::format("{} / {} layers", a.layers.size(), b.layers.size());
    std::string out;
    for (std::size_t i = 0; i < a.layers.size(); ++i) {
        const LayerRecord &x = a.layers[i], &y = b.layers[i];
        const auto field = [&](bool same, const char* name) {
            if (!same) out += fmt::format("layer {} '{}': {}; ", i, x.name, name);
        };
        field(x.id == y.id && x.name == y.name && x.type == y.type, "id, name or type");
        field(x.data == y.data, "data");
        field(x.pixels == y.pixels && x.width == y.width && x.height == y.height, "pixels");
        field(x.visible == y.visible && x.locked == y.locked && x.clipping_mask == y.clipping_mask, "flags");
        field(x.opacity == y.opacity && x.fill_opacity == y.fill_opacity && x.blend_mode == y.blend_mode,
              "opacity or blend");
        field(x.parent_id == y.parent_id, "parent");
        field(x.styles == y.styles && x.effects == y.effects, "styles");
        field(x.adjustment == y.adjustment, "adjustment");
        field(x.mask == y.mask && x.mask_bounds == y.mask_bounds && x.mask_default_color == y.mask_default_color,
              "mask");
        field(x.heightmap == y.heightmap && x.impasto == y.impasto, "impasto");
        field(x.curve_points == y.curve_points && x.adjustment_raw == y.adjustment_raw &&
                  x.is_section_divider == y.is_section_divider,
              "stored adjustment");
    }
    if (out.empty() && a.picture != b.picture) out = "the composite alone";
    return out;
}

DocumentState capture(mesk::engine_api::Engine& engine) {
    std::vector<LayerRecord> layers = layer_records(engine);
    const auto& doc = engine.document;
    return {doc.width,   doc.height,         doc.color_mode,    doc.bits_per_channel,
            doc.palette, doc.resolution_ppi, std::move(layers), engine.composite_full()};
}

DocumentState capture(App& app) { return capture(app.active_tab().engine); }

// The saved file as a fresh window opens it: the document that the mark
// compares with, and that must be the one the save wrote.
DocumentState reopen(App& app) {
    auto opened = open_document_file(*app.active_tab().path);
    if (!opened) {
        ADD_FAILURE() << "the saved file does not open: " << opened.error();
        return {};
    }
    EXPECT_TRUE(opened->warnings.empty()) << opened->warnings.front();
    auto& engine = opened->engine;
    const auto& mine = app.active_tab().engine.document;
    EXPECT_EQ(engine.document.active_layer_id(), mine.active_layer_id());
    EXPECT_EQ(engine.document.name, mine.name);
    return capture(engine);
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

// The clipboard of one seed's run: each seed starts with an empty one.
mesk::ui::MemoryClipboard& clipboard() {
    static mesk::ui::MemoryClipboard board;
    return board;
}

// Sends `m`, then what the window runs of the task it gives back: its ready
// messages, its worker-pool work and its clipboard steps, in order. Timers
// (delayed messages) are left: the steps that need them poll for themselves.
void drive(App& app, mesk::ui::Msg m) {
    std::vector<mesk::ui::Msg> queue;
    queue.push_back(std::move(m));
    for (std::size_t sent = 0; sent < queue.size() && sent < 200; ++sent) {
        std::vector<mesk::ui::Task> tasks{app.update(std::move(queue[sent]))};
        while (!tasks.empty()) {
            mesk::ui::Task task = std::move(tasks.back());
            tasks.pop_back();
            for (auto& entry : task.entries()) {
                if (entry.is_aborted()) continue;
                if (auto* ready = std::get_if<mesk::ui::Task::Ready>(&entry.action)) {
                    if (!ready->message.empty()) queue.push_back(ready->message);
                } else if (auto* work = std::get_if<mesk::ui::Task::Work>(&entry.action)) {
                    queue.push_back(work->run());
                } else if (auto* access = std::get_if<mesk::ui::Task::ClipboardAccess>(&entry.action)) {
                    tasks.push_back(access->run(clipboard()));
                }
            }
        }
    }
}

void menu(App& app, MenuAction action) { drive(app, msg::MenuCommand{std::move(action)}); }

struct Step {
    std::string_view name;
    std::function<void(App&, Rng&)> run;
    // A step the user took back (a cancelled dialog): it leaves the
    // document, its history up to the present position and the mark as they were.
    bool taken_back = false;
};

// The id of the first layer of `type`, when there is one.
std::optional<std::uint64_t> first_of(App& app, mesk::protocol::LayerType type) {
    for (const auto& l : app.active_tab().engine.document.layers)
        if (l.layer_type == type) return l.id;
    return std::nullopt;
}

// The number of shapes of the active layer (0 on a layer without shapes).
std::size_t active_shapes(App& app) {
    const auto& doc = app.active_tab().engine.document;
    if (doc.active_layer >= doc.layers.size()) return 0;
    const auto* shapes = doc.layers[doc.active_layer].data.shapes();
    return shapes ? shapes->size() : 0;
}

// A marquee of a random place and size, as the Select tool draws it.
void marquee(App& app, Rng& rng) {
    const float x = coord(rng, W), y = coord(rng, H);
    app.update(msg::SelectRectStart{x, y});
    app.update(msg::SelectRectDrag{x + 3 + float(pick(rng, 14)), y + 3 + float(pick(rng, 12))});
    app.update(msg::SelectRectEnd{});
}

// A canvas gesture whose ready messages (gradient and crop drags) the window
// runs at once.
void gesture(App& app, Rng& rng, ToolKind tool, int points = 3) {
    drive(app, msg::SelectTool{Tool{tool}});
    drive(app, msg::CanvasPressed{std::chrono::steady_clock::now(), coord(rng, W), coord(rng, H), 0});
    for (int i = 0; i < points; ++i)
        drive(app, msg::CanvasDragged{std::chrono::steady_clock::now(), coord(rng, W), coord(rng, H)});
    drive(app, msg::CanvasReleased{});
    settle_strokes(app);
}

// A vector shape of `tool` dragged out at a random place.
void shape(App& app, Rng& rng, ToolKind tool) {
    app.update(msg::SelectTool{Tool{tool}});
    const float x = coord(rng, W), y = coord(rng, H);
    app.update(msg::ShapeDragStart{x, y});
    app.update(msg::ShapeDragUpdate{x + 4 + float(pick(rng, 12)), y + 4 + float(pick(rng, 10))});
    app.update(msg::ShapeDragEnd{});
}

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

// Opens one of the dialogs that preview on the active layer (the Filters
// panel, Levels, Hue / Saturation, Brightness / Contrast, Curves) and moves
// a value, so the layer shows the preview. Gives back the dialog's Cancel.
mesk::ui::Msg open_preview(App& app, Rng& rng) {
    switch (pick(rng, 5)) {
        case 0:
            drive(app, msg::SelectFilter{FilterDialogKind::GaussianBlur});
            drive(app, msg::SetFilterPreview{true});
            drive(app, param("gaussian_blur", {{"radius", 1.0 + double(pick(rng, 3))}}));
            drive(app, msg::DockFloatingDropped{});
            return msg::CancelFilterPreview{};
        case 1:
            drive(app, msg::SelectFilter{FilterDialogKind::Levels});
            drive(app, param("levels", {{"shadows_adjust", 10.0 + double(pick(rng, 40))}}));
            drive(app, msg::DockFloatingDropped{});
            return msg::CloseDialog{};
        case 2:
            menu(app, K::HueSaturation);
            drive(app, msg::SetToneHue{float(pick(rng, 90)) - 45});
            drive(app, msg::DockFloatingDropped{});
            return msg::CloseDialog{};
        case 3:
            menu(app, K::BrightnessContrast);
            drive(app, msg::SetToneBrightness{float(pick(rng, 60)) - 30});
            drive(app, msg::DockFloatingDropped{});
            return msg::CloseDialog{};
        default:
            menu(app, K::Curves);
            drive(app, msg::CurvesDialogAddPoint{0.5f, 0.3f + 0.1f * float(pick(rng, 5))});
            drive(app, msg::CurvesDialogRefresh{});
            return msg::CloseDialog{};
    }
}

const std::vector<Step>& edits();

// Whether the last step of a trail turned the whole picture.
bool turns(std::string_view trail) {
    const auto last = trail.substr(trail.rfind(';', trail.size() - 3) + 1);
    return last.find("rotate") != std::string_view::npos || last.find("flip") != std::string_view::npos;
}

// The name of the step another step ran inside it, for the trail.
std::string& inner_step() {
    static std::string name;
    return name;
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
         [](App& app, Rng& rng) {
             app.update(msg::SetLayerOpacity{active_id(app), 0.2f + 0.1f * float(pick(rng, 8))});
         }},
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
        {"adjustment layer added",
         [](App& app, Rng& rng) { add_adjustment_layer(app, rng, msg::ApplyAdjustmentEdit{}); }},
        {"adjustment layer edited",
         [](App& app, Rng& rng) { edit_adjustment_layer(app, rng, msg::ApplyAdjustmentEdit{}); }},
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
        {"move layer",
         [](App& app, Rng& rng) {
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
        {"rotate the other ways",
         [](App& app, Rng& rng) { menu(app, pick(rng, 2) ? MenuAction(K::Rotate90Ccw) : MenuAction(K::Rotate180)); }},
        {"flip vertical", [](App& app, Rng&) { menu(app, K::FlipVertical); }},
        {"crop to the selection",
         [](App& app, Rng& rng) {
             marquee(app, rng);
             menu(app, K::Crop);
         }},
        {"crop tool",
         [](App& app, Rng& rng) {
             app.update(msg::SelectTool{Tool{ToolKind::Crop}});
             const float x = float(pick(rng, 8)), y = float(pick(rng, 8));
             drive(app, msg::CropDragStart{x, y});
             drive(app, msg::CropDrag{x + 12 + float(pick(rng, 20)), y + 10 + float(pick(rng, 16))});
             drive(app, msg::CropDragEnd{});
             drive(app, msg::ApplyCrop{});
         }},
        {"crop tool cancelled",
         [](App& app, Rng&) {
             app.update(msg::SelectTool{Tool{ToolKind::Crop}});
             drive(app, msg::CropDragStart{2, 2});
             drive(app, msg::CropDrag{20, 18});
             drive(app, msg::CropDragEnd{});
             drive(app, msg::CancelCrop{});
         },
         true},
        {"canvas size",
         [](App& app, Rng& rng) {
             menu(app, K::CanvasSize);
             const auto& doc = app.active_tab().engine.document;
             drive(app, msg::SetCanvasSizeWidth{std::int32_t(doc.width) + std::int32_t(pick(rng, 9)) - 4});
             drive(app, msg::SetCanvasSizeHeight{std::int32_t(doc.height) + std::int32_t(pick(rng, 9)) - 4});
             drive(app, msg::SetCanvasSizeAnchor{pick(rng, 3), pick(rng, 3)});
             drive(app, msg::ApplyCanvasSize{});
         }},
        {"image size",
         [](App& app, Rng& rng) {
             menu(app, K::ImageSize);
             drive(app, msg::SetImageSizeWidth{std::uint32_t(W - 8 + pick(rng, 16))});
             drive(app, msg::ApplyImageSize{});
         }},
        {"trim",
         [](App& app, Rng& rng) {
             if (pick(rng, 2)) marquee(app, rng);
             drive(app, msg::OpenDialog{DialogKind::Trim});
             // Pixels like the corner's go, or clear ones (where the eraser went).
             drive(app, msg::SetImageDialogField{{ImageDialogFieldIndex::TrimBasedOn, pick(rng, 2) == 0}});
             drive(app, msg::ApplyImageDialog{});
             drive(app, msg::CloseDialog{});
         }},
        {"paste larger than the canvas, canvas expanded",
         [](App& app, Rng& rng) {
             if (pick(rng, 2)) marquee(app, rng);
             const auto& doc = app.active_tab().engine.document;
             const std::uint32_t w = doc.width + 1 + std::uint32_t(pick(rng, 6)), h = doc.height;
             drive(app, msg::PasteResult{RgbaPicture{std::vector<std::uint8_t>(std::size_t(w) * h * 4, 90), w, h}});
             drive(app, msg::DialogConfirm{});
             drive(app, msg::TransformApply{});
         }},
        {"canvas size cancelled",
         [](App& app, Rng&) {
             menu(app, K::CanvasSize);
             drive(app, msg::SetCanvasSizeWidth{7});
             drive(app, msg::CloseDialog{});
         },
         true},
        {"marquee", [](App& app, Rng& rng) { marquee(app, rng); }},
        {"select tool drag", [](App& app, Rng& rng) { gesture(app, rng, ToolKind::Select, 1); }},
        {"magic wand",
         [](App& app, Rng& rng) {
             app.update(msg::SelectTool{Tool{ToolKind::MagicWand}});
             drive(app, msg::CanvasPressed{std::chrono::steady_clock::now(), coord(rng, W), coord(rng, H), 0});
             drive(app, msg::CanvasReleased{});
         }},
        {"lasso",
         [](App& app, Rng& rng) {
             app.update(msg::SelectTool{Tool{ToolKind::Lasso}});
             for (int i = 0; i < 4; ++i) drive(app, msg::LassoPoint{coord(rng, W), coord(rng, H)});
             drive(app, msg::LassoFinish{});
         }},
        {"select all, deselect, reselect, inverse",
         [](App& app, Rng& rng) {
             const MenuAction actions[] = {K::SelectAll, K::Deselect, K::Reselect, K::Inverse};
             menu(app, actions[pick(rng, 4)]);
         }},
        {"modify the selection",
         [](App& app, Rng& rng) {
             const char* operations[] = {"Grow", "Shrink", "Feather", "Border", "Smooth"};
             drive(app, msg::OpenDialog{DialogKind::selection_modify(operations[pick(rng, 5)])});
             drive(app, msg::SetSelectionModifyAmount{float(1 + pick(rng, 4))});
             drive(app, msg::ApplySelectionModify{});
         }},
        {"save and load the selection",
         [](App& app, Rng& rng) {
             drive(app, pick(rng, 2) ? mesk::ui::Msg(msg::SaveSelection{}) : msg::LoadSelection{});
         }},
        {"transform the selection",
         [](App& app, Rng& rng) {
             if (!pick(rng, 3)) marquee(app, rng);
             menu(app, pick(rng, 2) ? MenuAction(K::TransformSelection) : MenuAction(K::FreeTransform));
             // A drag on the box (its middle moves it, a corner scales it),
             // sometimes none: the box is put down where it was lifted.
             if (const auto& box = app.active_tab().transform; box && pick(rng, 3)) {
                 const float x = pick(rng, 2) ? box->x + box->width / 2 : box->x, y = box->y + box->height / 2;
                 drive(app, msg::CanvasPressed{std::chrono::steady_clock::now(), x, y, 0});
                 drive(app, msg::CanvasDragged{std::chrono::steady_clock::now(), x + 3, y + 2});
                 drive(app, msg::CanvasReleased{});
             }
             drive(app, pick(rng, 4) ? mesk::ui::Msg(msg::TransformApply{}) : msg::TransformCancel{});
         }},
        {"move tool",
         [](App& app, Rng& rng) {
             if (pick(rng, 2)) marquee(app, rng);
             gesture(app, rng, ToolKind::Move, 2);
             drive(app, msg::TransformApply{});
         }},
        {"fill and stroke the selection",
         [](App& app, Rng& rng) {
             marquee(app, rng);
             menu(app, pick(rng, 2) ? MenuAction(K::Fill) : MenuAction(K::Stroke));
             settle_strokes(app);
         }},
        {"filter dialog",
         [](App& app, Rng& rng) {
             const std::pair<FilterDialogKind, const char*> filters[] = {
                 {FilterDialogKind::GaussianBlur, "gaussian_blur"},
                 {FilterDialogKind::Mosaic, "mosaic"},
                 {FilterDialogKind::UnsharpMask, "unsharp_mask"}};
             const auto& [kind, id] = filters[pick(rng, 3)];
             drive(app, msg::SelectFilter{kind});
             drive(app, msg::SetFilterPreview{true});
             drive(app, param(id, {{"radius", 1.0 + double(pick(rng, 3))}}));
             drive(app, msg::DockFloatingDropped{});
             drive(app, msg::ApplyFilter{});
         }},
        {"filter preview cancelled",
         [](App& app, Rng& rng) {
             // The Filters panel's Cancel, or the Levels dialog's.
             if (pick(rng, 2)) {
                 drive(app, msg::SelectFilter{FilterDialogKind::GaussianBlur});
                 drive(app, msg::SetFilterPreview{true});
                 drive(app, param("gaussian_blur", {{"radius", 3.0}}));
                 drive(app, msg::DockFloatingDropped{});
                 drive(app, msg::CancelFilterPreview{});
             } else {
                 drive(app, msg::SelectFilter{FilterDialogKind::Levels});
                 drive(app, param("levels", {{"shadows_adjust", 30.0}}));
                 drive(app, msg::DockFloatingDropped{});
                 drive(app, msg::CloseDialog{});
             }
         },
         true},
        {"menu filters",
         [](App& app, Rng& rng) {
             const MenuAction actions[] = {MenuAction::filter(K::NoiseFilter, "add_noise"),
                                           MenuAction::filter(K::TextureFilter, "grain"), MenuAction::auto_adjust(0),
                                           MenuAction::auto_adjust(2), MenuAction::color_mode(1)};
             menu(app, actions[pick(rng, 5)]);
         }},
        {"reduce colours, indexed colour, bitmap mode",
         [](App& app, Rng& rng) {
             using F = ImageDialogFieldIndex;
             switch (pick(rng, 3)) {
                 case 0:
                     menu(app, K::ReduceColors);
                     drive(app, msg::SetImageDialogField{{F::ReduceColorsCount, std::uint32_t(2 + pick(rng, 30))}});
                     drive(app, msg::SetImageDialogField{{F::ReduceColorsDither, pick(rng, 2) == 0}});
                     break;
                 case 1:
                     menu(app, MenuAction::color_mode(2));
                     drive(app, msg::SetImageDialogField{{F::IndexedColors, std::uint32_t(2 + pick(rng, 30))}});
                     drive(app, msg::SetImageDialogField{{F::IndexedPalette, std::uint8_t(pick(rng, 4))}});
                     break;
                 default:
                     menu(app, MenuAction::color_mode(3));
                     drive(app, msg::SetImageDialogField{{F::BitmapThreshold, std::uint8_t(pick(rng, 256))}});
                     break;
             }
             drive(app, pick(rng, 4) ? mesk::ui::Msg(msg::ApplyImageDialog{}) : msg::CloseDialog{});
             drive(app, msg::CloseDialog{});
         }},
        {"back to RGB or greyscale", [](App& app, Rng& rng) { menu(app, MenuAction::color_mode(pick(rng, 2) ? 0 : 1)); }},
        {"quick filters and clear",
         [](App& app, Rng& rng) {
             if (pick(rng, 2)) marquee(app, rng);
             const MenuAction actions[] = {K::GaussianBlur5px, K::MosaicPixelate8px, K::UnsharpMask, K::Clear};
             const std::size_t roll = pick(rng, 4);
             menu(app, actions[roll]);
             // The filters open set to their size, to be applied.
             if (roll < 3) drive(app, msg::ApplyFilter{});
         }},
        {"tone dialog",
         [](App& app, Rng& rng) {
             const bool hue = pick(rng, 2);
             menu(app, hue ? MenuAction(K::HueSaturation) : MenuAction(K::BrightnessContrast));
             if (hue) drive(app, msg::SetToneHue{float(pick(rng, 90)) - 45});
             else drive(app, msg::SetToneBrightness{float(pick(rng, 60)) - 30});
             drive(app, msg::DockFloatingDropped{});
             drive(app, pick(rng, 4) ? mesk::ui::Msg(msg::ApplyToneDialog{}) : msg::CloseDialog{});
         }},
        {"curves dialog",
         [](App& app, Rng& rng) {
             menu(app, K::Curves);
             drive(app, msg::CurvesDialogAddPoint{0.5f, 0.3f + 0.1f * float(pick(rng, 5))});
             drive(app, msg::CurvesDialogRefresh{});
             drive(app, msg::CurvesDialogApply{});
         }},
        {"apply image",
         [](App& app, Rng& rng) {
             menu(app, K::ApplyImage);
             drive(app, msg::SetImageDialogField{{ImageDialogFieldIndex::ApplyImageBlend, std::uint8_t(pick(rng, 4))}});
             drive(app, msg::ApplyImageDialog{});
         }},
        {"group, ungroup, out of a group",
         [](App& app, Rng& rng) {
             using mesk::protocol::LayerType;
             const auto group = first_of(app, LayerType::Group);
             const std::size_t roll = pick(rng, 3);
             if (roll == 0 || !group) drive(app, msg::GroupLayer{active_id(app)});
             else if (roll == 1) drive(app, msg::UngroupGroup{*group});
             else drive(app, msg::RemoveLayerFromGroup{active_id(app)});
         }},
        {"merge down", [](App& app, Rng&) { menu(app, K::MergeDown); }},
        {"flatten", [](App& app, Rng&) { menu(app, K::FlattenImage); }},
        {"copy, cut and paste",
         [](App& app, Rng& rng) {
             if (pick(rng, 2)) marquee(app, rng);
             const mesk::ui::Msg first[] = {msg::Copy{}, msg::Cut{}};
             drive(app, first[pick(rng, 2)]);
             drive(app, pick(rng, 2) ? mesk::ui::Msg(msg::Paste{}) : msg::PasteAsNewLayer{});
             drive(app, msg::TransformApply{});
         }},
        {"mask removed, turned off, made from the selection",
         [](App& app, Rng& rng) {
             const std::uint64_t id = active_id(app);
             const std::size_t roll = pick(rng, 3);
             // Remove is offered only for a layer with a mask.
             if (roll == 0) {
                 if (active_has_mask(app)) drive(app, msg::RemoveLayerMask{id});
             }
             else if (roll == 1) drive(app, msg::ToggleLayerMask{id});
             else {
                 marquee(app, rng);
                 menu(app, K::ConvertSelectionToLayerMask);
             }
         }},
        {"layer style colour and size",
         [](App& app, Rng& rng) {
             drive(app, msg::OpenLayerStyleDialog{});
             const std::size_t kind = pick(rng, 10);
             drive(app, msg::SelectLayerStyleKind{kind});
             drive(app, msg::ToggleLayerStyle{std::uint32_t(kind)});
             drive(app, msg::SetLayerStyleColor{kind, {std::uint8_t(pick(rng, 256)), 10, 200, 255}});
             drive(app, msg::SetLayerStyleNumber{"size", kind, float(1 + pick(rng, 6))});
             drive(app, msg::SliderReleased{});
             drive(app, msg::ApplyLayerStyleDialog{});
         }},
        {"clone stamp",
         [](App& app, Rng& rng) {
             app.update(msg::SelectTool{Tool{ToolKind::CloneStamp}});
             drive(app, msg::CanvasPressed{std::chrono::steady_clock::now(), coord(rng, W), coord(rng, H),
                                           kModControl | kModAlt});
             drive(app, msg::CanvasReleased{});
             gesture(app, rng, ToolKind::CloneStamp);
         }},
        {"gradient", [](App& app, Rng& rng) { gesture(app, rng, ToolKind::Gradient); }},
        {"text edited again",
         [](App& app, Rng& rng) {
             const auto text = first_of(app, mesk::protocol::LayerType::Text);
             if (!text) return;
             drive(app, msg::EditTextLayer{*text});
             drive(app, msg::InlineTextEditorAction{mesk::ui::EditorAction::Insert{pick(rng, 2) ? "o" : "!"}});
             drive(app, msg::AcceptTextEdit{});
         }},
        {"text edit cancelled",
         [](App& app, Rng&) {
             const auto text = first_of(app, mesk::protocol::LayerType::Text);
             if (!text) return;
             drive(app, msg::EditTextLayer{*text});
             drive(app, msg::InlineTextEditorAction{mesk::ui::EditorAction::Insert{"zz"}});
             drive(app, msg::CancelTextEdit{});
         },
         true},
        {"vector shapes",
         [](App& app, Rng& rng) {
             const ToolKind tools[] = {ToolKind::VectorRect, ToolKind::VectorCircle, ToolKind::VectorStar};
             shape(app, rng, tools[pick(rng, 3)]);
         }},
        {"vector boolean",
         [](App& app, Rng& rng) {
             const std::size_t n = active_shapes(app);
             if (n < 2) return;
             app.update(msg::SelectTool{Tool{ToolKind::VectorSelect}});
             const std::size_t a = pick(rng, n);
             drive(app, msg::SetBooleanOperandA{a});
             drive(app, msg::SetBooleanOperandB{(a + 1 + pick(rng, n - 1)) % n});
             drive(app, msg::PathBoolean{std::uint8_t(pick(rng, 4))});
         }},
        {"vector shape moved, flipped, deleted",
         [](App& app, Rng& rng) {
             const std::size_t n = active_shapes(app);
             if (n == 0) return;
             app.update(msg::SelectTool{Tool{ToolKind::VectorSelect}});
             drive(app, msg::SelectShape{pick(rng, n)});
             const mesk::ui::Msg edits[] = {msg::FlipShapeHorizontal{}, msg::FlipShapeVertical{}, msg::MoveShapeUp{},
                                           msg::DeleteSelectedShape{}, msg::SetShapeRotation{float(pick(rng, 90))},
                                           msg::SetShapeFill{true}};
             drive(app, edits[pick(rng, 6)]);
             drive(app, msg::SliderReleased{});
             drive(app, msg::SelectShape{std::nullopt});
         }},
        {"align layer",
         [](App& app, Rng& rng) {
             const char* edges[] = {"left", "right", "top", "center"};
             menu(app, MenuAction::align_layer(edges[pick(rng, 4)]));
         }},
        {"preview cancelled", [](App& app, Rng& rng) { drive(app, open_preview(app, rng)); }, true},
        // Any other step taken while a preview shows, then the preview's
        // Cancel: the step is recorded whole and Cancel takes none of it back.
        {"another step under a preview, then its cancel",
         [](App& app, Rng& rng) {
             const mesk::ui::Msg cancel = open_preview(app, rng);
             const Step* other = nullptr;
             while (!other || other->name == "another step under a preview, then its cancel")
                 other = &edits()[pick(rng, edits().size())];
             inner_step() = other->name;
             other->run(app, rng);
             drive(app, cancel);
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
// why:
// - ToggleLayerLock: the lock guards a layer against edits; it is a property
//   of the record, not an edit, so it marks the document but records nothing
//   (not among the steps above).
// - ToggleLayerCollapsed: how the Layers panel shows a group.
// - The selection messages (SelectRect*, Lasso*, MagicWand, Deselect, Select
//   > Modify ...): the selection is not stored in the file and has its own
//   undo steps. They are among the steps, as changes of nothing the history
//   holds, because the edits after them work inside the selection.
// - The previews of the filter, tone and Layer Style dialogs: they write to the
//   layer until OK records one entry or Cancel puts the layer back; a step
//   ends each preview it starts.

// What undo and redo must give back: the document, its history position
// and the selection.
struct Seen {
    DocumentState document;
    std::int32_t cursor;
    std::optional<std::vector<std::uint8_t>> selection;
    bool operator==(const Seen&) const = default;
    std::string difference(const Seen& other) const {
        std::string out = ::difference(document, other.document);
        if (cursor != other.cursor) out += fmt::format("position {} / {}; ", cursor, other.cursor);
        if (selection != other.selection) out += "selection; ";
        return out;
    }
};

Seen seen(App& app) {
    const auto& doc = app.active_tab().engine.document;
    std::optional<std::vector<std::uint8_t>> selection;
    if (doc.selection_mask) selection.emplace(doc.selection_mask->begin(), doc.selection_mask->end());
    return {capture(app), doc.history.cursor(), std::move(selection)};
}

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

    // A jump lands where undoing or redoing one step at a time first reaches
    // its position, the selection too: the selection steps made at each
    // position passed are taken back or made again, and each entry that
    // changed the selection sets the selection it began with or left. The
    // moves go back to where the jump began and make the same way with Undo
    // or Redo.
    void expect_jump_as_steps(std::int32_t from, const std::string& trail) {
        const Seen jumped = seen(app);
        const std::int32_t to = jumped.cursor;
        if (to == from) return;
        app.update(msg::JumpToHistory{from});
        expect_history_state(trail + " / back from the jump");
        for (int guard = 0; cursor() != to && guard < 1000; ++guard) {
            if (to < from) app.update(msg::Undo{});
            else app.update(msg::Redo{});
            expect_history_state(trail + " / the jump's steps");
        }
        const Seen stepped = seen(app);
        EXPECT_TRUE(stepped == jumped) << "the jump from " << from << " to " << to
                                       << " did not land where its steps do: " << trail << "\n"
                                       << stepped.difference(jumped);
    }

    // A history move must land on the document as it was at that position.
    void expect_history_state(std::string_view after) {
        EXPECT_FALSE(app.active_tab().unrecorded_change) << "a change held outside the history after " << after;
        const DocumentState now = capture(app);
        const auto& known = at_position[cursor()];
        if (known) {
            EXPECT_TRUE(now == *known) << "the document at position " << cursor() << " after " << after << "\n"
                                          << difference(*known, now);
        }
        expect_mark(now, after);
    }
};

// The random roads of seeds 1 to `seeds`, each from the document `start`
// gives (saved at the path it is given before the first step).
// MESK_HISTORY_SEEDS=FIRST-LAST (or one seed) tries others,
// MESK_HISTORY_STEPS=N takes N steps a seed, and MESK_KEEP_GOING=1 goes on
// past a failing seed, to survey a wide range.
void walk(const std::string& name, unsigned seeds, const std::function<App(const std::filesystem::path&)>& start) {
    const auto dir = scratch_dir(name);
    unsigned first = 1, last = seeds;
    const char* range = std::getenv("MESK_HISTORY_SEEDS");
    if (range && std::sscanf(range, "%u-%u", &first, &last) != 2) first = last = unsigned(std::atoi(range));
    const char* steps = std::getenv("MESK_HISTORY_STEPS");
    const int step_count = steps ? std::max(1, std::atoi(steps)) : 40;
    for (unsigned seed = first; seed <= last; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Rng rng(seed);
        // A seed replays alone as it ran among the others: it starts without
        // the clipboard, settings and colours the seeds before it left.
        clipboard() = {};
        start_with_fresh_settings();
        App app = start(dir / ("doc" + std::to_string(seed) + ".mesk"));
        finish_work(app, app.update(msg::Save{}));
        ASSERT_FALSE(app.active_tab().unsaved());
        Checker check{app, {}, reopen(app)};
        check.at_position[-1] = capture(app);
        EXPECT_TRUE(check.saved == check.at_position[-1]) << "the saved start opens as another document\n"
                                                          << difference(*check.at_position[-1], check.saved);
        std::string trail;

        for (int n = 0; n < step_count; ++n) {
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
                const std::int32_t from = check.cursor();
                trail += "jump to " + std::to_string(to) + "; ";
                app.update(msg::JumpToHistory{to});
                check.expect_history_state(trail);
                check.expect_jump_as_steps(from, trail);
                continue;
            }
            if (roll == 6) {
                trail += "save; ";
                finish_work(app, app.update(msg::Save{}));
                check.saved = reopen(app);
                EXPECT_FALSE(app.active_tab().unsaved()) << trail;
                const DocumentState now = capture(app);
                EXPECT_TRUE(check.saved == now) << "the saved file opens as another document: " << trail << "\n"
                                                << difference(now, check.saved);
                continue;
            }
            const Step& step = edits()[pick(rng, edits().size())];
            trail += std::string(step.name) + "; ";
            const std::int32_t c0 = check.cursor();
            const auto pushes = app.active_tab().engine.document.history.pushes();
            const auto names = app.active_tab().engine.document.history.names();
            const DocumentState before = capture(app);
            const bool marked = app.active_tab().unsaved();
            const auto selection_before = seen(app).selection;
            step.run(app, rng);
            if (!inner_step().empty()) trail.insert(trail.size() - 2, " (" + std::exchange(inner_step(), {}) + ")");
            const DocumentState after = capture(app);
            const std::int32_t c1 = check.cursor();
            if (step.taken_back) {
                EXPECT_TRUE(after == before) << "a step taken back changed the document: " << trail << "\n"
                                             << difference(before, after);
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
                EXPECT_TRUE(after == before) << "a change without a history entry: " << trail << "\n"
                                             << difference(before, after);
                EXPECT_EQ(app.active_tab().unsaved(), marked) << "a step that changed nothing moved the mark: " << trail;
            } else {
                // A new entry holds a change (a turn of a picture that
                // looks the same turned is still the step the user took).
                if (c1 > c0 && !turns(trail)) {
                    EXPECT_FALSE(after == before && seen(app).selection == selection_before)
                        << "an entry that changes nothing ("
                        << app.active_tab().engine.document.history.entry(std::size_t(c1)).name() << "): " << trail;
                }
                // The redo tail is gone; positions a multi-entry step passed
                // through are not known.
                check.at_position.erase(check.at_position.upper_bound(c0), check.at_position.end());
                for (std::int32_t c = c0 + 1; c < c1; ++c) check.at_position[c].reset();
                check.at_position[c1] = after;
            }
            EXPECT_FALSE(app.active_tab().unrecorded_change) << "a change held outside the history: " << trail;
            check.expect_mark(after, trail);
        }

        // Everything undone gives the start, everything redone the newest
        // state, passing back through each state undo passed through: the
        // selection changes are undone and redone in their places among the
        // entries.
        std::vector<Seen> undone{seen(app)};
        for (int guard = 0; guard < 1000; ++guard) {
            const bool entries_left = app.active_tab().engine.document.history.can_undo();
            app.update(msg::Undo{});
            check.expect_history_state(trail + " / undo all");
            if (!entries_left && seen(app) == undone.back()) break;
            undone.push_back(seen(app));
        }
        EXPECT_TRUE(capture(app) == check.at_position[-1]) << trail;
        for (std::size_t back = undone.size() - 1; back-- > 0;) {
            app.update(msg::Redo{});
            check.expect_history_state(trail + " / redo all");
            const Seen now = seen(app);
            EXPECT_TRUE(now == undone[back]) << "redo " << undone.size() - 1 - back << " of " << undone.size() - 1
                                             << " did not give back what undo took: " << trail << "\n"
                                             << now.difference(undone[back]);
        }
        if (::testing::Test::HasFailure() && !std::getenv("MESK_KEEP_GOING")) return;
    }
}

TEST(HistoryInvariants, EveryStepIsUndoneAndRedoneWholeAndTheMarkFollowsTheSave) {
    walk("history-invariants", 80, [](const std::filesystem::path& path) {
        App app = app_with_canvas(W, H);
        app.active_tab().path = path;
        return app;
    });
}

// A file may hold raster layers of other sizes than its canvas (the reader
// takes each layer's size as stored): every step works on them as well.
TEST(HistoryInvariants, LayersOfOtherSizesThanTheCanvas) {
    walk("history-invariants-sizes", 12, [](const std::filesystem::path& path) {
        mesk::native::NativeDocument file;
        file.name = "sizes";
        file.canvas_width = W;
        file.canvas_height = H;
        const auto layer = [](std::uint64_t id, std::uint32_t w, std::uint32_t h) {
            mesk::protocol::Layer l;
            l.id = id;
            l.name = "Layer " + std::to_string(id);
            l.width = w;
            l.height = h;
            l.pixels.resize(std::size_t(w) * h * 4);
            for (std::size_t i = 0; i < l.pixels.size(); ++i)
                l.pixels[i] = i % 4 == 3 ? 255 : std::uint8_t(i * 7 + id * 40);
            return l;
        };
        file.layers = {layer(1, W, H), layer(2, 7, 5), layer(3, W + 12, H + 9)};
        file.active_layer_id = 2;
        EXPECT_TRUE(mesk::native::save_native_document(file, std::nullopt, path));
        auto opened = open_document_file(path);
        EXPECT_TRUE(opened) << opened.error();
        App app = boot();
        app.documents.clear();
        app.documents.push_back(DocumentTab::from_document(std::move(opened->engine), "sizes", path, false));
        app.active_document = 0;
        return app;
    });
}

}  // namespace

namespace {

// Undo and redo set the selection an entry began with or left only for
// that entry: a later entry made where a dropped one lived gets none of its
// selections.
TEST(HistorySelections, AnEntryGetsNoSelectionOfADroppedOne) {
    App app = app_with_canvas(W, H);
    const auto selection = [&] { return seen(app).selection; };
    app.update(msg::SelectRectStart{4, 4});
    app.update(msg::SelectRectDrag{20, 16});
    app.update(msg::SelectRectEnd{});
    const auto marquee = selection();
    ASSERT_TRUE(marquee);
    // The selected pixels moved: the entry drops the selection.
    drive(app, msg::SelectTool{Tool{ToolKind::Move}});
    drive(app, msg::CanvasPressed{std::chrono::steady_clock::now(), 10, 10, 0});
    drive(app, msg::CanvasDragged{std::chrono::steady_clock::now(), 16, 14});
    drive(app, msg::CanvasReleased{});
    drive(app, msg::TransformApply{});
    ASSERT_FALSE(selection());
    app.update(msg::Undo{});
    ASSERT_EQ(selection(), marquee);
    // Strokes in its place: the moved pixels' entry is gone.
    for (int i = 0; i < 6; ++i) {
        app.update(msg::SelectTool{Tool{ToolKind::Brush}});
        press(app, 6 + float(i), 6);
        drag(app, 12 + float(i), 10);
        app.update(msg::CanvasReleased{});
        settle_strokes(app);
        app.update(msg::Undo{});
        EXPECT_EQ(selection(), marquee) << "undo of stroke " << i;
        app.update(msg::Redo{});
        EXPECT_EQ(selection(), marquee) << "redo of stroke " << i;
    }
}

}  // namespace

namespace {

// Image > Mode with the mode the document is in changes nothing: no entry,
// no mark, and the undone steps can still be redone.
TEST(HistoryEntries, TheModeTheDocumentIsInAlreadyIsNoStep) {
    const auto dir = scratch_dir("same-mode");
    App app = app_with_canvas(W, H);
    app.active_tab().path = dir / "doc.mesk";
    menu(app, MenuAction::color_mode(1));
    ASSERT_EQ(entries_since(app), std::vector<std::string>{"Convert to Grayscale"});
    finish_work(app, app.update(msg::Save{}));
    ASSERT_FALSE(app.active_tab().unsaved());
    menu(app, MenuAction::color_mode(1));
    EXPECT_EQ(entries_since(app), std::vector<std::string>{"Convert to Grayscale"});
    EXPECT_FALSE(app.active_tab().unsaved());
    // Back to RGB is a step of its own, though no pixel changes.
    menu(app, MenuAction::color_mode(0));
    EXPECT_EQ(entries_since(app), (std::vector<std::string>{"Convert to Grayscale", "Convert to Rgb"}));
    EXPECT_TRUE(app.active_tab().unsaved());
    app.update(msg::Undo{});
    app.update(msg::Undo{});
    ASSERT_TRUE(app.active_tab().engine.document.history.can_redo());
    menu(app, MenuAction::color_mode(0));
    EXPECT_TRUE(app.active_tab().engine.document.history.can_redo()) << "the redo steps were dropped";
    EXPECT_EQ(app.active_tab().engine.document.history.cursor(), -1);
}

// Bitmap mode applied again with the same threshold leaves every pixel as
// it was: no second entry.
TEST(HistoryEntries, BitmapModeAppliedAgainIsNoStep) {
    App app = app_with_canvas(W, H);
    for (int i = 0; i < 2; ++i) {
        menu(app, MenuAction::color_mode(3));
        drive(app, msg::SetImageDialogField{{ImageDialogFieldIndex::BitmapThreshold, std::uint8_t{90}}});
        drive(app, msg::ApplyImageDialog{});
        drive(app, msg::CloseDialog{});
        EXPECT_EQ(entries_since(app), std::vector<std::string>{"Convert to Bitmap"}) << "application " << i + 1;
    }
}

}  // namespace
