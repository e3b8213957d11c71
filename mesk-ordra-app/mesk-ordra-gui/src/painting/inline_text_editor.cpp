/*
 * Places the inline text editor for a tab's running edit and moves the keyboard focus to it. The
 * position is worked out from the tab's pan, zoom and viewport, and the view builds its element
 * from that result. Focusing is a separate task that walks the widget tree.
 */
#include "painting/inline_text_editor.hpp"

#include "document/document_tab.hpp"

#include <mesk/engine_api/engine.hpp>
#include <mesk/ui/operation.hpp>
#include <mesk/ui/widget.hpp>

#include <algorithm>

namespace mesk::ordra_gui::canvas {

namespace {

// Walks the tree: focusable widgets inside the editor's container get the
// focus, all others lose it.
class FocusInlineEditor final : public ui::Operation {
public:
    void container(const ui::WidgetId* id, ui::Rect, const std::function<void(Operation&)>& children) override {
        // Restoring the old flag keeps nested containers inside, while siblings visited after the
        // editor count as outside again.
        const bool before = inside_;
        if (id && id->name() == kInlineTextEditorId) inside_ = true;
        children(*this);
        inside_ = before;
    }
    void focusable(ui::Focusable& state, const ui::WidgetId*) override {
        if (inside_) state.focus();
        else state.unfocus();
    }

private:
    bool inside_ = false;
};

}  // namespace

std::optional<InlineEditorInput> inline_editor_input(const DocumentTab& tab) {
    if (!tab.text_edit) return std::nullopt;
    const auto layer = tab.text_edit->layer();
    if (!layer || !tab.engine.text_layer_data(*layer)) return std::nullopt;
    const auto [vw, vh] = tab.viewport_size;
    const float z = tab.zoom;
    // Centres the scaled picture, then limits the pan so a quarter of it stays in view: view 800
    // and scaled 800 give -600..600.
    auto origin = [&](float pan, float view, std::uint32_t size) {
        const float scaled = static_cast<float>(size) * z;
        return std::clamp(pan + (view - scaled) / 2, -std::max(0.75f * scaled, 0.0f),
                          std::max(view - 0.25f * scaled, 0.0f));
    };
    const float ox = origin(tab.pan_offset.first, vw, tab.engine.document.width);
    const float oy = origin(tab.pan_offset.second, vh, tab.engine.document.height);
    // Stops at the last pixel, so an anchor scrolled out of view still leaves the editor within
    // the viewport.
    const float x = std::clamp(ox + tab.text_edit->x * z, 0.0f, std::max(vw - 1, 0.0f));
    const float y = std::clamp(oy + tab.text_edit->y * z, 0.0f, std::max(vh - 1, 0.0f));
    // Points into the tab's edit, so the result must not outlive it.
    return InlineEditorInput{&tab.text_edit->content, x, y};
}

std::optional<ui::Element> inline_text_editor_view(const DocumentTab& tab) {
    auto in = inline_editor_input(tab);
    if (!in) return std::nullopt;
    return inline_text_editor_element(*in);
}

ui::Task focus_inline_text_editor() {
    return ui::Task::operation([] { return std::make_unique<FocusInlineEditor>(); });
}

}  // namespace mesk::ordra_gui::canvas
