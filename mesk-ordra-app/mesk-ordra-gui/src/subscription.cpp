// What the run loop listens to in the current state.
#include <mesk/ordra_gui/app.hpp>
#include <mesk/ordra_gui/subscription_messages.hpp>

#include <chrono>

namespace mesk::ordra_gui {

using namespace std::chrono_literals;

// Sets one bit for each modifier held, so Shift with Control gives kModShift | kModControl and no
// modifier gives 0.
std::uint32_t modifier_bits(ui::Modifiers m) {
    std::uint32_t bits = 0;
    if (m.shift()) bits |= kModShift;
    if (m.control()) bits |= kModControl;
    if (m.alt()) bits |= kModAlt;
    if (m.logo()) bits |= kModLogo;
    return bits;
}

// The status goes unread, so a modifier change or a resize is passed on even when a widget has
// captured the event. Other events give no message.
std::optional<Message> window_event_message(const ui::Event& event, ui::Status) {
    if (auto* m = ui::event_as<ui::keyboard::ModifiersChanged>(event))
        return Message(msg::ModifiersChanged{modifier_bits(m->modifiers)});
    if (auto* r = ui::event_as<ui::window::Resized>(event))
        return Message(msg::WindowResized{r->size.width, r->size.height});
    return std::nullopt;
}

// Press and release are both reported whatever the status: a release held back here would leave
// the last report at true with the key already up.
std::optional<Message> space_key_message(const ui::Event& event, ui::Status) {
    if (auto* p = ui::event_as<ui::keyboard::KeyPressed>(event); p && p->key.is(ui::NamedKey::Space))
        return Message(msg::SpaceHeld{true});
    if (auto* r = ui::event_as<ui::keyboard::KeyReleased>(event); r && r->key.is(ui::NamedKey::Space))
        return Message(msg::SpaceHeld{false});
    return std::nullopt;
}

// An event that a widget has captured gives nothing, so Ctrl+Z typed into a field that handles it
// does not also undo in the document.
std::optional<Message> edit_shortcut_message(const ui::Event& event, ui::Status status) {
    if (status == ui::Status::Captured) return std::nullopt;
    auto* p = ui::event_as<ui::keyboard::KeyPressed>(event);
    // Control or the logo key must be held and Alt must not: on Windows AltGr arrives as Control
    // with Alt, and text typed with it must not run a shortcut.
    if (!p || !(p->modifiers.control() || p->modifiers.logo()) || p->modifiers.alt()) return std::nullopt;
    const ui::Key& key = p->key;
    const bool shift = p->modifiers.shift();
    if (key.is_character("z")) return shift ? Message(msg::Redo{}) : Message(msg::Undo{});
    if (key.is_character("y") && !shift) return Message(msg::Redo{});
    if (key.is_character("0")) return Message(msg::SetZoom{1.0f});
    if (key.is_character("=") || key.is_character("+")) return Message(msg::ZoomBy{1.1f});
    // The inverse of the step above, so one step in and one step out multiply to 1, apart from
    // rounding.
    if (key.is_character("-")) return Message(msg::ZoomBy{1.0f / 1.1f});
    return std::nullopt;
}

bool is_painting_tool(const engine_api::Tool& tool) {
    using K = engine_api::ToolKind;
    switch (tool.kind) {
    case K::Pen:
    case K::Brush:
    case K::Eraser:
    case K::Spray:
    case K::Recolor:
    case K::CloneStamp: return true;
    default: return false;
    }
}

// Builds the whole set from the present state, so a timer runs just while its condition holds. The
// two render ticks exclude each other through stroke_active.
ui::Subscription App::subscription() const {
    std::vector<ui::Subscription> entries;
    entries.push_back(ui::Subscription::listen("window_event_message", window_event_message));
    entries.push_back(ui::Subscription::listen("space_key_message", space_key_message));
    entries.push_back(ui::Subscription::listen("edit_shortcut_message", edit_shortcut_message));
    // Looks at every open document, so a selection in a background tab keeps the tick going too.
    const bool any_selection = std::any_of(documents.begin(), documents.end(),
                                           [](const DocumentTab& t) { return t.selection_bounds.has_value(); });
    if (any_selection && !tool_state.stroke_active)
        entries.push_back(ui::Subscription::every(50ms, Message(msg::RenderTick{}), "selection"));
    // About 60 ticks a second. A stroke of a tool that does not paint gets neither this tick nor
    // the selection's.
    if (tool_state.stroke_active && is_painting_tool(tool_state.tool))
        entries.push_back(ui::Subscription::every(16ms, Message(msg::RenderTick{}), "stroke"));
    // A pen driver's samples are polled while its channel is attached.
    if (pen_samples) entries.push_back(ui::Subscription::every(8ms, Message(msg::TabletPoll{}), "pen"));
    return ui::Subscription::batch(std::move(entries));
}

}  // namespace mesk::ordra_gui
