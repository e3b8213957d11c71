// The layer preview stash: one layer's own pixels, kept while a live preview
// shows filtered pixels in their place.
#include "app/app.hpp"
#include "document/document_tab.hpp"

#include <nlohmann/json.hpp>

#include <mesk/support/log.hpp>

#include <algorithm>
#include <tuple>
#include <utility>

namespace mesk::ordra_gui {

namespace {

// The index of the layer with this id in the tab's document.
std::optional<std::size_t> layer_index(const DocumentTab& tab, std::uint64_t id) {
    const auto& layers = tab.engine.document.layers;
    const auto it = std::find_if(layers.begin(), layers.end(), [&](const auto& l) { return l.id == id; });
    if (it == layers.end()) return std::nullopt;
    return std::size_t(it - layers.begin());
}

// Where the tab's history stands, in the terms a stash keeps.
std::pair<std::uint64_t, std::int64_t> history_position(const DocumentTab& tab) {
    const auto& history = tab.engine.document.history;
    return {history.pushes(), std::int64_t(history.size()) - 1 - history.cursor()};
}

bool taken_at_present(const DocumentTab& tab, const LayerPreviewStash& stash) {
    return history_position(tab) == std::pair{stash.history_pushes, stash.below_newest};
}

void take(const DocumentTab& tab, std::size_t index, LayerPreviewStash& stash) {
    stash.pixels = tab.engine.document.layers[index].pixels;
    std::tie(stash.history_pushes, stash.below_newest) = history_position(tab);
}

// The stash goes back into its layer only at the history position it was
// taken at: an edit recorded since (a crop, a script, a paint step) holds
// newer pixels, which the stash would undo without an entry. A stash of
// another size than its layer is dropped too: it would give the layer a
// buffer that does not match it.
bool write_back(DocumentTab& tab, const LayerPreviewStash& stash) {
    const auto i = layer_index(tab, stash.layer_id);
    if (!i) return false;
    auto& layer = tab.engine.document.layers[*i];
    if (!taken_at_present(tab, stash)) {
        log::warn(kAppLogTarget, "a preview's kept pixels are older than the layer; the layer keeps its own");
        return false;
    }
    if (stash.pixels.size() != std::size_t(layer.width) * layer.height * 4) return false;
    layer.pixels = stash.pixels;
    tab.engine.invalidate_layer(*i);
    return true;
}

}  // namespace

bool App::stash_layer_preview() {
    restore_layer_preview();
    if (documents.empty()) return false;
    // A stroke still finishing is recorded first: its pixels are in the
    // layer already, and its entry must not come after the stash's position.
    active_tab().engine.record_finished_strokes();
    const DocumentTab& tab = active_tab();
    const auto& doc = tab.engine.document;
    if (doc.active_layer >= doc.layers.size()) return false;
    LayerPreviewStash stash{{}, active_document, doc.layers[doc.active_layer].id};
    take(tab, doc.active_layer, stash);
    layer_preview_stash = std::move(stash);
    return true;
}

void App::revert_layer_preview() {
    if (!layer_preview_stash || layer_preview_stash->document >= documents.size()) return;
    DocumentTab& tab = documents[layer_preview_stash->document];
    LayerPreviewStash& stash = *layer_preview_stash;
    const auto i = layer_index(tab, stash.layer_id);
    // An edit was recorded while the preview showed: the layer as it is now
    // is the document's, and the next preview starts from it.
    if (i && !taken_at_present(tab, stash)) take(tab, *i, stash);
    else write_back(tab, stash);
}

bool App::restore_layer_preview() {
    if (!layer_preview_stash) return false;
    const LayerPreviewStash stash = std::move(*layer_preview_stash);
    layer_preview_stash.reset();
    if (stash.document >= documents.size()) return false;
    write_back(documents[stash.document], stash);
    return true;
}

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
    restore_layer_preview();
    filter_preview_on = false;
    curves_preview_on = false;
    tone_preview_on = false;
    filter_preview_pending = false;
    invalidate_composite();
    invalidate_panels();
}

}  // namespace mesk::ordra_gui
