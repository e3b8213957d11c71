#pragma once
// One window's widget tree between rebuilds: the state tree, the current
// element tree and its layout. It turns events into messages, draws, and
// runs widget operations. Used by the runtime and directly by tests.

#include <mesk/ui/widget.hpp>

#include <memory>
#include <optional>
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
    void release_root() { root_ = Element(); }

    // Every widget sees every event, the overlays (top-most layer) first.
    // Messages are appended to `out`; the status of each event is returned.
    std::vector<Status> update(std::span<const Event> events, Cursor cursor, Renderer& renderer, Clipboard& clipboard,
                               std::vector<Msg>& out);
    Status update(const Event& event, Cursor cursor, Renderer& renderer, Clipboard& clipboard, std::vector<Msg>& out);

    // Draws the tree and its overlays; returns the cursor the top-most widget
    // under the pointer asks for. With `only`, a frame that redraws a few
    // rectangles within it, the widgets wholly outside it are skipped.
    Interaction draw(Renderer& renderer, const DrawStyle& style, Cursor cursor, std::optional<Rect> only = {});
    Interaction mouse_interaction(Renderer& renderer, Cursor cursor);
    void operate(Renderer& renderer, Operation& operation);

    const Element& root() const { return root_; }
    const Tree& tree() const { return tree_; }
    Tree& tree() { return tree_; }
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
    void relayout(Renderer& renderer);

    Element root_;
    Tree tree_;
    Node layout_;
    Size bounds_;
    bool redraw_ = false;
};

}  // namespace mesk::ui
