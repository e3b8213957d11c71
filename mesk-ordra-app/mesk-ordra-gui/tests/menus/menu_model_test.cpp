// The menu model as data: the menus' sizes, which leaves the two flags
// enable, the recent-file section, the titles per language, and the
// separator tidying every menu passes through.
#include "menus/menu_test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

using namespace mesk::ordra_gui;
namespace test = mesk::ordra_gui::test;
using mesk::ordra_gui::test::build_model;
using mesk::ordra_gui::test::build_submenu;
using mesk::ordra_gui::test::menu;
using mesk::ordra_gui::test::recent_files;

namespace {

// Languages that the tests run over all inputs go through, so sizes and invariants are checked in
// both.
constexpr std::array kLanguages{MenuLanguage::English, MenuLanguage::Turkish};

}  // namespace

// Runs each combination of recent files, document, raster layer and language. Only the File menu's
// size may change, and only with the recent files; the flags disable items but never remove them.
TEST(MenuModel, ItemCountsPerState) {
    struct Case {
        std::size_t recent;
        std::size_t file_items;
    };
    // The File menu has 10 fixed items. Recent files add a separator, a heading, the entries,
    // another separator and "Clear Recent": one file gives 10 + 4 + 1 = 15, and twenty give 10 + 4
    // + 10 = 24, because ten are shown at most.
    for (const Case c : {Case{0, 10}, Case{1, 15}, Case{20, 24}})
        for (const bool doc : {false, true})
            for (const bool raster : {false, true})
                for (const MenuLanguage language : kLanguages) {
                    SCOPED_TRACE(testing::Message() << "recent " << c.recent << " doc " << doc << " raster " << raster);
                    const std::vector<Menu> model = build_model(recent_files(c.recent), doc, raster, language);
                    ASSERT_EQ(model.size(), 10u);
                    // In menu order, from File to More. A menu that gains or loses an item changes
                    // its number here.
                    const std::array<std::size_t, 10> expected{c.file_items, 15, 19, 20, 16, 21, 71, 7, 32, 1};
                    for (std::size_t i = 0; i < model.size(); ++i)
                        EXPECT_EQ(model[i].items.size(), expected[i]) << model[i].title;
                }
}

TEST(MenuModel, FileMenuShowsTheNewestTenRecentFiles) {
    const std::vector<Menu> none = build_model({}, true, true);
    const std::vector<MenuItem>& fixed = menu(none, MenuId::File).items;
    // Without recent files the menu ends at its last fixed item, with neither a heading nor "Clear
    // Recent".
    EXPECT_EQ(fixed.back().label, "Export...");

    const std::vector<Menu> model = build_model(recent_files(20), true, true);
    const std::vector<MenuItem>& items = menu(model, MenuId::File).items;
    ASSERT_EQ(items.size(), 24u);
    // The recent section is added after the fixed items and leaves them as they are.
    EXPECT_TRUE(std::equal(fixed.begin(), fixed.end(), items.begin()));
    EXPECT_EQ(items[10].kind, MenuItemKind::Separator);
    EXPECT_EQ(items[11].kind, MenuItemKind::Heading);
    EXPECT_EQ(items[11].label, "Open Recent");
    // Entries 12 to 21 are the first ten files in the order given. photo-10 to photo-19 are left
    // out.
    for (std::size_t i = 0; i < 10; ++i) {
        const MenuItem& entry = items[12 + i];
        const std::string name = "photo-" + std::to_string(i) + ".png";
        EXPECT_EQ(entry, MenuItem::action(name, "", MenuAction::open_recent("/pictures/" + name)));
    }
    EXPECT_EQ(items[22].kind, MenuItemKind::Separator);
    EXPECT_EQ(items[23], MenuItem::action("Clear Recent", "", MenuAction::ClearRecent));
}

TEST(MenuModel, RecentFileNamesAreShownAsStored) {
    // Two files of the same name stay two leaves, each with its own path; a
    // name is neither shortened nor escaped.
    const std::string long_name(300, 'x');
    // Only the stored name is shown, so the first two entries look the same and are told apart by
    // the path in their command.
    const std::vector<RecentFileEntry> recent{
        {"/a/same.png", "same.png"}, {"/b/same.png", "same.png"}, {"/c/" + long_name, long_name}};
    const std::vector<Menu> model = build_model(recent, false, false);
    const std::vector<MenuItem>& items = menu(model, MenuId::File).items;
    // 10 fixed items, 4 around the entries and 3 files.
    ASSERT_EQ(items.size(), 17u);
    EXPECT_EQ(items[12], MenuItem::action("same.png", "", MenuAction::open_recent("/a/same.png")));
    EXPECT_EQ(items[13], MenuItem::action("same.png", "", MenuAction::open_recent("/b/same.png")));
    EXPECT_EQ(items[14].label, long_name);
}

