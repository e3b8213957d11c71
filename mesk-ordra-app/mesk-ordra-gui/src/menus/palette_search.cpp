#include "menus/palette_search.hpp"

#include "menus/menu_model.hpp"

#include <mesk/support/text.hpp>

#include <algorithm>
#include <utility>

namespace mesk::ordra_gui::menus {

namespace {

// The code point of the UTF-8 character that ends at byte `end` (> 0).
char32_t character_before(std::string_view text, std::size_t end) {
    std::size_t start = end - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    const text::Utf8Sequence sequence = text::decode_utf8(text, start);
    if (sequence.length == 0 || start + sequence.length != end) return U'\uFFFD';
    return sequence.code_point;
}

}  // namespace

std::vector<PaletteEntry> build_menu_cache(std::span<const RecentFileEntry> recent_files, bool document_shown,
                                           bool editable_raster_layer, MenuLanguage language) {
    std::vector<PaletteEntry> entries;
    for (Menu& menu : build_menu_model(recent_files, document_shown, editable_raster_layer, language))
        for (MenuItem& item : menu.items)
            if (item.enabled && item.command)
                entries.push_back(
                    PaletteEntry{menu.title, std::move(item.label), std::move(item.shortcut), std::move(*item.command)});
    return entries;
}

std::optional<std::uint8_t> match_score(std::string_view text, std::string_view query) {
    if (text.starts_with(query)) return 0;
    bool found = false;
    for (std::size_t at = text.find(query); at != std::string_view::npos; at = text.find(query, at + query.size())) {
        found = true;
        if (at > 0 && !text::is_alphanumeric(character_before(text, at))) return 1;
    }
    if (found) return 2;
    return std::nullopt;
}

std::vector<PaletteEntry> search_actions(std::string_view query, std::span<const PaletteEntry> entries) {
    const std::string q = text::to_lower(text::trim(query));
    if (q.empty()) return {entries.begin(), entries.end()};
    std::vector<std::pair<std::uint8_t, const PaletteEntry*>> scored;
    for (const PaletteEntry& entry : entries) {
        const auto by_label = match_score(text::to_lower(entry.label), q);
        const auto by_menu = match_score(text::to_lower(entry.menu), q);
        // "new layer" finds Layer › New as the item it names.
        const auto by_both = match_score(text::to_lower(entry.label + " " + entry.menu), q);
        if (!by_label && !by_menu && !by_both) continue;
        scored.emplace_back(std::min({by_label.value_or(3), by_menu.value_or(3), by_both.value_or(3)}), &entry);
    }
    std::ranges::stable_sort(scored, {}, &std::pair<std::uint8_t, const PaletteEntry*>::first);
    std::vector<PaletteEntry> out;
    out.reserve(scored.size());
    for (const auto& [score, entry] : scored) out.push_back(*entry);
    return out;
}

}  // namespace mesk::ordra_gui::menus
