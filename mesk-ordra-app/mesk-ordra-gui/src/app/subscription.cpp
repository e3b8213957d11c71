// What the run loop listens to in the current state.
#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "tools/tool_traits.hpp"
#include "messages/canvas_view.hpp"
#include "messages/dock.hpp"
#include "messages/history.hpp"
#include "messages/ticks.hpp"

#include <mesk/ui/subscription.hpp>
#include "app/listeners.hpp"

#include <chrono>

namespace mesk::ordra_gui {

using namespace std::chrono_literals;

std::uint32_t modifier_bits(ui::Modifiers m) {
    std::uint32_t bits = 0;
    if (m.shift()) bits |= kModShift;
    if (m.control()) bits |= kModControl;
    if (m.alt()) bits |= kModAlt;
    if (m.logo()) bits |= kModLogo;
    return bits;
}

std::optional<ui::Msg> window_event_message(const ui::Event& event, ui::Status) {
    if (auto* m = ui::event_as<ui::keyboard::ModifiersChanged>(event))
        return msg::ModifiersChanged{modifier_bits(m->modifiers)};
    if (auto* r = ui::event_as<ui::window::Resized>(event))
        return msg::WindowResized{r->size.width, r->size.height};
    return std::nullopt;
}

std::optional<ui::Msg> space_key_message(const ui::Event& event, ui::Status) {
    if (auto* p = ui::event_as<ui::keyboard::KeyPressed>(event); p && p->key.is(ui::NamedKey::Space))
        return msg::SpaceHeld{true};
    if (auto* r = ui::event_as<ui::keyboard::KeyReleased>(event); r && r->key.is(ui::NamedKey::Space))
        return msg::SpaceHeld{false};
    return std::nullopt;
}

std::optional<ui::Msg> edit_shortcut_message(const ui::Event& event, ui::Status status) {
    if (status == ui::Status::Captured) return std::nullopt;
    auto* p = ui::event_as<ui::keyboard::KeyPressed>(event);
    if (!p || !(p->modifiers.control() || p->modifiers.logo()) || p->modifiers.alt()) return std::nullopt;
    const ui::Key& key = p->key;
    const bool shift = p->modifiers.shift();
    if (key.is_character("z")) return shift ? ui::Msg(msg::Redo{}) : ui::Msg(msg::Undo{});
    if (key.is_character("y") && !shift) return msg::Redo{};
    if (key.is_character("0")) return msg::SetZoom{1.0f};
    if (key.is_character("=") || key.is_character("+")) return msg::ZoomBy{1.1f};
    if (key.is_character("-")) return msg::ZoomBy{1.0f / 1.1f};
    return std::nullopt;
}

ui::Subscription App::subscription() const {
    std::vector<ui::Subscription> entries;
    entries.push_back(ui::Subscription::listen("window_event_message", window_event_message));
    entries.push_back(ui::Subscription::listen("space_key_message", space_key_message));
    entries.push_back(ui::Subscription::listen("edit_shortcut_message", edit_shortcut_message));
    const bool any_selection = std::any_of(documents.begin(), documents.end(),
                                           [](const DocumentTab& t) { return t.selection_bounds.has_value(); });
    if (any_selection && !tool_state.stroke_active)
        entries.push_back(ui::Subscription::every(50ms, msg::RenderTick{}, "selection"));
    if (tool_state.stroke_active && tool_traits(tool_state.tool).stroke_timer)
        entries.push_back(ui::Subscription::every(16ms, msg::RenderTick{}, "stroke"));
    // A pen driver's samples are polled while its channel is attached.
    if (pen_samples) entries.push_back(ui::Subscription::every(8ms, msg::TabletPoll{}, "pen"));
    return ui::Subscription::batch(std::move(entries));
}

}  // namespace mesk::ordra_gui