// Checks the enabled state of every item for all four flag combinations. Image and Layer are
// compared with a pattern of one character per item. In the other eight menus a leaf is off only
// if no document is shown and its command needs one, and headings and separators are never
// enabled.
TEST(MenuModel, EnabledStatesFollowTheTwoFlags) {
    // Per position: 'a' always enabled, 'd' with a document shown, 'r' with an
    // editable raster layer of a shown document, '-' a separator.
    const std::string image = "drrrr-r-dddddddd-rdr";
    const std::string layer = "ddd-d-ddddddd-dd";
    // The patterns are read by position, so an item inserted in a menu needs its character at the
    // same place. An ASSERT in this lambda leaves only the lambda, and the caller goes on with the
    // next menu.
    const auto expect_states = [](const std::vector<MenuItem>& items, const std::string& states, bool doc,
                                  bool raster) {
        ASSERT_EQ(items.size(), states.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            SCOPED_TRACE(items[i].label);
            const char s = states[i];
            EXPECT_EQ(items[i].kind == MenuItemKind::Separator, s == '-');
            // A raster layer counts only on a shown document.
            EXPECT_EQ(items[i].enabled, s == 'a' || (s == 'd' && doc) || (s == 'r' && raster && doc));
        }
    };
    for (const bool doc : {false, true})
        for (const bool raster : {false, true}) {
            SCOPED_TRACE(testing::Message() << "doc " << doc << " raster " << raster);
            // all_facts also sets the facts on selection, undo and the like, so that no leaf is
            // off for a reason other than the two flags tested here.
            const std::vector<Menu> model = build_model(recent_files(2), test::all_facts(doc, raster));
            expect_states(menu(model, MenuId::Image).items, image, doc, raster);
            expect_states(menu(model, MenuId::Layer).items, layer, doc, raster);
            // Every other menu's leaves are enabled whatever the flags.
            for (const MenuId id : {MenuId::File, MenuId::Edit, MenuId::Tools, MenuId::Select, MenuId::Filter,
                                    MenuId::View, MenuId::Window, MenuId::More})
                for (const MenuItem& item : menu(model, id).items)
                    EXPECT_EQ(item.enabled,
                              item.kind == MenuItemKind::Action && (doc || !item.command->needs_document()))
                        << item.label;
            // The submenus' leaves need the raster layer, even Mode's, whose
            // opener only needs a document.
            expect_states(build_submenu(menus::kModeSubmenu, raster), "rrrrr", true, raster);
            // build_submenu takes no document flag, so `doc` is passed as true and the raster flag
            // alone decides.
            expect_states(build_submenu(menus::kAdjustmentsSubmenu, raster), "rrrrr-rrr", true, raster);
        }
}

// Each fact of a shown document enables its own leaves and no others: the
// leaves are disabled without it and enabled with it alone.
TEST(MenuModel, EachDocumentFactEnablesItsOwnLeaves) {
    using Fact = bool menus::MenuFacts::*;
    struct Case {
        // A pointer to member lets the table name the flag, which the loop below then sets on a
        // fresh MenuFacts.
        Fact fact;
        std::vector<std::string> leaves;
    };
    const Case cases[] = {
        {&menus::MenuFacts::has_selection,
         {"Edit > Cut", "Select > Grow...", "Select > Shrink...", "Select > Feather...", "Select > Border...",
          "Select > Smooth...", "Select > Transform Selection", "Select > Convert Selection to Layer Mask",
          "Select > Save Selection"}},
        {&menus::MenuFacts::can_deselect, {"Select > Deselect"}},
        {&menus::MenuFacts::can_reselect, {"Select > Reselect"}},
        {&menus::MenuFacts::has_saved_selection, {"Select > Load Selection"}},
        {&menus::MenuFacts::can_undo, {"Edit > Step Backward"}},
        {&menus::MenuFacts::can_redo, {"Edit > Step Forward"}},
        {&menus::MenuFacts::has_layer_below, {"Layer > Merge Down"}},
    };
    // Lists the enabled leaves as "menu > label", so a leaf is known by its menu as well as by its
    // label.
    const auto enabled_leaves = [](const menus::MenuFacts& facts) {
        std::vector<std::string> out;
        for (const Menu& m : build_model({}, facts))
            for (const MenuItem& item : m.items)
                if (item.enabled) out.push_back(m.title + " > " + item.label);
        return out;
    };
    // What a shown document with an editable raster layer enables on its own. It is subtracted
    // from each case's list, so only the leaves gained through the one fact remain.
    const std::vector<std::string> base = enabled_leaves(test::facts(true, true));
    for (const Case& c : cases) {
        menus::MenuFacts with = test::facts(true, true);
        with.*c.fact = true;
        std::vector<std::string> gained;
        for (const std::string& leaf : enabled_leaves(with))
            if (std::ranges::find(base, leaf) == base.end()) gained.push_back(leaf);
        std::vector<std::string> expected = c.leaves;
        // Both lists are sorted, so the table need not follow the order of the menus.
        std::ranges::sort(expected);
        std::ranges::sort(gained);
        EXPECT_EQ(gained, expected);
    }
}

