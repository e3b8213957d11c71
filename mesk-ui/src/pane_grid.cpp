/*
 * Shows a set of panes divided by movable splits, each with a body and perhaps a title bar with
 * controls. Layout places the panes by the regions of the split tree and notes in the nodes which
 * form of the controls it chose; drawing, events, operations and overlays read that note, so they
 * address the same widget. A press starts a resize or arms a pane drag, moves carry it on and the
 * release ends it, with the progress kept in the tree state. The grid does not change the split
 * tree itself: it publishes messages with the new ratio or drop target.
 */
#include <mesk/ui/container.hpp>
#include <mesk/ui/pane_grid.hpp>
#include <mesk/ui/scrollable.hpp>

namespace mesk::ui {

namespace {
// The pointer must move more than this from the press before a drag begins, so a slightly shaky
// click on a title stays a click.
constexpr float kDragDeadband = 8;
// Offsets into the four entries that each pane has in the element and state lists: slot k of pane
// i is at i * 4 + k, so the Controls of pane 2 are at 10. Both lists rely on these values, and so
// does the marker written by layout.
enum Slot { Body = 0, Title = 1, Controls = 2, Compact = 3 };
}  // namespace

// Adds exactly four elements for each pane, with empty ones for parts it lacks. Without these
// fillers the i * 4 + k index would point into the wrong pane.
void PaneGrid::init_children() {
    elements_.clear();
    elements_.reserve(contents_.size() * 4);
    for (auto& c : contents_) {
        // The scrollable fills the body area, so the pane keeps its size however long the content
        // is.
        if (c.scroll_body)
            elements_.push_back(Scrollable(c.body).fit(true).width(Length::fill()).height(Length::fill()).bar_width(6).scroller_width(6));
        else
            elements_.push_back(c.body);
        if (c.title_bar) {
            elements_.push_back(c.title_bar->content);
            elements_.push_back(c.title_bar->controls.value_or(Element()));
            elements_.push_back(c.title_bar->compact_controls.value_or(Element()));
        } else {
            elements_.insert(elements_.end(), {Element(), Element(), Element()});
        }
    }
}

// Tells a real part from an empty filler. A title bar always has a title, while either form of the
// controls may be absent.
bool PaneGrid::has_slot(std::size_t pane, int k) const {
    const auto& tb = contents_[pane].title_bar;
    if (k == Body) return true;
    if (!tb) return false;
    if (k == Title) return true;
    if (k == Controls) return tb->controls.has_value();
    return tb->compact_controls.has_value();
}

// One state tree for each element, in the same order, so both lists share one index.
std::vector<Tree> PaneGrid::children() const {
    std::vector<Tree> out;
    out.reserve(elements_.size());
    for (const auto& e : elements_) out.emplace_back(e);
    return out;
}

void PaneGrid::diff(Tree& tree) const { tree.diff_children(elements_); }

// A maximized pane takes the whole area and is then the only entry in the map, so callers must
// allow for panes that are not found. A maximized id that the split tree no longer holds is
// ignored.
std::map<PaneId, Rect> PaneGrid::pane_regions(Size size) const {
    if (auto m = layout_.maximized(); m && layout_.contains(*m)) return {{*m, Rect::from({}, size)}};
    return layout_.regions(size, spacing_);
}

// Takes a point relative to the grid's top left corner. While a pane is maximized no divider can
// be grabbed.
std::optional<SplitId> PaneGrid::split_at(Size size, Point p) const {
    if (layout_.maximized()) return std::nullopt;
    // The grab zone is wider than the gap: with spacing 4 and leeway 8 it reaches just under 6 to
    // each side of the divider, and so into the panes beside it.
    float half = (spacing_ + leeway_) / 2;
    for (const auto& [id, s] : layout_.split_regions(size, spacing_)) {
        if (s.axis == SplitAxis::Vertical) {
            // Along the divider the point must be within the split's own area, since a nested
            // split spans only part of the grid.
            if (std::abs(p.x - s.divider) < half && p.y >= s.area.y && p.y < s.area.bottom()) return id;
        } else {
            if (std::abs(p.y - s.divider) < half && p.x >= s.area.x && p.x < s.area.right()) return id;
        }
    }
    return std::nullopt;
}

Node PaneGrid::layout(Tree& tree, Renderer& renderer, const Limits& limits) {
    Size size = limits.width(width_).height(height_).resolve(width_, height_, {});
    auto regions = pane_regions(size);
    std::vector<Node> panes;
    panes.reserve(ids_.size());
    for (std::size_t i = 0; i < ids_.size(); ++i) {
        auto it = regions.find(ids_[i]);
        // A pane without a region, such as one hidden by a maximized pane, still gets a node of
        // zero size. That keeps child i of the layout equal to pane i, which the other methods
        // count on.
        Rect r = it == regions.end() ? Rect{} : it->second;
        Node title;
        float title_h = 0;
        if (const auto& tb = contents_[i].title_bar) {
            // The room between the left and right padding, never negative in a very narrow pane.
            float avail = std::max(r.width - tb->padding.horizontal(), 0.0f);
            Limits tl{{}, {avail, r.height}};
            Node content = slot(i, Title).widget().layout(tree.children[i * 4 + Title], renderer, tl);
            Node controls;
            // Stays -1 when the title bar has no controls in either form.
            int used = -1;
            if (has_slot(i, Controls)) {
                controls = slot(i, Controls).widget().layout(tree.children[i * 4 + Controls], renderer, tl);
                used = Controls;
                // The compact form when the title and the full controls do not fit side by side.
                if (has_slot(i, Compact) && content.size.width + controls.size.width > avail) {
                    controls = slot(i, Compact).widget().layout(tree.children[i * 4 + Compact], renderer, tl);
                    used = Compact;
                }
            } else if (has_slot(i, Compact)) {
                controls = slot(i, Compact).widget().layout(tree.children[i * 4 + Compact], renderer, tl);
                used = Compact;
            }
            // The title takes what the controls leave (an elided title then ends before them).
            if (used >= 0 && content.size.width + controls.size.width > avail)
                content = slot(i, Title).widget().layout(tree.children[i * 4 + Title], renderer,
                                                         Limits{{}, {std::max(avail - controls.size.width, 0.0f), r.height}});
            // The bar is as high as its taller part, and the other is centred on it. With a title
            // 20 high, controls 30 high and a top padding of 4, the title starts at y = 9.
            float inner_h = std::max(content.size.height, controls.size.height);
            title_h = inner_h + tb->padding.vertical();
            content.move_to({tb->padding.left, tb->padding.top + (inner_h - content.size.height) / 2});
            // Places the controls against the right padding, whatever the width of the title.
            controls.move_to({r.width - tb->padding.right - controls.size.width,
                              tb->padding.top + (inner_h - controls.size.height) / 2});
            // The slot used is recorded in the node so events and drawing match the layout.
            Node marker(Size{static_cast<float>(used), 0});
            // Child 2 holds the slot number as its width. A pane without a title bar keeps the
            // default node, which has no children, and that is how controls_slot tells the two
            // apart.
            title = Node(Size{r.width, title_h}, {std::move(content), std::move(controls), std::move(marker)});
        }
        // The body gets the height left under the title bar, or zero if the bar is higher than the
        // pane.
        Node body = slot(i, Body).widget().layout(tree.children[i * 4 + Body], renderer,
                                                  Limits{{}, {r.width, std::max(r.height - title_h, 0.0f)}});
        body.move_to({0, title_h});
        // In the node the title is child 0 and the body child 1, unlike the slot order, where Body
        // is 0.
        Node pane(r.size(), {std::move(title), std::move(body)});
        pane.move_to(r.position());
        pane.flags |= ClipsChildren;
        panes.push_back(std::move(pane));
    }
    return Node(size, std::move(panes));
}

namespace {
// Reads back the slot number stored by layout. The result is -1 both without a title bar and
// without controls, so callers must test it before using it as an index.
int controls_slot(Layout pane) {
    Layout title = pane.child(0);
    if (title.child_count() < 3) return -1;
    return static_cast<int>(title.node().children[2].size.width);
}
}  // namespace

// Returns the first pane, in the order of ids_, whose laid out box holds the point.
std::optional<std::size_t> PaneGrid::pane_index_at(Layout layout, Point p) const {
    for (std::size_t i = 0; i < ids_.size(); ++i)
        if (layout.child(i).bounds().contains(p)) return i;
    return std::nullopt;
}

// The title bar without its controls acts as the drag handle, so pressing a control does not pick
// up the pane.
bool PaneGrid::over_title_handle(const Tree&, Layout layout, std::size_t i, Point p) const {
    if (!contents_[i].title_bar) return false;
    Layout pane = layout.child(i);
    Layout title = pane.child(0);
    if (!title.bounds().contains(p)) return false;
    if (controls_slot(pane) >= 0 && title.child(1).bounds().contains(p)) return false;
    return true;
}

void PaneGrid::draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor,
                    const Rect& viewport) const {
    const auto& st = tree.state_as<State>();
    Rect bounds = layout.bounds();
    PaneGridStyle gs = style_ ? style_() : PaneGridStyle{};
    // Picking does not count as busy, because it may still turn out to be a plain click.
    bool busy = st.action == State::Action::Resizing || st.action == State::Action::Dragging;
    // While a divider or pane is being moved the contents get a levitating cursor, so they do not
    // react to a pointer that merely passes over them.
    Cursor inner = busy ? cursor.levitate() : cursor;
    std::optional<SplitId> hovered;
    // Dividers light up only if resizing is handled and no gesture is under way. The contents
    // under the grab zone then get the levitating cursor too.
    if (!busy && on_resize_) {
        if (auto p = cursor.position_over(bounds)) hovered = split_at(bounds.size(), *p - Vector{bounds.x, bounds.y});
        if (hovered) inner = cursor.levitate();
    }
    for (std::size_t i = 0; i < ids_.size(); ++i) {
        Layout pane = layout.child(i);
        // The visible part of the pane is both the clip and the viewport for its contents; a pane
        // with none is skipped before any style is worked out.
        auto shown = pane.bounds().intersection(viewport);
        if (!shown) continue;
        BoxStyle ps = contents_[i].style ? contents_[i].style() : BoxStyle{};
        draw_box(renderer, pane.bounds(), ps);
        DrawStyle ds = style;
        if (ps.text_color) ds.text_color = *ps.text_color;
        renderer.push_clip(*shown);
        slot(i, Body).widget().draw(tree.children[i * 4 + Body], renderer, ds, pane.child(1), inner, *shown);
        if (const auto& tb = contents_[i].title_bar) {
            Layout title = pane.child(0);
            BoxStyle ts = tb->style ? tb->style() : BoxStyle{};
            draw_box(renderer, title.bounds(), ts);
            // The title starts from the pane's text colour and replaces it only if the title style
            // sets its own.
            DrawStyle tds = ds;
            if (ts.text_color) tds.text_color = *ts.text_color;
            slot(i, Title).widget().draw(tree.children[i * 4 + Title], renderer, tds, title.child(0), inner, *shown);
            int c = controls_slot(pane);
            if (c >= 0)
                slot(i, c).widget().draw(tree.children[i * 4 + static_cast<std::size_t>(c)], renderer, tds, title.child(1), inner, *shown);
        }
        renderer.pop_clip();
    }
    // Dividers: the one being dragged, else the one under the pointer.
    std::optional<SplitId> line = st.action == State::Action::Resizing ? std::optional<SplitId>(st.split) : hovered;
    // Drawn after the panes, so the line lies on top where it is wider than the gap.
    if (line) {
        auto splits = layout_.split_regions(bounds.size(), spacing_);
        // The split kept in the state may be gone from the tree by now, and then no line is drawn.
        if (auto it = splits.find(*line); it != splits.end()) {
            bool picked = st.action == State::Action::Resizing;
            float w = picked ? gs.picked_split_width : gs.hovered_split_width;
            Color c = picked ? gs.picked_split : gs.hovered_split;
            const SplitRegion& s = it->second;
            // Split positions are relative to the grid, so its origin is added, and the line is
            // centred on the divider: for a grid at x = 10 with the divider at 200 and a width of
            // 2, it runs from 209 to 211.
            Rect r = s.axis == SplitAxis::Vertical ? Rect{bounds.x + s.divider - w / 2, bounds.y + s.area.y, w, s.area.height}
                                                   : Rect{bounds.x + s.area.x, bounds.y + s.divider - w / 2, s.area.width, w};
            renderer.fill_quad(Quad{r, {}, {}}, c);
        }
    }
    if (st.action == State::Action::Dragging) {
        if (auto p = cursor.land_position()) {
            auto regions = pane_regions(bounds.size());
            // The release in on_event finds its target from the same regions and bounds, so the
            // highlighted area is where the pane would be dropped.
            if (auto target = pane_drop_target(regions, bounds, *p)) {
                Rect r = pane_target_rect(regions, bounds, *target);
                bool visible = gs.hovered_region_background.a > 0 ||
                               (gs.hovered_region_border.width > 0 && gs.hovered_region_border.color.a > 0);
                if (visible) renderer.fill_quad(Quad{r, gs.hovered_region_border, {}}, gs.hovered_region_background);
            }
        }
    }
}

