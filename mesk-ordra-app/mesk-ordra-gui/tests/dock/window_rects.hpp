#pragma once
// Where a panel lies in the window, for tests that look at a laid-out
// window: its pane, or its floating window.

#include "app/app.hpp"
#include "dock/dock_state.hpp"

#include <optional>

namespace mesk::ordra_gui::test {

inline std::optional<ui::Rect> panel_rect(const App& app, PanelId panel) {
    for (const auto& entry : app.dock.floating)
        if (entry.panel == panel) return ui::Rect{entry.rect.x, entry.rect.y, entry.rect.width, entry.rect.height};
    const auto pane = app.dock.pane_of(panel);
    if (!pane) return std::nullopt;
    const ui::Rect area = app.dock_area();
    const ui::Rect r = app.dock.pane_rects(area.size()).at(*pane);
    return ui::Rect{area.x + r.x, area.y + r.y, r.width, r.height};
}

// Within the outer rectangle, half a pixel spared for rounding.
inline bool inside(const ui::Rect& inner, const ui::Rect& outer) {
    return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f && inner.right() <= outer.right() + 0.5f &&
           inner.bottom() <= outer.bottom() + 0.5f;
}

}  // namespace mesk::ordra_gui::test
