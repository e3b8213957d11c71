// The layer preview stash: one layer's own pixels, kept while a live preview
// shows filtered pixels in their place.
#include "panels/filters/preview_stash.hpp"

#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "messages/message.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <type_traits>
#include <variant>

namespace mesk::ordra_gui {

namespace {

// The index of the layer with this id in the tab's document.
std::optional<std::size_t> layer_index(const DocumentTab& tab, std::uint64_t id) {
    const auto& layers = tab.engine.document.layers;
    const auto it = std::find_if(layers.begin(), layers.end(), [&](const auto& l) { return l.id == id; });
    if (it == layers.end()) return std::nullopt;
    return std::size_t(it - layers.begin());
}

// A stash of another size than the layer was taken before the canvas was
// cropped, resized or turned: writing it would give the layer a buffer that
// does not match its size, so it is dropped instead.
void write_back(DocumentTab& tab, const LayerPreviewStash& stash) {
    if (const auto i = layer_index(tab, stash.layer_id)) {
        auto& layer = tab.engine.document.layers[*i];
        if (stash.pixels.size() != std::size_t(layer.width) * layer.height * 4) return;
        layer.pixels = stash.pixels;
        tab.engine.invalidate_layer(*i);
    }
}

}  // namespace

bool App::stash_layer_preview() {
    restore_layer_preview();
    if (documents.empty()) return false;
    const DocumentTab& tab = active_tab();
    const auto& doc = tab.engine.document;
    if (doc.active_layer >= doc.layers.size()) return false;
    const std::uint64_t id = doc.layers[doc.active_layer].id;
    const auto i = layer_index(tab, id);
    if (!i) return false;
    layer_preview_stash = LayerPreviewStash{doc.layers[*i].pixels, active_document, id};
    return true;
}

void App::revert_layer_preview() {
    if (!layer_preview_stash || layer_preview_stash->document >= documents.size()) return;
    write_back(documents[layer_preview_stash->document], *layer_preview_stash);
}

bool App::restore_layer_preview() {
    if (!layer_preview_stash) return false;
    const LayerPreviewStash stash = std::move(*layer_preview_stash);
    layer_preview_stash.reset();
    if (stash.document >= documents.size()) return false;
    write_back(documents[stash.document], stash);
    return true;
}

void end_layer_preview(App& app) {
    if (!app.layer_preview_stash) return;
    app.restore_layer_preview();
    app.filter_preview_on = false;
    app.curves_preview_on = false;
    app.tone_preview_on = false;
    app.filter_preview_pending = false;
    app.invalidate_composite();
    app.invalidate_panels();
}

// Ends whichever live preview shows on the active layer (Filters panel,
// Levels, Curves, Brightness / Contrast, Hue / Saturation), so that an edit
// lands on the layer's own pixels rather than on the preview's.
void App::end_layer_preview_before_edit() {
    if (!layer_preview_stash || documents.empty()) return;
    const DocumentTab& tab = active_tab();
    const auto& doc = tab.engine.document;
    if (layer_preview_stash->document != active_document || doc.active_layer >= doc.layers.size() ||
        doc.layers[doc.active_layer].id != layer_preview_stash->layer_id)
        return;
    // The edit lands on the unfiltered pixels and stays: nothing writes the
    // stash back over it later. The preview is off; the chosen filter, curve
    // or tone values and their dialog stay, so Apply works on the edited layer.
    end_layer_preview(*this);
}

namespace {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

// True for the messages of a group that keep the preview: all but `Ends...`.
template <class... Ends, class Group>
bool all_but(const Group& group) {
    return std::visit([](const auto& m) { return !(std::is_same_v<std::decay_t<decltype(m)>, Ends> || ...); }, group);
}

}  // namespace

bool keeps_layer_preview(const Message& message) {
    return std::visit(
        Overloaded{
            // The preview dialogs' own steps put the layer back before
            // they record, and Cancel puts it back for good. A dialog opened
            // takes the place of the one that previews.
            [](const group::Dialogs&) { return true; },
            [](const group::LiveFilters& g) { return all_but<msg::OpenDialog>(g); },
            [](const group::ImageDialogs& g) {
                return all_but<msg::DialogConfirm, msg::DialogAlternative, msg::CreateNewImage,
                               msg::ApplySelectionModify, msg::ApplyImageSize, msg::ApplyCanvasSize,
                               msg::ApplyImageDialog>(g);
            },
            // Undo, redo and History jumps put the preview back and take it
            // again on the state they reach.
            [](const group::History&) { return true; },
            // Choosing another layer or its mask ends the preview itself,
            // and drops the chosen filter with it.
            [](const group::Layers& g) { return std::holds_alternative<msg::LayerTargetSelect>(g); },
            // A press of a tool that edits the layer ends the preview itself;
            // the other tools look, pan, zoom and pick.
            [](const group::Painting&) { return true; },
            [](const group::Ticks&) { return true; },
            [](const group::ToolSettings& g) { return all_but<msg::DryPaintLayer>(g); },
            [](const group::ToolChoice&) { return true; },
            [](const group::Colours&) { return true; },
            [](const group::CanvasView&) { return true; },
            [](const group::Viewer&) { return true; },
            [](const group::Brushes&) { return true; },
            [](const group::CustomBrushes&) { return true; },
            [](const group::Clone&) { return true; },
            [](const group::Preferences&) { return true; },
            [](const group::DockProfiles&) { return true; },
            [](const group::EscapeTouch&) { return true; },
            [](const group::Window&) { return true; },
            [](const group::Dock&) { return true; },
            [](const group::ScriptText&) { return true; },
            [](const group::Tasks&) { return true; },
            [](const group::Menus& g) { return all_but<msg::MenuCommand, msg::RunMenuItem, msg::PaletteActivate>(g); },
            // Everything else may change a document.
            [](const auto&) { return false; },
        },
        message.groups());
}

}  // namespace mesk::ordra_gui