void PaneGrid::operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) {
    // The parts are visited inside the container callback. Of the two forms of the controls only
    // the one that was laid out takes part, since the other has no node.
    operation.container(nullptr, layout.bounds(), [&](Operation& op) {
        for (std::size_t i = 0; i < ids_.size(); ++i) {
            Layout pane = layout.child(i);
            slot(i, Body).widget().operate(tree.children[i * 4 + Body], pane.child(1), renderer, op);
            if (contents_[i].title_bar) {
                slot(i, Title).widget().operate(tree.children[i * 4 + Title], pane.child(0).child(0), renderer, op);
                int c = controls_slot(pane);
                if (c >= 0)
                    slot(i, c).widget().operate(tree.children[i * 4 + static_cast<std::size_t>(c)], pane.child(0).child(1), renderer, op);
            }
        }
    });
}

// The grid first updates its own gesture, then passes the event to the contents of every pane and
// merges the results. The gesture goes from idle to resizing on a divider, or through picking to
// dragging on a title.
Status PaneGrid::on_event(Tree& tree, const Event& event, Layout layout, Cursor cursor, Renderer& renderer,
                          Shell& shell, const Rect& viewport) {
    auto& st = tree.state_as<State>();
    Rect bounds = layout.bounds();
    Vector origin{bounds.x, bounds.y};
    Status own = Status::Ignored;
    bool maximized = layout_.maximized().has_value();

    if (is_button_press(event, MouseButton::Left)) {
        if (auto p = cursor.position_over(bounds)) {
            // The divider is tried before the panes because its grab zone overlaps their edges. A
            // press there therefore sends no click message.
            std::optional<SplitId> split = on_resize_ ? split_at(bounds.size(), *p - origin) : std::nullopt;
            if (split) {
                st.action = State::Action::Resizing;
                st.split = *split;
                own = Status::Captured;
            } else if (auto i = pane_index_at(layout, *p)) {
                if (on_click_) shell.publish(on_click_(ids_[*i]));
                // Only arms the drag; the event is not captured by the grid yet. Nothing is armed
                // while a pane is maximized, as there is no other pane in view to drop it on.
                if (on_drag_ && !maximized && over_title_handle(tree, layout, *i, *p)) {
                    st.action = State::Action::Picking;
                    st.pane = ids_[*i];
                    st.origin = *p;
                }
            }
        }
    } else if (auto* m = event_as<mouse::CursorMoved>(event)) {
        if (st.action == State::Action::Resizing && on_resize_) {
            auto splits = layout_.split_regions(bounds.size(), spacing_);
            // If the split has gone from the tree no message is sent, but the move is still
            // captured below.
            if (auto it = splits.find(st.split); it != splits.end()) {
                const SplitRegion& s = it->second;
                Point rel = cursor.land_position().value_or(m->position) - origin;
                // The ratio is the pointer's place within the split's area: for an area at x = 100
                // and 400 wide, a pointer at 200 gives 0.25. It is not clamped here, so a pointer
                // outside the area gives a value below 0 or above 1. The lower bound of 1 avoids
                // dividing by zero.
                float ratio = s.axis == SplitAxis::Vertical ? (rel.x - s.area.x) / std::max(s.area.width, 1.0f)
                                                            : (rel.y - s.area.y) / std::max(s.area.height, 1.0f);
                shell.publish(on_resize_(PaneResizeEvent{st.split, ratio}));
            }
            own = Status::Captured;
        } else if (st.action == State::Action::Picking) {
            // Measured from where the press landed, not from the previous move, so slow movement
            // adds up to a drag as well.
            if (cursor.land_position().value_or(m->position).distance(st.origin) > kDragDeadband) {
                st.action = State::Action::Dragging;
                shell.publish(on_drag_(PaneDragEvent{PaneDragEvent::Kind::Picked, st.pane, std::nullopt}));
            }
        } else if (st.action == State::Action::Dragging) {
            // The drop highlight follows the pointer, and no message goes out during the drag that
            // would lead to a redraw.
            shell.request_redraw();
            own = Status::Captured;
        }
    } else if (is_button_release(event, MouseButton::Left)) {
        if (st.action == State::Action::Resizing) {
            own = Status::Captured;
        } else if (st.action == State::Action::Dragging) {
            std::optional<PaneTarget> target;
            if (auto p = cursor.land_position()) target = pane_drop_target(pane_regions(bounds.size()), bounds, *p);
            // Every drag that was announced as picked ends in one message here on release, either
            // dropped with its target or cancelled when the pointer is over none.
            if (target)
                shell.publish(on_drag_(PaneDragEvent{PaneDragEvent::Kind::Dropped, st.pane, target}));
            else
                shell.publish(on_drag_(PaneDragEvent{PaneDragEvent::Kind::Canceled, st.pane, std::nullopt}));
            own = Status::Captured;
        }
        // Covers picking too: a press that never passed the dead band ends silently, as no picked
        // message was sent for it.
        st.action = State::Action::Idle;
    }

    // Worked out after the change of state above, so the press that grabs a divider already hides
    // the pointer from the contents, and the release that ends the gesture shows it to them again.
    bool busy = st.action == State::Action::Resizing || st.action == State::Action::Dragging;
    Cursor inner = busy ? cursor.levitate() : cursor;
    Status status = own;
    for (std::size_t i = 0; i < ids_.size(); ++i) {
        Layout pane = layout.child(i);
        // The contents receive the event even if the grid captured it, so they can still follow
        // moves and releases.
        status = merge(status, slot(i, Body).widget().on_event(tree.children[i * 4 + Body], event, pane.child(1), inner,
                                                               renderer, shell, viewport));
        if (contents_[i].title_bar) {
            status = merge(status, slot(i, Title).widget().on_event(tree.children[i * 4 + Title], event, pane.child(0).child(0),
                                                                    inner, renderer, shell, viewport));
            int c = controls_slot(pane);
            if (c >= 0)
                status = merge(status, slot(i, c).widget().on_event(tree.children[i * 4 + static_cast<std::size_t>(c)], event,
                                                                    pane.child(0).child(1), inner, renderer, shell, viewport));
        }
    }
    return status;
}

