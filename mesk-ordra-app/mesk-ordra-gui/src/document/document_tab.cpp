#include "document/document_tab.hpp"

#include "selection/reused_buffers.hpp"

#include <mesk/engine_api/engine.hpp>
#include <mesk/text/default_font.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <utility>

namespace mesk::ordra_gui {

std::uint64_t DocumentTab::next_serial() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

DocumentTab DocumentTab::from_document(engine_api::Engine engine, std::string name,
                                       std::optional<std::filesystem::path> path, bool unsaved) {
    engine.pre_tile_all_layers();
    // Every document can set text in the built-in font; a failure leaves it
    // without that font.
    if (!engine.has_font(text::kDefaultFontName)) (void)engine.load_font(text::kDefaultFontName, text::default_font_bytes());
    DocumentTab tab(std::move(engine));
    // The engine's first composite becomes the window's one copy; it clears
    // and draws only the pages the layers cover, so an empty canvas costs
    // nothing.
    tab.engine.document.composite_dirty = true;
    tab.engine.document.dirty_bounds.reset();
    (void)tab.engine.render_composite_region();
    tab.composite_pixels = std::make_shared<ordra_canvas_core::SharedCompositePixels>();
    tab.composite_pixels->write([&](PixelBytes& pixels) { pixels = tab.engine.take_composite_buffer(); });
    tab.name = std::move(name);
    tab.path = std::move(path);
    tab.mark_saved();
    tab.unrecorded_change = unsaved;
    // Rows, thumbnails and history names: the first frame shows the layers
    // as they are, before any message refreshes the panels.
    tab.panel_cache_refresh();
    return tab;
}

std::vector<std::uint8_t> DocumentTab::composite() const {
    if (!composite_pixels) return {};
    return composite_pixels->read(
        [](std::span<const std::uint8_t> px) { return std::vector<std::uint8_t>(px.begin(), px.end()); });
}

bool DocumentTab::unsaved() const {
    return unrecorded_change || change_noted || engine.has_finished_strokes() || !engine.document.history.at_saved();
}

void DocumentTab::mark_saved() {
    engine.document.history.mark_saved();
    unrecorded_change = false;
    change_noted = false;
    history_pushes_seen = engine.document.history.pushes();
}

void DocumentTab::settle_change_note() {
    const std::uint64_t pushes = engine.document.history.pushes();
    // A running inline text edit is recorded when it is committed, or put
    // back when it is cancelled, and a text layer's drag by its release:
    // until then their changes stay noted.
    const bool running = text_edit || text_box_drag;
    if (change_noted && pushes == history_pushes_seen && !running) unrecorded_change = true;
    if (!running || pushes != history_pushes_seen) change_noted = false;
    history_pushes_seen = pushes;
}

bool DocumentTab::begin_slider_change(std::string_view key) {
    // Strokes still finishing are recorded first: the drag's entry must be
    // the newest one to be taken back.
    engine.record_finished_strokes();
    const auto& history = engine.document.history;
    const bool join = slider_step && slider_step->key == key && slider_step->pushes == history.pushes() &&
                      history.can_undo() && !history.can_redo() && !history.at_saved();
    if (join) {
        // The entry is made again with this move: the selection steps made
        // after it stay with it.
        selection_steps.replacing_newest(history);
        engine.undo();
    }
    return join;
}

void DocumentTab::end_slider_move(std::string_view key, bool joined, std::uint64_t pushes_before) {
    auto& history = engine.document.history;
    if (history.pushes() != pushes_before) {
        slider_step = SliderStep{std::string(key), history.pushes()};
        return;
    }
    // The drag is back where it began: the entry taken back goes, and the
    // next move starts a new one.
    if (joined) history.drop_redo();
    slider_step.reset();
}

void DocumentTab::rebuild_history_names() {
    const auto& history = engine.document.history;
    history_names.clear();
    for (std::size_t i = 0; i < history.size(); ++i) {
        std::string n = history.entry(i).name();
        if (!n.empty()) history_names.emplace_back(i, std::move(n));
    }
    history_cursor_seen = history.cursor();
}

void DocumentTab::set_selection(std::optional<std::vector<std::uint8_t>> mask) {
    const auto& doc = engine.document;
    // The canvas may still read the buffers shown until now: they are kept,
    // and serve again once it lets them go.
    selection::retire(std::exchange(selection_mask, nullptr));
    selection::retire(std::exchange(selection_overlay, nullptr));
    selection_bounds.reset();
    selection_outline.clear();
    if (mask && mask->size() == static_cast<std::size_t>(doc.width) * doc.height) {
        selection::OverlayMask encoded = selection::encode_overlay_mask(*mask, doc.width, doc.height);
        if (encoded.bounds) {
            // Writable vectors, shown read-only: their storage is taken
            // again once they are retired.
            selection_mask = std::make_shared<std::vector<std::uint8_t>>(std::move(*mask));
            selection_overlay = std::make_shared<std::vector<std::uint8_t>>(std::move(encoded.overlay));
            selection_bounds = encoded.bounds;
            selection_outline = std::move(encoded.outline);
        }
    }
    selection_sync_pending = false;
    selection_dirty = true;
}

void DocumentTab::clear_overlay_caches() {
    dirty_region.reset();
    full_upload = true;
}

std::string format_trimmed_number(float value) {
    std::string text = fmt::format("{:.2f}", value);
    if (text.find('.') == std::string::npos) return text;
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

std::string lowercase_ascii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace mesk::ordra_gui
