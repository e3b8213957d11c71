/*
 * Flattens the menu model into a list of runnable entries and ranks that list against a typed
 * query. Both sides are lower-cased before match_score compares them, since it compares bytes as
 * they are. A lower score is better: 0 to 2 for a match of the whole query, 3 for one found only
 * word by word. The sort is stable, so entries of equal score stay in menu order.
 */
#include "menus/palette_search.hpp"

#include "menus/menu_model.hpp"

#include <mesk/support/text.hpp>

#include <algorithm>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace mesk::ordra_gui::menus {

namespace {

// The code point of the UTF-8 character that ends at byte `end` (> 0).
char32_t character_before(std::string_view text, std::size_t end) {
    // Backs up over UTF-8 continuation bytes (10xxxxxx) to reach the lead byte, so a multi-byte
    // letter is judged whole and not by its last byte.
    std::size_t start = end - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    const text::Utf8Sequence sequence = text::decode_utf8(text, start);
    // Broken bytes, or a character that does not end exactly at `end`, give the replacement
    // character instead of a wrong letter.
    if (sequence.length == 0 || start + sequence.length != end) return U'\uFFFD';
    return sequence.code_point;
}

// The words of a lower-cased query: its runs of letters and numbers, so
// "hue/sat" and "saturation, hue" name the same two words.
std::vector<std::string_view> query_words(std::string_view query) {
    // The words are views into `query`, so the string behind it must outlive them.
    std::vector<std::string_view> words;
    std::size_t start = std::string_view::npos;
    for (std::size_t at = 0; at < query.size();) {
        const text::Utf8Sequence sequence = text::decode_utf8(query, at);
        // A byte that cannot be decoded has length 0; counting it as 1 keeps the loop moving, and
        // it ends a word as punctuation does.
        const std::size_t length = std::max<std::size_t>(sequence.length, 1);
        const bool in_word = sequence.length > 0 && text::is_alphanumeric(sequence.code_point);
        if (in_word && start == std::string_view::npos) start = at;
        if (!in_word && start != std::string_view::npos) {
            words.push_back(query.substr(start, at - start));
            start = std::string_view::npos;
        }
        at += length;
    }
    // A word that runs to the end of the query has no character after it to close it, so it is
    // added here.
    if (start != std::string_view::npos) words.push_back(query.substr(start));
    return words;
}

// Below every match of the whole query: each of its words starts a word of
// the entry's texts, in any order ("saturation hue" finds Hue / Saturation).
constexpr std::uint8_t kWordsScore = 3;

bool every_word_starts_a_word(std::span<const std::string_view> words, std::string_view text) {
    return std::ranges::all_of(words, [&](std::string_view word) {
        const auto score = match_score(text, word);
        return score && *score <= 1;
    });
}

}  // namespace

std::vector<PaletteEntry> build_menu_cache(std::span<const RecentFileEntry> recent_files, const MenuFacts& facts,
                                           MenuLanguage language) {
    std::vector<PaletteEntry> entries;
    const auto add = [&](const std::string& menu, MenuItem& item) {
        // Moves the texts and the command out of the item, so a caller must read what it still
        // needs from the item first.
        if (item.enabled && item.command)
            entries.push_back(
                PaletteEntry{menu, std::move(item.label), std::move(item.shortcut), std::move(*item.command)});
    };
    for (Menu& menu : build_menu_model(recent_files, facts, language))
        for (MenuItem& item : menu.items) {
            // Worked out before add() below, which leaves the item's command moved from.
            const bool opens_submenu =
                item.has_submenu && item.enabled && item.command && item.command->kind() == MenuAction::ImageSubmenu;
            const std::uint8_t submenu = opens_submenu ? item.command->byte() : 0;
            add(menu.title, item);
            // The leaves of the Image submenus are commands like any other:
            // "Hue" finds Hue / Saturation without opening Adjustments first.
            if (opens_submenu)
                for (MenuItem& leaf : build_image_submenu(submenu, facts.editable_raster_layer)) add(menu.title, leaf);
        }
    return entries;
}

std::string_view other_name(const MenuAction& command) {
    switch (command.kind()) {
        case MenuAction::StepBackward: return "Undo";
        case MenuAction::StepForward: return "Redo";
        default: return {};
    }
}

std::optional<std::uint8_t> match_score(std::string_view text, std::string_view query) {
    // An empty query would also return here, so the search below, which advances by the query's
    // length, always makes progress.
    if (text.starts_with(query)) return 0;
    bool found = false;
    // An occurrence inside a word does not end the search, as a later one may start a word: "set"
    // in "reset set" is passed over at 2 and scores 1 at 6.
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
    const std::vector<std::string_view> words = query_words(q);
    // A single word equal to the query could add nothing to the whole-query tests. A query without
    // words, such as "//", must stay out too, because all_of over an empty list is true and would
    // let every entry through.
    const bool several_words = words.size() > 1 || (words.size() == 1 && words.front() != q);
    std::vector<std::pair<std::uint8_t, const PaletteEntry*>> scored;
    for (const PaletteEntry& entry : entries) {
        const auto by_label = match_score(text::to_lower(entry.label), q);
        const auto by_menu = match_score(text::to_lower(entry.menu), q);
        // "new layer" finds Layer › New as the item it names.
        const auto by_both = match_score(text::to_lower(entry.label + " " + entry.menu), q);
        const std::string_view other = other_name(entry.command);
        const auto by_other = other.empty() ? std::nullopt : match_score(text::to_lower(other), q);
        if (!by_label && !by_menu && !by_both && !by_other) {
            if (several_words && every_word_starts_a_word(
                                     words, text::to_lower(entry.label + " " + entry.menu + " " + std::string(other))))
                scored.emplace_back(kWordsScore, &entry);
            continue;
        }
        // At least one score is present here, so the 3 that stands in for a missing one never
        // wins, and these entries stay ahead of kWordsScore.
        scored.emplace_back(
            std::min({by_label.value_or(3), by_menu.value_or(3), by_both.value_or(3), by_other.value_or(3)}), &entry);
    }
    std::ranges::stable_sort(scored, {}, &std::pair<std::uint8_t, const PaletteEntry*>::first);
    std::vector<PaletteEntry> out;
    out.reserve(scored.size());
    // The sort moved only pointers into `entries`; the entries themselves are copied here, once
    // their order is settled.
    for (const auto& [score, entry] : scored) out.push_back(*entry);
    return out;
}

}  // namespace mesk::ordra_gui::menus
