// Every dialog fits its card: each is laid out in a window as large as its
// card needs, in a 240 x 320 and in a 480 x 720 window, with interface font
// sizes 12, 14 and 18. The layout audit must find nothing outside the card,
// no text runs on top of each other, no text larger than its box and every
// row reachable by scrolling; and the card is never taller than the window
// (what it holds scrolls instead).
#include "app/app.hpp"
#include "dialogs/hosting.hpp"
#include "document/document_tab.hpp"
#include "messages/dialogs.hpp"
#include "messages/live_filters.hpp"

#include <mesk/ui/layout_audit.hpp>
#include <mesk/ui/offscreen.hpp>
#include <mesk/ui/user_interface.hpp>

#include <gtest/gtest.h>

namespace mesk::ordra_gui::dialogs {
namespace {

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

}  // namespace
}  // namespace mesk::ordra_gui::dialogs
