#pragma once
// The split-pane grid: panes laid out by a PaneLayout with a gap between
// them, dividers that can be dragged (grabbed within a leeway of their middle
// line), a click message per pane, panes dragged by their title bars onto a
// grid edge or a pane region, a maximised pane, and per-pane title bars with
// their controls in a full and a compact form. Each pane clips what it shows
// to its rectangle.

#include <mesk/ui/builder.hpp>
#include <mesk/ui/pane_grid_state.hpp>
#include <mesk/ui/pane_layout.hpp>
#include <mesk/ui/widget.hpp>

#include <functional>
#include <map>
#include <optional>

namespace mesk::ui {

struct PaneTitleBar {
    Element content;
    std::optional<Element> controls;          // full form
    std::optional<Element> compact_controls;  // shown when the full form does not fit
    Padding padding;
    std::function<BoxStyle()> style;
};

struct PaneContent {
    Element body;
    std::optional<PaneTitleBar> title_bar;
    std::function<BoxStyle()> style;
    // The body scrolls when it is taller than its pane (Scrollable::fit); a
    // body that handles its own size (a canvas) turns this off. Either way
    // the pane clips it.
    bool scroll_body = true;
};

struct PaneDragEvent {
    enum class Kind : unsigned char { Picked, Dropped, Canceled };
    Kind kind;
    PaneId pane;
    std::optional<PaneTarget> target;  // for Dropped
};

struct PaneResizeEvent {
    SplitId split;
    float ratio;
};

struct PaneGridStyle {
    // The drop-region highlight of the grid's own pane drag.
    Color hovered_region_background = Color::rgba(0.29f, 0.62f, 1.0f, 0.15f);
    Border hovered_region_border{Color::rgb(0.29f, 0.62f, 1.0f), 1, Radius(0)};
    Color picked_split = Color::rgb(0.29f, 0.62f, 1.0f);
    float picked_split_width = 2;
    Color hovered_split = Color::rgb(0.25f, 0.25f, 0.25f);
    float hovered_split_width = 1;
};

class PaneGrid final : public Widget {
public:
    struct State {
        enum class Action : unsigned char { Idle, Picking, Dragging, Resizing };
        Action action = Action::Idle;
        PaneId pane = 0;
        SplitId split = 0;
        Point origin;
    };

    template <class T, class F>
    PaneGrid(const PaneGridState<T>& state, F view) : layout_(state.layout()) {
        auto shown = layout_.maximized();
        for (const auto& [id, value] : state.panes()) {
            if (shown && *shown != id) continue;
            ids_.push_back(id);
            contents_.push_back(view(id, value, shown.has_value()));
        }
        init_children();
    }

    MESK_UI_SETTER(PaneGrid, spacing, float, spacing_)
    MESK_UI_SETTER(PaneGrid, width, Length, width_)
    MESK_UI_SETTER(PaneGrid, height, Length, height_)
    template <class F>
    PaneGrid&& on_click(F f) && { on_click_ = erase_message<PaneId>(std::move(f)); return std::move(*this); }
    template <class F>
    PaneGrid&& on_drag(F f) && { on_drag_ = erase_message<PaneDragEvent>(std::move(f)); return std::move(*this); }
    template <class F>
    PaneGrid&& on_resize(float leeway, F f) && {
        leeway_ = leeway;
        on_resize_ = erase_message<PaneResizeEvent>(std::move(f));
        return std::move(*this);
    }
    PaneGrid&& style(std::function<PaneGridStyle()> f) && { style_ = std::move(f); return std::move(*this); }

    // Geometry used by events and drawing, in grid coordinates.
    std::map<PaneId, Rect> pane_regions(Size size) const;
    // The split whose grab band (gap plus leeway, centred on the divider's
    // middle line) holds `p`.
    std::optional<SplitId> split_at(Size size, Point p) const;
    const std::vector<PaneId>& shown_panes() const { return ids_; }

    Sizing size() const override { return {width_, height_}; }
    Node layout(Tree& tree, Renderer& renderer, const Limits& limits) override;
    void draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout, Cursor cursor,
              const Rect& viewport) const override;
    Tag tag() const override { return Tag::of<State>(); }
    std::any state() const override { return State{}; }
    std::vector<Tree> children() const override;
    void diff(Tree& tree) const override;
    void operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) override;
    Status on_event(Tree& tree, const Event& event, Layout layout, Cursor cursor, Renderer& renderer, Shell& shell,
                    const Rect& viewport) override;
    Interaction mouse_interaction(const Tree& tree, Layout layout, Cursor cursor, const Rect& viewport,
                                  Renderer& renderer) const override;
    std::unique_ptr<Overlay> overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) override;
    std::span<const Element> child_elements() const override { return elements_; }

private:
    void init_children();
    // Per pane, four slots in elements_: body, title, controls, compact controls.
    const Element& slot(std::size_t pane, int k) const { return elements_[pane * 4 + static_cast<std::size_t>(k)]; }
    bool has_slot(std::size_t pane, int k) const;
    std::optional<std::size_t> pane_index_at(Layout layout, Point p) const;
    bool over_title_handle(const Tree& tree, Layout layout, std::size_t i, Point p) const;

    PaneLayout layout_;
    std::vector<PaneId> ids_;
    std::vector<PaneContent> contents_;
    std::vector<Element> elements_;
    float spacing_ = 0;
    float leeway_ = 0;
    Length width_ = Length::fill();
    Length height_ = Length::fill();
    std::function<Msg(PaneId)> on_click_;
    std::function<Msg(PaneDragEvent)> on_drag_;
    std::function<Msg(PaneResizeEvent)> on_resize_;
    std::function<PaneGridStyle()> style_;
};

template <class T, class F>
PaneGrid pane_grid(const PaneGridState<T>& state, F view) {
    return PaneGrid(state, std::move(view));
}

}  // namespace mesk::ui
