// The filter rows: every row complete and unique, so a forgotten or doubled
// entry fails here rather than in a menu, a form or a saved kind number; and
// each form's defaults are what the filter itself takes for a missing key.

#include "filter_test_util.hpp"

#include "mesk/filter/catalogue.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using namespace mesk::filter;
using namespace mesk::filter::testing;

namespace {

bool is_slider(const Param& p) { return p.control == ParamControl::Real || p.control == ParamControl::Whole; }

}  // namespace

TEST(FilterRows, IdsNamesAndMenuEntriesAreCompleteAndUnique) {
    std::set<std::string_view> ids;
    std::map<MenuSection, std::set<std::string_view>> labels;
    for (const FilterRow& row : catalogue()) {
        SCOPED_TRACE(std::string(row.id));
        EXPECT_FALSE(row.id.empty());
        EXPECT_TRUE(ids.insert(row.id).second) << "doubled id";
        EXPECT_EQ(find_filter_row(row.id), &row);
        const bool shown = row.menu.section != MenuSection::None || row.form.kind >= 0;
        EXPECT_EQ(!row.name.empty(), shown) << "a name exactly where the filter is shown";
        if (row.menu.section == MenuSection::None) continue;
        EXPECT_LT(static_cast<unsigned>(row.menu.section), kMenuSectionCount);
        const std::string_view label = row.menu.label.empty() ? row.name : row.menu.label;
        EXPECT_TRUE(labels[row.menu.section].insert(label).second) << "doubled menu label";
        // An entry that names its filter by an alias needs one, and a form
        // entry needs a form to open.
        if (row.menu.by_alias) EXPECT_FALSE(row.form.alias.empty());
        if (row.menu.use == MenuUse::Form || row.menu.use == MenuUse::Pixelate) EXPECT_GE(row.form.kind, 0);
        // A preset is applied at once by an entry of a preset group, each key
        // given once; any other entry fixes no parameters.
        std::set<std::string_view> preset_keys;
        for (const PresetValue& v : row.menu.preset_values) {
            EXPECT_FALSE(v.key.empty());
            EXPECT_TRUE(preset_keys.insert(v.key).second) << "doubled preset key " << v.key;
        }
        const bool preset_group =
            row.menu.use == MenuUse::Noise || row.menu.use == MenuUse::Color || row.menu.use == MenuUse::Stylize;
        if (row.menu.preset) {
            EXPECT_TRUE(preset_group);
        } else {
            EXPECT_TRUE(row.menu.preset_values.empty());
        }
    }
    EXPECT_EQ(find_filter_row("Box_Blur"), nullptr);
    EXPECT_EQ(find_filter_row(""), nullptr);
    // Every section and group is named and used.
    for (std::uint8_t s = 1; s < kMenuSectionCount; ++s) {
        EXPECT_FALSE(name_of(static_cast<MenuSection>(s)).empty()) << int(s);
        EXPECT_TRUE(labels.contains(static_cast<MenuSection>(s))) << name_of(static_cast<MenuSection>(s));
    }
    EXPECT_EQ(name_of(static_cast<MenuSection>(kMenuSectionCount)), "");
}

TEST(FilterRows, FormKindsPlacesAndAliasesAreCompleteAndUnique) {
    std::set<int> kinds;
    std::set<std::string_view> aliases;
    std::map<Category, std::set<int>> places;
    for (const FilterRow& row : catalogue()) {
        if (row.form.kind < 0) {
            EXPECT_TRUE(row.form.alias.empty() && row.form.heading.empty() && row.form.params.empty()) << row.id;
            continue;
        }
        SCOPED_TRACE(std::string(row.id));
        EXPECT_TRUE(kinds.insert(row.form.kind).second) << "doubled kind number";
        EXPECT_NE(row.form.group, Category::None);
        EXPECT_TRUE(places[row.form.group].insert(row.form.place).second) << "doubled place in its group";
        if (!row.form.alias.empty()) {
            EXPECT_TRUE(aliases.insert(row.form.alias).second);
            const FilterRow* other = find_filter_row(row.form.alias);
            EXPECT_TRUE(!other || other->form.kind < 0) << "an alias must not hide another form's id";
        }
    }
    // The kinds are kept in one byte as 0..n-1, n standing for none.
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(*kinds.begin(), 0);
    EXPECT_EQ(*kinds.rbegin(), static_cast<int>(kinds.size()) - 1);
    EXPECT_LT(kinds.size(), 255u);
    for (std::uint8_t c = 1; c < kCategoryCount; ++c) {
        const auto group = static_cast<Category>(c);
        EXPECT_FALSE(name_of(group).empty());
        ASSERT_TRUE(places.contains(group)) << name_of(group) << " is empty";
        EXPECT_EQ(*places[group].rbegin(), static_cast<int>(places[group].size()) - 1) << name_of(group);
    }
}

TEST(FilterRows, ParametersAreCompleteWithDefaultsInRange) {
    for (const FilterRow& row : catalogue()) {
        std::set<std::string_view> keys, toggles;
        for (const Param& p : row.form.params) {
            SCOPED_TRACE(std::string(row.id) + " " + std::string(p.label));
            EXPECT_FALSE(p.label.empty());
            if (p.control == ParamControl::Heading) {
                EXPECT_TRUE(p.key.empty());
                continue;
            }
            EXPECT_FALSE(p.key.empty());
            EXPECT_TRUE(keys.insert(p.key).second) << "doubled key";
            if (p.control == ParamControl::Toggle) toggles.insert(p.key);
            if (!is_slider(p)) continue;
            EXPECT_LT(p.min, p.max);
            EXPECT_GT(p.step, 0.0);
            EXPECT_GE(p.fallback, p.min);
            EXPECT_LE(p.fallback, p.max);
        }
        for (const Param& p : row.form.params) {
            if (!p.shown_if.empty()) EXPECT_TRUE(toggles.contains(p.shown_if)) << row.id << " " << p.label;
            if (!p.hidden_if.empty()) EXPECT_TRUE(toggles.contains(p.hidden_if)) << row.id << " " << p.label;
        }
    }
}

// A form shows its default while the parameters lack the key; sending that
// value must then change nothing, or the first touch of a slider would jump.
TEST(FilterRows, FormDefaultsAreTheFiltersOwnDefaults) {
    for (const FilterRow& row : catalogue()) {
        for (const Param& p : row.form.params) {
            if (p.control == ParamControl::Heading) continue;
            SCOPED_TRACE(std::string(row.id) + " " + std::string(p.key));
            Json given = Json::object();
            if (p.control == ParamControl::Toggle) given[std::string(p.key)] = false;
            else if (p.control == ParamControl::Whole) given[std::string(p.key)] = static_cast<std::uint64_t>(p.fallback);
            else given[std::string(p.key)] = p.fallback;
            // The procedural filters draw from the thread's generator: both
            // runs start from the same state.
            mesk::rng::thread_rng().reseed(7);
            TestImage bare = noise(9, 7, 3);
            ASSERT_TRUE(run(bare, row.id));
            mesk::rng::thread_rng().reseed(7);
            TestImage set = noise(9, 7, 3);
            ASSERT_TRUE(run(set, row.id, given));
            EXPECT_EQ(bare.pixels, set.pixels);
        }
    }
}