Interaction PaneGrid::mouse_interaction(const Tree& tree, Layout layout, Cursor cursor, const Rect& viewport,
                                        Renderer& renderer) const {
    const auto& st = tree.state_as<State>();
    Rect bounds = layout.bounds();
    auto resize_cursor = [&](SplitId id) {
        auto splits = layout_.split_regions(bounds.size(), spacing_);
        auto it = splits.find(id);
        // A split that is no longer in the tree has no axis to choose a shape from.
        if (it == splits.end()) return Interaction::Idle;
        // A vertical divider moves sideways, hence the horizontal resize shape.
        return it->second.axis == SplitAxis::Vertical ? Interaction::ResizingHorizontally : Interaction::ResizingVertically;
    };
    // A running gesture comes before the bounds check, so its pointer shape holds even when the
    // pointer leaves the grid.
    if (st.action == State::Action::Resizing) return resize_cursor(st.split);
    if (st.action == State::Action::Dragging) return Interaction::Grabbing;
    auto p = cursor.position_over(bounds);
    if (!p) return Interaction::None;
    // Tested before the panes, as for a press, so the resize shape shows wherever a press would
    // grab the divider.
    if (on_resize_)
        if (auto s = split_at(bounds.size(), *p - Vector{bounds.x, bounds.y})) return resize_cursor(*s);
    for (std::size_t i = 0; i < ids_.size(); ++i) {
        Layout pane = layout.child(i);
        if (!pane.bounds().contains(*p)) continue;
        // The body is asked first, then the controls, then the title; the first that gives a shape
        // decides.
        Interaction it = slot(i, Body).widget().mouse_interaction(tree.children[i * 4 + Body], pane.child(1), cursor, viewport, renderer);
        if (contents_[i].title_bar) {
            int c = controls_slot(pane);
            if (it == Interaction::None && c >= 0)
                it = slot(i, c).widget().mouse_interaction(tree.children[i * 4 + static_cast<std::size_t>(c)], pane.child(0).child(1),
                                                           cursor, viewport, renderer);
            if (it == Interaction::None)
                it = slot(i, Title).widget().mouse_interaction(tree.children[i * 4 + Title], pane.child(0).child(0), cursor,
                                                               viewport, renderer);
            // The same conditions as for arming a drag on a press, so the grab shape shows only
            // where a drag can start.
            if (it == Interaction::None && on_drag_ && !layout_.maximized() && over_title_handle(tree, layout, i, *p))
                it = Interaction::Grab;
        }
        return it;
    }
    return Interaction::None;
}

std::unique_ptr<Overlay> PaneGrid::overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) {
    std::vector<std::unique_ptr<Overlay>> found;
    // The slot picks both the widget and its state tree, while the layout is passed in separately
    // because nodes are ordered differently from slots.
    auto add = [&](std::size_t i, int k, Layout l) {
        if (auto o = slot(i, k).widget().overlay(tree.children[i * 4 + static_cast<std::size_t>(k)], l, renderer, translation))
            found.push_back(std::move(o));
    };
    for (std::size_t i = 0; i < ids_.size(); ++i) {
        Layout pane = layout.child(i);
        add(i, Body, pane.child(1));
        if (contents_[i].title_bar) {
            add(i, Title, pane.child(0).child(0));
            int c = controls_slot(pane);
            if (c >= 0) add(i, c, pane.child(0).child(1));
        }
    }
    // No overlay gives null and a single one is handed over as it is; only several need a group,
    // which takes ownership of them all.
    if (found.empty()) return nullptr;
    if (found.size() == 1) return std::move(found[0]);
    return std::make_unique<OverlayGroup>(std::move(found));
}

}  // namespace mesk::ui
