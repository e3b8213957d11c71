// Every dialog fits its card: each is laid out in a window as large as its
// card needs, in a 240 x 320 and in a 480 x 720 window, with interface font
// sizes 12, 14 and 18. The layout audit must find nothing outside the card,
// no text runs on top of each other, no text larger than its box and every
// row reachable by scrolling; and the card is never taller than the window
// (what it holds scrolls instead).
#include "app/app.hpp"
#include "dialogs/dock_profiles/view.hpp"
#include "dialogs/hosting.hpp"
#include "dialogs/kit/frame.hpp"
#include "dialogs/rename_layer/view.hpp"
#include "document/document_tab.hpp"
#include "messages/adjustments.hpp"
#include "messages/dialogs.hpp"
#include "messages/dock.hpp"
#include "messages/dock_profiles.hpp"
#include "messages/live_filters.hpp"
#include "messages/rename.hpp"
#include "shown_runs.hpp"

#include <mesk/engine_api/engine.hpp>
#include <mesk/ui/layout_audit.hpp>
#include <mesk/ui/offscreen.hpp>
#include <mesk/ui/user_interface.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

namespace mesk::ordra_gui::dialogs {
namespace {

using test::inside;
using test::shown_runs;
using test::shown_whole;
using test::ShownRun;

// The card of a dialog layer made by the kit's frames: the backdrop, then
// the column of the row that holds the card between its gaps and spaces.
const ui::Node* card_of(const ui::Node& layer) {
    if (layer.children.size() < 2 || layer.children[1].children.size() < 2) return nullptr;
    const ui::Node& row = layer.children[1].children[1];
    if (row.children.size() < 3) return nullptr;
    return &row.children[2];
}

struct Fit {
    std::vector<ui::LayoutFault> faults;
    ui::Size card;
};

Fit fit(const ui::Element& layer, ui::Size window) {
    static auto renderer = ui::make_measuring_renderer();
    ui::UserInterface ui(window);
    ui.rebuild(layer, *renderer);
    const ui::Node* card = card_of(ui.layout());
    if (!card) return {{{ui::LayoutFault::Kind::OutsideParent, {}, {}, "no card found", {}}}, {}};
    // The card alone, at its place in the window.
    const ui::Node& centred = ui.layout().children[1];
    const ui::Node& row = centred.children[1];
    const ui::Vector at{centred.position.x + row.position.x, centred.position.y + row.position.y};
    const ui::Rect frame = card->bounds().translated(at);
    ui::Node placed = *card;
    placed.position = {frame.x, frame.y};
    return {ui::audit_layout(placed, frame), card->size};
}

// The dialogs of App::open_dialog that open from their message with what
// they need in place.
std::vector<DialogKind> kinds() {
    std::vector<DialogKind> out;
    for (std::uint32_t k = 1; k <= 27; ++k) {
        const auto kind = static_cast<DialogKind::Kind>(k);
        if (kind == DialogKind::SvgEditor || kind == DialogKind::AdjustmentLayer) continue;  // windows of their own
        if (kind == DialogKind::SelectionModify) out.push_back(DialogKind::selection_modify("Contract"));
        else if (kind == DialogKind::ExpandCanvas) out.push_back(DialogKind::expand_canvas({1600, 1200, 800, 600}));
        else out.push_back(kind);
    }
    return out;
}

// `count` more documents, made the active one by one as opening them does.
void add_documents(App& app, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::string name = "Picture " + std::to_string(i + 1);
        app.documents.push_back(
            DocumentTab::from_document(*engine_api::Engine::create(name, 64, 64, false), name, std::nullopt, false));
    }
    app.active_document = app.documents.size() - 1;
}

TEST(DialogFit, EveryDialogFitsItsCardInEveryWindowAndFontSize) {
    App app = std::move(App::create(std::nullopt, std::nullopt).first);
    for (float font : {12.0f, 14.0f, 18.0f}) {
        app.settings.ui_font_size = font;
        app.settings.panel_font_size = font;
        for (const DialogKind& kind : kinds()) {
            app.save_failure = SaveFailure{"Save", "/a/folder/with/a/long/name/picture.png", "disk full",
                                           "/home/user/picture_copy.png"};
            app.active_tab().open_losses = {"layer 'A layer with a long name' opened empty: its pixel data could "
                                            "not be read (invalid block type)"};
            app.save_check = PendingSaveCheck{SaveQuestion::OpenedIncompletely, app.active_tab().serial};
            app.update(msg::OpenDialog{kind});
            app.open_dialog = kind;
            app.dialog_offset = {0, 0};
            const auto layer = dialog_layer(app);
            ASSERT_TRUE(layer) << kind.tag();
            // Its least window: as large as the card asks for.
            const Fit natural = fit(*layer, {4000, 4000});
            const ui::Size least{natural.card.width, natural.card.height};
            for (ui::Size window : {least, ui::Size{240, 320}, ui::Size{480, 720}}) {
                const Fit f = fit(*layer, window);
                EXPECT_TRUE(f.faults.empty()) << "dialog " << kind.tag() << " in " << window.width << "x"
                                              << window.height << ", font " << font << ":\n"
                                              << ui::describe(f.faults);
                EXPECT_LE(f.card.height, window.height + 0.5f) << "dialog " << kind.tag() << " in " << window.width
                                                               << "x" << window.height << ", font " << font;
            }
            app.update(msg::CloseDialog{});
        }
    }
}

// In a 1024 x 640 window with interface text 24 and panel text 18 every
// card stays within the room it opens in, and a card taller than the room
// gives way above its buttons: Create, Apply, Cancel, OK and Close are
// drawn whole without scrolling.
TEST(DialogFit, TheClosingButtonsStayInViewInALowWindowWithLargeText) {
    const auto opened = [](const std::function<void(App&)>& open) {
        App app = std::move(App::create(std::nullopt, std::nullopt).first);
        app.settings.ui_font_size = 24;
        app.settings.panel_font_size = 18;
        app.update(msg::WindowResized{1024, 640});
        open(app);
        return app;
    };
    struct Road {
        std::string name;
        std::function<void(App&)> open;
        const char* button;  // drawn whole, or nothing when the card has none of its own to check
        std::function<std::optional<ui::Element>(const App&)> layer = dialog_layer;
        // The closing buttons' texts; a list's own buttons of the same text may scroll.
        std::vector<std::string> closing = {"Create", "Apply", "Cancel", "OK", "Close"};
    };
    std::vector<Road> roads;
    for (const DialogKind& kind : kinds())
        roads.push_back({"dialog " + std::to_string(kind.tag()),
                         [kind](App& app) {
                             app.save_failure = SaveFailure{"Save", "/a/folder/picture.png", "disk full",
                                                            "/home/user/picture_copy.png"};
                             app.save_check =
                                 PendingSaveCheck{SaveQuestion::OpenedIncompletely, app.active_tab().serial};
                             app.update(msg::OpenDialog{kind});
                             app.open_dialog = kind;
                         },
                         kind == DialogKind::NewImage     ? "Create"
                         : kind == DialogKind::Curves     ? "Apply"
                         : kind == DialogKind::LayerStyle ? "OK"
                                                          : nullptr});
    for (std::uint8_t adjustment = 0; adjustment < 4; ++adjustment)
        roads.push_back({"adjustment layer " + std::to_string(adjustment),
                         [adjustment](App& app) {
                             app.update(msg::OpenAdjustmentPicker{app.active_tab().engine.document.layers.at(0).id});
                             app.update(msg::AddAdjustmentLayer{adjustment});
                         },
                         "Apply"});
    // Open Documents over more documents than the room shows.
    roads.push_back({"open documents",
                     [](App& app) {
                         add_documents(app, 30);
                         app.update(msg::OpenDialog{DialogKind::OpenDocuments});
                     },
                     "Close"});
    // The dialogs App stacks of their own: Rename Layer, and Dock Layout
    // Profiles over more profiles than the room shows.
    roads.push_back(
        {"rename layer",
         [](App& app) { app.update(msg::LayerRenameStart{app.active_tab().engine.document.layers.at(0).id}); },
         "Cancel",
         [](const App& app) -> std::optional<ui::Element> {
             const Frame frame = dialog_frame_of(app);
             return with_control_text(rename_layer::view({frame, app.layer_rename->text}), frame);
         }});
    const std::vector<std::string> profiles(20, "A profile");
    roads.push_back({"dock layout profiles",
                     [](App& app) { app.update(msg::OpenDockProfiles{}); },
                     "Close",
                     [&profiles](const App& app) -> std::optional<ui::Element> {
                         const Frame frame = dialog_frame_of(app);
                         dock_profiles::Input in{frame};
                         in.names = profiles;
                         return with_control_text(dock_profiles::view(in), frame);
                     },
                     {"Close"}});
    static auto renderer = ui::make_measuring_renderer();
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        const App app = opened(road.open);
        const auto layer = road.layer(app);
        ASSERT_TRUE(layer);
        const ui::Rect room = dialog_room(app);
        ui::UserInterface ui(room.size());
        ui.rebuild(*layer, *renderer);
        const ui::Rect window{0, 0, room.width, room.height};
        // The card of a kit frame, where the layer has one, in the room.
        if (const ui::Node* card = card_of(ui.layout())) {
            const ui::Node& centred = ui.layout().children[1];
            const ui::Node& row = centred.children[1];
            const ui::Rect frame =
                card->bounds().translated({centred.position.x + row.position.x, centred.position.y + row.position.y});
            EXPECT_TRUE(inside(frame, window))
                << "the card at " << frame.x << "," << frame.y << " " << frame.width << " x " << frame.height
                << " leaves the room of " << room.width << " x " << room.height;
        }
        bool found = false;
        for (const ShownRun& run : shown_runs(ui.layout(), window)) {
            if (std::ranges::find(road.closing, run.content) == road.closing.end()) continue;
            found = found || (road.button && run.content == road.button);
            EXPECT_TRUE(shown_whole(run, window))
                << run.content << " at " << run.ink.x << "," << run.ink.y << " is not in view in the room of "
                << room.width << " x " << room.height;
        }
        if (road.button) EXPECT_TRUE(found) << road.button;
    }
}

