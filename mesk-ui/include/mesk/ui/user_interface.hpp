#pragma once
// One window's widget tree between rebuilds: the state tree, the current
// element tree and its layout. It turns events into messages, draws, and
// runs widget operations. Used by the runtime and directly by tests.

#include <mesk/ui/widget.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace mesk::ui {

class UserInterface {
public:
    explicit UserInterface(Size bounds = {});

    // Replaces the element tree, keeping widget state where position and tag
    // match, and lays it out.
    void rebuild(Element root, Renderer& renderer);
    void resize(Size bounds, Renderer& renderer);
    // Drops the element tree (the state tree stays) so that elements holding
    // references into application state do not outlive an update; rebuild
    // must follow before the next event or draw.
    void release_root() {
        root_ = Element();
        no_overlays_ = false;
    }

    // Every widget sees every event, the overlays (top-most layer) first.
    // Messages are appended to `out`; the status of each event is returned.
    std::vector<Status> update(std::span<const Event> events, Cursor cursor, Renderer& renderer, Clipboard& clipboard,
                               std::vector<Msg>& out);
    Status update(const Event& event, Cursor cursor, Renderer& renderer, Clipboard& clipboard, std::vector<Msg>& out);

    // Draws the tree and its overlays; returns the cursor the top-most widget
    // under the pointer asks for. With `only`, a frame that redraws a few
    // rectangles within it, the widgets wholly outside it are skipped.
    Interaction draw(Renderer& renderer, const DrawStyle& style, Cursor cursor, std::optional<Rect> only = {});
    // The same for a frame of several rectangles, drawn one after another
    // (`begin_part` runs before each, to clip the renderer to it): the
    // overlays are found and the pointer's interaction worked out once.
    Interaction draw_parts(Renderer& renderer, const DrawStyle& style, Cursor cursor, std::span<const Rect> parts,
                           const std::function<void(const Rect&)>& begin_part);
    Interaction mouse_interaction(Renderer& renderer, Cursor cursor);
    void operate(Renderer& renderer, Operation& operation);

    const Element& root() const { return root_; }
    const Tree& tree() const { return tree_; }
    Tree& tree() {
        no_overlays_ = false;
        return tree_;
    }
    const Node& layout() const { return layout_; }
    Size bounds() const { return bounds_; }
    bool redraw_requested() const { return redraw_; }
    void clear_redraw() { redraw_ = false; }

private:
    struct Layer {
        std::unique_ptr<Overlay> overlay;
        Node node;
    };
    std::vector<Layer> overlays(Renderer& renderer);
    void draw_in(Renderer& renderer, const DrawStyle& style, Cursor cursor, std::vector<Layer>& layers,
                 const Rect& viewport);
    Interaction mouse_interaction(Renderer& renderer, Cursor cursor, std::vector<Layer>& layers);
    void relayout(Renderer& renderer);

    Element root_;
    Tree tree_;
    Node layout_;
    Size bounds_;
    bool redraw_ = false;
    // The tree was last found to hold no overlay, and nothing that could
    // open one (an event, an operation, a new tree or layout) came since.
    bool no_overlays_ = false;
};

}  // namespace mesk::ui
