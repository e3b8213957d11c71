#include "tasks/whole_document.hpp"

#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "tasks/document_work.hpp"
#include "tasks/filter.hpp"

#include <mesk/document/document.hpp>
#include <mesk/support/numeric.hpp>
#include <mesk/ui/task.hpp>

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <utility>

namespace mesk::ordra_gui::tasks {

namespace {

// What the change made of the document, and what it said.
struct Changed {
    document::LayerList layers;
    std::optional<document::Bytes> selection;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float resolution_ppi = 72.0f;
    std::string label;
    std::expected<bool, std::string> result = false;
};

// The document as the work found it, read in place: the layers' storage and
// the selection's stay where they are while the document takes no edits, even
// when its tab moves.
struct Source {
    std::span<const document::Layer> layers;
    std::optional<std::span<const std::uint8_t>> selection;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float resolution_ppi = 72.0f;
    std::size_t active_layer = 0;
    document::ColorMode color_mode = document::ColorMode::Rgb;
};

void copy_into(const Source& source, document::Document& copy) {
    copy.layers.assign(source.layers.begin(), source.layers.end());
    if (source.selection) copy.selection_mask.emplace(source.selection->begin(), source.selection->end());
    copy.width = source.width;
    copy.height = source.height;
    copy.resolution_ppi = source.resolution_ppi;
    copy.active_layer = source.active_layer;
    copy.color_mode = source.color_mode;
}

// The change made on a working copy of the document; only what the
// document takes from it is kept (the copy's own step is dropped here).
void change_copy(const Source& source, const DocumentChange& change, Changed& changed) {
    document::Document copy;
    copy_into(source, copy);
    changed.result = change(copy);
    if (!changed.result || !*changed.result) return;
    const auto names = copy.history.names();
    if (!names.empty()) changed.label = names.back();
    copy.clear_history();
    changed.layers = std::move(copy.layers);
    if (copy.selection_mask) changed.selection.emplace(*copy.selection_mask);
    changed.width = copy.width;
    changed.height = copy.height;
    changed.resolution_ppi = copy.resolution_ppi;
}

// The changed layers, canvas and selection become the document's, as one step
// named as the change's own.
void put_in(DocumentTab& tab, Changed& changed) {
    auto& engine = tab.engine;
    engine.cancel_clone_stroke();
    engine.record_finished_strokes();
    engine.document.replace_document_state(std::move(changed.layers), changed.width, changed.height,
                                           changed.resolution_ppi, std::move(changed.selection),
                                           std::move(changed.label));
    engine.rebuild_caches();
}

}  // namespace

bool whole_document_runs_as_task(const DocumentTab& tab, std::uint32_t width, std::uint32_t height) {
    // A canvas the document cannot take at all is refused at once, as ever.
    if (width == 0 || height == 0 || !checked_buffer_size(width, height, 4, document::kMaxCanvasBytes)) return false;
    const auto& doc = tab.engine.document;
    const std::uint64_t canvas = std::max(std::uint64_t{doc.width} * doc.height, std::uint64_t{width} * height);
    if (canvas >= kFilterTaskPixels) return true;
    return canvas * std::max<std::uint64_t>(doc.layers.size(), 1) >= kFilterTaskPixels;
}

ui::Task change_whole_document(App& app, std::string label, DocumentChange change, ChangeEnded ended) {
    const auto& doc = app.active_tab().engine.document;
    Source source{doc.layers,         std::nullopt,     doc.width,     doc.height,
                  doc.resolution_ppi, doc.active_layer, doc.color_mode};
    if (doc.selection_mask) source.selection = std::span<const std::uint8_t>(*doc.selection_mask);
    return run_on_active_document(
        app, std::move(label), [source, change = std::move(change), ended = std::move(ended)]() -> PutIn {
            auto changed = std::make_shared<Changed>();
            try {
                change_copy(source, change, *changed);
            } catch (const std::bad_alloc&) {
                *changed = Changed{};
                changed->result = std::unexpected(std::string("There is not enough memory for the change"));
            }
            return [changed, ended](App& a, DocumentTab& target) -> ui::Task {
                if (changed->result && *changed->result) put_in(target, *changed);
                return ended(a, target, changed->result);
            };
        });
}

}  // namespace mesk::ordra_gui::tasks