TEST(MenuModel, OnlyModeAndAdjustmentsOpenSubmenus) {
    const std::vector<Menu> model = build_model(recent_files(1), true, true);
    for (const Menu& m : model)
        for (std::size_t i = 0; i < m.items.size(); ++i) {
            // Compares addresses: menu() returns a reference into `model`, and `m` is a reference
            // as well, so they are equal only for the Image menu itself.
            const bool opener = &m == &menu(model, MenuId::Image) && i < 2;
            EXPECT_EQ(m.items[i].has_submenu, opener) << m.title << " " << m.items[i].label;
        }
    const std::vector<MenuItem>& image = menu(model, MenuId::Image).items;
    EXPECT_EQ(image[0].label, "Mode");
    EXPECT_EQ(image[0].command, MenuAction::image_submenu(menus::kModeSubmenu));
    EXPECT_EQ(image[1].label, "Adjustments");
    EXPECT_EQ(image[1].command, MenuAction::image_submenu(menus::kAdjustmentsSubmenu));
    // A number that belongs to neither submenu gives an empty list instead of failing.
    EXPECT_TRUE(build_submenu(2, true).empty());
    EXPECT_TRUE(build_submenu(3, true).empty());
}

// Only the menu titles are translated. The items are compared whole between the languages, so
// labels, commands and enabled states must all be equal.
TEST(MenuModel, TitlesFollowTheLanguageAndLabelsStayEnglish) {
    const std::vector<Menu> english = build_model(recent_files(3), true, false, MenuLanguage::English);
    const std::vector<Menu> turkish = build_model(recent_files(3), true, false, MenuLanguage::Turkish);
    const std::array<std::string, 10> english_titles{"File", "Edit",   "Tools", "Image",  "Layer",
                                                     "Select", "Filter", "View", "Window", "More"};
    const std::array<std::string, 10> turkish_titles{"Dosya",  "Düzen",  "Araçlar", "Görüntü", "Katman",
                                                     "Seç",    "Filtre", "Görünüm", "Pencere", "Daha Fazla"};
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(english[i].title, english_titles[i]);
        EXPECT_EQ(turkish[i].title, turkish_titles[i]);
        // menu_titles has to keep the order of the model's menus, because both are indexed by the
        // same position.
        EXPECT_EQ(menu_titles(MenuLanguage::Turkish)[i], turkish_titles[i]);
        EXPECT_EQ(english[i].items, turkish[i].items) << english_titles[i];
    }
    EXPECT_EQ(turkish[0].items[0].label, "New...");
    EXPECT_EQ(turkish[1].items[0].label, "Step Forward");
}

TEST(MenuModel, SameInputsGiveEqualModels) {
    for (const bool raster : {false, true}) {
        // Twelve files, more than the ten shown, so the cut in the list is part of the comparison.
        const auto recent = recent_files(12);
        EXPECT_EQ(build_model(recent, true, raster, MenuLanguage::Turkish),
                  build_model(recent, true, raster, MenuLanguage::Turkish));
    }
    // Shows that the comparison notices an enabled state and an added section. Without this the
    // equalities above could hold for models that differ.
    EXPECT_NE(build_model({}, true, true), build_model({}, true, false));
    EXPECT_NE(build_model({}, true, true), build_model(recent_files(1), true, true));
}

// The recent counts lie around the limits: none, one, and just below, at and above the ten shown.
// Both languages and all flag combinations are run for each.
TEST(MenuModel, InvariantsHoldOverEveryInput) {
    // build_model and build_submenu check the invariants of each item.
    for (const std::size_t recent : {0, 1, 9, 10, 11, 20})
        for (const bool doc : {false, true})
            for (const bool raster : {false, true})
                for (const MenuLanguage language : kLanguages) {
                    const std::vector<Menu> model = build_model(recent_files(recent), doc, raster, language);
                    // 14 is the 10 fixed items plus two separators, the heading and "Clear
                    // Recent". Eleven files give 14 + 10 = 24, the same as ten.
                    EXPECT_EQ(menu(model, MenuId::File).items.size(), recent == 0 ? std::size_t{10} : 14 + std::min(recent, std::size_t{10}));
                }
    // 2 is not a submenu, so its empty list goes through the checks as well. The results are
    // dropped because build_submenu does the checking itself.
    for (const std::uint8_t submenu : {0, 1, 2})
        for (const bool raster : {false, true}) build_submenu(submenu, raster);
}

