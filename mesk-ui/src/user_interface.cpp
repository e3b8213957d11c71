/*
 * Runs one widget tree against a window: it keeps the root element, its state tree, the latest
 * layout and the bounds, and turns events into messages and the tree into drawing calls. A rebuild
 * or resize lays the root out again; events, drawing and operations then read that stored layout.
 * Overlays aren't stored: they are collected from the root when needed, lowest first, then walked
 * from the top for input and from the bottom for painting. redraw_ gathers reasons to paint until
 * a draw clears it, and no_overlays_ remembers a walk that found none.
 */
#include <mesk/ui/user_interface.hpp>

namespace mesk::ui {

UserInterface::UserInterface(Size bounds) : tree_(root_), bounds_(bounds) {}

void UserInterface::rebuild(Element root, Renderer& renderer) {
    // The state tree isn't replaced here but diffed against the new root, so widgets whose tag is
    // unchanged keep their state. Layout comes last because it reads that tree.
    root_ = std::move(root);
    no_overlays_ = false;
    tree_.diff(root_);
    relayout(renderer);
}

void UserInterface::resize(Size bounds, Renderer& renderer) {
    bounds_ = bounds;
    relayout(renderer);
}

void UserInterface::relayout(Renderer& renderer) {
    layout_ = root_.widget().layout(tree_, renderer, Limits{{}, bounds_});
    redraw_ = true;
    no_overlays_ = false;
}

std::vector<UserInterface::Layer> UserInterface::overlays(Renderer& renderer) {
    std::vector<Layer> layers;
    // The walk of the whole tree is spared to the frames that follow one
    // another while nothing happens (a moving outline's).
    if (no_overlays_) return layers;
    auto first = root_.widget().overlay(tree_, Layout(layout_), renderer, {});
    // Each overlay may open another above it, so the chain is followed until one returns null. The
    // cap of sixteen layers ends a chain that would otherwise go on for ever.
    while (first && layers.size() < 16) {
        Layer l;
        l.node = first->layout(renderer, bounds_);
        l.overlay = std::move(first);
        first = l.overlay->overlay(Layout(l.node), renderer);
        layers.push_back(std::move(l));
    }
    no_overlays_ = layers.empty();
    return layers;
}

Status UserInterface::update(const Event& event, Cursor cursor, Renderer& renderer, Clipboard& clipboard,
                             std::vector<Msg>& out) {
    // Overlays and base tree get separate shells, so a layout that an overlay invalidates is
    // redone before the base sees the event.
    Shell shell(out, clipboard);
    Status status = Status::Ignored;
    Cursor base_cursor = cursor;
    {
        // The layers live only in this block, so they are gone before a relayout replaces the
        // nodes they were built from.
        auto layers = overlays(renderer);
        for (std::size_t i = layers.size(); i-- > 0;) {
            auto& l = layers[i];
            Status s = l.overlay->on_event(event, Layout(l.node), base_cursor, renderer, shell);
            status = merge(status, s);
            if (auto p = base_cursor.position(); p && l.overlay->is_over(Layout(l.node), renderer, *p))
                base_cursor = base_cursor.levitate();
            // A capture levitates the cursor for everything below, even when the pointer is
            // outside the capturing overlay.
            if (s == Status::Captured) base_cursor = base_cursor.levitate();
        }
    }
    if (shell.is_layout_invalid()) relayout(renderer);
    Shell base_shell(out, clipboard);
    // The base tree gets the event even after an overlay captured it, and learns of that through
    // the levitated cursor.
    status = merge(status,
                   root_.widget().on_event(tree_, event, Layout(layout_), base_cursor, renderer, base_shell,
                                           Rect::from({}, bounds_)));
    if (base_shell.is_layout_invalid()) relayout(renderer);
    redraw_ = redraw_ || shell.redraw_requested() || base_shell.redraw_requested() || shell.is_layout_invalid() ||
              base_shell.is_layout_invalid();
    // The event may have opened an overlay (a menu, a tooltip).
    no_overlays_ = false;
    return status;
}

std::vector<Status> UserInterface::update(std::span<const Event> events, Cursor cursor, Renderer& renderer,
                                          Clipboard& clipboard, std::vector<Msg>& out) {
    std::vector<Status> statuses;
    statuses.reserve(events.size());
    // No rebuild happens between events, so later ones still meet the widgets as they were before
    // the earlier messages were applied. Status i belongs to event i.
    for (const auto& e : events) statuses.push_back(update(e, cursor, renderer, clipboard, out));
    return statuses;
}

Interaction UserInterface::draw(Renderer& renderer, const DrawStyle& style, Cursor cursor, std::optional<Rect> only) {
    Rect viewport = Rect::from({}, bounds_);
    // A part outside the window becomes an empty rectangle at the origin rather than falling back
    // to the whole window.
    if (only) viewport = viewport.intersection(*only).value_or(Rect{viewport.x, viewport.y, 0, 0});
    auto layers = overlays(renderer);
    draw_in(renderer, style, cursor, layers, viewport);
    redraw_ = false;
    return mouse_interaction(renderer, cursor, layers);
}

Interaction UserInterface::draw_parts(Renderer& renderer, const DrawStyle& style, Cursor cursor,
                                      std::span<const Rect> parts, const std::function<void(const Rect&)>& begin_part) {
    const Rect whole = Rect::from({}, bounds_);
    // Overlays are collected and laid out once, then painted again for each part.
    auto layers = overlays(renderer);
    for (const Rect& part : parts) {
        begin_part(part);
        draw_in(renderer, style, cursor, layers, whole.intersection(part).value_or(Rect{whole.x, whole.y, 0, 0}));
    }
    redraw_ = false;
    return mouse_interaction(renderer, cursor, layers);
}

void UserInterface::draw_in(Renderer& renderer, const DrawStyle& style, Cursor cursor, std::vector<Layer>& layers,
                            const Rect& viewport) {
    Cursor base_cursor = cursor;
    if (auto p = cursor.position())
        for (auto& l : layers)
            if (l.overlay->is_over(Layout(l.node), renderer, *p)) base_cursor = cursor.levitate();
    root_.widget().draw(tree_, renderer, style, Layout(layout_), base_cursor, viewport);
    for (std::size_t i = 0; i < layers.size(); ++i) {
        // Only layers above this one can levitate its cursor, so the top layer gets the cursor as
        // passed in.
        Cursor c = cursor;
        if (auto p = cursor.position())
            for (std::size_t j = i + 1; j < layers.size(); ++j)
                if (layers[j].overlay->is_over(Layout(layers[j].node), renderer, *p)) c = cursor.levitate();
        layers[i].overlay->draw(renderer, style, Layout(layers[i].node), c);
    }
}

Interaction UserInterface::mouse_interaction(Renderer& renderer, Cursor cursor) {
    auto layers = overlays(renderer);
    return mouse_interaction(renderer, cursor, layers);
}

Interaction UserInterface::mouse_interaction(Renderer& renderer, Cursor cursor, std::vector<Layer>& layers) {
    Rect viewport = Rect::from({}, bounds_);
    for (std::size_t i = layers.size(); i-- > 0;) {
        auto& l = layers[i];
        auto p = cursor.position();
        if (!p || !l.overlay->is_over(Layout(l.node), renderer, *p)) continue;
        auto it = l.overlay->mouse_interaction(Layout(l.node), cursor, viewport, renderer);
        // The topmost overlay under the pointer decides alone. Its None becomes Idle, so callers
        // can tell a covered spot from one where nothing answered.
        return it == Interaction::None ? Interaction::Idle : it;
    }
    return root_.widget().mouse_interaction(tree_, Layout(layout_), cursor, viewport, renderer);
}

void UserInterface::operate(Renderer& renderer, Operation& operation) {
    root_.widget().operate(tree_, Layout(layout_), renderer, operation);
    auto layers = overlays(renderer);
    for (auto& l : layers) l.overlay->operate(Layout(l.node), renderer, operation);
    // An operation may change widget state, so a repaint is due and overlays must be looked up
    // again.
    redraw_ = true;
    no_overlays_ = false;
}

}  // namespace mesk::ui