// Open Documents shows every open document where the room has space for
// them, whatever the text size: its list is as tall as its rows, not a
// fixed height, and scrolls only when the room ends.
TEST(DialogFit, OpenDocumentsListsEveryDocumentTheRoomHasSpaceFor) {
    struct Case {
        float width, height, font;
        std::size_t documents;
    };
    for (const Case c : {Case{1280, 800, 14, 12}, Case{1920, 1200, 14, 24}, Case{1920, 1200, 24, 14}}) {
        SCOPED_TRACE(std::to_string(c.documents) + " documents at " + std::to_string(int(c.width)) + ", font " +
                     std::to_string(int(c.font)));
        App app = std::move(App::create(std::nullopt, std::nullopt).first);
        app.settings.ui_font_size = c.font;
        app.update(msg::WindowResized{c.width, c.height});
        add_documents(app, c.documents - 1);
        app.update(msg::OpenDialog{DialogKind::OpenDocuments});
        const auto layer = dialog_layer(app);
        ASSERT_TRUE(layer);
        static auto renderer = ui::make_measuring_renderer();
        const ui::Rect room = dialog_room(app);
        ui::UserInterface ui(room.size());
        ui.rebuild(*layer, *renderer);
        const auto runs = shown_runs(ui.layout(), {0, 0, room.width, room.height});
        for (std::size_t i = 0; i < app.documents.size(); ++i) {
            const std::string name = app.documents[i].name;
            EXPECT_TRUE(std::ranges::any_of(runs, [&](const ShownRun& run) {
                return run.content.ends_with(name) && shown_whole(run, {0, 0, room.width, room.height});
            })) << name;
        }
    }
}

}  // namespace
}  // namespace mesk::ordra_gui::dialogs
