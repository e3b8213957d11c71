#pragma once
// Messages of one handler group: dock (handled in dock/update.cpp).

#include "dock/dock_types.hpp"
#include "dock/panel_id.hpp"
#include "messages/common.hpp"

#include <mesk/ui/geometry.hpp>

namespace mesk::ordra_gui {

// The phases of dragging a docked pane by its title: it starts on a pane,
// drops on a target, or is cancelled.
struct DockPaneDragStart {
    std::uint64_t pane = 0;
};
struct DockPaneDrop {
    DockDropTarget target;
    std::uint64_t pane = 0;
};
struct DockPaneDragCancel {};
using DockPaneDrag = std::variant<DockPaneDragStart, DockPaneDrop, DockPaneDragCancel>;

namespace msg {

struct DockFocusPane {
    MESK_MESSAGE(377, DockFocusPane);
    std::uint64_t pane = 0;
};
struct DockDropPane {
    MESK_MESSAGE(378, DockDropPane);
    DockPaneDrag drag;
};
struct DockPanePressed {
    MESK_MESSAGE(379, DockPanePressed);
    std::uint64_t pane = 0;
};
struct DockSplitDragged {
    MESK_MESSAGE(380, DockSplitDragged);
    std::uint64_t split = 0;
    // The pane grid's ratio for the divider under the pointer.
    float ratio = 0;
};
struct DockClosePane {
    MESK_MESSAGE(381, DockClosePane);
    std::uint64_t pane = 0;
};
struct DockToggleMaximize {
    MESK_MESSAGE(382, DockToggleMaximize);
    std::uint64_t pane = 0;
};
struct DockAutoHidePane {
    MESK_MESSAGE(383, DockAutoHidePane);
    std::uint64_t pane = 0;
};
struct DockFloatPane {
    MESK_MESSAGE(384, DockFloatPane);
    std::uint64_t pane = 0;
};
struct DockFloatingPressed {
    MESK_MESSAGE(385, DockFloatingPressed);
    PanelId panel = PanelId::None;
    // Where the press landed in the title row, which starts at the window's
    // top-left corner: the grab offset. The last recorded pointer position
    // may be stale (moves that a panel's widgets took are not recorded).
    std::optional<ui::Vector> grab;
};
struct DockRaiseFloating {
    MESK_MESSAGE(386, DockRaiseFloating);
    PanelId panel = PanelId::None;
};
struct DockRedockFloating {
    MESK_MESSAGE(387, DockRedockFloating);
    PanelId panel = PanelId::None;
};
struct DockAutoHideFloating {
    MESK_MESSAGE(388, DockAutoHideFloating);
    PanelId panel = PanelId::None;
};
struct DockCloseFloating {
    MESK_MESSAGE(389, DockCloseFloating);
    PanelId panel = PanelId::None;
};
// Every pointer move over the window (window pixels).
struct DockFloatingDragged {
    MESK_MESSAGE(390, DockFloatingDragged);
    float x = 0;
    float y = 0;
};
// The pointer button was released anywhere in the window.
struct DockFloatingDropped { MESK_MESSAGE(391, DockFloatingDropped); };
struct DockEndDrags { MESK_MESSAGE(392, DockEndDrags); };
struct WindowResized {
    MESK_MESSAGE(393, WindowResized);
    float width = 0;
    float height = 0;
};
struct DockToggleFlyout {
    MESK_MESSAGE(394, DockToggleFlyout);
    PanelId panel = PanelId::None;
};
struct DockCloseFlyout { MESK_MESSAGE(395, DockCloseFlyout); };
struct DockShowHiddenPanel {
    MESK_MESSAGE(396, DockShowHiddenPanel);
    PanelId panel = PanelId::None;
};

}  // namespace msg

namespace group {
using Dock = std::variant<msg::DockFocusPane, msg::DockDropPane, msg::DockPanePressed, msg::DockSplitDragged, msg::DockClosePane, msg::DockToggleMaximize, msg::DockAutoHidePane, msg::DockFloatPane, msg::DockFloatingPressed, msg::DockRaiseFloating, msg::DockRedockFloating, msg::DockAutoHideFloating, msg::DockCloseFloating, msg::DockFloatingDragged, msg::DockFloatingDropped, msg::DockEndDrags, msg::WindowResized, msg::DockToggleFlyout, msg::DockCloseFlyout, msg::DockShowHiddenPanel>;
}  // namespace group

namespace handlers {
ui::Task handle(App& app, group::Dock& m);
}  // namespace handlers

}  // namespace mesk::ordra_gui
