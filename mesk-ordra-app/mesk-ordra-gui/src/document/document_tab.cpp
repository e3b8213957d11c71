#include "document/document_tab.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>

namespace mesk::ordra_gui {

std::uint64_t DocumentTab::next_identity() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

DocumentTab DocumentTab::from_document(engine_api::Engine engine, std::string name,
                                       std::optional<std::filesystem::path> path, bool unsaved) {
    engine.pre_tile_all_layers();
    DocumentTab tab(std::move(engine));
    tab.composite = tab.engine.get_composite_pixels();
    tab.composite_pixels = std::make_shared<ordra_canvas_core::SharedCompositePixels>(tab.composite);
    tab.name = std::move(name);
    tab.path = std::move(path);
    tab.unsaved = unsaved;
    tab.layer_rows = tab.engine.document.layer_infos();
    tab.rebuild_history_names();
    return tab;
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
    selection_mask.reset();
    selection_overlay.reset();
    selection_bounds.reset();
    if (mask && mask->size() == static_cast<std::size_t>(doc.width) * doc.height) {
        selection::OverlayMask encoded = selection::encode_overlay_mask(*mask, doc.width, doc.height);
        if (encoded.bounds) {
            selection_mask = std::make_shared<const std::vector<std::uint8_t>>(std::move(*mask));
            selection_overlay = std::make_shared<const std::vector<std::uint8_t>>(std::move(encoded.overlay));
            selection_bounds = encoded.bounds;
        }
    }
    selection_sync_pending = false;
    selection_dirty = true;
}

void DocumentTab::clear_overlay_caches() {
    dirty_region.reset();
    full_upload = true;
}

namespace selection {

std::vector<std::uint8_t> combine_masks(const std::vector<std::uint8_t>& existing,
                                        const std::vector<std::uint8_t>& added, std::uint8_t mode) {
    if (existing.size() != added.size() || mode < 1 || mode > 3) return added;
    std::vector<std::uint8_t> out(added.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::uint8_t a = existing[i], b = added[i];
        out[i] = mode == 1 ? std::max(a, b) : mode == 2 ? std::uint8_t(a > b ? a - b : 0) : std::min(a, b);
    }
    return out;
}

OverlayMask encode_overlay_mask(const std::vector<std::uint8_t>& mask, std::uint32_t w, std::uint32_t h) {
    OverlayMask out;
    if (w == 0 || h == 0 || mask.size() != static_cast<std::size_t>(w) * h) return out;
    out.overlay.assign(mask.size(), 0);
    auto selected = [&](std::uint32_t x, std::uint32_t y) { return mask[static_cast<std::size_t>(y) * w + x] >= 128; };
    std::uint32_t min_x = w, min_y = h, max_x = 0, max_y = 0;
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            if (!selected(x, y)) continue;
            min_x = std::min(min_x, x);
            min_y = std::min(min_y, y);
            max_x = std::max(max_x, x);
            max_y = std::max(max_y, y);
            bool border = false;
            for (int dy = -1; dy <= 1 && !border; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    if (dx == 0 && dy == 0) continue;
                    const std::int64_t nx = std::int64_t(x) + dx, ny = std::int64_t(y) + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;  // outside neighbours do not count
                    if (!selected(static_cast<std::uint32_t>(nx), static_cast<std::uint32_t>(ny))) {
                        border = true;
                        break;
                    }
                }
            out.overlay[static_cast<std::size_t>(y) * w + x] = border ? 255 : 128;
        }
    if (min_x <= max_x && min_y <= max_y) out.bounds = DirtyRect{min_x, min_y, max_x + 1, max_y + 1};
    return out;
}

}  // namespace selection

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