TEST(MenuModel, WindowItemsCheckTheirDockedPanel) {
    const std::vector<Menu> model = build_model({}, true, true);
    const std::vector<MenuItem>& items = menu(model, MenuId::Window).items;
    // Positions count from 1 while `items` counts from 0. The first 13 items each toggle a panel,
    // and window_item_panel must name the same panel as the item's command, or the check mark
    // would show the state of another panel.
    for (std::size_t position = 1; position <= 13; ++position) {
        const MenuItem& item = items[position - 1];
        ASSERT_EQ(item.command->kind(), MenuAction::TogglePanel) << item.label;
        const auto panel = menus::window_item_panel(position);
        ASSERT_TRUE(panel.has_value());
        EXPECT_EQ(*panel, item.command->panel()) << item.label;
    }
    // Positions with no panel: 0 before the first item, 14 and 15 right after the panels, 32 the
    // last of the menu's items and 33 beyond it.
    for (const std::size_t position : {0, 14, 15, 32, 33})
        EXPECT_FALSE(menus::window_item_panel(position).has_value()) << position;

    // Script sits at position 9 and Layer Details at 10, against PanelId order.
    const std::array docked{PanelId::Canvas, PanelId::Layers, PanelId::Script, PanelId::ToolSettings};
    // Layers and ToolSettings are docked as well, but no position stands for them, so only Canvas
    // at 1 and Script at 9 are checked.
    for (std::size_t position = 0; position <= 33; ++position)
        EXPECT_EQ(menus::window_item_checked(position, docked), position == 1 || position == 9) << position;
    // With nothing docked even a position that has a panel stays unchecked.
    EXPECT_FALSE(menus::window_item_checked(1, {}));
}

TEST(TidySeparators, Cases) {
    // A separator has no command and is not enabled. The comparison covers these fields too, so
    // tidy_separators must pass the items on unchanged.
    const MenuItem sep{{}, {}, std::nullopt, false, false, MenuItemKind::Separator};
    const auto head = [](std::string label) {
        return MenuItem{std::move(label), {}, std::nullopt, false, false, MenuItemKind::Heading};
    };
    const auto leaf = [](std::string label) { return MenuItem::action(label, "", MenuAction::Save); };
    // A disabled leaf still counts as content, so the heading above it stays.
    MenuItem disabled = leaf("disabled");
    disabled.enabled = false;
    const MenuItem a = leaf("a"), b = leaf("b");

    struct Case {
        const char* name;
        std::vector<MenuItem> input;
        std::vector<MenuItem> expected;
    };
    // Removing one item can expose another. In {a, sep, H} the heading goes because nothing
    // follows it, and then the separator goes because it is last. In the last case the empty
    // section B leaves two separators in a row, which become one.
    const std::vector<Case> cases{
        {"empty", {}, {}},
        {"leading, doubled and trailing separators", {sep, a, sep, sep, b, sep}, {a, sep, b}},
        {"only separators", {sep, sep}, {}},
        {"two headings in a row keep the last", {head("A"), head("B"), a}, {head("B"), a}},
        {"three headings in a row keep the last", {head("A"), head("B"), head("C"), a}, {head("C"), a}},
        {"heading before a separator", {head("H"), sep, a}, {a}},
        {"last heading, then the trailing separator", {a, sep, head("H")}, {a}},
        {"heading between leaves stays", {a, head("H"), b}, {a, head("H"), b}},
        {"heading over a disabled leaf stays", {head("H"), disabled}, {head("H"), disabled}},
        {"only a heading", {head("H")}, {}},
        {"empty section between two", {head("A"), a, sep, head("B"), sep, head("C"), b},
         {head("A"), a, sep, head("C"), b}},
    };
    for (const Case& c : cases) EXPECT_EQ(menus::tidy_separators(c.input), c.expected) << c.name;
}

// The other tests use MenuItem::action to build the items they expect, so its defaults are pinned
// here: enabled, no submenu, kind Action.
TEST(MenuItemAction, MakesAnEnabledCommandLeaf) {
    const MenuItem item = MenuItem::action("Reset Pan", "", MenuAction::ResetPan);
    EXPECT_EQ(item.label, "Reset Pan");
    EXPECT_TRUE(item.shortcut.empty());
    // A bare kind given to MenuItem::action becomes a MenuAction without a payload.
    EXPECT_EQ(item.command, MenuAction(MenuAction::ResetPan));
    EXPECT_TRUE(item.enabled);
    EXPECT_FALSE(item.has_submenu);
    EXPECT_EQ(item.kind, MenuItemKind::Action);
}
