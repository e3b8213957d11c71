// The whole menu model as text, one line per item, compared with the checked-in
// file data/menu_model.txt so that any change of a menu shows in review.
//
// After an intended change of the menus, regenerate the file and review its diff:
//   MESK_UPDATE_GOLDEN=1 build/mesk-ordra-app/mesk-ordra-gui/mesk-ordra-gui-tests --gtest_filter='MenuModelDump.*'
#include "menus/menu_test_support.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace mesk::ordra_gui;

namespace {

// Goes up from the test data directory and down into menus/data beside it: with ".../tests/data"
// the result is ".../tests/menus/data/menu_model.txt". The macro's value must not end in a slash,
// as parent_path() would then strip only the slash.
std::filesystem::path golden_path() {
    return std::filesystem::path(MESK_TEST_DATA_DIR).parent_path() / "menus" / "data" / "menu_model.txt";
}

// Pads to `width` characters (UTF-8 code points, so "°" counts once).
std::string padded(std::string text, std::size_t width) {
    // Counts the bytes that do not have the form 10xxxxxx, the continuation bytes of UTF-8. "°"
    // takes two bytes and only its first one counts. A text longer than `width` is kept whole and
    // shifts the columns after it.
    std::size_t chars = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++chars;
    if (chars < width) text.append(width - chars, ' ');
    return text;
}

void dump_items(std::ostringstream& out, const std::vector<MenuItem>& items) {
    for (const MenuItem& item : items) {
        const char* kind = item.kind == MenuItemKind::Action    ? "action"
                           : item.kind == MenuItemKind::Heading ? "heading"
                                                                : "separator";
        // Empty fields are written as "-" so that every line has the same columns. The widths 10 +
        // 34 + 14 + 42 put the enabled state at character 101 as long as each field fits.
        std::string line = padded(kind, 10) + padded(item.label.empty() ? "-" : item.label, 34) +
                           padded(item.shortcut.empty() ? "-" : item.shortcut, 14) +
                           padded(item.command ? std::to_string(item.command->number()) + " " + menu_action_text(*item.command) : "-", 42) +
                           (item.enabled ? "enabled" : "disabled");
        if (item.has_submenu) line += " submenu";
        out << line << '\n';
    }
}

// Writes the whole model once for each state. The text must depend on nothing but the model,
// because the test compares it byte for byte with the file.
std::string dump_model() {
    struct State {
        const char* name;
        MenuLanguage language;
        std::size_t recent;
        menus::MenuFacts facts;
    };
    const State states[]{
        {"English, no recent files, welcome placeholder", MenuLanguage::English, 0, test::facts(false, false)},
        {"English, 2 recent files, editable raster layer", MenuLanguage::English, 2, test::facts(true, true)},
        {"Turkish, 1 recent file, document without an editable raster layer", MenuLanguage::Turkish, 1,
         test::facts(true, false)},
        {"English, editable raster layer with a selection, a saved one and steps to undo and redo",
         MenuLanguage::English, 0, test::all_facts(true, true)},
    };
    std::ostringstream out;
    out << "# The menu model, one line per item: kind, label, shortcut, action (number and\n"
        "# name with its payload), enabled.\n";
    for (const State& s : states) {
        out << "\n=== " << s.name << " ===\n";
        const std::vector<Menu> model = test::build_model(test::recent_files(s.recent), s.facts, s.language);
        for (std::size_t i = 0; i < model.size(); ++i) {
            out << "\n--- menu " << i << ": " << model[i].title << '\n';
            dump_items(out, model[i].items);
        }
        // build_submenu takes only the raster flag, so these sections do not vary with the other
        // facts or the language. The number is converted to int for printing, since a std::uint8_t
        // would come out as a character.
        for (const std::uint8_t submenu : {menus::kModeSubmenu, menus::kAdjustmentsSubmenu}) {
            out << "\n--- Image submenu " << int(submenu) << '\n';
            dump_items(out, test::build_submenu(submenu, s.facts.editable_raster_layer));
        }
    }
    return out.str();
}

}  // namespace

TEST(MenuModelDump, MatchesTheCheckedInFile) {
    const std::string actual = dump_model();
    const std::filesystem::path path = golden_path();
    // Only a variable that is set and not empty rewrites the file. The run then ends as skipped,
    // so an update is not mistaken for a comparison that passed.
    if (const char* update = std::getenv("MESK_UPDATE_GOLDEN"); update && *update) {
        std::ofstream(path, std::ios::binary) << actual;
        GTEST_SKIP() << "wrote " << path;
    }
    // Binary here as in the writing above, so that no platform translates the line ends and the
    // comparison sees the exact bytes.
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "missing " << path;
    const std::string expected{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (actual == expected) return;

    std::istringstream a(actual), e(expected);
    std::string al, el;
    // Both texts are read in step to name the first line that differs, which says more than
    // printing two whole models.
    for (int line = 1;; ++line) {
        const bool more_a = static_cast<bool>(std::getline(a, al));
        const bool more_e = static_cast<bool>(std::getline(e, el));
        if (!more_a && !more_e) break;
        // Comparing the flags catches a text that ends early even when the strings agree: an extra
        // empty line at the end of one side reads as "" against "".
        if (al != el || more_a != more_e) {
            ADD_FAILURE() << path << " differs first at line " << line << "\n  expected: " << (more_e ? el : "<end>")
                          << "\n  actual:   " << (more_a ? al : "<end>")
                          << "\nIf the change is intended, regenerate the file (see the top of this test).";
            return;
        }
    }
    // Reached when every line matches although the texts differ, as with "a\n" against "a".
    ADD_FAILURE() << path << " differs only in its line ends";
}
